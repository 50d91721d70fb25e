/*
 * Turns the entries of a setup description into records that a run can act on: files to copy,
 * shortcuts, registry and INI values, file associations and a program to start. The Read functions
 * fetch text by section and key, and the Parse functions split it at its separators, in most cases
 * expanding macros first. WriteRegistryItem is the step that carries a parsed record out to the
 * registry. In most numbered sections the first empty entry ends the list, so gaps in the
 * numbering cut it short.
 */
#include <windows.h>

#include "SetupLists.h"

#include "Environment.h"
#include "FileOps.h"
#include "MBUtils.h"
#include "SystemOps.h"
#include "cl/registry.h"
#include "uIniFile.h"
#include "uStrOp.h"

void AppendItem(std::string& list, const std::string& item) { list += item + "|"; }

// Items come off the front: a|b| gives a, then b, then an empty string. An empty result can also
// be an empty item, so test the list itself for the end. MBPos is used because a bar byte may be
// the second half of a two-byte character.
std::string TakeItem(std::string& list) {
  const int bar = MBPos("|", list);
  if (bar == 0) {
    std::string item = list;
    list.clear();
    return item;
  }
  std::string item = list.substr(0, size_t(bar) - 1);
  list.erase(0, size_t(bar));
  return item;
}

// With Key1 and Key3 but no Key2, just the value of Key1 is returned.
std::vector<std::string> ReadNumberedList(const std::string& section, const std::string& prefix,
                                          const std::string& file) {
  std::vector<std::string> values;
  for (int n = 1;; ++n) {
    std::string v = ReadIniString(section, prefix + std::to_string(n), "", file);
    if (v.empty()) break;
    values.push_back(v);
  }
  return values;
}

// For type 2 and number 3 it tries File3_2, then File3. An empty typed entry falls back as well,
// so it cannot be used to leave a file out for one type.
std::string ReadCopyFileValue(const std::string& setupType, int n, const std::string& file) {
  const std::string key = "File" + std::to_string(n);
  std::string value;
  if (setupType != "1") value = ReadIniString("CopyFile", key + "_" + setupType, "", file);
  if (value.empty()) value = ReadIniString("CopyFile", key, "", file);
  return value;
}

std::string CountSourceName(const std::string& value) {
  std::string name = GetToken(value, ",", 1);
  const int bar = MBPos("|", name);
  if (bar > 0) name = LeftStr(name, bar - 1);
  return FileNamePart(name);
}

// For (Dch)C:\App\A.EX_|BIN\A.EXE,x the disk-change flag is set, the source is A.EX_ in ExeDir,
// the destination is C:\App\BIN\A.EXE, and the options are ,x with the comma kept. Macros are left
// unexpanded here.
CopyFileItem ParseCopyFileEntry(const std::string& entry) {
  CopyFileItem item;
  std::string e = entry;
  if (LeftStr(e, 5) == "(Dch)") {
    item.diskChange = true;
    e = MidStr(e, 6);
  }
  const std::string options = GetToken(e, ",", 2);
  item.options = options.empty() ? "" : "," + options;
  std::string target = GetToken(e, ",", 1);
  const int bar = MBPos("|", target);
  if (bar > 0) {
    const std::string left = LeftStr(target, bar - 1);
    item.destination = DelPathDelim(FolderPart(left), "B") + AddPathDelim(MidStr(target, bar + 1), "T");
    target = left;
  } else if (EndsWithChar(target, '_')) {
    item.destination = DelPathDelim(FolderPart(target), "B") + "\\AUTO.EXT";
  } else {
    item.destination = target;
  }
  item.source = ExeDir + FileNamePart(target);
  item.compressed = EndsWithChar(item.source, '_');
  return item;
}

std::string MakeFolderPath(const std::string& value) { return ExpandMacros(AddPathDelim(value, "B")); }

// The first match in this order wins. A plain name such as App matches none and gives scAlways,
// although ParseShortCut still puts its link under (Sta).
ShortCutChoice ShortCutChoiceOf(const std::string& name) {
  if (MBPosText("Dsk)", name) > 0) return scDesktop;
  if (MBPosText("Sta)", name) > 0 || name == "Default") return scStartMenu;
  if (MBPosText("Sup)", name) > 0) return scStartUp;
  if (MBPosText("Sen)", name) > 0) return scSendTo;
  return scAlways;
}

ShortCutItem ParseShortCut(const std::string& make, const std::string& name) {
  ShortCutItem item;
  // Taken from the raw name, because ExpandMacros below may replace the markers that are looked
  // for.
  item.choice = ShortCutChoiceOf(name);
  const std::string target = ExpandMacros(make);
  item.arguments = GetToken(target, ",", 2);
  item.target = GetToken(target, ",", 1);
  std::string link = name == "Default" ? FileNamePart(item.target) : name;
  if (!Has(link, "(") && !Has(link, ")")) link = "(Sta)" + link;
  link = ExpandMacros(link);
  item.workFolder = GetToken(link, ",", 2);
  item.link = GetToken(link, ",", 1);
  return item;
}

