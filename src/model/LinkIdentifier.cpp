/*
 * Draws random link identifiers and checks each candidate against every place in a profile that
 * stores one. The anonymous helpers each search one part of the tree: ranges with their shortcuts,
 * parameters, the mapping with its intensity parameter and shutter shortcuts, the representation's
 * encoders, defaults and buttons, and the three control macros. isUsedInProfile joins the mapping,
 * representation and macro searches. The element overload of newIdentifier wraps that in a
 * predicate that also searches a mapping ancestor the profile does not hold yet, and the predicate
 * overload redraws until the predicate accepts a draw.
 */
#include "model/LinkIdentifier.h"

#include "model/ZoKemControlMacros.h"
#include "model/ZoKemEncoder.h"
#include "model/ZoKemEncoderDefault.h"
#include "model/ZoKemButton.h"
#include "model/ZoKemIntensityParam.h"
#include "model/ZoKemLinearRange.h"
#include "model/ZoKemMacroValue.h"
#include "model/ZoKemMapping.h"
#include "model/ZoKemParam.h"
#include "model/ZoKemProfile.h"
#include "model/ZoKemRepresentation.h"
#include "model/ZoKemShortcut.h"
#include "platform/Clock.h"

using platform::Text;

namespace {

constexpr std::string_view alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// With any working random source a collision is astronomically rare; the bound only keeps a
// broken source (one that repeats a single value) from looping for ever.
constexpr int maxDraws = 1000;

// An absent text never matches, so an element without an identifier never counts as a use.
bool same(const Text& t, std::string_view id) { return t.present() && t.view() == id; }

bool rangeUses(const ZoKemLinearRange* range, std::string_view id) {
    if (!range) return false;
    if (same(range->elementID(), id)) return true;
    for (const auto& s : range->shortcuts())
        if (s && same(s->elementID(), id)) return true;
    return false;
}

bool paramUses(const ZoKemParam* param, std::string_view id) {
    if (!param) return false;
    if (rangeUses(param->linear_range().get(), id) || rangeUses(param->slotted_range().get(), id)) return true;
    // Identifiers the parameter read are held as a set of strings, so a lookup of one copy
    // suffices.
    return param->elementIDs().count(std::string(id)) > 0;
}

bool mappingUses(const ZoKemMapping* mapping, std::string_view id) {
    if (!mapping) return false;
    if (paramUses(mapping->intensityParam().get(), id)) return true;
    for (const auto& p : mapping->params())
        if (paramUses(p.get(), id)) return true;
    for (const auto* s : {mapping->shutterOpenShortcut().get(), mapping->shutterClosedShortcut().get()})
        if (s && same(s->elementID(), id)) return true;
    return false;
}

bool representationUses(const ZoKemRepresentation* rep, std::string_view id) {
    if (!rep) return false;
    for (const auto& e : rep->encoders()) {
        if (!e) continue;
        if (same(e->value_id(), id)) return true;
        for (const auto& d : e->defaults())
            if (d && same(d->value_id(), id)) return true;
    }
    for (const auto& b : rep->buttons())
        if (b && same(b->value_id(), id)) return true;
    return false;
}

bool macrosUse(const ZoKemControlMacros* macros, std::string_view id) {
    if (!macros) return false;
    for (const auto* m : {macros->douseMacro().get(), macros->strikeMacro().get(), macros->resetMacro().get()})
        if (m && same(m->elementID(), id)) return true;
    return false;
}

} // namespace

std::string LinkIdentifier::genRandStringLength(int length) {
    std::string out;
    if (length <= 0) return out;
    out.reserve(static_cast<std::size_t>(length));
    // Each draw picks one of the 62 characters by taking the random value modulo the alphabet's
    // size.
    for (int i = 0; i < length; ++i) out += alphabet[platform::randomUInt32() % alphabet.size()];
    return out;
}

Text LinkIdentifier::newIdentifier(const std::function<bool(std::string_view)>& isUsed) {
    std::string id;
    for (int draw = 0; draw < maxDraws; ++draw) {
        id = std::string(prefix) + genRandStringLength(randomLength);
        // With no predicate the first draw is taken; if all 1000 draws are in use, the last one is
        // returned anyway.
        if (!isUsed || !isUsed(id)) break;
    }
    return Text(std::move(id));
}

Text LinkIdentifier::newIdentifier(const ZoKemElementObject& element) {
    const ZoKemProfile* profile = element.profile();
    const ZoKemMapping* building = nullptr;
    // The walk goes up to the root, so the mapping kept is the outermost one among the ancestors.
    for (const ZoKemElementObject* e = &element; e; e = e->parent())
        if (auto* m = dynamic_cast<const ZoKemMapping*>(e)) building = m;
    return newIdentifier([&](std::string_view id) {
        if (isUsedInProfile(*profile, id)) return true;
        // The profile's own mapping was already searched by isUsedInProfile, so only a different,
        // not yet attached mapping is searched here.
        return building && building != profile->mappings().get() && mappingUses(building, id);
    });
}

bool LinkIdentifier::isUsedInProfile(const ZoKemProfile& profile, std::string_view id) {
    return mappingUses(profile.mappings().get(), id) || representationUses(profile.representations().get(), id) ||
           macrosUse(profile.control_macros().get(), id);
}
