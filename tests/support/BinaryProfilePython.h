#pragma once

// A writer of binary profiles in python3 (struct, zlib and the keyed-archive helper of
// PythonOracle.h), written from the published layouts of blobs and descriptor streams and
// independent of the code under test. Tests append their own lines that call it.
//
//   desc(key, type, data, fixed)  one little-endian descriptor (long key above 15, 16-bit length
//                                 field below 64 KiB, padded to even)
//   text(key, s)                  type 4; s is a str (UTF-8) or bytes
//   u32(key, v)                   type 19
//   data(key, b, compress)        type 12, or type 25 (length and zlib stream) with compress
//   lst(key, items)               type 1 with a terminator
//   blob(items, total)            header (class 189, version 1) and the stream of the items; total
//                                 overrides the stated total length
//   write(path, bytes)

namespace oracle {

inline const char* kBinaryProfilePython = R"PY(
TERM = b'\0\0'

def pad(b):
    return b + (b'\0' if len(b) % 2 else b'')

def desc(key, type_, data=b'', fixed=False):
    flags = 0x50
    keyb = b''
    if key <= 15:
        flags |= key
    else:
        flags |= 0x80
        keyb = struct.pack('<H', key)
    if fixed:
        out = bytes([flags, type_ | 0x80]) + keyb + data
    elif len(data) < 0x10000:
        out = bytes([flags, type_ | 0x80]) + keyb + struct.pack('<H', len(data)) + data
    else:
        out = bytes([flags, type_]) + keyb + struct.pack('<I', len(data)) + data
    return pad(out)

def text(key, s):
    return desc(key, 4, s if isinstance(s, bytes) else s.encode('utf-8'))

def u32(key, v):
    return desc(key, 19, struct.pack('<I', v), fixed=True)

def data(key, b, compress=False):
    if compress:
        return desc(key, 25, struct.pack('<I', len(b)) + zlib.compress(b))
    return desc(key, 12, b)

def lst(key, items):
    return desc(key, 1, b''.join(items) + TERM)

def blob(items, total=None):
    body = b''.join(items) + TERM
    if total is None:
        total = 24 + len(body)
    return struct.pack('<HHHHIHHII', 0, 189, 0, 0, 0, 1, 0, 0, total) + body

def write(path, b):
    with open(path, 'wb') as f:
        f.write(b)
)PY";

} // namespace oracle
