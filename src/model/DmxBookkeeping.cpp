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
    if (!mapping) return out;
    for (const auto& p : mapping->params())
        if (p) out.push_back(p);
    if (mapping->intensityParam()) out.push_back(mapping->intensityParam());
    return out;
}

int DmxBookkeeping::maxDmxChannel() const {
    long long highest = 0;
    const ZoKemMapping* mapping = profile_.mappings().get();
    if (mapping && mapping->intensityParam()) highest = lastChannel(*mapping->intensityParam());
    if (paneParams_)
        for (const auto& p : *paneParams_)
            if (p) highest = std::max(highest, lastChannel(*p));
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
    long long next = channel.empty() ? 1 : static_cast<long long>(channel.intValue()) + 1;
    if (next < 1) next = 1;  // channel 0 and below are never in use; the search starts at 1
    while (next < std::numeric_limits<int>::max() && isUsedDmxChannel(static_cast<int>(next))) ++next;
    return platform::stringWithInt(next);
}

void DmxBookkeeping::incrementDmxChannelsFrom(int channel) const {
    DocumentInterface* doc = profile_.myDoc();
    platform::UndoGroup group(doc ? doc->undoManager() : nullptr);
    for (const auto& p : allParams()) {
        const int own = p->dmxChannelInt();
        if (own > channel && own < std::numeric_limits<int>::max()) p->setDmx_channel(platform::stringWithInt(own + 1));
    }
}

void DmxBookkeeping::bitConflictAlertEnded(int code, const std::shared_ptr<ZoKemParam>& param) const {
    if (code == 1 && param) incrementDmxChannelsFrom(param->dmxChannelInt());
}

std::shared_ptr<ZoKemParam> DmxBookkeeping::getParamWithDMXChannel(const Text& channel,
                                                                    bool ignoreSixteenBitParam) const {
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
    if (param.dmxChannelInt() < 1) return out;
    for (const auto& p : allParams())
        if (!p->isEqualToParam(param) && p->dmx_channel().isEqualTo(param.dmx_channel())) out.push_back(p);
    return out;
}

ParamRowInterface* DmxBookkeeping::rowRepresentingParam(const std::vector<ParamRowInterface*>& rows,
                                                        const ZoKemParam& param) const {
    const ZoKemMapping* mapping = profile_.mappings().get();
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
