#include "model/ZoKemComment.h"

#include <cstdint>
#include <string_view>

#include "model/XmlWriter.h"

using platform::Text;

namespace {

// Decodes the UTF-8 sequence that starts at `at`; sets `len` to its length. A malformed
// sequence decodes to U+FFFD with length 1 (it is never white space, so it is kept).
char32_t decodeAt(std::string_view s, std::size_t at, std::size_t& len) {
    const auto b0 = static_cast<unsigned char>(s[at]);
    len = 1;
    if (b0 < 0x80) return b0;
    std::size_t n = (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : (b0 & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || at + n > s.size()) return 0xFFFD;
    char32_t c = b0 & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(s[at + i]);
        if ((b & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (b & 0x3F);
    }
    len = n;
    return c;
}

// White space and line breaks: the Unicode space separators, line and paragraph separators,
// the ASCII controls TAB to CR and NEL.
bool isWhiteSpaceOrNewline(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Byte length of the trailing white space of s.
std::size_t trailingWhiteSpace(std::string_view s) {
    std::size_t end = s.size();
    while (end > 0) {
        // Step back to the start of the last sequence.
        std::size_t start = end - 1;
        while (start > 0 && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        std::size_t len = 0;
        char32_t c = decodeAt(s, start, len);
        if (start + len != end || !isWhiteSpaceOrNewline(c)) break;
        end = start;
    }
    return s.size() - end;
}

} // namespace

static Text trimmed(const Text& value) {
    if (value.isNull()) return value;
    std::string_view s = value.view();
    std::size_t begin = 0;
    while (begin < s.size()) {
        std::size_t len = 0;
        if (!isWhiteSpaceOrNewline(decodeAt(s, begin, len))) break;
        begin += len;
    }
    s.remove_prefix(begin);
    s.remove_suffix(trailingWhiteSpace(s));
    // A text without surrounding white space is kept as the very object given.
    if (s.size() == value.length()) return value;
    return Text(s);
}

void ZoKemComment::setComment(Text value) {
    if (value.sameObject(comment_)) return;
    registerUndoSetter(&ZoKemComment::setComment, comment_, "Change Comment");
    comment_ = trimmed(value);
}

std::string ZoKemComment::toXML(int depth) const {
    if (comment_.empty()) return std::string();
    return xmlIndent(depth) + "<comment>" + xmlTextValue(comment_) + "</comment>\n";
}
