#pragma once
// The Win32 registry. One object is positioned on one key at a time.
//
//   cl::Registry reg;                                  // root HKEY_CURRENT_USER
//   if (reg.OpenKey("Software\\Pyk\\Kirune", true)) {  // relative to the current key;
//     std::string adm = reg.ReadString("adm");         //   "\\…" is from the root
//     reg.WriteString("SetupRoot", "C:\\Kirune");
//   }
//   reg.CloseKey();
//
// ReadString of a missing value gives ""; a value of another type than a string throws
// RegistryError, and so does a failed write. A failed open leaves the object where it was.
#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace cl {

class RegistryError : public std::runtime_error {
 public:
  RegistryError(const std::string& what, LONG code) : std::runtime_error(what), code_(code) {}
  LONG Code() const { return code_; }

 private:
  LONG code_;
};

class Registry {
 public:
  explicit Registry(HKEY root = HKEY_CURRENT_USER);
  ~Registry();  // closes the key
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  HKEY RootKey() const { return root_; }
  void SetRootKey(HKEY root);   // closes the current key
  HKEY CurrentKey() const { return current_; }
  const std::string& CurrentPath() const { return path_; }

  // Relative to the current key (to the root when none is open); a leading "\" starts at
  // the root. canCreate creates missing keys. False (and nothing changed) when it fails.
  bool OpenKey(const std::string& key, bool canCreate);
  bool OpenKeyReadOnly(const std::string& key);
  void CloseKey();

  std::string ReadString(const std::string& name);
  void WriteString(const std::string& name, const std::string& value);
  bool ValueExists(const std::string& name);
  bool KeyExists(const std::string& key);      // relative like OpenKey
  bool DeleteKey(const std::string& key);      // with everything below it
  bool DeleteValue(const std::string& name);
  std::vector<std::string> GetValueNames();
  std::vector<std::string> GetKeyNames();

 private:
  HKEY BaseFor(const std::string& key, std::string& rel) const;
  std::string FullPath(const std::string& key) const;
  HKEY root_;
  HKEY current_ = nullptr;
  std::string path_;
};

}  // namespace cl
