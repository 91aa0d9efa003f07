#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Text.h"

class DmxBookkeeping;
class ZoKemParam;
class ZoKemProfile;

// The checks that a profile must pass before it is saved, as a pass over the profile alone: it
// reads no pane and paints nothing. It answers what failed as findings, each a message and the
// field of the window that shows the offending value; the document maps those fields onto its
// panes and paints them.

// The macro tables of the side pane, one per macro.
enum class ValidationMacroTable { Douse, Start, Reset };

// A field of the document window that a finding points at.
struct ValidationField {
    enum class Kind {
        None,             // no field
        HeaderName,       // the header pane's name field
        HeaderShortName,  // the header pane's short-name field
        HeaderDmx,        // the header pane's intensity channel field
        SideShutterDMX,   // the side pane's shutter channel field
        SideFootPrint,    // the side pane's channel footprint field
        MacroStepCell,    // the second column of a macro table, in the row of a step
        RowDmx,           // fields of a parameter's row
        RowHome,
        RowTopShortcutValue,
        RowBottomShortcutValue,
        RowLabel,
    };

    Kind kind = Kind::None;
    // The row fields: the parameter whose row it is.
    std::shared_ptr<const ZoKemParam> param;
    // MacroStepCell: the table, and the position of the step in its macro (delays counted).
    ValidationMacroTable table = ValidationMacroTable::Douse;
    std::size_t step = 0;

    explicit operator bool() const { return kind != Kind::None; }
};

// One failure: a message, a field, or both. A rule that reports its message once marks each
// further offending field in a finding without a message.
struct ValidationFinding {
    std::optional<std::string> message;
    ValidationField field;
};

// What the pass reads besides the profile: the document's state and what the user typed into
// the window.
struct ValidationInput {
    // The DMX lookups over the profile (made with the parameters that the parameter pane shows,
    // when there is one: the highest used channel counts them).
    const DmxBookkeeping& dmx;
    // The profile is a new profile based on a sanctioned one.
    bool newFromTemplate = false;
    // The text of the side pane's shutter channel field ("" without a window).
    platform::Text typedShutterChannel{""};
    // The user entered the channel footprint by hand.
    bool footprintEnteredByHand = false;
};

// Checks every rule, in order, and answers what failed; empty when the profile passes. Nothing in
// the profile changes, except that reading a macro step's channel fixes the channel that the step
// looks up by its parameter name, as any first reading of it does.
std::vector<ValidationFinding> validationFindings(const ZoKemProfile& profile, const ValidationInput& input);

// Gives each macro step that is on the channel of a parameter (not a reference) that parameter's
// name, as validating the profile before a save does.
void nameMacroStepsAfterTheirParameters(ZoKemProfile& profile, const DmxBookkeeping& dmx);
