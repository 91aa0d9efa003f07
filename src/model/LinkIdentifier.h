#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/Text.h"

class ZoKemElementObject;
class ZoKemProfile;

// Link identifiers of the profile model. Parameters, encoders, shortcuts, encoder defaults,
// buttons and macro values are tied together by equal identifier texts; a new one is "IGNORE_"
// followed by 12 characters from the 62 letters and digits.
class LinkIdentifier {
public:
    LinkIdentifier() = delete;

    static constexpr std::string_view prefix = "IGNORE_";
    static constexpr int randomLength = 12;

    // `length` characters, each drawn with platform::randomUInt32() from
    // "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789" (value mod 62).
    static std::string genRandStringLength(int length);

    // A new identifier that `isUsed` does not know; a drawn identifier that is already in use is
    // drawn again.
    static platform::Text newIdentifier(const std::function<bool(std::string_view)>& isUsed);

    // A new identifier not used anywhere in the profile of `element`. The element may belong to
    // a part of the tree that the profile does not hold yet (the mapping builds its intensity
    // parameter and shutter shortcuts while the profile constructs it), so the mapping among the
    // element's ancestors is searched as well.
    static platform::Text newIdentifier(const ZoKemElementObject& element);

    // Whether the identifier is in use in the profile: as the id of a range or shortcut, an
    // identifier read for a parameter, the value_id of an encoder, encoder default or button, or
    // the id of a macro value.
    static bool isUsedInProfile(const ZoKemProfile& profile, std::string_view identifier);
};
