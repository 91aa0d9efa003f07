/*
 * Answers a profile's DMX questions by walking the mapping's parameters and then the intensity
 * parameter, which allParams gathers afresh for each call, so every lookup finds the earliest
 * parameter in that order. maxDmxChannel alone reads the intensity parameter and the pane's
 * parameters instead. The three nested indexes call allParams once when made and answer the same
 * lookups from hash maps or a sorted vector, so they must be rebuilt after any change of a
 * channel, bit width or identifier. incrementDmxChannelsFrom writes through the parameters'
 * setters while one undo group is open.
 */
#include "model/DmxBookkeeping.h"

#include <algorithm>
#include <limits>

#include "model/DocumentInterface.h"
#include "model/ZoKemEncoder.h"
#include "model/ZoKemIntensityParam.h"
#include "model/ZoKemLinearRange.h"
#include "model/ZoKemMapping.h"
#include "model/ZoKemProfile.h"
#include "model/ZoKemRepresentation.h"

using platform::Text;

namespace {

// The highest channel a parameter occupies: its channel, plus one when it is 16-bit.
long long lastChannel(const ZoKemParam& p) { return static_cast<long long>(p.dmxChannelInt()) + (p.is16Bit() ? 1 : 0); }

// Whether the parameter occupies the channel (a parameter without a channel occupies none).
bool occupies(const ZoKemParam& p, long long channel, bool secondChannelCounts) {
    // Held as long long so that own + 1 cannot overflow when a parameter sits on the largest int
    // channel.
    const long long own = p.dmxChannelInt();
    if (own < 1) return false;
    return channel == own || (secondChannelCounts && p.is16Bit() && channel == own + 1);
}

} // namespace

DmxBookkeeping::DmxBookkeeping(ZoKemProfile& profile, const ParamList* paneParams)
    : profile_(profile), paneParams_(paneParams) {}

DmxBookkeeping::ParamList DmxBookkeeping::allParams() const {
    ParamList out;
    const ZoKemMapping* mapping = profile_.mappings().get();
    // No mapping gives an empty list, so every lookup then finds nothing; null entries are
    // dropped, so callers dereference each entry unchecked.
    if (!mapping) return out;
    for (const auto& p : mapping->params())
        if (p) out.push_back(p);
    if (mapping->intensityParam()) out.push_back(mapping->intensityParam());
    return out;
}

int DmxBookkeeping::maxDmxChannel() const {
    long long highest = 0;
    const ZoKemMapping* mapping = profile_.mappings().get();
    // Example: a 16-bit intensity parameter on 10 gives 11, and a pane parameter on 12 raises it
    // to 12; with no intensity parameter the start is 0.
    if (mapping && mapping->intensityParam()) highest = lastChannel(*mapping->intensityParam());
    if (paneParams_)
        for (const auto& p : *paneParams_)
            if (p) highest = std::max(highest, lastChannel(*p));
    // The clamp turns a negative channel into 0 and keeps a 16-bit parameter on the largest int
    // channel, whose last channel is one past it, within int.
    return static_cast<int>(std::clamp<long long>(highest, 0, std::numeric_limits<int>::max()));
}

Text DmxBookkeeping::maxDmxChannelString() const { return platform::stringWithInt(maxDmxChannel()); }

void DmxBookkeeping::updateMaxDmxChannel(bool overrideDmxAutoSet) const {
    if (overrideDmxAutoSet) return;
    if (ZoKemMapping* mapping = profile_.mappings().get()) mapping->setNumber_of_dmx_channels(maxDmxChannelString());
}

bool DmxBookkeeping::isUsedDmxChannel(int channel) const {
    if (channel < 1) return false;
    for (const auto& p : allParams())
        if (occupies(*p, channel, true)) return true;
    return false;
}

Text DmxBookkeeping::nextAvailableDmxAddressAfter(const Text& channel) const {
    // An empty text starts the search at 1; "7" starts it at 8.
    long long next = channel.empty() ? 1 : static_cast<long long>(channel.intValue()) + 1;
    if (next < 1) next = 1;  // channel 0 and below are never in use; the search starts at 1
    // The channels in use (isUsedDmxChannel's), in order: the walk past those from the start on
    // reads each parameter once, however many channels it passes.
    std::vector<long long> used;
    for (const auto& p : allParams()) {
        const long long own = p->dmxChannelInt();
        if (own < 1) continue;
        used.push_back(own);
        if (p->is16Bit()) used.push_back(own + 1);
    }
    // The sorted list may hold duplicates, since two parameters can share a channel; upper_bound
    // steps over all copies of the current number.
    std::sort(used.begin(), used.end());
    // Example: next 5 and used {3, 5, 6, 6, 9}: 5 is used, so next becomes 6, which is used, so
    // next becomes 7; the iterator then stands on 9, which differs, so the answer is "7". Stopping
    // at the largest int keeps the result within int.
    for (auto it = std::lower_bound(used.begin(), used.end(), next);
         next < std::numeric_limits<int>::max() && it != used.end() && *it == next; ++next)
        it = std::upper_bound(it, used.end(), next);
    return platform::stringWithInt(next);
}

