#pragma once

#include <initializer_list>

#include "model/ZoKemElementObject.h"

// The `options` element of the patch: three flags, plain properties without undo, each written
// as a self-closing child element of its own name.
class ZoKemOptions : public ZoKemElementObject {
public:
    bool preheat() const { return preheat_; }
    bool multi_address_control() const { return multi_address_control_; }
    bool multi_address_intensity() const { return multi_address_intensity_; }
    void setPreheat(bool v) { preheat_ = v; }
    void setMulti_address_control(bool v) { multi_address_control_ = v; }
    void setMulti_address_intensity(bool v) { multi_address_intensity_ = v; }

    // Nothing when no flag is set.
    std::string toXML(int depth) const override;

private:
    friend class ZoKemElementObject;
    ZoKemOptions() = default;

    bool preheat_ = false;
    bool multi_address_control_ = false;
    bool multi_address_intensity_ = false;
};

// Writes a container element holding one self-closing line per set flag, or nothing when no
// flag is set. Shared by the options and the settings.
struct FlagElement {
    const char* name;
    bool set;
};
std::string xmlFlagContainer(int depth, const char* container, std::initializer_list<FlagElement> flags);
