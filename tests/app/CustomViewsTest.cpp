// The custom-drawn views, checked by the pixels of their pictures where no text is drawn.

#include "AppTestSupport.h"

#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <vector>

#include "app/GradientButton.h"
#include "app/GradientPanels.h"
#include "app/GreyOnDisableTextField.h"
#include "app/ParamCollectionView.h"
#include "app/ParamRowViews.h"
#include "app/SideViews.h"

namespace {

// One colour stop of a vertical gradient; at runs from 0 at the top edge to 1 at the bottom edge.
struct Stop {
    double at;
    QColor colour;
};

// The colour of a vertical gradient at pixel row y of a view of height h (sampled at the
// pixel's middle).
QColor gradientAt(const std::vector<Stop>& stops, int y, int h) {
    // For example, y = 4 and h = 100 give t = 0.045, which lies before a stop at 0.07. That gives
    // f = 0.045 / 0.07 ≈ 0.643, so the colour is about 64% of the way from the first stop to the
    // second.
    const double t = (y + 0.5) / h;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        // Skips each stop that t has already passed; a t beyond the last stop falls through to the
        // last colour.
        if (t > stops[i].at) continue;
        const double f = (t - stops[i - 1].at) / (stops[i].at - stops[i - 1].at);
        const QColor a = stops[i - 1].colour, b = stops[i].colour;
        return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * f), float(a.greenF() + (b.greenF() - a.greenF()) * f),
                                float(a.blueF() + (b.blueF() - a.blueF()) * f));
    }
    return stops.back().colour;
}

// The picture of what a view draws (with its children): where it draws nothing, the picture is
// transparent.
QImage pictureOf(QWidget& w, int width, int height) {
    // Resizing before rendering lets the view lay out and paint at the size being sampled.
    w.resize(width, height);
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Only DrawChildren is passed, not DrawWindowBackground, so the widget's palette background is
    // left out. What is not painted stays transparent from the fill.
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

const QColor kTransparent(0, 0, 0, 0);
// The grey in which outlined views draw their edges.
const QColor kOutline = grey255(0.5);

} // namespace

// Unlike AppTest, this fixture needs only the application object, with no delegate or document
// controller.
class CustomViews : public ::testing::Test {
protected:
    void SetUp() override { testApp(); }
};

TEST_F(CustomViews, GradientPanelsRunFromTheTopEdgeDownAndSomeAreOutlined) {
    const std::vector<Stop> dark{{0, grey255(0.831)}, {0.07, grey255(0.78)}, {1, grey255(0.667)}};
    const std::vector<Stop> light{{0, rgb255(0.902, 0.91, 0.91)}, {0.07, rgb255(0.867, 0.875, 0.875)}, {1, rgb255(0.796, 0.804, 0.804)}};
    const std::vector<Stop> footer{{0, grey255(0.686)}, {0.08, rgb255(0.808, 0.816, 0.816)}, {1, rgb255(0.808, 0.816, 0.816)}};
    struct Row {
        const char* name;
        std::unique_ptr<QWidget> view;
        std::vector<Stop> stops;
        bool outlined;
    };
    std::vector<Row> table;
    table.push_back({"HeaderView", std::make_unique<HeaderView>(), dark, true});
    table.push_back({"DarkIntensityView", std::make_unique<DarkIntensityView>(), dark, true});
    table.push_back({"LightIntensityView", std::make_unique<LightIntensityView>(), light, true});
    table.push_back({"InfiniteScrollViewTop", std::make_unique<InfiniteScrollViewTop>(), light, false});
    table.push_back({"FooterView", std::make_unique<FooterView>(), footer, false});
    for (Row& row : table) {
        SCOPED_TRACE(row.name);
        const QImage image = pictureOf(*row.view, 120, 100);
        // Rows 1, 4 and 8 fall around the short top segment, which ends at 0.07 or 0.08 of 100
        // pixels. Rows 30, 60 and 98 fall in the long segment. Column 60 stays clear of any
        // outline.
        for (int y : {1, 4, 8, 30, 60, 98}) EXPECT_TRUE(near(pixel(image, 60, y), gradientAt(row.stops, y, 100))) << "row " << y;
        if (row.outlined) {
            EXPECT_TRUE(near(pixel(image, 0, 50), kOutline));
            EXPECT_TRUE(near(pixel(image, 119, 50), kOutline));
            EXPECT_TRUE(near(pixel(image, 60, 0), kOutline));
            EXPECT_TRUE(near(pixel(image, 60, 99), kOutline));
        } else {
            // Without an outline, the gradient reaches the very edge pixels, so row 0 samples t =
            // 0.005.
            EXPECT_TRUE(near(pixel(image, 0, 50), gradientAt(row.stops, 50, 100)));
            EXPECT_TRUE(near(pixel(image, 60, 0), gradientAt(row.stops, 0, 100)));
        }
    }
}

