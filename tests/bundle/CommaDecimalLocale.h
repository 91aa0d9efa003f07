#pragma once

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "PythonOracle.h"

// A locale whose decimal separator is a comma, made with localedef into a folder of the test.
// The drawing conversion sets the process locale to the one the environment names, so this
// one is named there for the length of the test.
class CommaDecimalEnvironment {
public:
    explicit CommaDecimalEnvironment(const oracle::TempDir& dir) {
        const std::string source = std::string(TINDRA_TEST_DATA) + "/import/comma-decimal.locale";
        const std::string command = "localedef -i '" + source + "' -f ANSI_X3.4-1968 '" + dir.file("comma-decimal") +
                                    "' >/dev/null 2>&1";
        built_ = std::system(command.c_str()) == 0;
        save("LOCPATH");
        save("LC_ALL");
        ::setenv("LOCPATH", dir.path().c_str(), 1);
        ::setenv("LC_ALL", "comma-decimal", 1);
    }
    ~CommaDecimalEnvironment() {
        std::setlocale(LC_ALL, "C");
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }
    bool built() const { return built_; }

private:
    void save(const char* name) {
        const char* value = std::getenv(name);
        saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    bool built_ = false;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};
