/*
 * Checks the editor's value transformers and the registry that hands them out by name. The
 * transformers map values such as bit-depth texts, icon file names and model indexes to numbers,
 * images or texts. Most tests feed tables of inputs and expected outputs through expectAll, so a
 * failure names the table and the row. The image transformers look names up through a
 * TransformerImageSource. The tests give them a FakeImages set shared by pointer, so changing that
 * set after construction changes later lookups.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

#include "editor/ValueTransformers.h"

using platform::Text;
using V = TransformerValue;

namespace {

// Answers image lookups from a fixed set of names. The set is public so a test can remove a name
// while a transformer still holds the shared pointer.
class FakeImages : public TransformerImageSource {
public:
    explicit FakeImages(std::set<std::string, std::less<>> n) : names(std::move(n)) {}
    // The std::less<> comparator is transparent, so find can take the string_view directly without
    // building a std::string.
    bool hasImageNamed(std::string_view name) const override { return names.find(name) != names.end(); }
    std::set<std::string, std::less<>> names;
};

struct Case {
    V in;
    V out;
};

// Runs f on each input and compares the result with the expected value. The label and row index go
// into the failure message, since a table row has no line of its own to report.
void expectAll(const char* what, const std::vector<Case>& cases, const std::function<V(const V&)>& f) {
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(f(cases[i].in), cases[i].out) << what << " case " << i;
}

} // namespace

TEST(ValueTransformers, DeclareWhatTheyProduceAndWhetherTheyReverse) {
    auto images = std::make_shared<FakeImages>(std::set<std::string, std::less<>>{});
    const struct {
        std::shared_ptr<ValueTransformer> t;
        TransformedValueClass produces;
        bool reversible;
    } table[] = {
        {std::make_shared<BitTransformer>(), TransformedValueClass::Number, true},
        {std::make_shared<IconListTransformer>(), TransformedValueClass::Number, true},
        {std::make_shared<IconImageTransformer>(images), TransformedValueClass::Image, false},
        {std::make_shared<ModelImageTransformer>(images), TransformedValueClass::Image, false},
        {std::make_shared<StringToIntTransformer>(), TransformedValueClass::Number, true},
        {std::make_shared<BitsToMaxValueTransformer>(), TransformedValueClass::Number, false},
    };
    for (const auto& row : table) {
        EXPECT_EQ(row.t->transformedValueClass(), row.produces);
        EXPECT_EQ(row.t->allowsReverseTransformation(), row.reversible);
        // A transformer that does not reverse must still answer a reverse request, and it answers
        // with the none value.
        if (!row.reversible) {
            EXPECT_TRUE(row.t->reverseTransformedValue(V::number(1)).isNone());
        }
    }
}

// Forward, only the exact texts "16" and "8" map to segments 1 and 0. Everything else gives -1,
// including padded texts and the number 8.
TEST(ValueTransformers, BitDepthIsASegmentIndexAndBack) {
    BitTransformer t;
    expectAll("forward",
              {{V::text("16"), V::number(1)},
               {V::text("8"), V::number(0)},
               {V::text("12"), V::number(-1)},
               {V::text(" 8"), V::number(-1)},   // texts compare exactly
               {V::text("08"), V::number(-1)},
               {V::text(Text()), V::number(-1)},
               {V::none(), V::number(-1)},
               {V::number(8), V::number(-1)}},  // a number is not the text "8"
              [&](const V& v) { return t.transformedValue(v); });
    // Reverse maps 1 to "16" and 0 to "8"; any other number gives "-1". A missing value reads as 0
    // and so gives "8". If 4294967296 were cut to 32 bits it would become 0 and give "8", so "-1"
    // shows the value is kept out of range.
    expectAll("reverse",
              {{V::number(1), V::text("16")},
               {V::number(0), V::text("8")},
               {V::number(2), V::text("-1")},
               {V::number(-1), V::text("-1")},
               {V::number(4294967296LL), V::text("-1")},  // saturates, never wraps round to 0
               {V::none(), V::text("8")}},               // a missing control value reads as 0
              [&](const V& v) { return t.reverseTransformedValue(v); });
}

// Position i in this array is the segment of that file name in both directions, so the order here
// must match the transformer's own list.
TEST(ValueTransformers, IconFileNameIsAListIndexAndBack) {
    IconListTransformer t;
    const char* const icons[] = {"MovingHeadSpot.svg", "MovingHeadWash.svg", "LED.svg", "PAR.svg",
                                 "Strobe.svg",         "Scanner.svg",        "Object.svg"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(t.transformedValue(V::text(icons[i])), V::number(i)) << icons[i];
        EXPECT_EQ(t.reverseTransformedValue(V::number(i)), V::text(icons[i]));
    }
    // Any name not on the list falls to 3, the index of "PAR.svg". That includes a name differing
    // only in letter case, an empty text and a missing value. Reverse falls back to the same file
    // for indexes off either end.
    expectAll("forward, unknown names",
              {{V::text("Custom.svg"), V::number(3)},
               {V::text("par.svg"), V::number(3)},
               {V::text(""), V::number(3)},
               {V::none(), V::number(3)}},
              [&](const V& v) { return t.transformedValue(v); });
    expectAll("reverse, off the list",
              {{V::number(7), V::text("PAR.svg")}, {V::number(-1), V::text("PAR.svg")}},
              [&](const V& v) { return t.reverseTransformedValue(v); });
}

// Only the last extension is cut, and names must match in case. Any path prefix keeps the text off
// the catalog, even when its final part is a catalog name.
TEST(ValueTransformers, IconImageIsTheCatalogImageOfTheNameWithoutExtension) {
    auto images = std::make_shared<FakeImages>(std::set<std::string, std::less<>>{"PAR", "LED", "x", "a.b"});
    IconImageTransformer t(images);
    expectAll("icons",
              {{V::text("PAR.svg"), V::image("PAR")},
               {V::text("LED"), V::image("LED")},
               {V::text("a.b.svg"), V::image("a.b")},  // only the last extension goes
               {V::text("Custom.svg"), V::none()},
               {V::text("par.svg"), V::none()},        // exact names only
               {V::text("../x.svg"), V::none()},        // a path never reaches the catalog's "x"
               {V::text("/x.svg"), V::none()},
               {V::text(Text()), V::none()},
               {V::none(), V::none()}},
              [&](const V& v) { return t.transformedValue(v); });
    // Without an image source, no icon name yields an image.
    EXPECT_TRUE(IconImageTransformer(nullptr).transformedValue(V::text("PAR.svg")).isNone());
}

// Indexes 0 to 4 pick fixed preview names, and any other index picks "nothing". A text is read as
// its integer, and a missing value as index 0.
TEST(ValueTransformers, ModelIndexSelectsAPreviewImage) {
    auto images = std::make_shared<FakeImages>(
        std::set<std::string, std::less<>>{"Spot3D", "Wash3D", "PAR3D", "Scanner3D", "Object3D", "nothing"});
    ModelImageTransformer t(images);
    expectAll("indexes",
              {{V::number(0), V::image("Spot3D")},
               {V::number(1), V::image("Wash3D")},
               {V::number(2), V::image("PAR3D")},
               {V::number(3), V::image("Scanner3D")},
               {V::number(4), V::image("Object3D")},
               {V::number(-1), V::image("nothing")},
               {V::number(5), V::image("nothing")},
               {V::text("4"), V::image("Object3D")},   // a text index reads its integer value
               {V::none(), V::image("Spot3D")}},
              [&](const V& v) { return t.transformedValue(v); });
    // The transformer sees this change through the shared pointer. With "nothing" gone, index 9
    // falls back to a name the catalog lacks, and the result is none instead of an image.
    images->names.erase("nothing");
    EXPECT_TRUE(t.transformedValue(V::number(9)).isNone()) << "no image of that name, no picture";
}

TEST(ValueTransformers, DecimalTextsAreNumbersAndBackSaturating) {
    StringToIntTransformer t;
    // Parsing skips leading blanks, takes a sign and stops at the first non-digit, so "  -12abc"
    // gives -12. A text with no digits gives 0, and values past the int range clamp to INT_MAX or
    // INT_MIN.
    expectAll("forward",
              {{V::text("42"), V::number(42)},
               {V::text("  -12abc"), V::number(-12)},
               {V::text("+7"), V::number(7)},
               {V::text("abc"), V::number(0)},
               {V::text(Text()), V::number(0)},
               {V::text("99999999999999999999"), V::number(INT_MAX)},
               {V::text("-99999999999999999999"), V::number(INT_MIN)}},
              [&](const V& v) { return t.transformedValue(v); });
    // Reverse clamps as well: 1 << 40 is far above INT_MAX and comes back as the text of INT_MAX.
    // A missing value gives "0".
    expectAll("reverse",
              {{V::number(-12), V::text("-12")},
               {V::number(0), V::text("0")},
               {V::number(1LL << 40), V::text("2147483647")},
               {V::none(), V::text("0")}},
              [&](const V& v) { return t.reverseTransformedValue(v); });
}

TEST(ValueTransformers, BitDepthGivesItsLargestValue) {
    BitsToMaxValueTransformer t;
    // Only the exact text "16" gives 65535. Anything else gives 255, the 8-bit largest value, even
    // "16" with a trailing blank or no value at all.
    expectAll("bits",
              {{V::text("16"), V::number(65535)},
               {V::text("8"), V::number(255)},
               {V::text("16 "), V::number(255)},
               {V::none(), V::number(255)}},
              [&](const V& v) { return t.transformedValue(v); });
}

// Lookup is case sensitive, and a name never registered gives null. Registering null under a name
// leaves that name answering null.
TEST(ValueTransformers, RegistryAnswersByExactName) {
    ValueTransformerRegistry registry;
    auto bit = std::make_shared<BitTransformer>();
    registry.setValueTransformer(bit, "BitTransformer");
    EXPECT_EQ(registry.valueTransformerForName("BitTransformer"), bit);
    EXPECT_EQ(registry.valueTransformerForName("bittransformer"), nullptr);
    EXPECT_EQ(registry.valueTransformerForName("StringToIntTransformer"), nullptr);
    registry.setValueTransformer(nullptr, "BitTransformer");
    EXPECT_EQ(registry.valueTransformerForName("BitTransformer"), nullptr);
}
