#pragma once

#include <cstddef>
#include <string_view>

#include "platform/Text.h"

// Formatters of text fields: they pass values through unchanged and decide which edits a field
// accepts while the user types. A refused edit leaves the field as it was.
class Formatter {
public:
    virtual ~Formatter() = default;
    // The text a field shows for a value: the value itself.
    virtual platform::Text stringForObjectValue(const platform::Text& value) const { return value; }
    // The value a field's text stands for: the text itself; always succeeds.
    virtual bool getObjectValue(platform::Text& value, const platform::Text& string) const {
        value = string;
        return true;
    }
    // Whether the field may take the text that an edit proposes.
    virtual bool isPartialStringValid(std::string_view proposed) const = 0;
};

// Limits a field to a number of characters (7 unless set otherwise).
class TextFieldLengthFormatter : public Formatter {
public:
    int maximumLength() const { return maximumLength_; }
    void setMaximumLength(int length) { maximumLength_ = length; }
    bool isPartialStringValid(std::string_view proposed) const override;

    // The number of characters of a UTF-8 text (continuation bytes do not count).
    static std::size_t characterCount(std::string_view text);

private:
    int maximumLength_ = 7;
};

// Limits a field's value from above (255 unless set otherwise): a text whose integer value (its
// leading decimal digits, saturated; 0 when it has none) exceeds the limit is refused. Negative
// numbers and texts that are not numbers pass.
class BitLockFormatter : public Formatter {
public:
    int maxValue() const { return maxValue_; }
    void setMaxValue(int value) { maxValue_ = value; }
    bool isPartialStringValid(std::string_view proposed) const override;

private:
    int maxValue_ = 255;
};
