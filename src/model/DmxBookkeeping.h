#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <unordered_map>
#include <vector>

#include "platform/Text.h"

class ZoKemProfile;
class ZoKemParam;
class ZoKemEncoder;
class ParamRowInterface;

// The DMX bookkeeping of a document over its profile: the highest used channel, whether a
// channel is used, the next free address, the parameter on a channel, the matching of parameters
// and encoders, and moving channels up. The editor's document and the tests' fake document both
// answer the model's DMX questions through it.
//
// It is a light view, made for each question: it holds the profile and, when the window is
// loaded, the parameters that the parameter pane shows (which only the highest used channel
// reads; before the window is loaded that counts the intensity parameter alone).
//
// Channels are texts; a channel's number is the text's integer value. A parameter whose channel
// number is below 1 has no channel: it uses no channel and is found on none, and a channel text
// below 1 finds no parameter. The highest used channel still counts such a parameter as 0 (1
// when it is 16-bit).
class DmxBookkeeping {
public:
    using ParamList = std::vector<std::shared_ptr<ZoKemParam>>;

    explicit DmxBookkeeping(ZoKemProfile& profile, const ParamList* paneParams = nullptr);

    // The highest channel in use, the second channel of 16-bit parameters included.
    int maxDmxChannel() const;
    platform::Text maxDmxChannelString() const;
    // Unless the count is overridden, sets the mapping's number_of_dmx_channels to the highest
    // channel in use, through the mapping's setter.
    void updateMaxDmxChannel(bool overrideDmxAutoSet) const;

    bool isUsedDmxChannel(int channel) const;
    // The first channel not in use after the given one (from 1 for an absent or empty text); no
    // upper bound.
    platform::Text nextAvailableDmxAddressAfter(const platform::Text& channel) const;
    // Moves every parameter above the channel up by one, through the undoable channel setter, the
    // intensity parameter last; all the moves form one undo group.
    void incrementDmxChannelsFrom(int channel) const;
    // The end of the 16-bit conflict sheet: code 1 ("Increment") moves the channels above the
    // parameter's up; any other code ("Ignore") changes nothing.
    void bitConflictAlertEnded(int code, const std::shared_ptr<ZoKemParam>& param) const;

    // The parameter on the channel: the mapping's list in order, then the intensity parameter;
    // unless ignoreSixteenBitParam, the second channel of a 16-bit parameter finds it too.
    std::shared_ptr<ZoKemParam> getParamWithDMXChannel(const platform::Text& channel,
                                                       bool ignoreSixteenBitParam = false) const;
    std::shared_ptr<ZoKemParam> getParamWithIntDMXChannel(int channel, bool ignoreSixteenBitParam = false) const;
    // The first parameter of the list, then the intensity parameter, whose linear range identifier
    // equals the encoder's value_id.
    std::shared_ptr<ZoKemParam> getParamMatchingEncoder(const ZoKemEncoder& encoder) const;
    // The first encoder of the representations whose value_id equals the parameter's linear range
    // identifier.
    std::shared_ptr<ZoKemEncoder> getEncoderMatchingParam(const ZoKemParam& param) const;
    // The other parameters (list, then intensity) whose channel text equals the parameter's.
    ParamList getParamsWithSameDmxChanAs(const ZoKemParam& param) const;
    // The first of the rows, as many as the mapping has parameters, that shows a parameter equal
    // to the given one; null when none does (the intensity parameter has no row).
    ParamRowInterface* rowRepresentingParam(const std::vector<ParamRowInterface*>& rows,
                                            const ZoKemParam& param) const;
    // The position of that very parameter in the mapping's list; 0 when it is not there.
    std::size_t indexOfParam(const ZoKemParam& param) const;

    // The parameters by channel and the rows by the parameter they show, for a pass that asks
    // about every parameter while none of them changes (validating a profile before a save).
    // Each answers what the lookup of the same name above answers, without walking every
    // parameter or row for each question. Both read the parameters once, when made; a change of
    // a parameter's channel, bits or values afterwards is not seen.
    class ChannelIndex;
    class RowIndex;
    // The parameters by the identifier of their linear range, for a pass that writes every
    // encoder while no parameter changes (writing a profile's XML): answers what
    // getParamMatchingEncoder answers, without walking every parameter for each encoder.
    class RangeIndex;

private:
    ParamList allParams() const;  // the mapping's list, then the intensity parameter

    ZoKemProfile& profile_;
    const ParamList* paneParams_;
};

class DmxBookkeeping::ChannelIndex {
public:
    explicit ChannelIndex(const DmxBookkeeping& books);

    std::shared_ptr<ZoKemParam> getParamWithDMXChannel(const platform::Text& channel,
                                                       bool ignoreSixteenBitParam = false) const;
    std::shared_ptr<ZoKemParam> getParamWithIntDMXChannel(int channel, bool ignoreSixteenBitParam = false) const;
    // Walks only the parameters whose channel text is the given one's.
    ParamList getParamsWithSameDmxChanAs(const ZoKemParam& param) const;

private:
    std::shared_ptr<ZoKemParam> first(long long channel, bool ignoreSixteenBitParam) const;

    ParamList params_;  // the mapping's list, then the intensity parameter
    // By channel number: the position of the first parameter on it, and of the first 16-bit
    // parameter whose second channel it is (parameters without a channel are on none).
    std::unordered_map<long long, std::size_t> onChannel_, onSecondChannel_;
    // By channel text: the positions of the parameters with that text, in order.
    std::unordered_map<std::string, std::vector<std::size_t>> withChannelText_;
};

class DmxBookkeeping::RowIndex {
public:
    // The rows of the parameter pane, in order.
    RowIndex(const DmxBookkeeping& books, const std::vector<ParamRowInterface*>& rows);

    // The position among the rows of rowRepresentingParam's answer; none when it answers null.
    std::optional<std::size_t> positionOfRowRepresenting(const ZoKemParam& param) const;

private:
    ParamList shown_;  // the parameter of each row examined (null for none)
    // The positions of the rows by the equality hash of their parameters (ZoKemParam::equalityHash),
    // in order; and, for parameters without one, the first row that shows each.
    std::unordered_map<std::size_t, std::vector<std::size_t>> byHash_;
    std::unordered_map<const ZoKemParam*, std::size_t> byObject_;
};

class DmxBookkeeping::RangeIndex {
public:
    explicit RangeIndex(const DmxBookkeeping& books);

    std::shared_ptr<ZoKemParam> getParamMatchingEncoder(const ZoKemEncoder& encoder) const;

private:
    ParamList params_;  // the mapping's list, then the intensity parameter
    // The linear range identifiers and the positions of their parameters, sorted by identifier
    // and then by position, so that the first of an identifier is the first parameter that has
    // it. (Sorted rather than hashed: the identifiers come from files, and a lookup stays
    // logarithmic whatever they are.) The views are into the identifiers, which the parameters'
    // ranges keep.
    std::vector<std::pair<std::string_view, std::size_t>> byRange_;
};