TEST_F(CustomViews, GradientButtonHasADarkFrameAroundALightGradient) {
    GradientButton button;
    const QImage image = pictureOf(button, 60, 24);
    // The frame is one pixel wide on all four sides, checked at the middle of each edge.
    EXPECT_TRUE(near(pixel(image, 0, 12), grey255(0.541)));
    EXPECT_TRUE(near(pixel(image, 59, 12), grey255(0.541)));
    EXPECT_TRUE(near(pixel(image, 30, 0), grey255(0.541)));
    EXPECT_TRUE(near(pixel(image, 30, 23), grey255(0.541)));
    // Inside, from the grey 0.87 at the top edge to (0.8, 0.81, 0.81) at the bottom edge.
    EXPECT_TRUE(near(pixel(image, 30, 1), grey255(0.87)));
    // Rows 1 and 22 are the first and last rows inside the frame.
    EXPECT_TRUE(near(pixel(image, 30, 22), rgb255(0.8, 0.81, 0.81)));
}

TEST_F(CustomViews, RowContentIsARoundedLightPanelInsetFromItsBounds) {
    ParamContentView content;
    const QImage image = pictureOf(content, 100, 40);
    EXPECT_TRUE(near(pixel(image, 50, 20), grey255(0.95)));
    EXPECT_TRUE(near(pixel(image, 0, 20), kTransparent)) << "inset on the left";
    EXPECT_TRUE(near(pixel(image, 50, 39), kTransparent)) << "inset at the bottom";
    // Pixel (3, 2) lies inside the inset bounds but outside the rounded corner.
    EXPECT_TRUE(near(pixel(image, 3, 2), kTransparent)) << "rounded corner";
    // The outline's outer half lies just outside the filled panel.
    EXPECT_GT(pixel(image, 1, 20).alpha(), 60) << "outlined";
    EXPECT_TRUE(near(QColor(pixel(image, 1, 20).rgb()), kOutline)) << "outlined in grey";
}

TEST_F(CustomViews, HighlightFillsARoundedRectWithTheSelectionColour) {
    ParamViewHighlight highlight;
    const QImage image = pictureOf(highlight, 100, 40);
    EXPECT_TRUE(near(pixel(image, 50, 20), rgb255(0.71, 0.835, 1)));
    EXPECT_TRUE(near(pixel(image, 0, 0), kTransparent));
    EXPECT_TRUE(near(pixel(image, 99, 39), kTransparent));
}

