/*
 * Compares buttons, checks a proposed button name against a fixed list of five names, and writes a
 * button as a self-closing tag with its identifier and name.
 */
#include "model/ZoKemButton.h"

#include <algorithm>

#include "model/XmlWriter.h"

bool ZoKemButton::isEqual(const ZoKemButton& other) const {
    // The identity check lets a button match itself without comparing texts.
    if (this == &other) return true;
    return value_id_.isEqualTo(other.value_id_) && name_.isEqualTo(other.name_);
}

const std::vector<std::string>& ZoKemButton::buttonNames() {
    static const std::vector<std::string> names = {"shutter_open", "shutter_closed", "lamp_strike", "lamp_douse",
                                                   "reset"};
    return names;
}

bool ZoKemButton::validateName(const platform::Text& value) const {
    const auto& names = buttonNames();
    // An absent text is rejected before the lookup; the comparison is exact, so "Reset" does not
    // match "reset".
    return value.present() && std::find(names.begin(), names.end(), value.str()) != names.end();
}

std::string ZoKemButton::toXML(int depth) const {
    return xmlIndent(depth) + "<button" + xmlAttribute("value_id", value_id_) + xmlAttribute("name", name_) + "/>\n";
}
