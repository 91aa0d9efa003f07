/*
 * Builds the parameter-defaults table once from two static arrays, one per row shape, and looks up
 * short labels by parameter name. Rows are assembled by createMenuItemDictionary, which always
 * stores the name and label and adds each optional value only when present. The table is a map
 * keyed by menu title, so iteration and lookup follow title order, not the order of the arrays.
 * shortLabelForParamName scans that table linearly by the name stored in each row.
 */
#include "model/ZoKemCommon.h"

using platform::Text;

ParamDefaultsRow ZoKemCommon::createMenuItemDictionary(const Text& name, const Text& label) {
    // The five optional values are passed as null, so putIfPresent leaves every one of them out of
    // the row.
    return createMenuItemDictionary(name, label, nullptr, nullptr, nullptr, nullptr, nullptr);
}

ParamDefaultsRow ZoKemCommon::createMenuItemDictionary(const Text& name, const Text& label, const Text& altLabel,
                                                      const Text& topShortcutLabel, const Text& topShortcutValue,
                                                      const Text& bottomShortcutLabel,
                                                      const Text& bottomShortcutValue) {
    ParamDefaultsRow row;
    // The name and label are stored even when empty, as in the "None" row, whose label is "".
    row.emplace(kemParamNameKey, name);
    row.emplace(kemParamLabelKey, label);
    auto putIfPresent = [&row](const char* key, const Text& value) {
        // Only present values are stored, so a lookup of a missing key finds no entry rather than
        // an absent text.
        if (value.present()) row.emplace(key, value);
    };
    putIfPresent(kemParamAltLabelKey, altLabel);
    putIfPresent(kemTopShortcutLabelKey, topShortcutLabel);
    putIfPresent(kemTopShortcutValueKey, topShortcutValue);
    putIfPresent(kemBottomShortcutLabelKey, bottomShortcutLabel);
    putIfPresent(kemBottomShortcutValueKey, bottomShortcutValue);
    return row;
}

