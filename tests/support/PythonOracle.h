#pragma once

// Runs python3 scripts as an independent oracle (plistlib, zlib, struct) and keeps the files
// they exchange with the tests in a temporary folder.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace oracle {

// A temporary folder, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tindra-test-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) path_ = buf.data();
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

inline bool writeFile(const std::string& path, const std::string& text) {
    return writeFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

inline std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string readText(const std::string& path) {
    const std::vector<std::uint8_t> bytes = readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// A test-case name made of the letters and digits of a description ("_" for the rest).
inline std::string testName(const char* description) {
    std::string n;
    for (const char* p = description; *p; ++p) {
        const char c = *p;
        n += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '_';
    }
    return n;
}

struct PythonResult {
    int status = -1;     // exit status of the script
    std::string output;  // what it printed on standard output
};

// Runs a python3 script with the given arguments (paths made by the tests, never outside text).
// /usr/bin/python3 is used on purpose: a python3 earlier on PATH may lack the system's modules.
inline PythonResult runPython(const TempDir& dir, const std::string& script, const std::vector<std::string>& args = {}) {
    PythonResult result;
    const std::string scriptPath = dir.file("oracle.py");
    writeFile(scriptPath, script);
    std::string command = "/usr/bin/python3 '" + scriptPath + "'";
    for (const std::string& a : args) command += " '" + a + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) result.output.append(buf, n);
    const int rc = pclose(pipe);
    result.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return result;
}

// Python helpers shared by the scripts: a keyed-archive reader and writer written straight from
// the archive's published layout, independent of the code under test.
inline const char* kKeyedArchivePython = R"PY(
import plistlib, struct, sys, zlib
from plistlib import UID

class Date:
    def __init__(self, t): self.t = t
    def __eq__(self, o): return isinstance(o, Date) and o.t == self.t
    def __repr__(self): return 'Date(%r)' % self.t

def unarchive(data):
    top = plistlib.loads(data)
    assert top['$archiver'] == 'NSKeyedArchiver', top['$archiver']
    assert top['$version'] == 100000, top['$version']
    objs = top['$objects']
    assert objs[0] == '$null'
    def dec(uid):
        assert isinstance(uid, UID), uid
        if uid.data == 0:
            return None
        o = objs[uid.data]
        if isinstance(o, dict):
            cls = objs[o['$class'].data]
            name = cls['$classname']
            assert cls['$classes'][0] == name and cls['$classes'][-1] == 'NSObject', cls
            if name in ('NSDictionary', 'NSMutableDictionary'):
                out = {}
                for k, v in zip(o['NS.keys'], o['NS.objects'], strict=True):
                    key = dec(k)
                    assert isinstance(key, str)
                    out[key] = dec(v)
                return out
            if name in ('NSArray', 'NSMutableArray'):
                return [dec(v) for v in o['NS.objects']]
            if name == 'NSDate':
                return Date(o['NS.time'])
            raise ValueError('class ' + name)
        assert isinstance(o, (str, bytes, int, float, bool)), type(o)
        return o
    return dec(top['$top']['root'])

def archive(value, mutable=True):
    objs = ['$null']
    classes = {}
    def cls(name, chain):
        if name not in classes:
            objs.append({'$classname': name, '$classes': chain})
            classes[name] = UID(len(objs) - 1)
        return classes[name]
    def enc(v):
        if v is None:
            return UID(0)
        if isinstance(v, dict):
            at = len(objs); objs.append(None)
            keys = [enc(k) for k in v]
            vals = [enc(x) for x in v.values()]
            name = 'NSMutableDictionary' if mutable else 'NSDictionary'
            chain = (['NSMutableDictionary'] if mutable else []) + ['NSDictionary', 'NSObject']
            objs[at] = {'NS.keys': keys, 'NS.objects': vals, '$class': cls(name, chain)}
            return UID(at)
        if isinstance(v, list):
            at = len(objs); objs.append(None)
            vals = [enc(x) for x in v]
            name = 'NSMutableArray' if mutable else 'NSArray'
            chain = (['NSMutableArray'] if mutable else []) + ['NSArray', 'NSObject']
            objs[at] = {'NS.objects': vals, '$class': cls(name, chain)}
            return UID(at)
        if isinstance(v, Date):
            objs.append({'NS.time': v.t, '$class': cls('NSDate', ['NSDate', 'NSObject'])})
            return UID(len(objs) - 1)
        objs.append(v)
        return UID(len(objs) - 1)
    root = enc(value)
    return plistlib.dumps({'$version': 100000, '$archiver': 'NSKeyedArchiver', '$top': {'root': root},
                           '$objects': objs}, fmt=plistlib.FMT_BINARY, sort_keys=False)

def raw_archive(objs, root=1, version=100000, archiver='NSKeyedArchiver'):
    return plistlib.dumps({'$version': version, '$archiver': archiver, '$top': {'root': UID(root)},
                           '$objects': objs}, fmt=plistlib.FMT_BINARY, sort_keys=False)

def describe(v):
    if v is None: return 'null'
    if isinstance(v, bool): return 'bool:' + str(v)
    if isinstance(v, int): return 'int:' + str(v)
    if isinstance(v, float): return 'real:' + repr(v)
    if isinstance(v, str): return 'text:' + v
    if isinstance(v, bytes): return 'data:' + v.hex()
    if isinstance(v, Date): return 'date:' + repr(v.t)
    if isinstance(v, list): return '[' + ','.join(describe(x) for x in v) + ']'
    return '{' + ','.join(k + '=' + describe(x) for k, x in v.items()) + '}'
)PY";

// A profile bundle read the way its published layout says, with struct and zlib only: the
// header words, the blocks in file order, and inflate() for a compressed block (its stated
// length, then one zlib stream). Appended after kKeyedArchivePython, whose imports it uses.
inline const char* kBundlePython = R"PY(
def read_bundle(path):
    data = open(path, 'rb').read()
    assert data[:4] == b'PrfB', data[:4]
    version, r1, r2 = struct.unpack_from('<III', data, 4)
    pos, blocks = 16, []
    while True:
        (bid,) = struct.unpack_from('<I', data, pos); pos += 4
        if bid == 0: break
        (n,) = struct.unpack_from('<I', data, pos); pos += 4
        assert pos + n <= len(data)
        blocks.append((bid, data[pos:pos + n])); pos += n
    assert pos == len(data), 'bytes after the end marker'
    return version, r1, r2, blocks

def inflate(block):
    (n,) = struct.unpack_from('<I', block, 0)
    out = zlib.decompress(block[4:])
    assert len(out) == n, (len(out), n)
    return out
)PY";

} // namespace oracle
