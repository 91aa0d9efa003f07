#pragma once

#include "model/ZoKemElementObject.h"

// The `focus` element of the 3D information: travel and orthogonal values of pan and tilt.
class ZoKem3DFocus : public ZoKemElementObject {
public:
    const platform::Text& travel_pan() const { return travel_pan_; }
    const platform::Text& travel_tilt() const { return travel_tilt_; }
    const platform::Text& orthogonal_value_pan() const { return orthogonal_value_pan_; }
    const platform::Text& orthogonal_value_tilt() const { return orthogonal_value_tilt_; }

    // Undoable: "Change Pan Travel", "Change Tilt Travel", "Change Pan Orthog", "Change Tilt Orthog".
    void setTravel_pan(platform::Text value);
    void setTravel_tilt(platform::Text value);
    void setOrthogonal_value_pan(platform::Text value);
    void setOrthogonal_value_tilt(platform::Text value);

    std::string toXML(int depth) const override;

private:
    friend class ZoKemElementObject;
    ZoKem3DFocus() = default;
    void init() override;

    platform::Text travel_pan_;
    platform::Text travel_tilt_;
    platform::Text orthogonal_value_pan_;
    platform::Text orthogonal_value_tilt_;
};
