#pragma once

#include "model/ZoKemElementObject.h"

// The `settings` element of the patch: two intensity flags, plain properties without undo, each
// written as a self-closing child element of its own name.
class ZoKemSettings : public ZoKemElementObject {
public:
    bool color_as_intensity() const { return color_as_intensity_; }
    bool separate_intensity() const { return separate_intensity_; }
    void setColor_as_intensity(bool v) { color_as_intensity_ = v; }
    void setSeparate_intensity(bool v) { separate_intensity_ = v; }

    // Nothing when neither flag is set.
    std::string toXML(int depth) const override;

private:
    friend class ZoKemElementObject;
    ZoKemSettings() = default;

    bool color_as_intensity_ = false;
    bool separate_intensity_ = false;
};
