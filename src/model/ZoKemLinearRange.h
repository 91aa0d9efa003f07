#pragma once

#include <memory>
#include <vector>

#include "model/ZoKemElementObject.h"
#include "platform/ArchiveValue.h"

class ZoKemShortcut;

// A `linear_range` of a parameter: its identifier (shared with the parameter's encoder) and its
// shortcuts, the first being the top shortcut and the second the bottom shortcut.
class ZoKemLinearRange : public ZoKemElementObject {
public:
    const platform::Text& elementID() const { return elementID_; }
    void setElementID(platform::Text v) { elementID_ = std::move(v); }

    const std::vector<std::shared_ptr<ZoKemShortcut>>& shortcuts() const { return shortcuts_; }
    std::vector<std::shared_ptr<ZoKemShortcut>>& shortcuts() { return shortcuts_; }
    std::size_t countOfShortcuts() const { return shortcuts_.size(); }
    std::shared_ptr<ZoKemShortcut> objectInShortcutsAtIndex(std::size_t index) const;
    void insertObjectInShortcutsAtIndex(std::shared_ptr<ZoKemShortcut> shortcut, std::size_t index);
    void removeObjectFromShortcutsAtIndex(std::size_t index);

    // The first shortcut, or null; the second shortcut, or null when there are fewer than two.
    std::shared_ptr<ZoKemShortcut> topShortcut() const;
    std::shared_ptr<ZoKemShortcut> bottomShortcut() const;

    // Not stored: the short label of the parent parameter. Setting it does nothing.
    platform::Text short_label() const;
    void setShort_label(const platform::Text&) {}

    std::string toXML(int depth) const override;

    // Keyed archiving: "elementID" and "shortcuts". A decoded range has no parent.
    platform::ArchiveDictionary encodeWithCoder() const;
    static std::shared_ptr<ZoKemLinearRange> initWithCoder(const platform::ArchiveDictionary& coder);

private:
    friend class ZoKemElementObject;
    ZoKemLinearRange() = default;

    platform::Text elementID_;
    std::vector<std::shared_ptr<ZoKemShortcut>> shortcuts_;
};
