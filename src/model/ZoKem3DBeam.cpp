/*
 * Keeps a beam's angle range ("min max") and zoom ratio ("antecedent:consequent") in step with
 * their split parts, and writes the beam as XML. Setting a composite re-splits it into its parts.
 * Setting a part rejoins the composite, taking the other part from the current composite. Only the
 * part setters register undo.
 */
#include "model/ZoKem3DBeam.h"

#include <string_view>

#include "model/XmlWriter.h"

using platform::Text;

namespace {

// Part `index` of the text split at every single separator character; the empty text when the
// text is absent or has fewer parts.
std::string_view partOf(const Text& composite, char separator, int index) {
    // Each single separator splits, so "5 10" at index 1 gives "10", and index 2 gives empty
    // because no separator is left.
    std::string_view rest = composite.view();
    for (int i = 0; i < index; ++i) {
        const auto at = rest.find(separator);
        if (at == std::string_view::npos) return std::string_view();
        rest.remove_prefix(at + 1);
    }
    // When no separator follows, find returns npos and substr keeps the rest.
    return rest.substr(0, rest.find(separator));
}

// The separator is always written, even between empty parts: an empty first part and "10" give "
// 10".
Text joined(std::string_view first, char separator, std::string_view second) {
    std::string out(first);
    out += separator;
    out += second;
    return Text(out);
}

} // namespace

void ZoKem3DBeam::init() {
    setAngle_range(Text("5 10"));
    setZoom_ratio(Text("1:1"));
    setRangeMin(Text("5"));
    setRangeMax(Text("10"));
    setRatioAntecedent(Text("1"));
    setRatioConsequent(Text("1"));
}

void ZoKem3DBeam::setAngle_range(Text value) {
    if (value.sameObject(angle_range_)) return;
    angle_range_ = std::move(value);
    // A composite without the separator, such as "7", gives min "7" and an empty max.
    rangeMin_ = Text(partOf(angle_range_, ' ', 0));
    rangeMax_ = Text(partOf(angle_range_, ' ', 1));
}

void ZoKem3DBeam::setZoom_ratio(Text value) {
    if (value.sameObject(zoom_ratio_)) return;
    zoom_ratio_ = std::move(value);
    ratioAntecedent_ = Text(partOf(zoom_ratio_, ':', 0));
    ratioConsequent_ = Text(partOf(zoom_ratio_, ':', 1));
}

void ZoKem3DBeam::setRangeMin(Text value) {
    if (value.sameObject(rangeMin_)) return;
    registerUndoSetter(&ZoKem3DBeam::setRangeMin, rangeMin_, "Change Beam Range");
    rangeMin_ = std::move(value);
    // The max is taken from angle_range_, not rangeMax_. For example, "5 10" with a new min of "3"
    // becomes "3 10".
    angle_range_ = joined(rangeMin_.view(), ' ', partOf(angle_range_, ' ', 1));
}

void ZoKem3DBeam::setRangeMax(Text value) {
    if (value.sameObject(rangeMax_)) return;
    registerUndoSetter(&ZoKem3DBeam::setRangeMax, rangeMax_, "Change Beam Range");
    rangeMax_ = std::move(value);
    angle_range_ = joined(partOf(angle_range_, ' ', 0), ' ', rangeMax_.view());
}

void ZoKem3DBeam::setRatioAntecedent(Text value) {
    if (value.sameObject(ratioAntecedent_)) return;
    registerUndoSetter(&ZoKem3DBeam::setRatioAntecedent, ratioAntecedent_, "Change Zoom Ratio");
    ratioAntecedent_ = std::move(value);
    // For example, "1:1" with antecedent "2" becomes "2:1".
    zoom_ratio_ = joined(ratioAntecedent_.view(), ':', partOf(zoom_ratio_, ':', 1));
}

void ZoKem3DBeam::setRatioConsequent(Text value) {
    if (value.sameObject(ratioConsequent_)) return;
    registerUndoSetter(&ZoKem3DBeam::setRatioConsequent, ratioConsequent_, "Change Zoom Ratio");
    ratioConsequent_ = std::move(value);
    zoom_ratio_ = joined(partOf(zoom_ratio_, ':', 0), ':', ratioConsequent_.view());
}

// Only the composites are written; the parts are held in them.
std::string ZoKem3DBeam::toXML(int depth) const {
    return xmlIndent(depth) + "<beam" + xmlAttribute("angle_range", angle_range_) +
           xmlAttribute("zoom_ratio", zoom_ratio_) + "/>\n";
}
