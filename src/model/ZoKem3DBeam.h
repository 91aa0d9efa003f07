#pragma once

#include "model/ZoKemElementObject.h"

// The `beam` element of the 3D information. Two composite texts are written to XML: the angle
// range (minimum and maximum joined by one space) and the zoom ratio (antecedent and consequent
// joined by ":"); each is held beside its two parts, which are edited one number at a time.
//
// A composite that lacks a part (a loaded file can carry any text) gives an empty part, and an
// absent part counts as empty when a composite is rebuilt.
class ZoKem3DBeam : public ZoKemElementObject {
public:
    const platform::Text& angle_range() const { return angle_range_; }
    const platform::Text& zoom_ratio() const { return zoom_ratio_; }
    const platform::Text& rangeMin() const { return rangeMin_; }
    const platform::Text& rangeMax() const { return rangeMax_; }
    const platform::Text& ratioAntecedent() const { return ratioAntecedent_; }
    const platform::Text& ratioConsequent() const { return ratioConsequent_; }

    // No undo; also set the two parts from the composite.
    void setAngle_range(platform::Text value);
    void setZoom_ratio(platform::Text value);

    // Undoable ("Change Beam Range", "Change Zoom Ratio"); each rebuilds its composite from the
    // new part and the other part of the composite held so far.
    void setRangeMin(platform::Text value);
    void setRangeMax(platform::Text value);
    void setRatioAntecedent(platform::Text value);
    void setRatioConsequent(platform::Text value);

    std::string toXML(int depth) const override;

private:
    friend class ZoKemElementObject;
    ZoKem3DBeam() = default;
    void init() override;

    platform::Text angle_range_;
    platform::Text zoom_ratio_;
    platform::Text rangeMin_;
    platform::Text rangeMax_;
    platform::Text ratioAntecedent_;
    platform::Text ratioConsequent_;
};
