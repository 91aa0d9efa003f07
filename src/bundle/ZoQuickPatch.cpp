/*
 * Reads a quick-patch XML document into a ZoQuickPatch and renders it, with its devices and
 * components, as diagnostic text. quickPatchFromPath reads the whole file and passes the bytes to
 * quickPatchFromData. That parses them, retrying with recovery, and takes the fixture name,
 * manufacturer, format and chronicle date from the root element. It then builds a device for each
 * compound_device child through deviceWithElement, which builds a component for each device child
 * through componentWithElement. The description methods nest the same way: each device line is
 * followed by its components' lines.
 */
#include "bundle/ZoQuickPatch.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>

#include "bundle/BundleStrings.h"
#include "core/ZoNSDateCategory.h"
#include "core/ZoXMLUtilCategory.h"
#include "platform/Numbers.h"
#include "platform/ReadFile.h"
#include "platform/XmlTree.h"

namespace {

// A float truncated toward zero into an int, saturating (a plain conversion of a value
// outside the int range is undefined).
int truncatedInt(float v) {
    // NaN has no integer value, so it maps to 0 instead of reaching the cast.
    if (std::isnan(v)) return 0;
    // 2147483647.0f rounds to 2^31 as a float, so every float at or above it lies outside int; 3e9
    // gives INT_MAX.
    if (v >= 2147483647.0f) return std::numeric_limits<int>::max();
    // -2147483648.0f is exactly INT_MIN, so anything at or below it saturates there.
    if (v <= -2147483648.0f) return std::numeric_limits<int>::min();
    // Inside the range the cast truncates toward zero: 3.9 gives 3 and -3.9 gives -3.
    return static_cast<int>(v);
}

// A date as the platform writes it in diagnostics: "2009-03-14 14:26:53 +0000".
std::string dateDescription(const std::optional<platform::TimePoint>& date) {
    if (!date) return "(null)";
    const std::time_t secs = std::chrono::system_clock::to_time_t(*date);
    std::tm tm{};
    // gmtime_r fails when the seconds do not fit a broken-down UTC time; the same "(null)" is
    // written then.
    if (!gmtime_r(&secs, &tm)) return "(null)";
    char buf[64];
    // tm_year counts from 1900 and tm_mon from 0, so 109 and 2 print as 2009-03; the zone is
    // always written as +0000 because the time is UTC.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d +0000", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

} // namespace

std::string ZoQuickPatchComponent::description() const {
    // The location offsets are floats but print as whole numbers through truncatedInt, so 12.7
    // shows as 12.
    return "QP Component - " + option + "  chan \u2206: " + platform::formatInt(channelOffset) +
           "  dmx \u2206: " + platform::formatInt(dmxOffset) +
           "  loc x \u2206: " + platform::formatInt(truncatedInt(locationOffset.x)) +
           "  loc y \u2206: " + platform::formatInt(truncatedInt(locationOffset.y));
}

std::string ZoQuickPatchDevice::description() const {
    std::string out = "QP Device name: " + name + "  dmxCount: " + platform::formatInt(dmxCount) +
                      "  preselected: " + (preselected ? "YES" : "NO");
    // Each component follows on its own indented line, in the order the components were read.
    for (const ZoQuickPatchComponent& c : components) out += "\n  " + c.description();
    return out;
}

std::string ZoQuickPatch::description() const {
    // name() joins manufacturer and fixture with "-", and a missing date prints as "(null)".
    std::string out = "ZoQuickPatch - name: " + name() + " date: " + dateDescription(modDate) +
                      "  format: " + platform::formatFixed(format, 6);
    for (const ZoQuickPatchDevice& d : devices) out += "\n  " + d.description();
    return out;
}

// A linear scan that returns a copy of the first device whose name matches exactly.
ZoQuickPatchDevice ZoQuickPatch::deviceWithName(std::string_view deviceName) const {
    for (const ZoQuickPatchDevice& d : devices)
        if (d.name == deviceName) return d;
    return ZoQuickPatchDevice::device();
}

ZoQuickPatch ZoQuickPatch::quickPatchFromPath(const std::string& path) {
    const std::optional<std::string> bytes = platform::readWholeFile(path);
    // An unreadable file gives the same empty quick patch as quickPatch().
    return bytes ? quickPatchFromData(*bytes) : quickPatch();
}

ZoQuickPatchComponent ZoQuickPatchComponent::componentWithElement(const platform::XmlNode& element) {
    ZoQuickPatchComponent c;
    c.option = ZoXMLUtilCategory::childString(element, "option");
    // The cast keeps the low 16 bits, so 70000 becomes 4464 and -1 becomes 65535.
    c.channelOffset = static_cast<std::uint16_t>(ZoXMLUtilCategory::childIntValue(element, "channel_offset", 0));
    c.dmxOffset = static_cast<std::uint16_t>(ZoXMLUtilCategory::childIntValue(element, "dmx_offset", 0));
    // "x y" as two floats; one that is not there stays 0.
    float x = 0, y = 0;
    // The text holds both coordinates, for example "3.5 -2".
    const std::string location = ZoXMLUtilCategory::childString(element, "location_offset");
    std::string_view rest(location);
    // Like a scanner: blanks are skipped, then the longest number at that place is taken.
    auto scanFloat = [&rest](float& out) {
        // Nothing but whitespace left means no number, and out keeps its 0.
        const auto start = rest.find_first_not_of(" \t\r\n");
        if (start == std::string_view::npos) return false;
        rest.remove_prefix(start);
        std::string_view digits = rest;
        bool negative = false;
        // The sign is taken off by hand because from_chars rejects a leading '+'.
        if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
            negative = digits.front() == '-';
            digits.remove_prefix(1);
        }
        double value = 0;
        // The general format accepts both fixed ("3.5") and scientific ("3e2") forms.
        const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
        // No digits at this place ends the scan, and out is left unchanged.
        if (r.ec != std::errc() && r.ec != std::errc::result_out_of_range) return false;
        // A value too large for a double is read as 0.
        if (r.ec == std::errc::result_out_of_range) value = 0;
        out = bundle::floatFromDouble(negative ? -value : value);
        // The rest starts right after the digits that were consumed, ready for the second
        // coordinate.
        rest = std::string_view(r.ptr, static_cast<std::size_t>(digits.data() + digits.size() - r.ptr));
        return true;
    };
    // y is scanned only when x was found, so text with no number leaves both at 0.
    if (scanFloat(x)) scanFloat(y);
    // An x_offset child overrides the scanned value; otherwise the truncated x is used, so "3.7
    // -2.2" alone gives 3 and -2.
    c.locationOffset.x = static_cast<float>(ZoXMLUtilCategory::childIntValue(element, "x_offset", truncatedInt(x)));
    c.locationOffset.y = static_cast<float>(ZoXMLUtilCategory::childIntValue(element, "y_offset", truncatedInt(y)));
    return c;
}

