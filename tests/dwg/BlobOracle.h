/*
 * Runs the script below under python3 and turns each printed line into a kind word plus numbers.
 * The script's exit status decides whether any lines come back. The header line carries class,
 * subclass, version, index, stored total, real file size and a 0/1 flag telling whether the stored
 * checksum matches the recomputed one.
 */
#pragma once

// An independent reader of model blobs in python3 (struct): checks the blob header and its
// checksum, walks the records and prints what they hold, one line each.

#include <sstream>
#include <string>
#include <vector>

#include "PythonOracle.h"
#include "platform/Numbers.h"

namespace bloboracle {

// The 24-byte header unpacks as "<HHHHIHHII", with the checksum at offset 0 and the total length
// last. The checksum is the 16-bit sum of little-endian words from offset 2 up to two bytes before
// the end: a total of 100 gives 48 words covering bytes 2 to 97. Records start at 24 with flag
// 0xD0, a type and a 16-bit key. Type 18 carries one inline u16 in 6 bytes; every other type has a
// 32-bit length and data padded to an even size. A zero flag and zero type mark the end.
inline const char* kScript = R"PY(
import struct, sys
b = open(sys.argv[1], "rb").read()
checksum, cls, sub, seq, stamp, version, console, index, total = struct.unpack_from("<HHHHIHHII", b, 0)
words = (total // 2) - 2
s = sum(struct.unpack_from("<%dH" % words, b, 2)) & 0xFFFF if words > 0 else 0
print("header", cls, sub, version, index, total, len(b), int(s == checksum))
at = 24
vertices = []
while True:
    flags, typ = b[at], b[at + 1]
    if flags == 0 and typ == 0:
        print("end", at + 2)
        break
    assert flags == 0xD0, (at, flags)
    key = struct.unpack_from("<H", b, at + 2)[0]
    if typ == 18:
        print("u16", key, struct.unpack_from("<H", b, at + 4)[0])
        at += 6
        continue
    n = struct.unpack_from("<I", b, at + 4)[0]
    data = b[at + 8: at + 8 + n]
    at += 8 + n + (n & 1)
    if typ == 15:
        print("vec", key, *struct.unpack("<%df" % (n // 4), data))
    elif key == 16:
        fmt, stride = struct.unpack_from("<II", data)
        assert fmt == 0x2A21 and stride == 0
        vertices = [struct.unpack_from("<3f", data, 8 + 12 * i) for i in range((n - 8) // 12)]
        print("vertices", len(vertices))
    elif key == 18:
        mode, count, kind, i0, i1, i2 = struct.unpack("<6I", data)
        assert (mode, count, kind) == (4, 3, 0x1405)
        print("tri", *vertices[i0], *vertices[i1], *vertices[i2])
    elif key == 22:
        mode, count, *p = struct.unpack("<2I6f", data)
        assert (mode, count) == (1, 2)
        print("seg", *p)
    elif key == 24:
        print("ext", *struct.unpack("<6f", data))
    elif key == 11:
        l, t, r, bt, red, green, blue, filled, count = struct.unpack_from("<4f4HI", data)
        pts = struct.unpack_from("<%df" % (2 * count), data, 28)
        print("poly2d", l, t, r, bt, red, green, blue, filled, count, *pts)
    elif key == 9:
        print("circle2d", *struct.unpack("<4f4H2fHHf", data))
    elif key == 1:
        print("rect", *struct.unpack("<4f", data))
    else:
        print("data", key, n)
)PY";

// One printed line: kind is its first word and values are the remaining words in order.
struct Line {
    std::string kind;
    std::vector<double> values;
};

// The records of the blob in the file, or nothing when python could not read it.
inline std::vector<Line> read(const std::string& path) {
    std::vector<Line> lines;
    oracle::TempDir dir;
    const oracle::PythonResult r = oracle::runPython(dir, kScript, {path});
    // A failed script assert exits non-zero, so a malformed blob yields no lines at all rather
    // than a partial list.
    if (r.status != 0) return lines;
    std::istringstream in(r.output);
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream words(text);
        Line line;
        words >> line.kind;
        std::string w;
        while (words >> w) line.values.push_back(platform::parseDouble(w).value_or(0));
        lines.push_back(line);
    }
    return lines;
}

} // namespace bloboracle
