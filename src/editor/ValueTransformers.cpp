/*
 * Converts between the texts the profile model holds and the values the window's controls use.
 * Each transformer maps a TransformerValue forward, and the reversible ones map a control's index
 * or number back to a model text. The image transformers ask an injected image source whether a
 * name exists and give nothing when it does not, so a control is never handed an image name the
 * application lacks. Transformers are installed under names in the process-wide registry, where a
 * later entry under the same name replaces the earlier one.
 */
#include "editor/ValueTransformers.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <vector>

#include "model/ZoKemPatch.h"

using platform::Text;

// --- values ----------------------------------------------------------------------------------

Text TransformerValue::textValue() const { return text_; }

long long TransformerValue::numberValue() const { return number_; }

std::string TransformerValue::imageName() const { return image_.name; }

// A number is saturated rather than truncated: 5000000000 gives INT_MAX, not a wrapped value. A
// text goes through Text::intValue, and nothing or an image gives 0.
int TransformerValue::intValue() const {
    if (isNumber()) return static_cast<int>(std::clamp<long long>(number_, INT_MIN, INT_MAX));
    if (isText()) return text_.intValue();
    return 0;
}

// The default for transformers that are not reversible: they give nothing back.
TransformerValue ValueTransformer::reverseTransformedValue(const TransformerValue&) const { return TransformerValue::none(); }

namespace {

// Only a text value can match, so the number 16 does not equal "16".
bool isText(const TransformerValue& value, const char* expected) {
    return value.isText() && value.textValue() == expected;
}

// The file name without its extension: the part of the last path component after its last dot
// goes, with the dot (a leading dot starts a name, not an extension).
std::string withoutPathExtension(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    const std::size_t componentStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = name.rfind('.');
    // The dot must lie inside the last component and after its first character: "icons/PAR.svg"
    // gives "icons/PAR", ".svg" stays ".svg", and "a.b/c" stays whole because its dot is at 1,
    // before the component start at 4.
    if (dot == std::string_view::npos || dot <= componentStart) return std::string(name);
    return std::string(name.substr(0, dot));
}

TransformerValue imageIfPresent(const TransformerImageSource* images, const std::string& name) {
    // Gives nothing for a missing source as well as for an unknown name.
    if (!images || !images->hasImageNamed(name)) return TransformerValue::none();
    return TransformerValue::image(name);
}

} // namespace

// --- bit depth -------------------------------------------------------------------------------

TransformerValue BitTransformer::transformedValue(const TransformerValue& value) const {
    // Only the exact texts match: "08", " 16" or the number 16 all give -1.
    if (isText(value, "16")) return TransformerValue::number(1);
    if (isText(value, "8")) return TransformerValue::number(0);
    return TransformerValue::number(-1);
}

TransformerValue BitTransformer::reverseTransformedValue(const TransformerValue& value) const {
    // Reads through intValue, so the text "1" also writes "16".
    switch (value.intValue()) {
    case 1: return TransformerValue::text("16");
    case 0: return TransformerValue::text("8");
    default: return TransformerValue::text("-1");
    }
}

// --- patch icon ------------------------------------------------------------------------------

TransformerValue IconListTransformer::transformedValue(const TransformerValue& value) const {
    // The built-in icons, in list order, are the model's own list.
    const std::vector<std::string>& files = ZoKemPatch::basicIconFiles();
    // The index is the name's position in basicIconFiles. A non-text value or a name not in that
    // list falls back to the fixed index 3.
    if (value.isText()) {
        const auto it = std::find(files.begin(), files.end(), value.textValue().str());
        if (it != files.end()) return TransformerValue::number(it - files.begin());
    }
    return TransformerValue::number(3);
}

TransformerValue IconListTransformer::reverseTransformedValue(const TransformerValue& value) const {
    const std::vector<std::string>& files = ZoKemPatch::basicIconFiles();
    const int index = value.intValue();
    // Any index off the list, including -1 from a control with nothing chosen, writes the literal
    // "PAR.svg".
    if (index < 0 || static_cast<std::size_t>(index) >= files.size()) return TransformerValue::text("PAR.svg");
    return TransformerValue::text(files[static_cast<std::size_t>(index)]);
}

TransformerValue IconImageTransformer::transformedValue(const TransformerValue& value) const {
    if (!value.isText() || value.textValue().isNull()) return TransformerValue::none();
    // A profile's "PAR.svg" is looked up as the image "PAR".
    return imageIfPresent(images_.get(), withoutPathExtension(value.textValue().view()));
}

// --- 3D model --------------------------------------------------------------------------------

std::string ModelImageTransformer::imageNameForIndex(int index) {
    static const char* const names[] = {"Spot3D", "Wash3D", "PAR3D", "Scanner3D", "Object3D"};
    // For example, -1 or 5 gives "nothing", which still has to exist in the image source to be
    // shown.
    if (index < 0 || index >= static_cast<int>(std::size(names))) return "nothing";
    return names[index];
}

TransformerValue ModelImageTransformer::transformedValue(const TransformerValue& value) const {
    // The index comes from intValue, so the text "2" selects "PAR3D" just as the number 2 does.
    return imageIfPresent(images_.get(), imageNameForIndex(value.intValue()));
}

// --- numbers ---------------------------------------------------------------------------------

TransformerValue StringToIntTransformer::transformedValue(const TransformerValue& value) const {
    return TransformerValue::number(value.intValue());
}

TransformerValue StringToIntTransformer::reverseTransformedValue(const TransformerValue& value) const {
    // A number beyond int range is saturated before it is written, so 5000000000 becomes INT_MAX's
    // digits.
    return TransformerValue::text(platform::stringWithInt(value.intValue()));
}

TransformerValue BitsToMaxValueTransformer::transformedValue(const TransformerValue& value) const {
    // Anything other than the exact text "16" gives 255, the number 16 included.
    return TransformerValue::number(isText(value, "16") ? 65535 : 255);
}

// --- registry --------------------------------------------------------------------------------

ValueTransformerRegistry& ValueTransformerRegistry::shared() {
    // A function-local static, built once on first use and shared by every caller.
    static ValueTransformerRegistry registry;
    return registry;
}

void ValueTransformerRegistry::setValueTransformer(std::shared_ptr<const ValueTransformer> transformer,
                                                   const std::string& name) {
    // Passing a null transformer unregisters the name instead of storing null.
    if (transformer) byName_[name] = std::move(transformer);
    else byName_.erase(name);
}

std::shared_ptr<const ValueTransformer> ValueTransformerRegistry::valueTransformerForName(const std::string& name) const {
    const auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}
