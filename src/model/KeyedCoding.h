#pragma once

#include <string_view>

#include "platform/ArchiveValue.h"

// Keyed archiving of the model's parameters, linear ranges and shortcuts: each encodes its values
// into a keyed-archive dictionary, an absent value as the archive's nil.

// The text stored under the key; absent for nil, a missing key or a value of another kind.
inline platform::Text decodeText(const platform::ArchiveDictionary& coder, std::string_view key) {
    const platform::ArchiveValue* v = coder.find(key);
    return v ? v->text() : platform::Text();
}
