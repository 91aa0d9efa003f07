#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"

namespace platform { class XmlNode; }

// One component device of a compound device: its option and its channel, DMX and location
// offsets.
struct ZoQuickPatchComponent {
    struct Point {
        float x = 0, y = 0;
    };
    std::string option;
    std::uint16_t channelOffset = 0;
    std::uint16_t dmxOffset = 0;
    Point locationOffset;

    static ZoQuickPatchComponent component() { return {}; }
    // The component of a "device" element.
    static ZoQuickPatchComponent componentWithElement(const platform::XmlNode& element);
    std::string description() const;
};

// A compound device: a named set of component devices.
struct ZoQuickPatchDevice {
    std::string name;
    std::uint16_t dmxCount = 0;
    bool preselected = false;
    std::uint16_t maxChannelOffset = 0;
    std::vector<ZoQuickPatchComponent> components;

    static ZoQuickPatchDevice device() { return {}; }
    // The device of a "compound_device" element.
    static ZoQuickPatchDevice deviceWithElement(const platform::XmlNode& element);
    bool empty() const { return components.empty(); }
    std::string description() const;
};

// A quick-patch file: how one fixture is patched as compound devices.
class ZoQuickPatch {
public:
    std::string fixture;
    std::string manufacturer;
    std::vector<ZoQuickPatchDevice> devices;
    std::optional<platform::TimePoint> modDate = platform::now();
    float format = 0;

    static ZoQuickPatch quickPatch() { return ZoQuickPatch(); }
    // The quick patch of a file; an empty one when the file cannot be read.
    static ZoQuickPatch quickPatchFromPath(const std::string& path);
    // Always a quick patch: the document's, or an empty one when the bytes do not read as an
    // XML document even with the recovering second reading.
    static ZoQuickPatch quickPatchFromData(std::string_view bytes);

    // Manufacturer, "-", fixture.
    std::string name() const { return manufacturer + "-" + fixture; }
    bool empty() const { return devices.empty(); }
    // The first device of that name; otherwise a new empty device (not added).
    ZoQuickPatchDevice deviceWithName(std::string_view deviceName) const;
    std::string description() const;
};
