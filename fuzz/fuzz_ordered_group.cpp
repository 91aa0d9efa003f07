// Decodes arbitrary words as a compressed channel-group stream, bounded by the words given.
// Whatever the input, the group keeps its invariants (at most 3999 entries, a closing 0, no
// channel 0 or above 2000, bit 14 clear, members matching the entries), writes a stream that
// decodes back to an equal group, logs, and iterates both ways over every entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/ZoOBufferStream.h"
#include "core/ZoOrderedGroup.h"
#include "platform/SystemLog.h"

namespace {

void Check(const ZoOrderedGroup& g) {
    if (g.GetCount() > ZoOrderedGroup::kMaxEntries || g.GetEntry(g.GetCount()) != 0) std::abort();
    ZoChannelBits members;
    for (std::uint16_t i = 0; i < g.GetCount(); ++i) {
        const std::uint16_t w = g.GetEntry(i);
        const std::uint16_t ch = w & ZoOrderedGroup::kChannelMask;
        if ((w & ZoOrderedGroup::kMoreWords) || ch > ZoOrderedGroup::kMaxChannel || (ch == 0 && w != 0x8000)) std::abort();
        if (ch) members.Set(ch - 1, true);
    }
    if (!(members == g.GetBits())) std::abort();

    ZoOBufferStream stream(64);
    g.BuildCompressedStream(stream);
    std::vector<std::uint16_t> words(stream.GetPosition() / 2);
    std::memcpy(words.data(), stream.GetBuffer(), words.size() * 2);  // little-endian machine order
    const ZoOrderedGroup back(words.data(), words.size());
    if (!(back == g) || !(back.GetBits() == g.GetBits())) std::abort();

    g.Log(0, "Fuzz");
    std::size_t forward = 0, backward = 0;
    ZoOGIterator it(g);
    while (it.Next()) ++forward;
    while (it.Prev()) ++backward;
    if (forward != g.GetCount() || backward != g.GetCount()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::setSystemLogSink([](std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An exact-size copy of the words, so that a read past the last one is caught.
    std::vector<std::uint16_t> words(size / 2);
    if (!words.empty()) std::memcpy(words.data(), data, words.size() * 2);
    ZoOrderedGroup g(words.data(), words.size());
    Check(g);

    // Edit the decoded group with channels taken from the input, and check it again.
    const std::uint16_t a = size > 0 ? static_cast<std::uint16_t>(data[0] * 8 + 1) : 1;
    const std::uint16_t b = size > 1 ? static_cast<std::uint16_t>(data[1] * 8 + 1) : 2000;
    g.Clear(g.FirstChannel());
    g.Invert(a, b);
    g.AddOGPart(g, 1);
    g.AddChannel(a);
    g.Add(g);
    Check(g);
    return 0;
}
