#include "model/ZoKemMacroValue.h"

#include "model/XmlWriter.h"
#include "model/ZoKemElementList.h"
#include "model/ZoKemMacroObject.h"

std::shared_ptr<ZoKemMacroObject> ZoKemMacroValue::objectInMacroObjectsAtIndex(std::size_t index) const {
    return zokem_list::objectAt(macroObjects_, index);
}

void ZoKemMacroValue::insertObjectInMacroObjectsAtIndex(std::shared_ptr<ZoKemMacroObject> object,
                                                        std::size_t index) {
    zokem_list::insertAt(macroObjects_, std::move(object), index, this);
}

void ZoKemMacroValue::removeObjectFromMacroObjectsAtIndex(std::size_t index) {
    zokem_list::removeAt(macroObjects_, index);
}

std::string ZoKemMacroValue::toXML(int depth) const {
    if (macroObjects_.empty()) return std::string();
    const std::string indent = xmlIndent(depth);
    std::string out = indent + "<macro_value" + xmlAttribute("id", elementID_) + xmlOptionalAttribute("label", label_) +
                      xmlOptionalAttribute("position", position_) + ">\n";
    for (const auto& o : macroObjects_) out += o->toXML(depth + 1);
    out += indent + "</macro_value>\n";
    return out;
}
