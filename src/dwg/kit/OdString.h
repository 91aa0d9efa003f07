#pragma once

#include <string>
#include <string_view>

// The kit's text: UTF-8 bytes. The code-page argument of the byte-string constructor names the
// encoding of the caller's bytes; this kit keeps them as they are.
class OdString {
public:
    OdString() = default;
    OdString(const char* text) : text_(text ? text : "") {}
    OdString(const char* text, int codePage) : text_(text ? text : "") { (void)codePage; }
    OdString(std::string text) : text_(std::move(text)) {}
    OdString(std::string_view text) : text_(text) {}

    const char* c_str() const { return text_.c_str(); }
    const std::string& str() const { return text_; }
    bool isEmpty() const { return text_.empty(); }
    int getLength() const { return static_cast<int>(text_.size()); }
    char getAt(int i) const { return text_[static_cast<std::size_t>(i)]; }

    friend bool operator==(const OdString&, const OdString&) = default;
    friend OdString operator+(const OdString& a, const OdString& b) { return OdString(a.text_ + b.text_); }

private:
    std::string text_;
};

// The kit's code-page identifier for the conversion's file names (any code page: the bytes are
// kept as they are).
inline constexpr int CP_ANSI_CP_45 = 45;
