#pragma once

#include "model/ZoKemElementObject.h"

// Placeholder: the element's attributes, children and writer are added with the element itself.
class ZoKemControlMacros : public ZoKemElementObject {
public:
    std::string toXML(int depth) const override;

private:
    friend class ZoKemElementObject;
    ZoKemControlMacros() = default;
};