void DmxBookkeeping::incrementDmxChannelsFrom(int channel) const {
    DocumentInterface* doc = profile_.myDoc();
    platform::UndoGroup group(doc ? doc->undoManager() : nullptr);
    for (const auto& p : allParams()) {
        const int own = p->dmxChannelInt();
        // Strictly above: the parameter on the channel itself stays. The largest int channel is
        // left alone so own + 1 cannot overflow; a parameter without a channel (0) moves to 1 when
        // the given channel is negative.
        if (own > channel && own < std::numeric_limits<int>::max()) p->setDmx_channel(platform::stringWithInt(own + 1));
    }
}

void DmxBookkeeping::bitConflictAlertEnded(int code, const std::shared_ptr<ZoKemParam>& param) const {
    // The parameter's own channel is the floor, so it keeps its place and those above it move.
    if (code == 1 && param) incrementDmxChannelsFrom(param->dmxChannelInt());
}

std::shared_ptr<ZoKemParam> DmxBookkeeping::getParamWithDMXChannel(const Text& channel,
                                                                    bool ignoreSixteenBitParam) const {
    // The int overload goes through the text form, so both overloads follow the same conversion
    // and the below-1 rule.
    const int wanted = channel.intValue();
    if (wanted < 1) return nullptr;
    for (const auto& p : allParams())
        if (occupies(*p, wanted, !ignoreSixteenBitParam)) return p;
    return nullptr;
}

std::shared_ptr<ZoKemParam> DmxBookkeeping::getParamWithIntDMXChannel(int channel,
                                                                       bool ignoreSixteenBitParam) const {
    return getParamWithDMXChannel(platform::stringWithInt(channel), ignoreSixteenBitParam);
}

std::shared_ptr<ZoKemParam> DmxBookkeeping::getParamMatchingEncoder(const ZoKemEncoder& encoder) const {
    for (const auto& p : allParams())
        if (p->linear_range() && p->linear_range()->elementID().isEqualTo(encoder.value_id())) return p;
    return nullptr;
}

std::shared_ptr<ZoKemEncoder> DmxBookkeeping::getEncoderMatchingParam(const ZoKemParam& param) const {
    const ZoKemRepresentation* representations = profile_.representations().get();
    if (!representations || !param.linear_range()) return nullptr;
    const Text& id = param.linear_range()->elementID();
    for (const auto& e : representations->encoders())
        if (e && e->value_id().isEqualTo(id)) return e;
    return nullptr;
}

DmxBookkeeping::ParamList DmxBookkeeping::getParamsWithSameDmxChanAs(const ZoKemParam& param) const {
    ParamList out;
    // A parameter without a channel shares none, even with others whose text is the same.
    if (param.dmxChannelInt() < 1) return out;
    for (const auto& p : allParams())
        if (!p->isEqualToParam(param) && p->dmx_channel().isEqualTo(param.dmx_channel())) out.push_back(p);
    return out;
}

ParamRowInterface* DmxBookkeeping::rowRepresentingParam(const std::vector<ParamRowInterface*>& rows,
                                                        const ZoKemParam& param) const {
    const ZoKemMapping* mapping = profile_.mappings().get();
    // Never reads past the rows or past the mapping's parameter count, whichever is smaller.
    const std::size_t count = mapping ? std::min(rows.size(), mapping->countOfParams()) : 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!rows[i]) continue;
        std::shared_ptr<ZoKemParam> shown = rows[i]->representedParam();
        if (shown && shown->isEqualToParam(param)) return rows[i];
    }
    return nullptr;
}

std::size_t DmxBookkeeping::indexOfParam(const ZoKemParam& param) const {
    const ZoKemMapping* mapping = profile_.mappings().get();
    if (!mapping) return 0;
    for (std::size_t i = 0; i < mapping->params().size(); ++i)
        if (mapping->params()[i].get() == &param) return i;
    return 0;
}

// --- indexes for a pass over every parameter ---------------------------------------------------

