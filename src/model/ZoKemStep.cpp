/*
 * Keeps a macro step's parameter name, channel and value. The channel is looked up lazily from the
 * parameter name, and setting a channel renames the step after the parameter the document finds on
 * it. The validators keep the integer part of an edit and revert to the held value when it is out
 * of range.
 */
#include "model/ZoKemStep.h"

#include "model/XmlWriter.h"
#include "model/DocumentInterface.h"
#include "model/ZoKemIntensityParam.h"
#include "model/ZoKemMacroValue.h"
#include "model/ZoKemMapping.h"
#include "model/ZoKemProfile.h"
#include "platform/Numbers.h"

using platform::Text;

void ZoKemStep::init() { setValue(Text("0")); }

Text ZoKemStep::channel() {
    // Null means not yet looked up. A failed lookup stores "", so the search is not repeated on
    // later calls.
    if (channel_.isNull()) {
        Text found = lookupChannel();
        channel_ = found.present() ? found : Text("");
    }
    return channel_;
}

Text ZoKemStep::lookupChannel() const {
    const ZoKemMapping* mapping = profile()->mappings().get();
    if (!mapping) return Text();
    // Ordinary parameters are searched before the intensity parameter, and the first name match
    // wins.
    for (const auto& p : mapping->params())
        if (p && p->param_name().isEqualTo(param_name_)) return p->dmx_channel();
    const auto& intensity = mapping->intensityParam();
    if (intensity && intensity->param_name().isEqualTo(param_name_)) return intensity->dmx_channel();
    return Text();
}

void ZoKemStep::setChannel(Text value) {
    if (value.sameObject(channel_)) return;
    // An undo is registered only when a channel was present before, so setting the first channel
    // cannot be undone.
    if (channel_.present()) {
        // The undo puts back the name the step held with its channel: the parameter that was on
        // that channel may have moved or gone since, and looking it up again would give the step
        // another name (or none).
        registerUndoAction(
            [step = self<ZoKemStep>(), channel = channel_, name = param_name_] {
                step->setChannel(channel);
                // The name is restored after setChannel because setChannel rewrites param_name_
                // from the document.
                step->param_name_ = name;
            },
            "Change Macro Channel");
    }
    channel_ = std::move(value);
    // Without a document the parameter name is left as it was, and only the channel changes.
    if (DocumentInterface* doc = document()) {
        std::shared_ptr<ZoKemParam> param = doc->getParamWithDMXChannel(channel_, true);
        param_name_ = param ? param->param_name() : Text();
    }
}

void ZoKemStep::setValue(Text value) {
    if (value.sameObject(value_)) return;
    // As with the channel, the first value (init's "0") registers no undo.
    if (value_.present()) registerUndoSetter(&ZoKemStep::setValue, value_, "Change Macro Value");
    value_ = std::move(value);
}

bool ZoKemStep::validateValue(Text& value) const {
    // A null value passes unchanged.
    if (value.isNull()) return true;
    const Text cut = integerPart(value);
    const int v = cut.intValue();
    // The integer part is kept when it lies in 0–65535. For example, 70000 or a non-digit entry
    // reverts to the held value.
    value = platform::isAllDigits(cut.view()) && v >= 0 && v <= 65535 ? cut : value_;
    return true;
}

bool ZoKemStep::validateChannel(Text& value) const {
    const Text cut = integerPart(value);
    const int v = cut.intValue();
    // Channels are 1 through 512: 0 or 513 reverts to the held channel.
    value = platform::isAllDigits(cut.view()) && v >= 1 && v <= 512 ? cut : channel_;
    return true;
}

std::string ZoKemStep::toXML(int depth) const {
    // The channel is not written. It is derived from param_name when it is next asked for.
    return xmlIndent(depth) + "<step" + xmlAttribute("param_name", param_name_) + xmlAttribute("value", value_) +
           "/>\n";
}
