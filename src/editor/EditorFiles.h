#pragma once

#include <optional>
#include <string>

#include "platform/ArchiveValue.h"

// The whole contents of a file that the user opens or that the application reads, as bytes
// (platform::readWholeFile: regular files only); none when it cannot be read, with the reason in
// *error when given ("cannot open /a/b.ZoCtrl: No such file or directory", "/a/b is not a file").
std::optional<platform::ArchiveBytes> readWholeFile(const std::string& path, std::string* error = nullptr);

// The last component of a path ("/a/b.ZoCtrl" gives "b.ZoCtrl").
std::string lastPathComponent(const std::string& path);
