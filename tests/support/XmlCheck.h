#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

// True when xmllint accepts the text as a well-formed XML document.
inline bool xmlIsWellFormed(const std::string& xml) {
    char path[] = "/tmp/tindra-xmlcheck-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return false;
    close(fd);
    {
        std::ofstream out(path, std::ios::binary);
        out << xml;
    }
    std::string command = std::string("xmllint --noout --nonet ") + path + " 2>/dev/null";
    int rc = std::system(command.c_str());
    std::remove(path);
    return rc == 0;
}
