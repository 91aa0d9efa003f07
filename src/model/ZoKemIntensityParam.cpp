/*
 * Sets a new intensity parameter's defaults and makes its two modes undoable setters. Their undo
 * also has the header pane apply the restored choice. The parameter is written as a param with a
 * profile_editor child and its linear range, and an empty channel is treated and written as "0".
 */
#include "model/ZoKemIntensityParam.h"

#include "model/XmlWriter.h"
#include "model/DocumentInterface.h"
#include "model/ZoKemLinearRange.h"

using platform::Text;

void ZoKemIntensityParam::init() {
    // The base init runs before the defaults below, so these values are set last.
    ZoKemParam::init();
    setControl_mode(Text("0"));
    setIntensity_mode(Text("0"));
    setParam_name(Text("Intensity"));
    setShort_label(Text("Ints"));
    setDmx_channel(Text(""));
}

void ZoKemIntensityParam::setIntensity_mode(Text value) {
    if (value.sameObject(intensity_mode_)) return;
    // The refresh captures the document now. The old mode is registered as the undo value before
    // it is replaced.
    registerUndoSetterWithRefresh(
        [doc = document()] {
            if (HeaderInterface* header = doc->headerController()) header->selectIntensityType();
        },
        &ZoKemIntensityParam::setIntensity_mode, intensity_mode_, "Change Intensity Type");
    intensity_mode_ = std::move(value);
}

void ZoKemIntensityParam::setControl_mode(Text value) {
    if (value.sameObject(control_mode_)) return;
    registerUndoSetterWithRefresh(
        [doc = document()] {
            if (HeaderInterface* header = doc->headerController()) header->setIntensity();
        },
        &ZoKemIntensityParam::setControl_mode, control_mode_, "Change Intensity Control");
    control_mode_ = std::move(value);
}

namespace {

Text writtenChannel(const Text& channel) { return channel.empty() ? Text("0") : channel; }

} // namespace

bool ZoKemIntensityParam::holdsChannel(const Text& channel) const {
    // Both sides are normalised, so "" and "0" match each other.
    return writtenChannel(dmx_channel()) == writtenChannel(channel);
}

std::string ZoKemIntensityParam::toXML(int depth) const {
    const std::string indent = xmlIndent(depth);
    const Text channel = writtenChannel(dmx_channel());
    // With intensity mode "4", control_mode is always written as -1, whatever is stored.
    const Text control = intensity_mode_ == "4" ? Text("-1") : control_mode_;
    std::string out = indent + "<param" + xmlAttribute("param_name", storedParam_name()) +
                      xmlAttribute("short_label", short_label()) + xmlAttribute("dmx_channel", channel) +
                      xmlAttribute("home_value", home_value()) + xmlAttribute("bits", bits()) + ">\n";
    out += indent + "\t<profile_editor" + xmlAttribute("intensity_mode", intensity_mode_) +
           xmlAttribute("control_mode", control) + "/>\n";
    if (linear_range()) out += linear_range()->toXML(depth + 1);
    out += indent + "</param>\n";
    return out;
}
