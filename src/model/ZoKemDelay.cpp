/*
 * Stores a delay's seconds, shows them with an "s" unit, checks and normalizes proposed values,
 * and writes them as a self-closing delay tag.
 */
#include "model/ZoKemDelay.h"

#include "model/XmlWriter.h"
#include "platform/Numbers.h"

using platform::Text;

void ZoKemDelay::init() { seconds_ = Text("0"); }

Text ZoKemDelay::value() const { return Text(seconds_.str() + "s"); }

void ZoKemDelay::setValue(Text value) {
    if (value.sameObject(seconds_)) return;
    // With no seconds held, the change is stored without an undo step.
    if (seconds_.present()) registerUndoSetter(&ZoKemDelay::setValue, seconds_, "Change Macro Value");
    seconds_ = std::move(value);
}

bool ZoKemDelay::validateValue(Text& value) const {
    if (value.isNull()) return true;
    std::string s = value.str();
    if (!s.empty() && s.back() == 's') s.pop_back();
    const Text cut = integerPart(Text(s));
    const int v = cut.intValue();
    // "12.5s" becomes "12.5", then "12", and is accepted; "75" or "abc" is rejected and replaced
    // by the seconds already held, so the call still returns true.
    value = platform::isAllDigits(cut.view()) && v >= 0 && v <= 60 ? cut : seconds_;
    return true;
}

std::string ZoKemDelay::toXML(int depth) const {
    return xmlIndent(depth) + "<delay" + xmlAttribute("seconds", seconds_) + "/>\n";
}
