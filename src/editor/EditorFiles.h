#pragma once

#include <optional>
#include <string>

#include "platform/ArchiveValue.h"

// The whole contents of a file that the user opens or that the application reads; none when it
// cannot be read (a missing file, a folder, no permission), with the reason in *error when given
// ("cannot read /a/b.ZoCtrl: No such file or directory").
std::optional<platform::ArchiveBytes> readWholeFile(const std::string& path, std::string* error = nullptr);

// The last component of a path ("/a/b.ZoCtrl" gives "b.ZoCtrl").
std::string lastPathComponent(const std::string& path);
