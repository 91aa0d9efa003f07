#pragma once

#include <cstddef>
#include <cstdint>

// Limits that a writer of this system and its own readers share, named once so that nothing the
// system writes is refused when it reads it back.

// The largest referenced file (model records included) that the binary-profile reader takes
// from a binary profile, after inflating it; a larger one is left out of the profile.
inline constexpr std::size_t kMaxBinaryProfileFileLength = std::size_t{256} << 20;

// The largest model blob (its 24-byte header, the model records, the extents record and the end
// marker) that a drawing conversion writes; a conversion whose model would be larger stops with
// a kit error and gives no blob. The import stores the records of each model as one referenced
// file of a binary profile, so the binary-profile reader must accept them. 32 MiB hold about half
// a million lines or 300,000 triangles.
inline constexpr std::uint32_t kMaxModelBlobLength = std::uint32_t{32} << 20;
static_assert(kMaxModelBlobLength <= kMaxBinaryProfileFileLength,
              "a converted model must be a file that the binary-profile reader accepts");

// How many entity visits and block entries each walk of a drawing's model (drawing it, and each
// computation of its extents) may make, an entity of many points counting as several visits;
// inserts past it are left out. A line costs one visit and writes 64 bytes of records, so a
// drawing of lines meets the model blob limit first.
inline constexpr std::uint64_t kDrawingVisitBudget = 1'000'000;
static_assert(kDrawingVisitBudget * 64 > kMaxModelBlobLength,
              "arrays of lines must meet the model blob limit before the visit budget");
