/*
 * Holds a macro value's list of macro objects and writes it as a macro_value element whose
 * children are those objects.
 */
#include "model/ZoKemMacroValue.h"

#include "model/XmlWriter.h"
#include "model/ElementList.h"
#include "model/MacroObject.h"

std::shared_ptr<MacroObject> ZoKemMacroValue::objectInMacroObjectsAtIndex(std::size_t index) const {
    return element_list::objectAt(macroObjects_, index);
}

void ZoKemMacroValue::insertObjectInMacroObjectsAtIndex(std::shared_ptr<MacroObject> object,
                                                        std::size_t index) {
    // Passes this element as the owner, so the inserted object is attached under this value.
    element_list::insertAt(macroObjects_, std::move(object), index, this);
}

void ZoKemMacroValue::removeObjectFromMacroObjectsAtIndex(std::size_t index) {
    element_list::removeAt(macroObjects_, index);
}

std::string ZoKemMacroValue::toXML(int depth) const {
    // With no macro objects nothing is written, not even the id, so an empty macro value drops out
    // of the XML.
    if (macroObjects_.empty()) return std::string();
    const std::string indent = xmlIndent(depth);
    std::string out = indent + "<macro_value" + xmlAttribute("id", elementID_) + xmlOptionalAttribute("label", label_) +
                      xmlOptionalAttribute("position", position_) + ">\n";
    for (const auto& o : macroObjects_) out += o->toXML(depth + 1);
    out += indent + "</macro_value>\n";
    return out;
}
