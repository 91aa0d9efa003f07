#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Text.h"

// Value transformers: the converters between the texts that the profile model holds and the
// values that the window's controls show (segment indexes, list indexes, numbers, images). The
// panes look them up by name in the shared registry, which the application delegate fills when
// the application starts.

// A value on either side of a transformer: nothing, a text, an integer number or an image (named
// by the resource catalog's exact name; the window system turns the name into a picture).
class TransformerValue {
public:
    struct Image {
        std::string name;
        friend bool operator==(const Image&, const Image&) = default;
    };

    TransformerValue() = default;
    static TransformerValue none() { return TransformerValue(); }
    static TransformerValue text(platform::Text t) {
        TransformerValue v(Kind::Text);
        v.text_ = std::move(t);
        return v;
    }
    static TransformerValue number(long long n) {
        TransformerValue v(Kind::Number);
        v.number_ = n;
        return v;
    }
    static TransformerValue image(std::string name) {
        TransformerValue v(Kind::Image);
        v.image_.name = std::move(name);
        return v;
    }

    bool isNone() const { return kind_ == Kind::None; }
    bool isText() const { return kind_ == Kind::Text; }
    bool isNumber() const { return kind_ == Kind::Number; }
    bool isImage() const { return kind_ == Kind::Image; }

    // The text; an absent text when the value is not one.
    platform::Text textValue() const;
    // The number; 0 when the value is not one.
    long long numberValue() const;
    // The image's name; empty when the value is not an image.
    std::string imageName() const;

    // The integer value the way a control reads it: a number saturated to the range of int, a
    // text's leading decimal digits (saturated), 0 for nothing or an image.
    int intValue() const;

    friend bool operator==(const TransformerValue&, const TransformerValue&) = default;

private:
    // One kind at a time; the fields of the other kinds stay empty, so that the defaulted
    // comparison compares only what the value holds. (A plain struct rather than std::variant:
    // GCC 12 warns falsely about the variant's string at -O2.)
    enum class Kind { None, Text, Number, Image };
    explicit TransformerValue(Kind kind) : kind_(kind) {}
    Kind kind_ = Kind::None;
    platform::Text text_;
    long long number_ = 0;
    Image image_;
};

// The kind of value a transformer produces.
enum class TransformedValueClass { Number, Image };

// Which named images the application has (the resource catalog answers by exact name).
class TransformerImageSource {
public:
    virtual ~TransformerImageSource() = default;
    virtual bool hasImageNamed(std::string_view name) const = 0;
};

class ValueTransformer {
public:
    virtual ~ValueTransformer() = default;
    virtual TransformedValueClass transformedValueClass() const = 0;
    virtual bool allowsReverseTransformation() const = 0;
    // Model value to control value.
    virtual TransformerValue transformedValue(const TransformerValue& value) const = 0;
    // Control value to model value; nothing for a transformer that is not reversible.
    virtual TransformerValue reverseTransformedValue(const TransformerValue& value) const;
};

// The bit depth of a parameter or of the intensity on a two-segment control: "8" is segment 0,
// "16" segment 1; anything else selects no segment (-1), and any other segment writes "-1".
class BitTransformer : public ValueTransformer {
public:
    TransformedValueClass transformedValueClass() const override { return TransformedValueClass::Number; }
    bool allowsReverseTransformation() const override { return true; }
    TransformerValue transformedValue(const TransformerValue& value) const override;
    TransformerValue reverseTransformedValue(const TransformerValue& value) const override;
};

// The patch icon file name as an index into the list of built-in icons; an unknown name shows
// as "PAR.svg" (index 3), and an index off the list writes "PAR.svg".
class IconListTransformer : public ValueTransformer {
public:
    TransformedValueClass transformedValueClass() const override { return TransformedValueClass::Number; }
    bool allowsReverseTransformation() const override { return true; }
    TransformerValue transformedValue(const TransformerValue& value) const override;
    TransformerValue reverseTransformedValue(const TransformerValue& value) const override;
};

// The patch icon file name as its picture: the application image named like the file without
// its extension. Names from a file are looked up by exact name only, never as paths.
class IconImageTransformer : public ValueTransformer {
public:
    explicit IconImageTransformer(std::shared_ptr<const TransformerImageSource> images) : images_(std::move(images)) {}
    TransformedValueClass transformedValueClass() const override { return TransformedValueClass::Image; }
    bool allowsReverseTransformation() const override { return false; }
    TransformerValue transformedValue(const TransformerValue& value) const override;

private:
    std::shared_ptr<const TransformerImageSource> images_;
};

// The 3D model list index as a preview picture: "Spot3D", "Wash3D", "PAR3D", "Scanner3D",
// "Object3D" for the built-in sets 0 to 4, "nothing" for any other index.
class ModelImageTransformer : public ValueTransformer {
public:
    explicit ModelImageTransformer(std::shared_ptr<const TransformerImageSource> images) : images_(std::move(images)) {}
    TransformedValueClass transformedValueClass() const override { return TransformedValueClass::Image; }
    bool allowsReverseTransformation() const override { return false; }
    TransformerValue transformedValue(const TransformerValue& value) const override;
    // The image name that a list index selects.
    static std::string imageNameForIndex(int index);

private:
    std::shared_ptr<const TransformerImageSource> images_;
};

// A decimal text as a number and back ("%d").
class StringToIntTransformer : public ValueTransformer {
public:
    TransformedValueClass transformedValueClass() const override { return TransformedValueClass::Number; }
    bool allowsReverseTransformation() const override { return true; }
    TransformerValue transformedValue(const TransformerValue& value) const override;
    TransformerValue reverseTransformedValue(const TransformerValue& value) const override;
};

// The largest value of a bit depth: 65535 for "16", 255 for anything else.
class BitsToMaxValueTransformer : public ValueTransformer {
public:
    TransformedValueClass transformedValueClass() const override { return TransformedValueClass::Number; }
    bool allowsReverseTransformation() const override { return false; }
    TransformerValue transformedValue(const TransformerValue& value) const override;
};

// The process-wide registry of named value transformers.
class ValueTransformerRegistry {
public:
    static ValueTransformerRegistry& shared();

    void setValueTransformer(std::shared_ptr<const ValueTransformer> transformer, const std::string& name);
    // The transformer registered under the name; null when there is none.
    std::shared_ptr<const ValueTransformer> valueTransformerForName(const std::string& name) const;

private:
    std::map<std::string, std::shared_ptr<const ValueTransformer>> byName_;
};
