#pragma once
// File names: the parts of a path, and the names of bitmap seals in the companion's folder.
#include <string>

// The extension of a path's file name from its last dot, in lower case ("" when none).
std::string FileExtension(const std::string& path);
// The name that a bitmap seal is registered under: the last component of typed (after the last
// "\", "/" or ":") with its extension replaced by ".bmp".
std::string BitmapSealFileName(const std::string& typed);
// A path's file name: what follows its last "\", "/" or ":".
std::string FileNameOf(const std::string& path);
// A path's file name without folder and extension.
std::string BareFileName(const std::string& path);
// Whether path (folder, "\\" and name) names name in folder itself: not a device, nothing outside.
bool InFolder(const std::string& folder, const std::string& name, const std::string& path);
