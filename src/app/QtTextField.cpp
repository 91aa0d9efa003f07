/*
 * Reads a line edit's text and reads and paints its background through a weak pointer. Each
 * painted colour is also stored as four doubles in a widget property, so that backgroundColor can
 * return exactly the colour that was given.
 */
#include "app/QtTextField.h"

#include <QVariant>

#include "app/GreyOnDisableTextField.h"
#include "app/QtBridge.h"

namespace {

// The widget property that keeps the colour last painted through an adapter.
constexpr char kPaintedColour[] = "tindraPaintedBackground";

} // namespace

platform::Text QtTextField::stringValue() const { return field_ ? toText(field_->text()) : platform::Text(""); }

EditorColor QtTextField::backgroundColor() const {
    if (!field_) return EditorColor::whiteColor();
    const QColor shown = lineEditBackground(*field_);
    const QVariantList painted = field_->property(kPaintedColour).toList();
    // The stored colour is trusted only while it still converts to the colour on screen; once the
    // field has been painted some other way, the colour shown is read instead.
    if (painted.size() == 4) {
        const EditorColor colour{painted[0].toDouble(), painted[1].toDouble(), painted[2].toDouble(), painted[3].toDouble()};
        if (toQColor(colour) == shown) return colour;
    }
    return toEditorColor(shown);
}

void QtTextField::setBackgroundColor(const EditorColor& color) {
    if (!field_) return;
    setLineEditBackground(*field_, toQColor(color));
    field_->setProperty(kPaintedColour, QVariantList{color.red, color.green, color.blue, color.alpha});
}
