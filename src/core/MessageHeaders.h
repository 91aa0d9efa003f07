#pragma once

#include <cstdint>

// The fixed 12-byte heads of the console's messages, as far as the descriptor library reads
// them. Both lie at the start of a byte buffer whose descriptors follow the head; the bytes
// named "other" are not read here.

// A network message.
struct ZoLHeader {
    static constexpr std::uint8_t kDescriptorMarker = 0xFA;
    static constexpr std::uint32_t kDescriptorStart = 12;  // 16 after a "ZLDS" magic

    std::uint8_t marker;      // kDescriptorMarker on a message that carries descriptors
    std::uint8_t other[10];
    std::uint8_t descCount;   // the number of descriptors
};

// An event message.
struct ZoEventMsgHeader {
    static constexpr std::uint32_t kDescriptorStart = 12;

    std::uint8_t other[6];
    std::uint8_t byteCount[2];  // little-endian: the number of message bytes after the first 8
    std::uint8_t other2[3];
    std::uint8_t descCount;     // the number of descriptors
};

static_assert(sizeof(ZoLHeader) == 12 && sizeof(ZoEventMsgHeader) == 12);
