// The photo editor's numbers: canvas rectangles per device, the photo fit, the scroll
// insets, render sizes, the tunes' ranges and slider, the filter strip's insets and highlight.

#include "photoeditor/FilterCollectionView.h"
#include "photoeditor/PhotoEditViewController.h"
#include "photoeditor/PhotoFilterView.h"
#include "photoeditor/TuneView.h"
#include "photoeditor/VRZoomableImageView.h"
#include "photoeditor/model/Tune.h"
#include "projects/services/CanvasViewToSave.h"

#include <gtest/gtest.h>

namespace tintora {
namespace {

using platform::graphics::EdgeInsets;
using platform::ui::Rect;
using platform::ui::Size;

// Checks the editor's pure geometry and number helpers by calling them as static functions with
// plain sizes and rectangles, so no view, window or GL context is set up here. Cases sit in small
// tables that pair inputs with hand-worked results, and each loop streams a case's inputs or name
// so a failure shows which row broke. The tune test is the exception: it works on real tune
// objects and moves their sliders as it goes.
TEST(PhotoEditorGeometry, CanvasRectanglePerDevice) {
    // The rectangle spans the full screen width and starts at 88 with a notch, 44 without. What
    // stays free beneath it differs by device: 844 - 88 - 561 = 195, 667 - 44 - 462 = 161 and 1366
    // - 44 - 1141 = 181.
    struct Case {
        Size screen;
        bool notch, pad;
        Rect expected;
    } cases[] = {{{390, 844}, true, false, Rect(0, 88, 390, 561)},
                 {{375, 667}, false, false, Rect(0, 44, 375, 462)},
                 {{1024, 1366}, false, true, Rect(0, 44, 1024, 1141)}};
    for (const auto& c : cases)
        EXPECT_EQ(PhotoEditViewController::getCanvasRect(c.screen, c.notch, c.pad), c.expected)
            << c.screen.width;
}

// A square takes the third argument, 390, even though the rectangle is 375 wide. A portrait photo
// tries the full height first: 600x1000 gives 462 * 0.6 = 277.2, while 900x1000 would give 415.8,
// over 375, so it falls back to the width.
TEST(PhotoEditorGeometry, PhotoFitsTheCanvasRectangle) {
    const Rect r(0, 44, 375, 462);
    struct Case {
        const char* name;
        Size photo;
        Size expected;
    } cases[] = {{"square: the view's own width", {1000, 1000}, {390, 390}},
                 {"landscape: the rectangle's width", {2000, 1000}, {375, 187.5}},
                 {"portrait: the rectangle's height", {600, 1000}, {277.2, 462}},
                 {"too wide portrait: the rectangle's width", {900, 1000}, {375, 375.0 * 1000 / 900}}};
    for (const auto& c : cases) {
        const Size s = VRZoomableImageView::fittedCanvasSize(c.photo, r, 390);
        EXPECT_NEAR(s.width, c.expected.width, 1e-9) << c.name;
        EXPECT_NEAR(s.height, c.expected.height, 1e-9) << c.name;
    }
}

// In the smaller case 81 is (462 - 300) / 2 and 10 is (375 - 355) / 2. The container's own origin
// enters the insets too, so moving it changes the result: the second top inset is 44 - 20 = 24.
TEST(PhotoEditorGeometry, ScrollInsetsForLargerSmallerAndEqualContainers) {
    const Rect active(0, 44, 375, 462), scroll(0, 0, 375, 667);
    // Smaller both ways: centred in the active rectangle.
    EXPECT_EQ(VRZoomableImageView::scrollInsets(active, scroll, Rect(10, 100, 355, 300)),
              (EdgeInsets{44 + 81 - 100, 0 + 10 - 10, 100 + 81, 10 + 10}));
    // Equal width, larger height.
    EXPECT_EQ(VRZoomableImageView::scrollInsets(active, scroll, Rect(0, 20, 375, 500)),
              (EdgeInsets{24, 0, 667 - 462 - 44 + 20, 0}));
}

// The longer side becomes 2048 and the other follows the ratio as a whole number: 2048 * 200 / 300
// = 1365.33 gives 1365.
TEST(PhotoEditorGeometry, FinalRenderSizesAtTheBox) {
    struct Case {
        Size canvas, expected;
    } cases[] = {{{300, 300}, {2048, 2048}},
                 {{400, 300}, {2048, 1536}},
                 {{300, 200}, {2048, 1365}},
                 {{300, 400}, {1536, 2048}}};
    for (const auto& c : cases)
        EXPECT_EQ(CanvasViewToSave::outputSizeForBox({2048, 2048}, c.canvas), c.expected) << c.canvas.width;
}

// The snap range excludes its end, so 1.9 becomes 0 but 2.0 stays. Labels cut the fraction towards
// zero, with no rounding: 57.8 reads 57.
TEST(PhotoEditorGeometry, TuneSliderSnapsNearZeroAndShowsWholeNumbers) {
    EXPECT_EQ(TuneView::snappedSliderPosition(1.5), 0);
    EXPECT_EQ(TuneView::snappedSliderPosition(-1.9), 0);
    EXPECT_EQ(TuneView::snappedSliderPosition(2.0), 2.0);
    EXPECT_EQ(TuneView::snappedSliderPosition(57.8), 57.8);
    EXPECT_EQ(TuneView::labelText(57.8), "57");
    EXPECT_EQ(TuneView::labelText(-42.9), "-42");
}

// The eleven tunes in kind order, each with its title, default, the values at slider -100 and
// 100, and where a default tune's slider stands; a slider position maps linearly between them.
TEST(PhotoEditorGeometry, TheElevenTunesAndTheirRanges) {
    const struct {
        const char* title;
        float defaultValue, minValue, maxValue, sliderValue;
    } table[] = {
        {"Brightness", 0, -0.5f, 0.5f, 0}, {"Saturation", 1, 0, 2, 0},     {"Contrast", 1, 0.5f, 1.5f, 0},
        {"Hue", 0, -180, 180, 0},          {"Sharpen", 0, -3.5f, 3.5f, 0}, {"Warmify", 5000, 3000, 7000, 0},
        {"RGB", 1, 0.2f, 1.8f, 0},         {"Shadow", 0, 0, 1, -100},      {"Highlights", 1, 0, 1, 100},
        {"Exposure", 0, -2, 2, 0},         {"Tint", 0, -100, 100, 0},
    };
    const auto tunes = Tune::CreateTunes();
    // Stops the test on a count mismatch, since the loop indexes the table by tune position.
    ASSERT_EQ(tunes.size(), std::size(table));
    for (std::size_t i = 0; i < tunes.size(); ++i) {
        const auto& want = table[i];
        Tune& tune = *tunes[i];
        SCOPED_TRACE(want.title);
        EXPECT_EQ(tune.tuneID, std::int64_t(i));
        EXPECT_STREQ(Tune::titleForTuneId(std::int64_t(i)), want.title);
        EXPECT_EQ(tune.defaultValue, want.defaultValue);
        EXPECT_EQ(tune.value, want.defaultValue);
        EXPECT_EQ(tune.minValue, want.minValue);
        EXPECT_EQ(tune.maxValue, want.maxValue);
        EXPECT_EQ(tune.sliderValue, want.sliderValue);
        // The default slider position has to be checked before this, because the slider is
        // overwritten here.
        tune.sliderValue = -100;
        EXPECT_FLOAT_EQ(tune.convertValueFromSliderValue(), want.minValue);
        tune.sliderValue = 100;
        EXPECT_FLOAT_EQ(tune.convertValueFromSliderValue(), want.maxValue);
    }
    // Three quarters of the way from -100 to 100: -0.5 + 0.75 * 1.0 = 0.25.
    tunes[TuneKindBrightness]->sliderValue = 50;
    EXPECT_FLOAT_EQ(tunes[TuneKindBrightness]->convertValueFromSliderValue(), 0.25f);
}

TEST(PhotoEditorGeometry, FilterStripInsetsCentreAShortStrip) {
    // 9 cells: estimate 20·8 + 54·9 = 646.
    EXPECT_EQ(FilterCollectionView::horizontalInsetFor(9, 700), 27);
    // The 646 estimate is wider than 375, so the inset stays at 10 instead of going negative.
    EXPECT_EQ(FilterCollectionView::horizontalInsetFor(9, 375), 10);
    EXPECT_EQ(FilterCollectionView::horizontalInsetFor(1, 375), (375 - 54) / 2.0);
}

TEST(PhotoEditorGeometry, HighlightedCellAfterACategorySwitch) {
    // Filter 0 is highlighted in whichever category is shown; another filter is highlighted only
    // in the category it was applied from, otherwise the result is -1.
    struct Case {
        std::int64_t shown, appliedCategory, appliedFilter, expected;
    } cases[] = {{2, 2, 3, 3}, {1, 2, 3, -1}, {1, 2, 0, 0}, {0, 0, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(PhotoFilterView::highlightedFilterFor(c.shown, c.appliedCategory, c.appliedFilter),
                  c.expected)
            << c.shown << " " << c.appliedCategory << " " << c.appliedFilter;
    // The shorter side becomes 60 and the ratio is kept.
    EXPECT_EQ(PhotoFilterView::thumbnailSizeFor({400, 300}), (Size{80, 60}));
    EXPECT_EQ(PhotoFilterView::thumbnailSizeFor({300, 600}), (Size{60, 120}));
}

} // namespace
} // namespace tintora
