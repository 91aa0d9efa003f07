#pragma once

#include "model/MacroObject.h"

// A `step` of a macro: send a value to the DMX channel of a parameter.
class ZoKemStep : public MacroObject {
public:
    const platform::Text& param_name() const { return param_name_; }
    void setParam_name(platform::Text v) { param_name_ = std::move(v); }

    // The channel held; when none is held yet, the one looked up from the parameter name (or
    // the empty text) is held and returned. Reading registers nothing and keeps the name.
    platform::Text channel() override;
    // Undoable ("Change Macro Channel"), skipping the very object held; the undo is registered
    // only when a channel was held. The step then takes the name of the parameter that the
    // document finds on the new channel (the second channel of a 16-bit parameter not counting).
    // Undo and redo put back the channel together with the name the step held with it.
    void setChannel(platform::Text value);
    // The channel of the first parameter whose name (as read) equals the step's, else that of
    // the intensity parameter when its name does, else absent.
    platform::Text lookupChannel() const;

    platform::Text value() const override { return value_; }
    // Undoable ("Change Macro Value"), skipping the very object held; the undo is registered only
    // when a value was held.
    void setValue(platform::Text value) override;

    // Only the part before the first "." counts; decimal digits only, 0 to 65535.
    bool validateValue(platform::Text& value) const override;
    // Only the part before the first "." counts; decimal digits only, 1 to 512.
    bool validateChannel(platform::Text& value) const override;

    bool isStep() const override { return true; }
    platform::Text action() const override { return platform::Text("event"); }
    platform::Text getToolTip() const override { return platform::Text("Send specific to DMX channel"); }

    std::string toXML(int depth) const override;

private:
    friend class ZoKemElementObject;
    ZoKemStep() = default;
    void init() override;

    platform::Text param_name_;
    platform::Text value_;
    platform::Text channel_;
};
