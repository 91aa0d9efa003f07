/*
 * Holds the encoder and button lists of the `representations` element and writes them out. Indexed
 * access goes through the element_list helpers, and every insert passes this object along with the
 * element. The shutter buttons are not kept in fields of their own: they are found by name in the
 * button list each time, and replacing one keeps its place in the list. toXML writes every encoder
 * before any button, and gives the encoders a parameter index when the profile is a basic one with
 * a document.
 */
#include "model/ZoKemRepresentation.h"

#include "model/ZoKemButton.h"
#include "model/ElementList.h"
#include "model/ZoKemEncoder.h"
#include "model/ZoKemProfile.h"

std::shared_ptr<ZoKemEncoder> ZoKemRepresentation::objectInEncodersAtIndex(std::size_t index) const {
    return element_list::objectAt(encoders_, index);
}

void ZoKemRepresentation::insertObjectInEncodersAtIndex(std::shared_ptr<ZoKemEncoder> encoder, std::size_t index) {
    element_list::insertAt(encoders_, std::move(encoder), index, this);
}

void ZoKemRepresentation::removeObjectFromEncodersAtIndex(std::size_t index) {
    element_list::removeAt(encoders_, index);
}

std::shared_ptr<ZoKemButton> ZoKemRepresentation::objectInButtonsAtIndex(std::size_t index) const {
    return element_list::objectAt(buttons_, index);
}

void ZoKemRepresentation::insertObjectInButtonsAtIndex(std::shared_ptr<ZoKemButton> button, std::size_t index) {
    element_list::insertAt(buttons_, std::move(button), index, this);
}

void ZoKemRepresentation::removeObjectFromButtonsAtIndex(std::size_t index) { element_list::removeAt(buttons_, index); }

std::shared_ptr<ZoKemButton> ZoKemRepresentation::buttonNamed(const char* name) const {
    // A linear scan in list order: the first button with the name wins, and null entries are
    // passed over.
    for (const auto& b : buttons_)
        if (b && b->name() == name) return b;
    return nullptr;
}

std::shared_ptr<ZoKemButton> ZoKemRepresentation::shutterOpenButton() const { return buttonNamed("shutter_open"); }
std::shared_ptr<ZoKemButton> ZoKemRepresentation::shutterClosedButton() const {
    return buttonNamed("shutter_closed");
}

void ZoKemRepresentation::setShutterOpenButton(std::shared_ptr<ZoKemButton> button) {
    replaceButton(shutterOpenButton(), std::move(button));
}

void ZoKemRepresentation::setShutterClosedButton(std::shared_ptr<ZoKemButton> button) {
    replaceButton(shutterClosedButton(), std::move(button));
}

void ZoKemRepresentation::replaceButton(const std::shared_ptr<ZoKemButton>& current,
                                        std::shared_ptr<ZoKemButton> button) {
    // Pointer identity, so giving the current button itself (or null when there is none) changes
    // nothing and inserts nothing.
    if (current == button) return;
    // With no current button the new one is appended.
    std::size_t position = buttons_.size();
    if (current) {
        for (std::size_t i = 0; i < buttons_.size(); ++i) {
            // Found by isEqual, not by pointer, so a button equal to the current one counts as its
            // place.
            if (buttons_[i] && buttons_[i]->isEqual(*current)) {
                position = i;
                break;
            }
        }
        // The position is the first equal button, so nothing before it is erased and the index
        // stays valid: [a, cur, b, cur'] gives position 1, then [a, b], then [a, new, b].
        std::erase_if(buttons_, [&](const std::shared_ptr<ZoKemButton>& b) { return b && b->isEqual(*current); });
    }
    insertObjectInButtonsAtIndex(std::move(button), position);
}

std::string ZoKemRepresentation::toXML(int depth) const {
    const std::string indent = xmlIndent(depth);
    std::string out = indent + "<representations>\n";
    // A basic profile writes the encoders that drive a parameter, found through its document.
    // The parameters are indexed once for them all: looked up for each encoder, they would make
    // the write grow with the square of the profile's size.
    ZoKemProfile* p = profile();
    // Only this branch builds the index. Without a document, or for other profiles, each encoder
    // writes itself alone.
    if (p && p->isBasicProfile() && p->myDoc()) {
        const DmxBookkeeping::RangeIndex params{DmxBookkeeping(*p)};
        for (const auto& e : encoders_) out += e->toXML(depth + 1, params);
    } else {
        for (const auto& e : encoders_) out += e->toXML(depth + 1);
    }
    // The wrapper element is written even when both lists are empty.
    for (const auto& b : buttons_) out += b->toXML(depth + 1);
    out += indent + "</representations>\n";
    return out;
}
