#pragma once

#include <memory>
#include <vector>

#include "model/ZoKemElementObject.h"

class ZoKemParam;
class ZoKemIntensityParam;
class ZoKemShortcut;

// The `mappings` element: the fixture's DMX footprint, its intensity parameter, its other
// parameters and reference entries, and the two shutter shortcuts that the shutter buttons name.
class ZoKemMapping : public ZoKemElementObject {
public:
    const platform::Text& number_of_dmx_channels() const { return number_of_dmx_channels_; }
    // No undo. Skips the very object held; while the document counts the channels itself (its
    // count is not overridden) a count below the highest used channel is silently refused.
    void setNumber_of_dmx_channels(platform::Text value);
    // Puts back a count that the mapping held, as it was (undo and redo of a step that changed
    // it): no undo, no refusal.
    void setNumber_of_dmx_channelsNoCheck(platform::Text value) { number_of_dmx_channels_ = std::move(value); }
    // Key-value validation: a non-numeric text becomes the count held; a count below the highest
    // used channel (count not overridden) becomes that channel when the count held is below it
    // too, else the count held. Never refuses.
    bool validateNumber_of_dmx_channels(platform::Text& value) const;

    const std::shared_ptr<ZoKemIntensityParam>& intensityParam() const { return intensityParam_; }

    const std::vector<std::shared_ptr<ZoKemParam>>& params() const { return params_; }
    std::vector<std::shared_ptr<ZoKemParam>>& params() { return params_; }
    std::size_t countOfParams() const { return params_.size(); }
    std::shared_ptr<ZoKemParam> objectInParamsAtIndex(std::size_t index) const;
    void insertObjectInParamsAtIndex(std::shared_ptr<ZoKemParam> param, std::size_t index);
    void removeObjectFromParamsAtIndex(std::size_t index);

    const std::shared_ptr<ZoKemShortcut>& shutterOpenShortcut() const { return shutterOpenShortcut_; }
    const std::shared_ptr<ZoKemShortcut>& shutterClosedShortcut() const { return shutterClosedShortcut_; }
    void setShutterOpenShortcut(std::shared_ptr<ZoKemShortcut> s) { shutterOpenShortcut_ = std::move(s); }
    void setShutterClosedShortcut(std::shared_ptr<ZoKemShortcut> s) { shutterClosedShortcut_ = std::move(s); }

    bool phantomPan() const { return phantomPan_; }
    bool phantomTilt() const { return phantomTilt_; }
    void setPhantomPan(bool v) { phantomPan_ = v; }
    void setPhantomTilt(bool v) { phantomTilt_ = v; }

    // The first parameter of the list with the shutter flag; else the intensity parameter when
    // it has the flag; else null.
    std::shared_ptr<ZoKemParam> shutterParam() const;
    // The first parameter of the list whose name reads "Pan" (respectively "Tilt"), or null.
    std::shared_ptr<ZoKemParam> panParam() const;
    std::shared_ptr<ZoKemParam> tiltParam() const;

    std::string toXML(int depth) const override;

private:
    friend class ZoKemElementObject;
    ZoKemMapping() = default;
    void init() override;

    std::shared_ptr<ZoKemParam> paramNamed(const char* name) const;
    std::shared_ptr<ZoKemShortcut> makeShutterShortcut(const char* label);

    platform::Text number_of_dmx_channels_;
    std::shared_ptr<ZoKemIntensityParam> intensityParam_;
    std::vector<std::shared_ptr<ZoKemParam>> params_;
    std::shared_ptr<ZoKemShortcut> shutterOpenShortcut_;
    std::shared_ptr<ZoKemShortcut> shutterClosedShortcut_;
    bool phantomPan_ = false;
    bool phantomTilt_ = false;
};
