/*
 * Holds a python reader of binary profiles and two hex helpers for the tests. The reader is one
 * script that C++ runs over a list of paths. For each file it prints "== " and the file's base
 * name. Then it prints either the profile's description lines or a single "error ..." line holding
 * the first failed check. The tests compare those lines with strings built by hex from the bytes
 * they put in.
 */
#pragma once

// An independent reader of binary profiles for the tests, in python3 with struct, zlib and
// plistlib only, written from the file's published layout: the blob header with its checksum
// rule, the descriptor encoding, and the order and content of the profile's descriptors. It
// prints one description per file, which the tests compare with what they put in.

#include <cstdint>
#include <string>
#include <vector>

#include "PythonOracle.h"

namespace oracle {

// The reader first checks the 24-byte header. Its stated total must equal the file length and be
// even. Its first word must be the 16-bit sum of the words from byte 2 on. Then read_level walks
// descriptors. Each one is a flags byte and a type byte, then a 16-bit key when flags has 0x80, or
// else the key in flags' low four bits. Fixed-size data follows, or a length and its data. The
// read pads to an even size, and types 1 and 9 hold nested levels. Stored values may be zlib
// streams, and the reader requires that this form is chosen exactly when it is no longer than the
// plain bytes.
inline const char* kReadBinaryProfilePython = R"PY(
import json, os

FIXED = {0: 0, 1: 0, 2: 2, 3: 2, 4: 0, 5: 2, 6: 4, 7: 4, 8: 8, 9: 0, 10: 4, 11: 0, 12: 0, 13: 0, 14: 0, 15: 0,
         16: 0, 17: 2, 18: 2, 19: 4, 20: 0, 21: 0, 22: 0, 23: 16, 24: 4, 25: 0, 26: 8, 27: 8, 28: 4, 29: 2,
         30: 4, 31: 8, 32: 8}
SECONDS_1904_TO_2001 = 3061152000

def u16(b, o): return struct.unpack_from('<H', b, o)[0]
def u32(b, o): return struct.unpack_from('<I', b, o)[0]

def read_level(b):
    """The descriptors of one level, which must fill b exactly, terminator last."""
    items, pos = [], 0
    while True:
        assert pos + 2 <= len(b), 'level without terminator'
        flags, tb = b[pos], b[pos + 1]
        if flags == 0 and tb == 0:
            assert pos + 2 == len(b), 'bytes after a terminator'
            return items
        assert flags & 0x10, 'not little-endian'
        p = pos + 2
        if flags & 0x80:
            key = u16(b, p); p += 2
            assert key > 15, 'a long key where a short one fits'
        else:
            key = flags & 0x0F
        if flags & 0x20:
            items.append((key, 17, tb)); pos = p
            continue
        assert flags & 0x40, 'no typed data'
        t = tb & 0x7F
        assert t in FIXED, t
        if t == 0:
            data = b''
        elif FIXED[t]:
            data = b[p:p + FIXED[t]]; p += FIXED[t]
        else:
            if tb & 0x80:
                n = u16(b, p); p += 2
            else:
                n = u32(b, p); p += 4
                assert n > 0xFFFF, 'a 32-bit length where 16 bits fit'
            data = b[p:p + n]; p += n
        assert p <= len(b), 'descriptor past its level'
        if (p - pos) % 2:
            assert b[p] == 0, 'pad byte not zero'; p += 1
        if t in (1, 9):
            assert t == 1, 'counted list in the short form'
            items.append((key, t, read_level(data)))
        else:
            items.append((key, t, data))
        pos = p

def text(item):
    key, t, data = item
    assert t == 4, ('not a text', key, t)
    return data.decode('ascii')

def value_bytes(item):
    key, t, data = item
    if t == 25:
        n = u32(data, 0)
        raw = zlib.decompress(data[4:])
        assert len(raw) == n, ('stated length', n, len(raw))
        assert data[4:] == zlib.compress(raw), 'not one zlib stream at the default level'
    else:
        assert t == 12, ('not data', key, t)
        raw = data
    # Compressed exactly when zlib's output fits within the plain length.
    assert (t == 25) == (len(zlib.compress(raw)) <= len(raw)), ('compression choice', key, t, len(raw))
    assert raw, 'an empty value is not written'
    return raw

def file_list(item):
    key, t, entries = item
    assert t == 1 and entries, 'file list'
    out = []
    for e in entries:
        assert e[0] == 0 and e[1] == 1, 'file entry'
        assert [x[0] for x in e[2]] == [16, 13, 14], [x[0] for x in e[2]]
        out.append((text(e[2][0]), text(e[2][1]), value_bytes(e[2][2]).hex()))
    return out

def describe_profile(path):
    b = open(path, 'rb').read()
    assert len(b) >= 26, 'shorter than a header and a terminator'
    (checksum, cls, sub, seq, store, version, console, index, total) = struct.unpack_from('<HHHHIHHII', b, 0)
    assert total == len(b), ('total length', total, len(b))
    assert total % 2 == 0
    assert checksum == sum(u16(b, 2 + 2 * i) for i in range(total // 2 - 2)) & 0xFFFF, 'checksum'
    lines = ['header %d %d %d %d console %d stamp %d' % (cls, sub, version, index, console, store)]
    top = read_level(b[24:])
    keys = [k for k, _, _ in top]
    lines.append('keys ' + ','.join(str(k) for k in keys))
    assert keys[:4] == [1, 2, 4, 30], keys
    assert keys[4:] in ([], [12], [17], [12, 17]), keys
    ident = top[0]
    assert ident[1] == 1
    ident_keys = [k for k, _, _ in ident[2]]
    assert ident_keys == sorted(set(ident_keys)) and set(ident_keys) <= {27, 28, 29}, ident_keys
    lines.append('identity ' + ' '.join('%d=%s' % (k, text((k, t, d))) for k, t, d in ident[2]))
    assert top[1][1] == 19, 'date type'
    lines.append('date %d' % u32(top[1][2], 0))
    lines.append('xml ' + value_bytes(top[2]).hex())
    lines.append('legacy ' + json.dumps(unarchive(value_bytes(top[3]))))
    for item in top[4:]:
        if item[0] == 12:
            for kind, p, h in file_list(item):
                lines.append('file %s %s %s' % (kind, p, h))
        else:
            assert item[1] == 1 and item[2], 'configuration list'
            inner = item[2]
            assert [k for k, _, _ in inner] in ([18], [18, 12]), [k for k, _, _ in inner]
            lines.append('configuration ' + value_bytes(inner[0]).hex())
            for kind, p, h in (file_list(inner[1]) if len(inner) > 1 else []):
                lines.append('image %s %s %s' % (kind, p, h))
    return lines

for path in sys.argv[1:]:
    try:
        lines = describe_profile(path)
    except Exception as e:
        lines = ['error %r' % (e,)]
    print('== ' + os.path.basename(path))
    for line in lines:
        print(line)
)PY";

// The description the reader prints for each file, in the order given.
inline PythonResult readBinaryProfiles(const TempDir& dir, const std::vector<std::string>& paths) {
    // The keyed-archive script goes first in the same text, because the reader calls unarchive on
    // the legacy value. Every path is read in one python run, so a failing file gives an error
    // line instead of stopping the others.
    return runPython(dir, std::string(kKeyedArchivePython) + kReadBinaryProfilePython, paths);
}

// Writes two lowercase digits per byte, high nibble first, in the same form as python's
// bytes.hex(). For example, 0xA7 gives 'a' from 0xA7 >> 4 = 10, then '7' from 0xA7 & 15.
inline std::string hex(const std::vector<std::uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Treats each char of the text as one byte, so UTF-8 text is hexed byte by byte, as the reader
// prints it.
inline std::string hex(const std::string& text) { return hex(std::vector<std::uint8_t>(text.begin(), text.end())); }

} // namespace oracle
