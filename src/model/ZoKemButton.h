#pragma once

#include <string>
#include <vector>

#include "model/ZoKemElementObject.h"

// A `button` of the representations: a shutter shortcut or a macro value reached by identifier.
class ZoKemButton : public ZoKemElementObject {
public:
    const platform::Text& value_id() const { return value_id_; }
    const platform::Text& name() const { return name_; }
    void setValue_id(platform::Text v) { value_id_ = std::move(v); }
    void setName(platform::Text v) { name_ = std::move(v); }

    // Equal when both the identifiers and the names are equal texts (a button always equals
    // itself). List searches and removals of buttons use this equality.
    bool isEqual(const ZoKemButton& other) const;

    // "shutter_open", "shutter_closed", "lamp_strike", "lamp_douse", "reset".
    static const std::vector<std::string>& buttonNames();

    // Key-value validation of `name`: true for one of the button names; never changes the value.
    bool validateName(const platform::Text& value) const;

    std::string toXML(int depth) const override;

private:
    friend class ZoKemElementObject;
    ZoKemButton() = default;

    platform::Text value_id_;
    platform::Text name_;
};
