#pragma once

#include "model/ZoKemElementObject.h"

// A `default` of an encoder: ties one shortcut of the parameter's linear range (by its
// identifier) to the encoder's "top" or "bottom" button.
class ZoKemEncoderDefault : public ZoKemElementObject {
public:
    const platform::Text& value_id() const { return value_id_; }
    const platform::Text& button() const { return button_; }
    void setValue_id(platform::Text v) { value_id_ = std::move(v); }
    void setButton(platform::Text v) { button_ = std::move(v); }

    // One self-closing line; `button` only when it is "top" or "bottom".
    std::string toXML(int depth) const override;

private:
    friend class ZoKemElementObject;
    ZoKemEncoderDefault() = default;

    platform::Text value_id_;
    platform::Text button_;
};