ZoQuickPatchDevice ZoQuickPatchDevice::deviceWithElement(const platform::XmlNode& element) {
    ZoQuickPatchDevice d;
    d.name = ZoXMLUtilCategory::childString(element, "name");
    d.dmxCount = static_cast<std::uint16_t>(ZoXMLUtilCategory::childIntValue(element, "number_of_dmx_channels", 0));
    // Only the presence of the element counts; its content is ignored.
    d.preselected = ZoXMLUtilCategory::elementExists(element, "preselected_option");
    for (const platform::XmlNode& child : element.childElements("device")) {
        ZoQuickPatchComponent c = ZoQuickPatchComponent::componentWithElement(child);
        // maxChannelOffset stays 0 for a device with no components.
        if (c.channelOffset > d.maxChannelOffset) d.maxChannelOffset = c.channelOffset;
        d.components.push_back(std::move(c));
    }
    return d;
}

ZoQuickPatch ZoQuickPatch::quickPatchFromData(std::string_view bytes) {
    ZoQuickPatch quickPatch;
    platform::XmlParseOptions options;
    // Whitespace-only text nodes are kept in the tree.
    options.keepBlankText = true;
    platform::XmlDocument document = platform::XmlDocument::parse(bytes, options);
    // A parse that errs, or that finishes but is not well-formed, leads to the recovering second
    // reading.
    if (!document.ok() || !document.wellFormed()) {
        // The second, recovering reading counts when it builds a document element: recovering
        // from malformed markup is what it is for, so the error it met does not refuse it.
        options.recover = true;
        document = platform::XmlDocument::parse(bytes, options);
        if (!document.ok()) return ZoQuickPatch::quickPatch();
    }
    const platform::XmlNode root = document.root();
    // Without a document element there is nothing to read, so an empty quick patch is returned.
    if (!root) return ZoQuickPatch::quickPatch();

    quickPatch.fixture = ZoXMLUtilCategory::childString(root, "name");
    quickPatch.manufacturer = ZoXMLUtilCategory::childString(root, "manufacturer");
    const auto format = platform::leadingDoubleValue(ZoXMLUtilCategory::childString(root, "format"));
    quickPatch.format = bundle::floatFromDouble(format);
    if (const platform::XmlNode chronicle = root.firstChildElement("chronicle")) {
        const auto date = chronicle.attribute("mod_date");
        // A chronicle without a mod_date attribute leaves the date null; with no chronicle,
        // modDate keeps the construction time from its default.
        quickPatch.modDate = date ? ZoNSDateCategory::dateWithXMLDateString(*date) : std::nullopt;
    }
    // Devices keep the order of the compound_device elements in the document.
    for (const platform::XmlNode& child : root.childElements("compound_device"))
        quickPatch.devices.push_back(ZoQuickPatchDevice::deviceWithElement(child));
    return quickPatch;
}
