#pragma once

#include "model/ZoKemParam.h"

// The intensity parameter of the mapping: a parameter with the intensity type and the intensity
// control that the header pane selects. It is always written as a `param`.
class ZoKemIntensityParam : public ZoKemParam {
public:
    const platform::Text& intensity_mode() const { return intensity_mode_; }
    const platform::Text& control_mode() const { return control_mode_; }

    // Undoable, skipping only the very object held: "Change Intensity Type" and
    // "Change Intensity Control". Undo restores the mode, then has the header apply it.
    void setIntensity_mode(platform::Text value);
    void setControl_mode(platform::Text value);

    // Whether the intensity holds this channel as it is written: no channel and "0" are one (the
    // intensity is written on channel 0 when it has none).
    bool holdsChannel(const platform::Text& channel) const;

    std::string toXML(int depth) const override;

private:
    friend class ZoKemElementObject;
    ZoKemIntensityParam() = default;
    void init() override;

    platform::Text intensity_mode_;
    platform::Text control_mode_;
};
