#pragma once

#include "editor/EditorColor.h"

// The editor's named interface colours. Each is made on its first request, and the same colour
// object is answered for the rest of the process.
namespace ZoKemColorCategory {

// The side pane's background.
const EditorColor& panelBackgroundColor();
// Fields that failed validation or hold a conflicting value.
const EditorColor& errorColor();
// The background of a parameter row.
const EditorColor& paramBackgroundColor();
// The background of a disabled text field.
const EditorColor& disabledTextFieldBackgroundColor();
// The highlight of a selected parameter row.
const EditorColor& selectionColor();

} // namespace ZoKemColorCategory
