#pragma once

// A colour of the editor's interface as red, green, blue and alpha components from 0 to 1. The
// document paints the text fields of its panes with these; the window system's adapters turn
// them into their own colours.
struct EditorColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    friend bool operator==(const EditorColor&, const EditorColor&) = default;

    // Background of a field that failed validation or holds a conflicting value.
    static constexpr EditorColor errorColor() { return EditorColor{1.0, 0.68, 0.68, 1.0}; }
    // Background of a field in good standing.
    static constexpr EditorColor whiteColor() { return EditorColor{1.0, 1.0, 1.0, 1.0}; }
};
