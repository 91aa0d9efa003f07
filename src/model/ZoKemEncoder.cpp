/*
 * Writes an encoder as XML and manages its list of defaults. The toXML overloads first decide
 * whether the encoder is written at all: in a basic profile, only when the document (or a prebuilt
 * index of parameters) matches it to a parameter that isParam() accepts. written() then emits the
 * tag. For the intensity encoder, found by comparing value_id with the intensity linear range's
 * identifier, it leaves out sensitivity and invert_sensitivity.
 */
#include "model/ZoKemEncoder.h"

#include "model/XmlWriter.h"
#include "model/DocumentInterface.h"
#include "model/ElementList.h"
#include "model/ZoKemEncoderDefault.h"
#include "model/ZoKemIntensityParam.h"
#include "model/ZoKemLinearRange.h"
#include "model/ZoKemMapping.h"
#include "model/ZoKemProfile.h"

using platform::Text;

void ZoKemEncoder::init() {
    static const Text one("1");  // shared by every new encoder: texts never change
    sensitivity_ = one;
    reverse_ = false;
    invert_sensitivity_ = true;
    wrap_ = false;
}

std::shared_ptr<ZoKemEncoderDefault> ZoKemEncoder::objectInDefaultsAtIndex(std::size_t index) const {
    return element_list::objectAt(defaults_, index);
}

void ZoKemEncoder::insertObjectInDefaultsAtIndex(std::shared_ptr<ZoKemEncoderDefault> item, std::size_t index) {
    element_list::insertAt(defaults_, std::move(item), index, this);
}

void ZoKemEncoder::removeObjectFromDefaultsAtIndex(std::size_t index) { element_list::removeAt(defaults_, index); }

bool ZoKemEncoder::isIntensityEncoder() const {
    const ZoKemMapping* mapping = profile()->mappings().get();
    if (!mapping || !mapping->intensityParam() || !mapping->intensityParam()->linear_range()) return false;
    return value_id_.isEqualTo(mapping->intensityParam()->linear_range()->elementID());
}

std::string ZoKemEncoder::description() const {
    return "<encoder" + xmlAttribute("value_id", value_id_) + xmlAttribute("name", name_) +
           xmlAttribute("sensitivity", sensitivity_) + ">";
}

std::string ZoKemEncoder::toXML(int depth) const {
    const ZoKemProfile* p = profile();
    if (p->isBasicProfile()) {
        DocumentInterface* doc = p->myDoc();
        // Without a document no parameter can be matched, so a basic profile's encoder writes
        // nothing.
        std::shared_ptr<ZoKemParam> param = doc ? doc->getParamMatchingEncoder(*this) : nullptr;
        if (!param || !param->isParam()) return std::string();
    }
    return written(depth);
}

std::string ZoKemEncoder::toXML(int depth, const DmxBookkeeping::RangeIndex& params) const {
    const std::shared_ptr<ZoKemParam> param = params.getParamMatchingEncoder(*this);
    return param && param->isParam() ? written(depth) : std::string();
}

std::string ZoKemEncoder::written(int depth) const {
    const std::string indent = xmlIndent(depth);
    const bool intensity = isIntensityEncoder();
    std::string out = indent + "<encoder" + xmlAttribute("value_id", value_id_);
    // A sensitivity whose intValue is negative is left out, and so is any sensitivity of the
    // intensity encoder.
    if (sensitivity_.intValue() >= 0 && !intensity) out += xmlAttribute("sensitivity", sensitivity_);
    out += xmlOptionalAttribute("name", name_);
    // Without defaults or a set flag the tag self-closes. init sets invert_sensitivity, so a fresh
    // encoder opens a body; for the intensity encoder that body may hold no child, since
    // invert_sensitivity is skipped for it.
    const bool content = reverse_ || invert_sensitivity_ || wrap_ || !defaults_.empty();
    if (!content) return out + "/>\n";
    out += ">\n";
    for (const auto& d : defaults_) out += d->toXML(depth + 1);
    if (reverse_) out += indent + "\t<reverse/>\n";
    if (invert_sensitivity_ && !intensity) out += indent + "\t<invert_sensitivity/>\n";
    if (wrap_) out += indent + "\t<wrap/>\n";
    out += indent + "</encoder>\n";
    return out;
}
