#pragma once

#include "model/ZoKemElementObject.h"

// The `draw` element of the 3D information: draw distance and offset.
class ZoKem3DDraw : public ZoKemElementObject {
public:
    const platform::Text& max_length() const { return max_length_; }
    const platform::Text& offset() const { return offset_; }
    // Undoable ("Change Draw Distance").
    void setMax_length(platform::Text value);
    // No undo.
    void setOffset(platform::Text value) { offset_ = std::move(value); }

    std::string toXML(int depth) const override;

private:
    friend class ZoKemElementObject;
    ZoKem3DDraw() = default;
    void init() override;

    platform::Text max_length_;
    platform::Text offset_;
};