bool ReadShortCut(int n, const std::string& file, ShortCutItem& item) {
  const std::string make = ReadIniString("ShortCut", "Make" + std::to_string(n), "", file);
  if (make.empty()) return false;
  item = ParseShortCut(make, ReadIniString("ShortCut", "Name" + std::to_string(n), "Default", file));
  return true;
}

void SplitRegistryKey(const std::string& key, std::string& token, std::string& path) {
  token = LeftStr(key, 7);
  path = MidStr(key, 8);
  // An opening bracket at the start or a closing one as seventh byte marks a prefix:
  // (Cuser)Software\X splits into (Cuser) and Software\X, while Software\X gets the default root
  // and keeps its whole text as path. The size test guards the index for short keys.
  if (token.empty() || (token[0] != '(' && (token.size() < 7 || token[6] != ')'))) {
    token = "(Cuser)";
    path = key;
  }
  path = DelPathDelim(DelPathDelim(path, "T"), "B");
}

// Accepts leading blanks and a sign, then decimal digits, or $ and hexadecimal ones: $FFFFFFFF
// gives -1 and -$10 gives -16. A hexadecimal text that fails leaves value untouched.
bool TextToInt(const std::string& text, int& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const size_t start = i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i >= text.size() || text[i] != '$') return DecimalInt(text.substr(start), value);
  ++i;
  if (i >= text.size()) return false;
  // "$": hexadecimal of 32 bits, wrapping into the signed range.
  unsigned long long magnitude = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return false;
    magnitude = magnitude * 16 + unsigned(digit);
    // Checked at each digit, so the 64-bit total cannot overflow however long the text is.
    if (magnitude > 0xFFFFFFFFull) return false;
  }
  const unsigned u = unsigned(magnitude);
  value = negative ? int(0u - u) : int(u);
  return true;
}

RegistryItem ParseRegistryEntry(const std::string& key, const std::string& name, const std::string& value) {
  RegistryItem item;
  SplitRegistryKey(key, item.token, item.path);
  item.root = RegistryRoot(item.token);
  item.name = name;
  std::string v = value;
  const bool pdd = MBPosText("(Pdd)", v) > 0;
  if (pdd) v = ReplaceMacro(v, "(Pdd)", "");
  v = ExpandMacros(v);
  if (v.empty()) return item;
  const std::string type = LeftStr(v, 5);
  std::string data = MidStr(v, 6);
  if (pdd) data = DelPathDelim(data, "B");
  int number = 0;
  if (type == "(Str)") {
    item.type = REG_SZ;
    item.text = data;
  } else if (type == "(Int)" || type == "(Dwd)") {
    item.type = REG_DWORD;
    item.number = TextToInt(data, number) ? DWORD(number) : 0;
  } else if (type == "(Bin)") {
    if (TextToInt("$" + data, number)) {
      item.type = REG_BINARY;
      item.number = DWORD(number);
    }
  } else if (type == "(Exp)") {
    item.type = REG_EXPAND_SZ;
    item.text = data;
  } else {
    item.type = REG_SZ;
    // Without a known prefix, the five bytes cut off as a type are ordinary text and are joined
    // back on.
    item.text = type + data;
  }
  return item;
}

bool ReadRegistryEntry(int n, const std::string& file, RegistryItem& item) {
  const std::string num = std::to_string(n);
  const std::string key = ReadIniString("Registry", "Key" + num, "", file);
  if (key.empty()) return false;
  item = ParseRegistryEntry(key, ReadIniString("Registry", "Name" + num, "", file),
                            ReadIniString("Registry", "Value" + num, "", file));
  return true;
}

void WriteRegistryItem(const RegistryItem& item) {
  cl::Registry reg(item.root);
  if (!reg.OpenKey(item.path, true)) throw cl::RegistryError("Failed to create key " + item.path, ERROR_ACCESS_DENIED);
  // An item without a type asks for the key alone, which OpenKey has created by now if it was
  // absent.
  if (item.type == REG_NONE) return;
  const HKEY key = reg.CurrentKey() ? reg.CurrentKey() : reg.RootKey();
  LONG r;
  if (item.type == REG_DWORD || item.type == REG_BINARY) {
    const DWORD data = item.number;  // little-endian on every target
    r = ::RegSetValueExA(key, item.name.c_str(), 0, item.type, reinterpret_cast<const BYTE*>(&data), sizeof data);
  } else {
    // The size counts the terminating null, which the registry expects with string types.
    r = ::RegSetValueExA(key, item.name.c_str(), 0, item.type, reinterpret_cast<const BYTE*>(item.text.c_str()),
                         DWORD(item.text.size() + 1));
  }
  if (r != ERROR_SUCCESS) throw cl::RegistryError("Failed to set data for '" + item.name + "'", r);
}