static ParamDefaultsTable buildParamDefaults() {
    // Rows with only a name and a label.
    struct Plain {
        const char* title;
        const char* name;
        const char* label;
    };
    // Rows with an alternative title or default shortcuts (nullptr: absent).
    struct Full {
        const char* title;
        const char* name;
        const char* label;
        const char* altLabel;
        const char* topLabel;
        const char* topValue;
        const char* bottomLabel;
        const char* bottomValue;
    };
    // Menu title, parameter name and short label can all differ: "Strobe" carries the name
    // "Shutter", "Misc 1" the label "Control", and "Rotate" the name "Framing_9".
    static const Plain plain[] = {
        {"None", "None", ""},
        {"Pan", "Pan", "Pan"},
        {"Tilt", "Tilt", "Tilt"},
        {"Z Position", "Z_Pos", "Z Pos"},
        {"Z Index", "Z_Index", "Z Index"},
        {"Y Index", "Y_Index", "Y Index"},
        {"X Index", "X_Index", "X Index"},
        {"Color_5", "Color_5", "Color_5"},
        {"Color_6", "Color_6", "Color_6"},
        {"Color_7", "Color_7", "Color_7"},
        {"Color_8", "Color_8", "Color_8"},
        {"Edge", "Edge", "Edge"},
        {"Zoom", "Zoom", "Zoom"},
        {"Strobe", "Shutter", "Strobe"},
        {"Beam 2", "Beam_2", "Beam 2"},
        {"Play Speed", "Play_Speed", "PlaySpd"},
        {"Play Mode", "Play_Mode", "PlayMde"},
        {"In Frame", "In_Frame", "InFrame"},
        {"Out Frame", "Out_Frame", "OutFram"},
        {"Prism", "Prism", "Prism"},
        {"Prism Index", "Prism_Index", "P Index"},
        {"Gobo Index", "Gobo_Index", "G1Index"},
        {"Effects Index", "Effects_Index", "E Index"},
        {"R Gobo 2 Index", "Roto_Gobo_2_Index", "G2Index"},
        {"R Gobo 3 Index", "Roto_Gobo_3_Index", "G3Index"},
        {"Edge 2", "Edge_2", "Edge 2"},
        {"Misc 1", "Misc_1", "Control"},
        {"Misc 2", "Misc_2", "Misc 2"},
        {"Misc 3", "Misc_3", "Misc 3"},
        {"Speed 1", "Speed_1", "Speed 1"},
        {"Speed 2", "Speed_2", "Speed 2"},
        {"Speed 3", "Speed_3", "Speed 3"},
        {"Shutter 1a", "Framing_1", "Shtr 1a"},
        {"Shutter 1b", "Framing_2", "Shtr 1b"},
        {"Shutter 2a", "Framing_3", "Shtr 2a"},
        {"Shutter 2b", "Framing_4", "Shtr 2b"},
        {"Shutter 3a", "Framing_5", "Shtr 3a"},
        {"Shutter 3b", "Framing_6", "Shtr 3b"},
        {"Shutter 4a", "Framing_7", "Shtr 4a"},
        {"Shutter 4b", "Framing_8", "Shtr 4b"},
        {"Rotate", "Framing_9", "Rotate"},
    };
    // The three colour rows carry an alternative title and the shortcuts "full"/"max" on top and
    // "out"/"min" below; the other rows have no alternative title, and their shortcuts are
    // "--"/"0" and "open"/"min".
    static const Full full[] = {
        {"Color_1 [Cyan/Blue]", "Color_1", "Cyan", "Color_1 [Blue]", "full", "max", "out", "min"},
        {"Color_2 [Yellow/Green]", "Color_2", "Yellow", "Color_2 [Green]", "full", "max", "out", "min"},
        {"Color_3 [Magenta/Red]", "Color_3", "Magenta", "Color_3 [Red]", "full", "max", "out", "min"},
        {"Color_4", "Color_4", "Wheel", nullptr, "--", "0", "open", "min"},
        {"Beam", "Beam", "Beam", nullptr, "--", "0", "open", "min"},
        {"Frost", "Frost", "Frost", nullptr, "--", "0", "open", "min"},
        {"Gobo Wheel", "Gobo_Wheel", "Gobo", nullptr, "--", "0", "open", "min"},
        {"Rotating Gobo", "Rotating_Gobo", "R Gobo", nullptr, "--", "0", "open", "min"},
        {"Effects Wheel", "Effects_Wheel", "Effects", nullptr, "--", "0", "open", "min"},
        {"Gobo 2", "Fixed_Gobo_2", "Gobo 2", nullptr, "--", "0", "open", "min"},
        {"R Gobo 2", "Roto_Gobo_2", "R Gobo2", nullptr, "--", "0", "open", "min"},
        {"R Gobo 3", "Roto_Gobo_3", "R Gobo3", nullptr, "--", "0", "open", "min"},
    };

    // Map insertion sorts the rows by title; an emplace with a title already in the table would be
    // ignored, which is why every title in the two arrays must be distinct.
    ParamDefaultsTable table;
    for (const Plain& r : plain) table.emplace(r.title, ZoKemCommon::createMenuItemDictionary(r.name, r.label));
    for (const Full& r : full)
        table.emplace(r.title, ZoKemCommon::createMenuItemDictionary(r.name, r.label, r.altLabel, r.topLabel,
                                                                     r.topValue, r.bottomLabel, r.bottomValue));
    return table;
}

const ParamDefaultsTable& ZoKemCommon::paramDefaultsDictionary() {
    // A function-local static is built on the first call only, and C++ makes that first
    // initialization happen once even when several threads call at the same time.
    static const ParamDefaultsTable table = buildParamDefaults();
    return table;
}

Text ZoKemCommon::shortLabelForParamName(const Text& name) {
    if (name.isNull()) return nullptr;
    // The search goes through the rows in title order and returns the first match, so a name is
    // expected to appear in only one row.
    for (const auto& [title, row] : paramDefaultsDictionary()) {
        auto n = row.find(kemParamNameKey);
        // Exact, case-sensitive comparison: "Framing_9" yields "Rotate", and "Shutter" yields
        // "Strobe".
        if (n != row.end() && n->second == name.view()) {
            auto label = row.find(kemParamLabelKey);
            // A matched row without a label yields a default-constructed text.
            return label != row.end() ? label->second : Text();
        }
    }
    // Absent when no row carries the name; a menu title such as "Rotate" is not a parameter name,
    // so it finds nothing.
    return nullptr;
}
