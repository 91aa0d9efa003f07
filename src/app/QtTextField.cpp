#include "app/QtTextField.h"

#include "app/GreyOnDisableTextField.h"
#include "app/QtBridge.h"

platform::Text QtTextField::stringValue() const { return field_ ? toText(field_->text()) : platform::Text(""); }

EditorColor QtTextField::backgroundColor() const {
    if (!field_) return EditorColor::whiteColor();
    const QColor shown = lineEditBackground(*field_);
    if (painted_ && shown == toQColor(*painted_)) return *painted_;
    return toEditorColor(shown);
}

void QtTextField::setBackgroundColor(const EditorColor& color) {
    if (!field_) return;
    setLineEditBackground(*field_, toQColor(color));
    painted_ = color;
}
