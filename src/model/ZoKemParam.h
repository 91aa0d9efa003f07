#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "model/ZoKemElementObject.h"
#include "platform/ArchiveValue.h"

class ZoKemLinearRange;
class ZoKemEncoder;
class ParamRowInterface;
struct ModelError;

// A DMX parameter of the mapping (`param`), or, with isParam clear, a channel the fixture only
// occupies (`reference`). Its linear range carries the identifier that links it to its encoder
// in the representations; sensitivity, reverse and wrap are the encoder's, edited through here.
class ZoKemParam : public ZoKemElementObject {
public:
    // The stored name for a parameter, "None" for a reference entry.
    platform::Text param_name() const;
    const platform::Text& storedParam_name() const { return param_name_; }
    const platform::Text& short_label() const { return short_label_; }
    const platform::Text& dmx_channel() const { return dmx_channel_; }
    const platform::Text& home_value() const { return home_value_; }
    const platform::Text& bits() const { return bits_; }
    const std::shared_ptr<ZoKemLinearRange>& linear_range() const { return linear_range_; }
    const std::shared_ptr<ZoKemLinearRange>& slotted_range() const { return slotted_range_; }
    bool isParam() const { return isParam_; }
    bool isShutterParam() const { return isShutterParam_; }
    const std::shared_ptr<ZoKemEncoder>& encoder() const { return encoder_; }
    const platform::Text& referenceParam_name() const { return referenceParam_name_; }
    const std::set<std::string>& elementIDs() const { return elementIDs_; }

    // The encoder's values; absent or false without an encoder.
    platform::Text sensitivity() const;
    bool reverse() const;
    bool wrap() const;

    // Undoable setters. setParam_name skips on an equal text; setSensitivity, setReverse and
    // setWrap never skip; the others skip only on the very object held. Those that refresh the
    // parameter's row register the refresh first, so that undo restores the value and then
    // refreshes.
    void setParam_name(platform::Text value);
    void setShort_label(platform::Text value);
    void setDmx_channel(platform::Text value);
    void setBits(platform::Text value);
    void setHome_value(platform::Text value);
    void setSensitivity(platform::Text value);
    void setReverse(bool value);
    void setWrap(bool value);

    // Plain setters.
    void setShort_labelNoUndo(platform::Text value) { short_label_ = std::move(value); }
    void setIsParam(bool v) { isParam_ = v; }
    void setIsShutterParam(bool v) { isShutterParam_ = v; }
    void setEncoder(std::shared_ptr<ZoKemEncoder> e) { encoder_ = std::move(e); }
    void setLinear_range(std::shared_ptr<ZoKemLinearRange> r) { linear_range_ = std::move(r); }
    void setSlotted_range(std::shared_ptr<ZoKemLinearRange> r) { slotted_range_ = std::move(r); }

    // True when bits is exactly "16".
    bool is16Bit() const;
    // The integer value of dmx_channel (0 when absent).
    int dmxChannelInt() const;

    void addElementIDsObject(const platform::Text& id);
    void removeElementIDsObject(const platform::Text& id);
    // True when the identifier equals that of the linear range or of the slotted range.
    bool containsElementID(const platform::Text& id) const;

    // Gives the parameter an encoder of its own with a new linear range (see the .cpp).
    void createReferencedEncoder();
    // Adds a shortcut to the linear range and, when the document finds the parameter's encoder, a
    // default with the given button ("top" or "bottom") to that encoder, both with a new
    // identifier.
    void createShortcutAndDefaultWithLabel(const platform::Text& button);
    // `length` random letters and digits (the part of an identifier after its prefix).
    std::string genRandStringLength(int length) const;

    // Same object, or equal texts, the same linear range object and equal flags.
    bool isEqualToParam(const ZoKemParam& other) const;
    // A hash of what isEqualToParam compares, for looking parameters up by it: two different
    // parameters that are equal have the same hash. None when one of the compared texts is
    // absent: such a parameter equals only itself.
    std::optional<std::size_t> equalityHash() const;

    // Key-value validation. All accept, putting the held value in place of a bad one, except
    // validateBits, which refuses "16" on channel 512 (the error is filled when given).
    bool validateHome_value(platform::Text& value) const;
    bool validateShort_label(platform::Text& value) const;
    bool validateDmx_channel(platform::Text& value) const;
    bool validateBits(platform::Text& value, ModelError* error = nullptr);

    std::string toXML(int depth) const override;

    // Keyed archiving: param_name (as stored), short_label, dmx_channel, home_value, bits and
    // linear_range under their names, and the flag under "isParam". A decoded parameter has only
    // these values: no parent, encoder, slotted range, identifiers read or reference name.
    platform::ArchiveDictionary encodeWithCoder() const;
    static std::shared_ptr<ZoKemParam> initWithCoder(const platform::ArchiveDictionary& coder);

protected:
    friend class ZoKemElementObject;
    ZoKemParam() = default;
    void init() override;

    // The row of the parameter pane that shows this parameter, or null.
    ParamRowInterface* row() const;

    // Registers, as one undo group, a refresh of the interface and the undo of a setter: the
    // refresh first, so that undo (which runs a group backwards) restores the value and then
    // refreshes. Without a document nothing is registered.
    template <class Self, class V, class Refresh>
    void registerUndoSetterWithRefresh(Refresh&& refresh, void (Self::*setter)(V), V old, const char* actionName) {
        platform::UndoManager* um = undoManager();
        if (!um) return;
        platform::UndoGroup group(um);
        um->registerUndo(std::function<void()>(std::forward<Refresh>(refresh)));
        registerUndoSetter(setter, std::move(old), actionName);
    }

private:
    // The one "None" text that every parameter holds for its name as a reference entry.
    static const platform::Text& noneName();

    // Refreshes that undo runs after restoring a value.
    void param_nameChangedFrom(const platform::Text& oldName);
    void short_labelChanged();
    void sensitivityChanged(const platform::Text& sensitivity);
    void bitChanged();
    void updateMaxDmxChannel();

    platform::Text param_name_;
    platform::Text short_label_;
    platform::Text dmx_channel_;
    platform::Text home_value_;
    platform::Text bits_;
    std::shared_ptr<ZoKemLinearRange> linear_range_;
    std::shared_ptr<ZoKemLinearRange> slotted_range_;
    bool isParam_ = true;
    bool isShutterParam_ = false;
    std::shared_ptr<ZoKemEncoder> encoder_;
    platform::Text referenceParam_name_ = noneName();
    std::set<std::string> elementIDs_;
};
