#pragma once

#include <cstdint>

// Colours of drawing entities. A packed entity colour holds a method byte on top (by layer, by
// block, by red-green-blue, by colour index) and the value below it: red, green and blue bytes
// (red highest) or a colour index in the low 16 bits.
using ODCOLORREF = std::uint32_t;  // red in bits 0-7, green 8-15, blue 16-23

inline constexpr ODCOLORREF ODRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<ODCOLORREF>(r) | static_cast<ODCOLORREF>(g) << 8 | static_cast<ODCOLORREF>(b) << 16;
}

namespace OdCmEntityColorMethod {
enum ColorMethod : std::uint8_t { kByLayer = 0xC0, kByBlock = 0xC1, kByColor = 0xC2, kByACI = 0xC3, kNone = 0xC8 };
}

inline constexpr std::uint16_t kACIbyBlock = 0;
inline constexpr std::uint16_t kACIbyLayer = 256;
inline constexpr std::uint16_t kACIforeground = 7;

class OdCmEntityColor {
public:
    OdCmEntityColor() = default;
    static OdCmEntityColor byLayer() { return fromPacked(std::uint32_t{OdCmEntityColorMethod::kByLayer} << 24 | kACIbyLayer); }
    static OdCmEntityColor byBlock() { return fromPacked(std::uint32_t{OdCmEntityColorMethod::kByBlock} << 24); }
    static OdCmEntityColor byIndex(std::uint16_t index);
    static OdCmEntityColor byRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return fromPacked(std::uint32_t{OdCmEntityColorMethod::kByColor} << 24 | std::uint32_t{r} << 16 |
                          std::uint32_t{g} << 8 | b);
    }
    static OdCmEntityColor fromPacked(std::uint32_t packed) {
        OdCmEntityColor c;
        c.value_ = packed;
        return c;
    }

    std::uint32_t color() const { return value_; }
    std::uint8_t colorMethod() const { return static_cast<std::uint8_t>(value_ >> 24); }
    bool isByLayer() const { return colorMethod() == OdCmEntityColorMethod::kByLayer; }
    bool isByBlock() const { return colorMethod() == OdCmEntityColorMethod::kByBlock; }
    bool isByColor() const { return colorMethod() == OdCmEntityColorMethod::kByColor; }
    bool isByACI() const { return colorMethod() == OdCmEntityColorMethod::kByACI; }
    std::uint8_t red() const { return static_cast<std::uint8_t>(value_ >> 16); }
    std::uint8_t green() const { return static_cast<std::uint8_t>(value_ >> 8); }
    std::uint8_t blue() const { return static_cast<std::uint8_t>(value_); }
    std::uint16_t colorIndex() const { return static_cast<std::uint16_t>(value_); }

    friend bool operator==(const OdCmEntityColor&, const OdCmEntityColor&) = default;

private:
    std::uint32_t value_ = std::uint32_t{OdCmEntityColorMethod::kByLayer} << 24 | kACIbyLayer;
};

// A colour by index, with its red, green and blue from the standard 256-colour index table.
class OdCmColor {
public:
    void setColorIndex(std::uint16_t index) { index_ = index; }
    std::uint16_t colorIndex() const { return index_; }
    std::uint8_t red() const;
    std::uint8_t green() const;
    std::uint8_t blue() const;

private:
    std::uint16_t index_ = kACIforeground;
};

// The standard colour index table, 0xRRGGBB per index (index 0 has no colour of its own).
extern const std::uint32_t kOdStandardColorIndexTable[256];
// The 256 display colours for a light background (index 7, the foreground, is black).
const ODCOLORREF* odcmAcadLightPalette();
