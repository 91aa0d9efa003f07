/*
 * Holds a fixture's DMX channel count, its intensity parameter, its parameter list and the two
 * shutter shortcuts, and writes them as one mappings element. init must run first: it builds the
 * intensity parameter with its encoder, then both shortcuts, each with a new identifier. The
 * channel count is guarded in two ways, by a setter that refuses and a validator that substitutes,
 * both against the document's highest used channel unless the document's override is on.
 */
#include "model/ZoKemMapping.h"

#include "model/XmlWriter.h"
#include "model/DocumentInterface.h"
#include "model/ElementList.h"
#include "model/LinkIdentifier.h"
#include "model/ZoKemIntensityParam.h"
#include "model/ZoKemShortcut.h"
#include "platform/Numbers.h"

using platform::Text;

void ZoKemMapping::init() {
    // This goes through the guarded setter, so with a document whose highest used channel is above
    // zero and no override, the "0" is refused and the count stays as it was.
    setNumber_of_dmx_channels(Text("0"));
    params_.clear();
    intensityParam_ = create<ZoKemIntensityParam>(this);
    intensityParam_->createReferencedEncoder();
    shutterOpenShortcut_ = makeShutterShortcut("open");
    shutterClosedShortcut_ = makeShutterShortcut("closed");
}

std::shared_ptr<ZoKemShortcut> ZoKemMapping::makeShutterShortcut(const char* label) {
    auto shortcut = create<ZoKemShortcut>(this);
    shortcut->setLabel(Text(label));
    shortcut->setSelect(Text(""));
    shortcut->setElementID(LinkIdentifier::newIdentifier(*shortcut));
    return shortcut;
}

void ZoKemMapping::setNumber_of_dmx_channels(Text value) {
    // Identity, not equal text, decides the skip: an equal text held in another object still goes
    // on to the check.
    if (value.sameObject(number_of_dmx_channels_)) return;
    if (DocumentInterface* doc = document()) {
        if (!doc->overrideDmxAutoSet() && value.intValue() < doc->maxDmxChannel()) return;
    }
    number_of_dmx_channels_ = std::move(value);
}

bool ZoKemMapping::validateNumber_of_dmx_channels(Text& value) const {
    if (!platform::isAllDigits(value.view())) {
        value = number_of_dmx_channels_;
        return true;
    }
    DocumentInterface* doc = document();
    if (!doc || doc->overrideDmxAutoSet()) return true;
    const int highest = doc->maxDmxChannel();
    // Example with highest 10: value "5" and held "12" gives "12"; with held "4" it gives "10".
    if (value.intValue() < highest)
        value = number_of_dmx_channels_.intValue() < highest ? platform::stringWithInt(highest) : number_of_dmx_channels_;
    return true;
}

std::shared_ptr<ZoKemParam> ZoKemMapping::objectInParamsAtIndex(std::size_t index) const {
    return element_list::objectAt(params_, index);
}

void ZoKemMapping::insertObjectInParamsAtIndex(std::shared_ptr<ZoKemParam> param, std::size_t index) {
    element_list::insertAt(params_, std::move(param), index, this);
}

void ZoKemMapping::removeObjectFromParamsAtIndex(std::size_t index) { element_list::removeAt(params_, index); }

std::shared_ptr<ZoKemParam> ZoKemMapping::shutterParam() const {
    // List order wins: a shutter parameter in the list is returned even when the intensity
    // parameter also has the flag.
    for (const auto& p : params_)
        if (p && p->isShutterParam()) return p;
    if (intensityParam_ && intensityParam_->isShutterParam()) return intensityParam_;
    return nullptr;
}

std::shared_ptr<ZoKemParam> ZoKemMapping::paramNamed(const char* name) const {
    for (const auto& p : params_)
        if (p && p->param_name() == name) return p;
    return nullptr;
}

std::shared_ptr<ZoKemParam> ZoKemMapping::panParam() const { return paramNamed("Pan"); }
std::shared_ptr<ZoKemParam> ZoKemMapping::tiltParam() const { return paramNamed("Tilt"); }

std::string ZoKemMapping::toXML(int depth) const {
    const std::string indent = xmlIndent(depth);
    std::string out = indent + "<mappings" + xmlAttribute("number_of_dmx_channels", number_of_dmx_channels_) + ">\n";
    if (intensityParam_) out += intensityParam_->toXML(depth + 1);
    for (const auto& p : params_) out += p->toXML(depth + 1);
    out += indent + "</mappings>\n";
    return out;
}