IniItem ParseIniFileEntry(const std::string& value) {
  const std::string v = ExpandMacros(value);
  return IniItem{GetToken(v, ",", 1), GetToken(v, ",", 2), GetToken(v, ",", 3), GetToken(v, ",", 4)};
}

std::vector<std::string> ReadDeleteRegistryList(const std::string& file) {
  return ReadNumberedList("DeleteRegistry", "Key", file);
}

std::vector<std::string> ReadAddDeleteFileList(const std::string& file) {
  std::vector<std::string> values = ReadNumberedList("AddDeleteFile", "File", file);
  for (std::string& v : values) v = ExpandMacros(v);
  return values;
}

// Unlike ReadNumberedList, this tries all 20 numbers, so gaps are allowed; a name without a file
// is dropped.
std::vector<RelatePair> ReadRelatePairs(const std::string& file) {
  std::vector<RelatePair> pairs;
  for (int n = 1; n <= 20; ++n) {
    const std::string name = ReadIniString("Relate", "Name" + std::to_string(n), "", file);
    if (name.empty()) continue;
    const std::string target = ReadIniString("Relate", "File" + std::to_string(n), "", file);
    if (!target.empty()) pairs.push_back(RelatePair{name, target});
  }
  return pairs;
}

// From the file text open,C:\My App\A.EXE,/n,%1,0 the command becomes "C:\My App\A.EXE" /n %1 and
// the icon C:\My App\A.EXE,0. The blank in the path calls for the quotes, which the icon does
// without. A name of just .abc is described as .abc File.
Association ParseAssociation(const RelatePair& pair) {
  Association a;
  a.ext = GetToken(pair.name, ",", 1);
  a.description = GetToken(pair.name, ",", 2);
  if (a.description.empty()) a.description = pair.name + " File";
  const std::string file = ExpandMacros(pair.file);
  a.verb = GetToken(file, ",", 1);
  a.program = GetToken(file, ",", 2);
  const std::string quoted = Has(a.program, " ") ? "\"" + a.program + "\"" : a.program;
  const std::string arg1 = GetToken(file, ",", 3), arg2 = GetToken(file, ",", 4);
  const std::string arguments = arg1.empty() ? arg2 : arg1 + " " + arg2;
  a.command = arguments.empty() ? quoted : quoted + " " + arguments;
  a.icon = a.program + "," + GetToken(file, ",", 5);
  return a;
}

ExecuteItem ReadExecuteFile(const std::string& file) {
  ExecuteItem item;
  const std::string value = ReadIniString("ExecuteFile", "File", "", file);
  // This reserved word asks for a restart, and the item goes back with no program set.
  if (value == "WINDOWS_REBOOT") {
    item.reboot = true;
    return item;
  }
  const std::string program = ExpandMacros(value);
  if (Has(program, ",")) {
    item.program = GetToken(program, ",", 1);
    item.parameters = GetToken(program, ",", 2);
  } else {
    item.program = program;
  }
  return item;
}

// An empty value counts as missing: an empty subkey would name the Uninstall key itself, whose
// removal at uninstall would take every other program's entry with it.
std::string ReadUnSetupKey(const std::string& file, const std::string& unsetupTitle) {
  const std::string key = ReadIniString("Title", "UnSetupKey", "", file);
  return key.empty() ? unsetupTitle : key;
}

std::string ReadUnSetupDisplay(const std::string& file, const std::string& unsetupTitle) {
  // Falls back in two steps: to the key name and, through it, to the title.
  const std::string display = ReadIniString("Title", "UnSetupDisplay", "", file);
  return display.empty() ? ReadUnSetupKey(file, unsetupTitle) : display;
}

std::string UninstallKeyPath(const std::string& subkey) {
  return "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + subkey;
}

// Accepts a path exactly one level below the Uninstall key, ignoring ASCII case, and returns it
// with the standard spelling of the base. The Uninstall key itself, a deeper path or a different
// branch gives an empty string.
std::string UninstallEntryKey(const std::string& path) {
  const std::vector<std::string> parts = PathParts(path), base = PathParts(UninstallKeyPath(""));
  if (parts.size() != base.size() + 1) return std::string();
  for (size_t i = 0; i < base.size(); ++i)
    if (UpperAscii(parts[i]) != UpperAscii(base[i])) return std::string();
  return UninstallKeyPath(parts.back());
}
