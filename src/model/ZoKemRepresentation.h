#pragma once

#include <memory>
#include <vector>

#include "model/ZoKemElementObject.h"

class ZoKemEncoder;
class ZoKemButton;

// The `representations` element: the encoders of the parameters with a linear range and the
// fixture's buttons. The profile makes it first of its children, since the mapping's
// construction puts the intensity parameter's encoder into it.
class ZoKemRepresentation : public ZoKemElementObject {
public:
    const std::vector<std::shared_ptr<ZoKemEncoder>>& encoders() const { return encoders_; }
    std::vector<std::shared_ptr<ZoKemEncoder>>& encoders() { return encoders_; }
    std::size_t countOfEncoders() const { return encoders_.size(); }
    std::shared_ptr<ZoKemEncoder> objectInEncodersAtIndex(std::size_t index) const;
    void insertObjectInEncodersAtIndex(std::shared_ptr<ZoKemEncoder> encoder, std::size_t index);
    void removeObjectFromEncodersAtIndex(std::size_t index);

    const std::vector<std::shared_ptr<ZoKemButton>>& buttons() const { return buttons_; }
    std::vector<std::shared_ptr<ZoKemButton>>& buttons() { return buttons_; }
    std::size_t countOfButtons() const { return buttons_.size(); }
    std::shared_ptr<ZoKemButton> objectInButtonsAtIndex(std::size_t index) const;
    void insertObjectInButtonsAtIndex(std::shared_ptr<ZoKemButton> button, std::size_t index);
    void removeObjectFromButtonsAtIndex(std::size_t index);

    // The first button named "shutter_open" (respectively "shutter_closed"), or null.
    std::shared_ptr<ZoKemButton> shutterOpenButton() const;
    std::shared_ptr<ZoKemButton> shutterClosedButton() const;
    // Replace the shutter button of that name in place: the new button takes the position of the
    // current one (or goes at the end when there is none), and every button equal to the current
    // one is removed. Given the current button itself, nothing changes.
    void setShutterOpenButton(std::shared_ptr<ZoKemButton> button);
    void setShutterClosedButton(std::shared_ptr<ZoKemButton> button);

    std::string toXML(int depth) const override;

private:
    friend class ZoKemElementObject;
    ZoKemRepresentation() = default;

    std::shared_ptr<ZoKemButton> buttonNamed(const char* name) const;
    void replaceButton(const std::shared_ptr<ZoKemButton>& current, std::shared_ptr<ZoKemButton> button);

    std::vector<std::shared_ptr<ZoKemEncoder>> encoders_;
    std::vector<std::shared_ptr<ZoKemButton>> buttons_;
};
