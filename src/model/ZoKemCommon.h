#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/Text.h"

// Shared string constants of the editor. Each holds its own name as its value; users compare
// and look up by these constants, never by retyped literals.

// Notification by which the parameter rows of one document keep parameter names unique.
inline constexpr char kemParamSelectionChangeNotification[] = "kemParamSelectionChangeNotification";
// User-info key of that notification: the parameter name that a row released.
inline constexpr char kemOldParamNameKey[] = "kemOldParamNameKey";
// Drag-and-drop type of the rows of the macro tables.
inline constexpr char kemFixtureControlDataType[] = "kemFixtureControlDataType";

// Keys of a row of the parameter-defaults table.
inline constexpr char kemParamNameKey[] = "kemParamNameKey";
inline constexpr char kemParamLabelKey[] = "kemParamLabelKey";
inline constexpr char kemParamAltLabelKey[] = "kemParamAltLabelKey";
inline constexpr char kemTopShortcutLabelKey[] = "kemTopShortcutLabelKey";
inline constexpr char kemTopShortcutValueKey[] = "kemTopShortcutValueKey";
inline constexpr char kemBottomShortcutLabelKey[] = "kemBottomShortcutLabelKey";
inline constexpr char kemBottomShortcutValueKey[] = "kemBottomShortcutValueKey";

// Keys of a row of the sensitivity tables.
inline constexpr char kemSensitivitySliderIndexKey[] = "kemSensitivitySliderIndexKey";
inline constexpr char kemSensitivityTurnsKey[] = "kemSensitivityTurnsKey";
inline constexpr char kemSensitivityXmlValueKey[] = "kemSensitivityXmlValueKey";

// A row of the parameter-defaults table: key -> text. A key whose value is absent is not in the
// row at all, so a lookup finds nothing rather than an empty text; the parameter name and the
// short label are always there.
using ParamDefaultsRow = std::map<std::string, platform::Text, std::less<>>;
// The parameter-defaults table: menu title -> row.
using ParamDefaultsTable = std::map<std::string, ParamDefaultsRow, std::less<>>;

// The parameter-defaults table: the vocabulary of parameter names, each under the title of the
// parameter menu, with its default short label, an alternative title and default shortcuts.
class ZoKemCommon {
public:
    ZoKemCommon() = delete;

    // The table, built on first use and kept for the life of the process (every call returns
    // the same object).
    static const ParamDefaultsTable& paramDefaultsDictionary();

    // The default short label of the row that carries this parameter name (exact comparison),
    // or absent when no row does. Searches by parameter name, not by menu title.
    static platform::Text shortLabelForParamName(const platform::Text& name);

    // A row with the parameter name and short label only.
    static ParamDefaultsRow createMenuItemDictionary(const platform::Text& name, const platform::Text& label);
    // A row with name and label, and each further value under its key only when present.
    static ParamDefaultsRow createMenuItemDictionary(const platform::Text& name, const platform::Text& label,
                                                    const platform::Text& altLabel,
                                                    const platform::Text& topShortcutLabel,
                                                    const platform::Text& topShortcutValue,
                                                    const platform::Text& bottomShortcutLabel,
                                                    const platform::Text& bottomShortcutValue);
};
