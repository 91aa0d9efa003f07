#pragma once

#include "model/ZoKemElementObject.h"
#include "platform/ArchiveValue.h"

class ZoKemParam;

// A `shortcut`: a named DMX value of a linear range. Its parent is the linear range, or the
// mapping for the two shutter shortcuts.
class ZoKemShortcut : public ZoKemElementObject {
public:
    const platform::Text& select() const { return select_; }
    const platform::Text& label() const { return label_; }
    const platform::Text& elementID() const { return elementID_; }
    void setElementID(platform::Text v) { elementID_ = std::move(v); }

    // Undoable, skipping only the very object held: "Change Shortcut Value", "Change Shortcut Label".
    void setSelect(platform::Text value);
    void setLabel(platform::Text value);

    // Key-value validation of `select`: decimal digits only (the empty text passes) and not above
    // 65535 for a 16-bit parameter, 255 otherwise; a bad value is replaced by the one held.
    bool validateSelect(platform::Text& value) const;

    // The parameter whose limit applies: the mapping's shutter parameter for the two shutter
    // shortcuts, else the parameter of the shortcut's linear range; null when there is none.
    ZoKemParam* owningParam() const;

    // The select as a profile file holds it: an empty select is written as "0".
    static platform::Text writtenSelect(const platform::Text& select);

    std::string toXML(int depth) const override;

    // Keyed archiving: "select", "elementID" and "label". A decoded shortcut has no parent.
    platform::ArchiveDictionary encodeWithCoder() const;
    static std::shared_ptr<ZoKemShortcut> initWithCoder(const platform::ArchiveDictionary& coder);

private:
    friend class ZoKemElementObject;
    ZoKemShortcut() = default;
    void init() override;

    platform::Text select_;
    platform::Text label_;
    platform::Text elementID_;
};
