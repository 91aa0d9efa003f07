/*
 * Each named colour is a function-local static, so it is built on its first request and the same
 * object is answered afterwards.
 */
#include "editor/InterfaceColors.h"

namespace ZoKemColorCategory {

const EditorColor& panelBackgroundColor() {
    static const EditorColor color{0.898, 0.898, 0.918, 1};
    return color;
}

const EditorColor& errorColor() {
    // It has the same components as EditorColor::errorColor, so cells painted with it compare
    // equal there.
    static const EditorColor color = EditorColor::errorColor();
    return color;
}

const EditorColor& paramBackgroundColor() {
    static const EditorColor color{0.95, 0.95, 0.95, 1};
    return color;
}

const EditorColor& disabledTextFieldBackgroundColor() {
    static const EditorColor color{0.9, 0.9, 0.9, 1};
    return color;
}

const EditorColor& selectionColor() {
    static const EditorColor color{0.71, 0.835, 1, 1};
    return color;
}

} // namespace ZoKemColorCategory
