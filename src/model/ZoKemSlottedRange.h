#pragma once

#include "model/ZoKemElementObject.h"

// A slotted range: an identifier only, never written. Nothing makes one; a parameter's
// `slotted_range` holds a second linear range instead.
class ZoKemSlottedRange : public ZoKemElementObject {
public:
    const platform::Text& elementID() const { return elementID_; }
    void setElementID(platform::Text v) { elementID_ = std::move(v); }

private:
    friend class ZoKemElementObject;
    ZoKemSlottedRange() = default;

    platform::Text elementID_;
};
