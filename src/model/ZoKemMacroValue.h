#pragma once

#include <memory>
#include <vector>

#include "model/ZoKemElementObject.h"

class MacroObject;

// A `macro_value`: one fixture-control macro, a list of steps and delays. Its identifier is the
// value_id of the button that runs it.
class ZoKemMacroValue : public ZoKemElementObject {
public:
    const platform::Text& elementID() const { return elementID_; }
    const platform::Text& label() const { return label_; }
    const platform::Text& position() const { return position_; }
    void setElementID(platform::Text v) { elementID_ = std::move(v); }
    void setLabel(platform::Text v) { label_ = std::move(v); }
    void setPosition(platform::Text v) { position_ = std::move(v); }

    const std::vector<std::shared_ptr<MacroObject>>& macroObjects() const { return macroObjects_; }
    std::vector<std::shared_ptr<MacroObject>>& macroObjects() { return macroObjects_; }
    std::size_t countOfMacroObjects() const { return macroObjects_.size(); }
    std::shared_ptr<MacroObject> objectInMacroObjectsAtIndex(std::size_t index) const;
    void insertObjectInMacroObjectsAtIndex(std::shared_ptr<MacroObject> object, std::size_t index);
    void removeObjectFromMacroObjectsAtIndex(std::size_t index);

    // Empty when the macro has no steps or delays.
    std::string toXML(int depth) const override;

private:
    friend class ZoKemElementObject;
    ZoKemMacroValue() = default;

    platform::Text elementID_;
    platform::Text label_;
    platform::Text position_;
    std::vector<std::shared_ptr<MacroObject>> macroObjects_;
};
