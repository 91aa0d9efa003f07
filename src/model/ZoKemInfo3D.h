#pragma once

#include "model/ZoKemElementObject.h"
#include "platform/Number.h"

// Placeholder: the element's attributes, children and writer are added with the element itself.
class ZoKemInfo3D : public ZoKemElementObject {
public:
    const platform::Number& listIndex() const { return listIndex_; }
    void setListIndex(platform::Number index) { listIndex_ = std::move(index); }
    std::string toXML(int depth) const override;

private:
    friend class ZoKemElementObject;
    ZoKemInfo3D() = default;
    platform::Number listIndex_;
};
