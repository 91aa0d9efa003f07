#pragma once

// Helpers shared by the tests of binary profiles and of the import.

#include <string>
#include <string_view>

#include "PythonOracle.h"
#include "platform/ArchiveValue.h"

namespace importtest {

// The time the tests fix the clock at: 2009-07-20T14:05:09Z.
inline constexpr double kNow1970 = 1248098709.0;

// The bytes of a file of tests/data, by its path there ("import/Spot.svg").
inline platform::ArchiveBytes fixtureBytes(const std::string& path) {
    return oracle::readFile(std::string(TINDRA_TEST_DATA) + "/" + path);
}
inline std::string fixtureText(const std::string& path) {
    return oracle::readText(std::string(TINDRA_TEST_DATA) + "/" + path);
}

// A file's bytes as a file dictionary holds them.
inline platform::ArchiveValue bytesValue(std::string_view text) {
    return platform::ArchiveValue(platform::ArchiveBytes(text.begin(), text.end()));
}

} // namespace importtest