TEST_F(CustomViews, RowPartsRoundOneTopCornerAndTurnBlueWhenSelected) {
    ParamHeader header;
    ParamDMXView dmx;
    const QImage headerImage = pictureOf(header, 100, 40);
    const QImage dmxImage = pictureOf(dmx, 100, 40);
    // The header part rounds its top-right corner, the DMX part its top-left one.
    EXPECT_TRUE(near(pixel(headerImage, 99, 0), kTransparent));
    EXPECT_GT(pixel(headerImage, 0, 0).alpha(), 100);
    EXPECT_TRUE(near(pixel(dmxImage, 0, 0), kTransparent));
    EXPECT_GT(pixel(dmxImage, 99, 0).alpha(), 100);
    for (const QImage& image : {headerImage, dmxImage}) {
        EXPECT_GT(pixel(image, 0, 39).alpha(), 100) << "sharp bottom corners";
        EXPECT_GT(pixel(image, 99, 39).alpha(), 100);
        // A left-edge pixel darker than the middle by more than 20 in red shows the grey outline.
        EXPECT_LT(pixel(image, 0, 20).red(), pixel(image, 50, 20).red() - 20) << "outlined in grey";
    }

    const struct {
        ParamRowPart* part;
        std::vector<Stop> normal;
        std::vector<Stop> selected;
    } table[] = {
        {&header,
         {{0, rgb255(0.902, 0.91, 0.91)}, {0.07, rgb255(0.867, 0.875, 0.875)}, {1, rgb255(0.796, 0.804, 0.804)}},
         {{0, rgb255(0.804, 0.855, 0.918)}, {1, rgb255(0.694, 0.745, 0.82)}}},
        {&dmx,
         {{0, grey255(0.831)}, {0.07, grey255(0.78)}, {1, grey255(0.667)}},
         {{0, rgb255(0.69, 0.729, 0.784)}, {1, rgb255(0.467, 0.541, 0.631)}}},
    };
    for (const auto& row : table) {
        // Selection is set to true and then back to false, so the second pass checks that clearing
        // the highlight restores the normal gradient.
        EXPECT_FALSE(row.part->isSelected()) << "made unselected";
        for (bool selected : {true, false}) {
            row.part->setHighlight(selected);
            const QImage image = pictureOf(*row.part, 100, 40);
            const std::vector<Stop>& stops = selected ? row.selected : row.normal;
            // With h = 40, y = 3 gives t = 0.0875, already past the 0.07 stop of the normal
            // gradients.
            for (int y : {3, 20, 37}) EXPECT_TRUE(near(pixel(image, 50, y), gradientAt(stops, y, 40))) << "row " << y;
            if (selected) {
                // Besides matching the stops, the selected part must be clearly bluer than it is
                // red.
                EXPECT_GT(pixel(image, 50, 20).blue(), pixel(image, 50, 20).red() + 20);
            }
        }
    }
}

// The highlight reaches the row's direct highlight child and the row parts that are direct
// children of its direct content view. Parts outside that path are checked to stay as they were.
TEST_F(CustomViews, RowViewPassesTheHighlightToItsOwnPartsOnly) {
    ParamView row;
    auto* highlight = new ParamViewHighlight(&row);
    auto* content = new ParamContentView(&row);
    auto* header = new ParamHeader(content);
    auto* dmx = new ParamDMXView(content);
    auto* label = new QLabel("Pan", content);
    auto* strayHeader = new ParamHeader(&row);             // not inside the content view
    auto* nestedHighlight = new ParamViewHighlight(content);  // not a direct child of the row
    auto* deepHeader = new ParamHeader(label);              // not a direct child of the content
    row.show();
    // Hidden first, so that setHighlight(true) showing it can be observed.
    highlight->hide();

    row.setHighlight(true);
    EXPECT_TRUE(highlight->isVisible());
    EXPECT_TRUE(header->isSelected());
    EXPECT_TRUE(dmx->isSelected());
    EXPECT_FALSE(strayHeader->isSelected());
    // A highlight inside the content view is not the row's own highlight, so it keeps its
    // visibility in both states.
    EXPECT_TRUE(nestedHighlight->isVisible()) << "left alone";
    EXPECT_FALSE(deepHeader->isSelected());
    EXPECT_TRUE(label->isVisible());

    row.setHighlight(false);
    EXPECT_FALSE(highlight->isVisible());
    EXPECT_FALSE(header->isSelected());
    EXPECT_FALSE(dmx->isSelected());
    EXPECT_TRUE(nestedHighlight->isVisible());
}

TEST_F(CustomViews, TextFieldIsGreyWhileDisabledAndWhiteWhenEnabledAgain) {
    GreyOnDisableTextField field;
    field.resize(120, 24);
    // grab() paints the widget with its background, unlike pictureOf, so the field's fill colour
    // is sampled.
    EXPECT_TRUE(near(pixel(field.grab().toImage(), 60, 12), Qt::white));
    field.setEnabled(false);
    EXPECT_TRUE(near(pixel(field.grab().toImage(), 60, 12), grey255(0.9)));
    field.setEnabled(true);
    EXPECT_TRUE(near(pixel(field.grab().toImage(), 60, 12), Qt::white));
    // Disabled through its container, too.
    QWidget box;
    auto* inner = new GreyOnDisableTextField(&box);
    box.setEnabled(false);
    // A field disabled only through its parent still reports the disabled grey.
    EXPECT_TRUE(near(inner->backgroundColor(), grey255(0.9)));
}

