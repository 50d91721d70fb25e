#pragma once
// Setup description: installation lists. Every read goes to the work copy of the description.
#include <windows.h>

#include <string>
#include <functional>
#include <vector>

// Item lists: items each followed by "|".
void AppendItem(std::string& list, const std::string& item);
// The text up to the first "|" of its own, removed from the list with the "|"; "" when empty.
std::string TakeItem(std::string& list);

// Values of prefix1, prefix2, ... up to the first empty one.
std::vector<std::string> ReadNumberedList(const std::string& section, const std::string& prefix,
                                          const std::string& file);

// CopyFile entry n: for a setup type other than "1" the key File<n>_<type> first, else File<n>.
std::string ReadCopyFileValue(const std::string& setupType, int n, const std::string& file);
// The source name that the size count finds in an entry as read (no macros, no disk change).
std::string CountSourceName(const std::string& value);

struct CopyFileItem {
  bool diskChange = false;   // "(Dch)" in front: ask for the next disk first
  std::string options;       // "," + field 2, or "" without options
  std::string source;        // ExeDir + the file name of the target
  std::string destination;   // may end in "\AUTO.EXT" for a compressed source
  bool compressed = false;   // the source name ends with "_"
};
// An entry after macro expansion.
CopyFileItem ParseCopyFileEntry(const std::string& entry);

// MakeFolder Folder<n> with a trailing "\" ensured, then expanded.
std::string MakeFolderPath(const std::string& value);

enum ShortCutChoice { scAlways, scDesktop, scStartMenu, scStartUp, scSendTo };
// The wizard box that a Name<n> value (as read, "Default" when missing) answers to.
ShortCutChoice ShortCutChoiceOf(const std::string& name);
struct ShortCutItem {
  ShortCutChoice choice = scAlways;
  std::string target, arguments, link, workFolder;
};
ShortCutItem ParseShortCut(const std::string& make, const std::string& name);
// ShortCut Make<n> and Name<n>; "" make ends the list.
bool ReadShortCut(int n, const std::string& file, ShortCutItem& item);

struct RegistryItem {
  std::string token;  // seven-character root token, "(Cuser)" when there is none
  HKEY root = HKEY_CURRENT_USER;
  std::string path;   // without one leading and one trailing "\"
  std::string name;   // "" the default value
  DWORD type = REG_NONE;  // REG_NONE: only the key is made
  std::string text;       // REG_SZ / REG_EXPAND_SZ data
  DWORD number = 0;       // REG_DWORD / REG_BINARY data
};
// Splits a Registry Key<n> value into token and path: a token when the first character is "("
// or the seventh is ")".
void SplitRegistryKey(const std::string& key, std::string& token, std::string& path);
// A Delphi-style integer: optional sign, decimal, or "$" and hexadecimal. false when it is none.
bool TextToInt(const std::string& text, int& value);
RegistryItem ParseRegistryEntry(const std::string& key, const std::string& name, const std::string& value);
// Registry Key<n>, Name<n>, Value<n>; "" key ends the list.
bool ReadRegistryEntry(int n, const std::string& file, RegistryItem& item);
// Creates the key and writes the value; cl::RegistryError when that fails.
void WriteRegistryItem(const RegistryItem& item);

struct IniItem {
  std::string section, key, value, file;
};
IniItem ParseIniFileEntry(const std::string& value);  // value as read: expanded here

// DeleteRegistry Key<n> as written, AddDeleteFile File<n> expanded.
std::vector<std::string> ReadDeleteRegistryList(const std::string& file);
std::vector<std::string> ReadAddDeleteFileList(const std::string& file);

struct RelatePair {
  std::string name, file;  // the Relate values Name<n> and File<n>
};
// Name1..Name20 / File1..File20, pairs with both values, gaps closed.
std::vector<RelatePair> ReadRelatePairs(const std::string& file);
struct Association {
  std::string ext, description, verb, program, command, icon;  // program unquoted
};
Association ParseAssociation(const RelatePair& pair);

struct ExecuteItem {
  bool reboot = false;  // exactly "WINDOWS_REBOOT"
  std::string program, parameters;
};
// ExecuteFile File; an empty program starts nothing.
ExecuteItem ReadExecuteFile(const std::string& file);

// Title UnSetupKey (default the uninstall title) and UnSetupDisplay (default that key).
std::string ReadUnSetupKey(const std::string& file, const std::string& unsetupTitle);
std::string ReadUnSetupDisplay(const std::string& file, const std::string& unsetupTitle);
// "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\" + the subkey name.
std::string UninstallKeyPath(const std::string& subkey);
// The path in UninstallKeyPath's form when it names one non-empty subkey directly below the
// Uninstall key (letter case and doubled or trailing backslashes ignored), else "".
std::string UninstallEntryKey(const std::string& path);
