#pragma once

#include <cstddef>
#include <cstdint>

// The Blowfish block cipher (64-bit blocks, 16 rounds, an 18-word P-array and four 256-word
// S-boxes starting from the hexadecimal digits of pi), used block by block over byte
// buffers (electronic codebook: no chaining, no initialisation vector).
//
// This is an obfuscation format kept for compatibility, not a protection of secrets. No key
// is stored anywhere; the caller supplies it.
//
// Byte buffers: each 8-byte block is two 32-bit little-endian words, the left half from
// bytes 0..3 and the right half from bytes 4..7. (The published test vectors write the
// halves big-endian; they apply to Blowfish_encipher on words.)
class ZoBlowfish {
public:
    // The tables start at their initial (unkeyed) values.
    ZoBlowfish();
    ~ZoBlowfish();
    ZoBlowfish(const ZoBlowfish&) = delete;
    ZoBlowfish& operator=(const ZoBlowfish&) = delete;

    // The standard key schedule, always starting from the initial tables, so an object can be
    // keyed again. Only the first 72 key bytes count. Returns false, leaving the tables at
    // their unkeyed initial values, for a null or empty key.
    bool Initialize(const unsigned char* key, int length);

    // One block given as its two words, in place.
    void Blowfish_encipher(std::uint32_t* left, std::uint32_t* right) const;
    void Blowfish_decipher(std::uint32_t* left, std::uint32_t* right) const;

    // n rounded up to a multiple of 8 (0 when that does not fit a size_t).
    static std::size_t GetOutputLength(std::size_t n);

    // Enciphers n bytes into GetOutputLength(n) bytes, the last block completed with zero
    // bytes; returns that length. `in` and `out` may be the same buffer (which must then
    // hold the output length) or two buffers that do not overlap.
    std::size_t Encode(const void* in, void* out, std::size_t n) const;
    // Deciphers the whole 8-byte blocks of n bytes, in place or into `out`; trailing bytes of
    // an incomplete block are copied unchanged. Returns n.
    std::size_t Decode(const void* in, void* out, std::size_t n) const;

    // Writes the tables to standard output, on the first call of the process only.
    void DumpArrays() const;

private:
    std::uint32_t F(std::uint32_t x) const;
    void Rounds(std::uint32_t* left, std::uint32_t* right, bool forward) const;

    std::uint32_t P[18];
    std::uint32_t S[4][256];
};
