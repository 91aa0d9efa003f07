#pragma once

#include <memory>
#include <vector>

#include "model/DmxBookkeeping.h"
#include "model/ZoKemElementObject.h"

class ZoKemEncoderDefault;

// An `encoder` of the representations: the control that drives one parameter with a linear
// range. Its setters only store; the parameter edits it undoably (sensitivity, reverse, wrap).
class ZoKemEncoder : public ZoKemElementObject {
public:
    const platform::Text& value_id() const { return value_id_; }
    const platform::Text& sensitivity() const { return sensitivity_; }
    const platform::Text& name() const { return name_; }
    bool reverse() const { return reverse_; }
    bool invert_sensitivity() const { return invert_sensitivity_; }
    bool wrap() const { return wrap_; }
    void setValue_id(platform::Text v) { value_id_ = std::move(v); }
    void setSensitivity(platform::Text v) { sensitivity_ = std::move(v); }
    void setName(platform::Text v) { name_ = std::move(v); }
    void setReverse(bool v) { reverse_ = v; }
    void setInvert_sensitivity(bool v) { invert_sensitivity_ = v; }
    void setWrap(bool v) { wrap_ = v; }

    const std::vector<std::shared_ptr<ZoKemEncoderDefault>>& defaults() const { return defaults_; }
    std::vector<std::shared_ptr<ZoKemEncoderDefault>>& defaults() { return defaults_; }
    std::size_t countOfDefaults() const { return defaults_.size(); }
    std::shared_ptr<ZoKemEncoderDefault> objectInDefaultsAtIndex(std::size_t index) const;
    void insertObjectInDefaultsAtIndex(std::shared_ptr<ZoKemEncoderDefault> item, std::size_t index);
    void removeObjectFromDefaultsAtIndex(std::size_t index);

    // True when value_id equals the identifier of the intensity parameter's linear range; false
    // when either is absent.
    bool isIntensityEncoder() const;

    // The opening tag with value_id, name and sensitivity, for diagnostics.
    std::string description() const;

    // Empty in a basic profile when the encoder drives no parameter (or a reference entry), or
    // when the profile has no document to match it with its parameter.
    std::string toXML(int depth) const override;
    // The same, for a write of every encoder of a basic profile that has a document: the
    // parameter is looked up in an index of the profile's parameters made once for them all.
    std::string toXML(int depth, const DmxBookkeeping::RangeIndex& params) const;

private:
    friend class ZoKemElementObject;
    // The XML of the encoder, whatever its profile.
    std::string written(int depth) const;
    ZoKemEncoder() = default;
    void init() override;

    platform::Text value_id_;
    platform::Text sensitivity_;
    platform::Text name_;
    bool reverse_ = false;
    bool invert_sensitivity_ = true;
    bool wrap_ = false;
    std::vector<std::shared_ptr<ZoKemEncoderDefault>> defaults_;
};
