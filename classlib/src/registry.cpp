/*
 * Reads and writes the registry through a root key and an optional current key below it. Key names
 * that start with a backslash are taken from the root, others from the current key; value
 * operations use the current key, or the root when none is open. Opening a key replaces the
 * current one only after it has succeeded. Reading or writing a string throws RegistryError on
 * failure, while the open, exists and delete calls report it as false.
 */
#include "cl/registry.h"

#include <vector>

namespace cl {

namespace {

// Builds "what: system text". The system allocates the buffer, so it is freed here, and the line
// break that ends system messages is trimmed. If there is no text for the code, what is returned
// alone.
std::string Message(const std::string& what, LONG code) {
  char* text = nullptr;
  ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, DWORD(code), 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string out = what;
  if (text) {
    std::string sys = text;
    ::LocalFree(text);
    while (!sys.empty() && (sys.back() == '\n' || sys.back() == '\r' || sys.back() == ' ')) sys.pop_back();
    if (!sys.empty()) out += ": " + sys;
  }
  return out;
}

// Deletes children first, because RegDeleteKeyA refuses a key that still has subkeys. For the same
// reason the children's results can be ignored: one that survives makes the last call fail, and
// that result is returned.
LONG DeleteTree(HKEY base, const std::string& rel) {
  HKEY key;
  LONG r = ::RegOpenKeyExA(base, rel.c_str(), 0, KEY_READ | KEY_WRITE, &key);
  if (r != ERROR_SUCCESS) return r;
  // The names are collected before anything is deleted, since deleting during the enumeration
  // would shift the indexes and skip keys.
  std::vector<std::string> names;
  char name[256];
  for (DWORD i = 0;; ++i) {
    // The call replaces len with the length of the name, so it is set to the buffer size again on
    // each turn.
    DWORD len = sizeof(name);
    if (::RegEnumKeyExA(key, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, len);
  }
  for (const std::string& n : names) DeleteTree(key, n);
  ::RegCloseKey(key);
  return ::RegDeleteKeyA(base, rel.c_str());
}

}  // namespace

Registry::Registry(HKEY root) : root_(root) {}

Registry::~Registry() { CloseKey(); }

void Registry::SetRootKey(HKEY root) {
  CloseKey();
  root_ = root;
}

// With "\Software\X" the result is root_ and rel is "Software\X"; with "X" it is the current key,
// if one is open, and rel is "X".
HKEY Registry::BaseFor(const std::string& key, std::string& rel) const {
  if (!key.empty() && key[0] == '\\') {
    rel = key.substr(1);
    return root_;
  }
  rel = key;
  return current_ ? current_ : root_;
}

// Gives the path below the root: with path_ "Software\A", the key "B" becomes "Software\A\B" and
// an empty key gives path_ itself. It reads the current position, so it has to be called before
// CloseKey.
std::string Registry::FullPath(const std::string& key) const {
  if (!key.empty() && key[0] == '\\') return key.substr(1);
  if (!current_ || path_.empty()) return key;
  return key.empty() ? path_ : path_ + "\\" + key;
}

bool Registry::OpenKey(const std::string& key, bool canCreate) {
  std::string rel;
  HKEY base = BaseFor(key, rel);
  HKEY opened = nullptr;
  // Creating also makes missing keys along the path; opening fails on them.
  LONG r = canCreate ? ::RegCreateKeyExA(base, rel.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr)
                     : ::RegOpenKeyExA(base, rel.c_str(), 0, KEY_ALL_ACCESS, &opened);
  if (r != ERROR_SUCCESS) return false;  // stays where it was
  // base may be the current key and the path builds on the old one, so the old key is closed only
  // now that both have been used.
  std::string path = FullPath(key);
  CloseKey();
  current_ = opened;
  path_ = path;
  return true;
}

bool Registry::OpenKeyReadOnly(const std::string& key) {
  std::string rel;
  HKEY base = BaseFor(key, rel);
  HKEY opened = nullptr;
  if (::RegOpenKeyExA(base, rel.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  std::string path = FullPath(key);
  CloseKey();
  current_ = opened;
  path_ = path;
  return true;
}

// Closes only the opened key, not root_, which the value operations fall back to from here on.
void Registry::CloseKey() {
  if (current_) ::RegCloseKey(current_);
  current_ = nullptr;
  path_.clear();
}

// A missing value reads as an empty string, so it looks the same as an empty one; ValueExists
// tells them apart. Text of type REG_EXPAND_SZ is returned with its variables unexpanded, and
// types other than the two strings throw.
std::string Registry::ReadString(const std::string& name) {
  HKEY key = current_ ? current_ : root_;
  DWORD type = 0, size = 0;
  LONG r = ::RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size);
  if (r == ERROR_FILE_NOT_FOUND) return std::string();
  if (r != ERROR_SUCCESS) throw RegistryError(Message("Failed to get data for '" + name + "'", r), r);
  if (type != REG_SZ && type != REG_EXPAND_SZ)
    throw RegistryError("Invalid data type for '" + name + "'", ERROR_INVALID_DATATYPE);
  // The first call asked only for the size. For "abc" stored with its NUL that is 4, so 5 bytes
  // are reserved, 4 are read and the cut at the NUL below leaves "abc". Stored without it, 3 bytes
  // are read and kept whole.
  std::vector<char> data(size + 1, '\0');
  r = ::RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
  if (r != ERROR_SUCCESS) throw RegistryError(Message("Failed to get data for '" + name + "'", r), r);
  if (size > data.size() - 1) size = DWORD(data.size() - 1);
  std::string value(data.data(), size);
  size_t nul = value.find('\0');  // a stored value may or may not carry its NUL
  if (nul != std::string::npos) value.resize(nul);
  return value;
}

void Registry::WriteString(const std::string& name, const std::string& value) {
  HKEY key = current_ ? current_ : root_;
  // The size passed includes the terminating NUL, as a REG_SZ value should have it.
  LONG r = ::RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            DWORD(value.size() + 1));
  if (r != ERROR_SUCCESS) throw RegistryError(Message("Failed to set data for '" + name + "'", r), r);
}

// Only presence is asked for, so a value of another type than text counts too.
bool Registry::ValueExists(const std::string& name) {
  HKEY key = current_ ? current_ : root_;
  return ::RegQueryValueExA(key, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// The current key stays as it is. A key that exists but may not be read counts as missing.
bool Registry::KeyExists(const std::string& key) {
  std::string rel;
  HKEY base = BaseFor(key, rel);
  HKEY opened;
  if (::RegOpenKeyExA(base, rel.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  ::RegCloseKey(opened);
  return true;
}

// Both an empty name and a lone backslash leave rel empty. On false, subkeys may already have been
// deleted, as the tree goes from the bottom up.
bool Registry::DeleteKey(const std::string& key) {
  std::string rel;
  HKEY base = BaseFor(key, rel);
  if (rel.empty()) return false;  // never the key itself or a root
  return DeleteTree(base, rel) == ERROR_SUCCESS;
}

bool Registry::DeleteValue(const std::string& name) {
  HKEY key = current_ ? current_ : root_;
  return ::RegDeleteValueA(key, name.c_str()) == ERROR_SUCCESS;
}

// Ends at the first call that does not succeed, which is normally the end of the list. The key's
// unnamed default value, if set, appears as an empty string.
std::vector<std::string> Registry::GetValueNames() {
  std::vector<std::string> names;
  HKEY key = current_ ? current_ : root_;
  std::vector<char> name(16384);
  for (DWORD i = 0;; ++i) {
    DWORD len = DWORD(name.size());
    if (::RegEnumValueA(key, i, name.data(), &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name.data(), len);
  }
  return names;
}

// Lists the direct subkeys only, by their names without a path.
std::vector<std::string> Registry::GetKeyNames() {
  std::vector<std::string> names;
  HKEY key = current_ ? current_ : root_;
  char name[256];
  for (DWORD i = 0;; ++i) {
    DWORD len = sizeof(name);
    if (::RegEnumKeyExA(key, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, len);
  }
  return names;
}

}  // namespace cl