DmxBookkeeping::ChannelIndex::ChannelIndex(const DmxBookkeeping& books) : params_(books.allParams()) {
    for (std::size_t i = 0; i < params_.size(); ++i) {
        const ZoKemParam& p = *params_[i];
        const long long own = p.dmxChannelInt();
        if (own >= 1) {
            // try_emplace keeps the earliest position, so the index finds what the ordered walk
            // finds first.
            onChannel_.try_emplace(own, i);
            if (p.is16Bit()) onSecondChannel_.try_emplace(own + 1, i);
        }
        // Keyed by the raw channel text, as getParamsWithSameDmxChanAs compares texts; parameters
        // without a channel text are not listed.
        if (p.dmx_channel().present()) withChannelText_[p.dmx_channel().str()].push_back(i);
    }
}

std::shared_ptr<ZoKemParam> DmxBookkeeping::ChannelIndex::first(long long channel, bool ignoreSixteenBitParam) const {
    if (channel < 1) return nullptr;
    std::size_t found = params_.size();
    if (const auto own = onChannel_.find(channel); own != onChannel_.end()) found = own->second;
    if (!ignoreSixteenBitParam)
        if (const auto second = onSecondChannel_.find(channel); second != onSecondChannel_.end())
            found = std::min(found, second->second);
    return found < params_.size() ? params_[found] : nullptr;
}

std::shared_ptr<ZoKemParam> DmxBookkeeping::ChannelIndex::getParamWithDMXChannel(const Text& channel,
                                                                                       bool ignoreSixteenBitParam) const {
    return first(channel.intValue(), ignoreSixteenBitParam);
}

std::shared_ptr<ZoKemParam> DmxBookkeeping::ChannelIndex::getParamWithIntDMXChannel(int channel,
                                                                                          bool ignoreSixteenBitParam) const {
    return first(channel, ignoreSixteenBitParam);
}

DmxBookkeeping::ParamList DmxBookkeeping::ChannelIndex::getParamsWithSameDmxChanAs(const ZoKemParam& param) const {
    ParamList out;
    if (param.dmxChannelInt() < 1) return out;
    const auto same = withChannelText_.find(param.dmx_channel().str());
    if (same == withChannelText_.end()) return out;
    for (std::size_t i : same->second)
        if (!params_[i]->isEqualToParam(param)) out.push_back(params_[i]);
    return out;
}

DmxBookkeeping::RowIndex::RowIndex(const DmxBookkeeping& books, const std::vector<ParamRowInterface*>& rows) {
    const ZoKemMapping* mapping = books.profile_.mappings().get();
    const std::size_t count = mapping ? std::min(rows.size(), mapping->countOfParams()) : 0;
    shown_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Null rows stay as null entries so that positions keep matching the rows.
        shown_.push_back(rows[i] ? rows[i]->representedParam() : nullptr);
        const ZoKemParam* param = shown_.back().get();
        if (!param) continue;
        // A parameter with a hash is filed under it, so only rows of that hash need
        // isEqualToParam; one without is filed by address, and the first row showing it wins.
        if (const std::optional<std::size_t> hash = param->equalityHash())
            byHash_[*hash].push_back(i);
        else
            byObject_.try_emplace(param, i);
    }
}

std::optional<std::size_t> DmxBookkeeping::RowIndex::positionOfRowRepresenting(const ZoKemParam& param) const {
    // A parameter with a hash equals the parameters of its rows, itself included, only among
    // those of the same hash; one without equals only itself.
    if (const std::optional<std::size_t> hash = param.equalityHash()) {
        if (const auto same = byHash_.find(*hash); same != byHash_.end())
            for (std::size_t i : same->second)
                if (shown_[i]->isEqualToParam(param)) return i;
        return std::nullopt;
    }
    if (const auto same = byObject_.find(&param); same != byObject_.end()) return same->second;
    return std::nullopt;
}

DmxBookkeeping::RangeIndex::RangeIndex(const DmxBookkeeping& books) : params_(books.allParams()) {
    byRange_.reserve(params_.size());
    for (std::size_t i = 0; i < params_.size(); ++i)
        if (const auto& range = params_[i]->linear_range(); range && range->elementID().present())
            byRange_.emplace_back(range->elementID().view(), i);
    // Pairs sort by identifier and then by position, so equal identifiers lie in list order.
    std::sort(byRange_.begin(), byRange_.end());
}

std::shared_ptr<ZoKemParam> DmxBookkeeping::RangeIndex::getParamMatchingEncoder(const ZoKemEncoder& encoder) const {
    // An absent identifier equals none (Text::isEqualTo).
    if (!encoder.value_id().present()) return nullptr;
    const std::string_view id = encoder.value_id().view();
    // Searching with position 0 lands on the lowest position of the identifier, which is the first
    // parameter that has it.
    const auto first = std::lower_bound(byRange_.begin(), byRange_.end(), std::make_pair(id, std::size_t{0}));
    return first != byRange_.end() && first->first == id ? params_[first->second] : nullptr;
}
