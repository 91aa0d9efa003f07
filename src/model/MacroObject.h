#pragma once

#include "model/ZoKemElementObject.h"

// The row interface that the steps and delays of a macro share: the macro tables show and edit
// them through it.
class MacroObject : public ZoKemElementObject {
public:
    virtual bool isStep() const = 0;
    // "event" for a step, "delay" for a delay.
    virtual platform::Text action() const = 0;
    virtual platform::Text getToolTip() const = 0;
    // A step's channel (looked up from its parameter name on first reading); a delay has none.
    virtual platform::Text channel() = 0;
    // A step's DMX value; a delay's seconds followed by the unit "s".
    virtual platform::Text value() const = 0;
    virtual void setValue(platform::Text value) = 0;
    // Key-value validation of the table cells: a bad text is replaced by the value held; a text
    // that passes is stored in its cut form.
    virtual bool validateValue(platform::Text& value) const = 0;
    virtual bool validateChannel(platform::Text& value) const = 0;

protected:
    MacroObject() = default;

    // The part of a cell text before its first "." (the whole text when it has none).
    static platform::Text integerPart(const platform::Text& value);
};
