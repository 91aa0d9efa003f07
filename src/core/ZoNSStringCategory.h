#pragma once

#include <string>
#include <string_view>

// Path operations on texts.
class ZoNSStringCategory {
public:
    // The full path of the folder that holds the running program; computed on the first call
    // and then returned unchanged (the same string every time). Empty when it cannot be found.
    static const std::string& applicationPath();

    // False when the path's extension is "rtfd" or its last component is ".svn" (both compared
    // exactly, case and all); true otherwise. Folder walks skip an entry that is not normal
    // and, for a folder, everything below it.
    static bool isNormalFileOrFolder(std::string_view path);
};
