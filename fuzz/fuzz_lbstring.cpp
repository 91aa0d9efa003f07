// The length-byte string operations over outside bytes: strings read from raw length-byte
// buffers (whose length byte may lie), the in-place conversions, the copies into small
// buffers and the parsers (numbers, codes, tokens, searches). None may read or write outside
// the buffers it is given.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/ZoString.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the sizes of the caller buffers; the rest is the text.
    const std::uint8_t knob = data[0];
    const std::vector<unsigned char> bytes(data + 1, data + size);

    // A caller's buffer exactly as long as the input, seen through a string reference whose
    // capacity is that length: the length byte is never trusted beyond it.
    std::vector<unsigned char> owned(bytes);
    if (!owned.empty()) {
        ZoStringRef ref(static_cast<std::uint16_t>(std::min<std::size_t>(owned.size(), 0xFFFF)), owned.data());
        ZoStr255 copy(ref);
        (void)ref.TextPtr();
        (void)static_cast<long>(copy);
        (void)static_cast<double>(copy);
        (void)static_cast<std::uint32_t>(copy);
        (void)copy.IsInteger();
        for (const ZoStr255& token : copy.Tokenize((knob & 1) != 0)) {
            (void)copy.Find(token.PStr() + 1, token.Length(), knob);
            (void)copy.ReverseFind(token.PStr() + 1, token.Length(), knob);
        }
        (void)copy.FindWithin(bytes.data(), bytes.size(), 1 + knob % 7);
        (void)copy.ReverseFindWithin(bytes.data(), bytes.size(), bytes.size());
        ref.Append(copy.PStr() + 1, copy.Length());
        ref.Insert(bytes.data(), static_cast<std::uint8_t>(std::min<std::size_t>(bytes.size(), 255)), knob);
        ref.Remove(knob, static_cast<std::uint8_t>(knob * 3));
        ref.ToUpperCase();
    }

    // Raw length-byte strings in buffers of their stated size, when the input holds them.
    if (!bytes.empty() && bytes.size() >= static_cast<std::size_t>(bytes[0]) + 1) {
        const std::vector<unsigned char> pstr(bytes.begin(), bytes.begin() + bytes[0] + 1);
        ZoStr255 s(pstr.data());
        const std::uint16_t small = static_cast<std::uint16_t>(knob % 16);
        std::vector<unsigned char> out(small ? small : 1);
        ZoString::CopyPStr(pstr.data(), out.data(), static_cast<std::int16_t>(small));
        s.Copy(out.data(), small);
        s.Copy(reinterpret_cast<char*>(out.data()), small);
        std::vector<unsigned char> appended(small ? small : 1, 0);
        ZoString::AppendPStr(appended.data(), pstr.data(), static_cast<std::int16_t>(small));
        std::vector<unsigned char> inPlace(pstr);
        ZoString::PToCStr(inPlace.data());
        if (ZoString::CStringLength(reinterpret_cast<char*>(inPlace.data())) > 255) std::abort();
    }

    // A NUL-terminated copy converted in place.
    std::vector<char> text(bytes.begin(), bytes.end());
    text.push_back('\0');
    ZoString::CToPStr(text.data());
    return 0;
}
