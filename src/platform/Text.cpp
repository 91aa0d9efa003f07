/*
 * Out-of-line Text accessors give a fallback for an absent handle (empty string, "(null)" or 0);
 * the fallbacks are function statics, so the returned references stay valid.
 */
#include "platform/Text.h"

#include "platform/Numbers.h"

namespace platform {

const std::string& Text::str() const {
    static const std::string empty;
    return p_ ? *p_ : empty;
}

const std::string& Text::orNull() const {
    static const std::string null = "(null)";
    return p_ ? *p_ : null;
}

int Text::intValue() const {
    return p_ ? leadingIntValue(*p_) : 0;
}

Text stringWithInt(long long value) {
    return Text(formatInt(value));
}

} // namespace platform