TEST_F(CustomViews, CollectionViewRepeatsItsPatternFromTheTopLeft) {
    // A tile of three rows, so that a tall view painted in parts shows whether each part carries
    // on the pattern where the one above stopped.
    QImage tile(2, 3, QImage::Format_RGB32);
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) tile.setPixelColor(x, y, colours[y * 2 + x]);
    // Heights 64, 65 and 301 are not multiples of the three-row tile, so the pattern must carry on
    // across any part boundary. 30 is a multiple of three.
    for (const int height : {30, 64, 65, 301}) {
        ParamCollectionView list;
        list.setBackgroundPattern(QPixmap::fromImage(tile));
        auto* rows = new QWidget;
        list.setDocumentView(rows);
        const QImage image = pictureOf(list, 40, height);
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 40; ++x)
                if (!near(pixel(image, x, y), tile.pixelColor(x % 2, y % 3), 0) && ++wrong < 4)
                    ADD_FAILURE() << "height " << height << " at " << x << "," << y;
        EXPECT_EQ(wrong, 0) << "height " << height;
    }
}

TEST_F(CustomViews, ScrollBarsLookAsFusionPaintsThem) {
    // The editor's style paints tall scroll bars in parts; the picture is Fusion's own.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    struct Case {
        Qt::Orientation orientation;
        QSize size;
        int value;
    };
    // The cases cover the range's middle, its maximum and its minimum, a bar short enough that its
    // thumb crowds the arrows, and a horizontal bar.
    for (const Case& c : {Case{Qt::Vertical, {16, 500}, 300}, Case{Qt::Vertical, {16, 500}, 1000},
                          Case{Qt::Vertical, {14, 129}, 0}, Case{Qt::Vertical, {16, 40}, 10},
                          Case{Qt::Horizontal, {500, 16}, 500}}) {
        QScrollBar bar(c.orientation);
        bar.setRange(0, 1000);
        bar.setPageStep(150);
        bar.setValue(c.value);
        const QImage ours = pictureOf(bar, c.size.width(), c.size.height());
        bar.setStyle(fusion.get());
        const QImage theirs = pictureOf(bar, c.size.width(), c.size.height());
        EXPECT_EQ(ours, theirs) << c.size.width() << "x" << c.size.height() << " at " << c.value;
        // Returns the bar to the application style before the bar is destroyed at the end of the
        // iteration.
        bar.setStyle(nullptr);
    }
}

TEST_F(CustomViews, StandardIconsAreMadeOnceUntilThePaletteChanges) {
    QStyle* style = QApplication::style();
    const QIcon first = style->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    EXPECT_FALSE(first.isNull());
    // An equal cache key shows that the second request returned the icon made by the first.
    EXPECT_EQ(style->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).cacheKey(), first.cacheKey());
    QPalette palette = QApplication::palette();
    // Polishing a palette makes the style drop its cached icons, so the next request builds a new
    // one.
    style->polish(palette);
    EXPECT_NE(style->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).cacheKey(), first.cacheKey());
}

TEST_F(CustomViews, SideScrollViewShowsOnlyThePanelColourBehindItsSections) {
    SideScrollView side;
    side.setBackgroundColor(rgb255(0.898, 0.898, 0.918));
    side.setDocumentView(new SideContentView);
    side.setWidgetResizable(true);
    const QImage image = pictureOf(side, 80, 60);
    // The panel colour is checked at both corners and at the centre; no frame or base colour of
    // the scroll area shows anywhere.
    for (const QPoint p : {QPoint(0, 0), QPoint(79, 59), QPoint(40, 30)})
        EXPECT_TRUE(near(pixel(image, p.x(), p.y()), rgb255(0.898, 0.898, 0.918))) << "no frame, no background of its own";
    // A freshly made content view reports itself flipped.
    EXPECT_TRUE(SideContentView().isFlipped());
}
