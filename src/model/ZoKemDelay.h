#pragma once

#include "model/MacroObject.h"

// A `delay` of a macro: wait a number of seconds.
class ZoKemDelay : public MacroObject {
public:
    const platform::Text& seconds() const { return seconds_; }
    void setSeconds(platform::Text v) { seconds_ = std::move(v); }

    // The display text of the macro table: the seconds followed by the unit "s" (which the
    // interface draws in gray).
    platform::Text value() const override;
    // Sets the seconds. Undoable ("Change Macro Value"), skipping the very object held; the undo
    // is registered only when seconds were held.
    void setValue(platform::Text value) override;
    // A delay has no channel: always the empty text.
    platform::Text channel() override { return platform::Text(""); }

    // One trailing "s" is dropped, then only the part before the first "." counts; decimal
    // digits only, 0 to 60.
    bool validateValue(platform::Text& value) const override;
    // Accepts anything.
    bool validateChannel(platform::Text&) const override { return true; }

    bool isStep() const override { return false; }
    platform::Text action() const override { return platform::Text("delay"); }
    platform::Text getToolTip() const override {
        return platform::Text("Wait a number of seconds before proceeding");
    }

    std::string toXML(int depth) const override;

private:
    friend class ZoKemElementObject;
    ZoKemDelay() = default;
    void init() override;

    platform::Text seconds_;
};
