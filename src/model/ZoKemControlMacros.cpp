/*
 * Creates the douse, strike and reset macros as children of the control-macros object, each with
 * its element identifier and label, and writes them inside one control_macros element. Output is
 * suppressed entirely unless at least one macro holds a step or a delay.
 */
#include "model/ZoKemControlMacros.h"

#include "model/ZoKemMacroValue.h"

void ZoKemControlMacros::init() {
    douseMacro_ = makeMacro("lamp_douse", "douse");
    strikeMacro_ = makeMacro("lamp_strike", "strike");
    // The reset macro's identifier "fixture_reset_all" differs from the button name "reset".
    resetMacro_ = makeMacro("fixture_reset_all", "recal all");
}

std::shared_ptr<ZoKemMacroValue> ZoKemControlMacros::makeMacro(const char* elementID, const char* label) {
    auto macro = create<ZoKemMacroValue>(this);
    macro->setElementID(platform::Text(elementID));
    macro->setLabel(platform::Text(label));
    return macro;
}

std::string ZoKemControlMacros::toXML(int depth) const {
    // Null entries are skipped in both passes, since the loader may set a replaced macro to null.
    const ZoKemMacroValue* order[] = {resetMacro_.get(), douseMacro_.get(), strikeMacro_.get()};
    bool content = false;
    for (const auto* m : order)
        if (m && m->countOfMacroObjects() > 0) content = true;
    // When no macro has any content, the whole element is omitted, not written empty.
    if (!content) return std::string();
    const std::string indent = xmlIndent(depth);
    std::string out = indent + "<control_macros>\n";
    for (const auto* m : order)
        if (m) out += m->toXML(depth + 1);
    out += indent + "</control_macros>\n";
    return out;
}
