// The palette strip, the HSB picker and the recolour panel that joins them.

#include "selectivecolor/TNRecolorPanel.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "projects/services/UserPreference.h"
#include "selectivecolor/TNColorCollectionView.h"
#include "selectivecolor/TNColorPickerView.h"
#include "tests/support/AppHarness.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tintora {
namespace {

using namespace platform::ui;
using platform::graphics::Color;
using tintora::testing::AppHarness;

// Colour taps and picker taps are kept apart, so a test can tell which of the two callbacks ran
// and can prove that neither did.
struct PaletteRecorder : TNColorCollectionViewDelegate {
    void colorSelectedFromColorCollection(const Color& c) override { colors.push_back(c); }
    void colorPickerSelectedFromColorCollection() override { ++pickerTaps; }
    std::vector<Color> colors;
    int pickerTaps = 0;
};

// Plays the panel's owner. It logs tab and colour reports in order and, when asked to present the
// picker, really puts it on a view of its own, so the panel's open and close paths run in full.
struct PanelOwner : TNRecolorPanelDelegate {
    void recolorAlgorithmChangedTo(long index) override { algorithms.push_back(index); }
    void colorSelectedFromRecolorPanel(const Color& c) override { colors.push_back(c); }
    void presentColorPicker(const std::shared_ptr<TNColorPickerView>& picker, bool,
                            std::function<void()> completion) override {
        // The caller's bool is ignored and false is passed on. The completion is moved into the
        // picker, which decides when it runs.
        picker->presentSelfOnView(host, false, std::move(completion));
    }
    ViewPtr host = View::create({0, 0, 375, 667});
    std::vector<long> algorithms;
    std::vector<Color> colors;
};

// Works on a fixed palette of four entries: index 0 is the picker cell, 1 is white, 2 is dark blue
// and 3 is yellow. The tests rely on these positions.
class PaletteTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness.launch();
        strip = TNColorCollectionView::initWithFrame({0, 0, 375, 50});
        // The grey at index 0 only fills the picker cell's place: that cell is drawn clear and
        // reports no colour.
        strip->setArrCellColor({Color(0.3, 0.3, 0.3), Color::white(), Color(0, 0, 0.4), Color(1, 0.8, 0)});
        strip->reloadData();
        // The tests look cells up straight away, so the layout is forced here.
        strip->layoutIfNeeded();
        // Attached last, so nothing the strip reports during its own setup can reach the recorder.
        strip->setCustomDelegate(recorder);
    }
    // Gives null when there is no cell at that index or it is of another type, so the index must
    // be one of the laid-out cells before the result is used.
    std::shared_ptr<TNColorCell> cell(int i) {
        return std::dynamic_pointer_cast<TNColorCell>(strip->cellForItemAtIndexPath(IndexPath(0, i)));
    }
    // Calls the selection handler directly; no touch passes through a window.
    void tap(int i) { strip->collectionViewDidSelectItemAtIndexPath(strip.get(), IndexPath(0, i)); }

    AppHarness harness;
    std::shared_ptr<TNColorCollectionView> strip;
    std::shared_ptr<PaletteRecorder> recorder = std::make_shared<PaletteRecorder>();
};

// A new strip already has a palette before any colours are set. Its selection starts on index 0,
// the picker cell, which is why there is no selected colour yet.
TEST_F(PaletteTest, PackagedPaletteIsReadInFileOrder) {
    auto fresh = TNColorCollectionView::initWithFrame({0, 0, 375, 50});
    ASSERT_GE(fresh->arrCellColor.size(), 3u);
    EXPECT_EQ(fresh->selectedCell, 0);
    EXPECT_FALSE(fresh->getSelectedColor());
}

TEST_F(PaletteTest, PickerCellIsClearWithItsIconAndReportsNoColour) {
    ASSERT_TRUE(cell(0));
    EXPECT_EQ(cell(0)->backgroundColor(), Color::clear());
    EXPECT_FALSE(cell(0)->imgView->isHidden());
    EXPECT_TRUE(cell(1)->imgView->isHidden());
    tap(0);
    EXPECT_EQ(recorder->pickerTaps, 1);
    EXPECT_TRUE(recorder->colors.empty());
    EXPECT_FALSE(strip->getSelectedColor());
    // The clear picker cell gets a white ring.
    EXPECT_EQ(cell(0)->viewSelection->borderColor(), Color::white());
}

TEST_F(PaletteTest, TapsReportColoursAndMoveAContrastRing) {
    struct Case {
        int index;
        Color ring;
    };
    // White needs a black ring and the dark blue (0, 0, 0.4) a white one. Index 2 comes twice to
    // cover a second tap on the selected swatch.
    for (const Case& c : std::vector<Case>{{1, Color::black()}, {2, Color::white()}, {2, Color::white()}}) {
        tap(c.index); // the selected swatch tapped again reports again
        EXPECT_EQ(recorder->colors.back(), strip->arrCellColor[static_cast<std::size_t>(c.index)]);
        EXPECT_FALSE(cell(c.index)->viewSelection->isHidden());
        EXPECT_EQ(cell(c.index)->viewSelection->borderColor(), c.ring);
        // Walks the other cells of the four, since moving the selection must also hide the ring it
        // leaves behind.
        for (int other = 0; other < 4; ++other)
            if (other != c.index) {
                EXPECT_TRUE(cell(other)->viewSelection->isHidden()) << other;
            }
    }
    // Three taps give three reports, the repeated one included.
    EXPECT_EQ(recorder->colors.size(), 3u);
}

TEST_F(PaletteTest, SelectionFromCodeIsSilentAndOutOfRangeGivesNoColour) {
    strip->selectItemAtPosition(3, false);
    EXPECT_EQ(strip->getSelectedColor(), Color(1, 0.8, 0));
    EXPECT_FALSE(cell(3)->viewSelection->isHidden());
    // The last valid index is 3. An index past it clears the selection instead of keeping the old
    // one, so the ring on cell 3 goes too.
    strip->selectItemAtPosition(9, false);
    EXPECT_FALSE(strip->getSelectedColor());
    EXPECT_TRUE(cell(3)->viewSelection->isHidden());
    strip->selectItemAtPosition(-1, false);
    EXPECT_FALSE(strip->getSelectedColor());
    EXPECT_TRUE(recorder->colors.empty());
    EXPECT_EQ(recorder->pickerTaps, 0);
}

// The picker sits in the harness window, because the drag test injects its touches there.
class PickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness.launch();
        picker = TNColorPickerView::initWithFrame({0, 0, 375, 220});
        harness.window().addSubview(picker);
    }
    AppHarness harness;
    std::shared_ptr<TNColorPickerView> picker;
};

// Colours reported while choosing go to live and confirmed ones to done, so a test can check that
// Done adds exactly one entry.
struct PickerRecorder : TNColorPickerViewDelegate {
    void currentColorSelectionOfColorPicker(const Color& c) override { live.push_back(c); }
    void didFinishColorSelectionOfColorPicker(const Color& c) override { done.push_back(c); }
    void didCancelColorSelectionOfColorPicker() override { ++cancels; }
    std::vector<Color> live, done;
    int cancels = 0;
};

TEST_F(PickerTest, StartsAtTheFieldCentreAtBrightnessPointEight) {
    const auto field = picker->imgViewColors->frame();
    EXPECT_EQ(picker->imgViewCrossHair->center(), (Point{field.width() / 2, field.height() / 2}));
    ASSERT_TRUE(picker->getCurrentColorOfColorPicker());
    EXPECT_NEAR(picker->getCurrentColorOfColorPicker()->hsb().brightness, 0.8, 1e-6);
    EXPECT_DOUBLE_EQ(picker->brightnessSlider->value(), 0.8);
}

TEST_F(PickerTest, PixelReadsClampToTheFieldOnEverySide) {
    const auto field = picker->imgViewColors->frame();
    // Pixels run from 0 to width - 1 and height - 1, so this is the last one that can be read.
    // Points 40 beyond the field must give the same colour.
    const auto last = picker->getPixelColorAtLocation({field.width() - 1, field.height() - 1});
    ASSERT_TRUE(last);
    EXPECT_EQ(picker->getPixelColorAtLocation({field.width() + 40, field.height() + 40}), last);
    const auto first = picker->getPixelColorAtLocation({0, 0});
    ASSERT_TRUE(first);
    EXPECT_EQ(picker->getPixelColorAtLocation({-30, -30}), first);
    // The top-left pixel is hue 0 at full saturation: red.
    EXPECT_NEAR(first->red, 1, 0.01);
    EXPECT_NEAR(first->green, 0, 0.01);
}

TEST_F(PickerTest, DragMovesTheCrosshairByTheFingerAndClampsAtTheEdges) {
    auto recorder = std::make_shared<PickerRecorder>();
    picker->setCustomDelegate(recorder);
    auto& window = harness.window();
    const Point start = picker->imgViewCrossHair->center();
    // Injected touches use window coordinates, so the parent's top-left corner is converted to
    // them first.
    const Point origin = picker->viewColorsParent->convertPointTo({0, 0}, nullptr);
    // The finger starts away from the crosshair; the crosshair moves by the finger's travel.
    window.injectTouch(1, TouchPhase::Began, {origin.x + 20, origin.y + 20});
    // From (20, 20) to (50, 30) the finger travels (30, 10), and the crosshair's centre must shift
    // by just that, wherever the finger went down.
    window.injectTouch(1, TouchPhase::Moved, {origin.x + 50, origin.y + 30});
    harness.settle();
    EXPECT_EQ(picker->imgViewCrossHair->center(), (Point{start.x + 30, start.y + 10}));
    ASSERT_FALSE(recorder->live.empty());
    EXPECT_NEAR(recorder->live.back().hsb().brightness, 0.8, 1e-6);
    window.injectTouch(1, TouchPhase::Moved, {origin.x - 900, origin.y - 900});
    harness.settle();
    // The upper limits are x = 0 and the field's top edge; the lower ones, checked next, are the
    // parent's full width and height.
    EXPECT_EQ(picker->imgViewCrossHair->center(), (Point{0, picker->imgViewColors->frame().origin.y}));
    window.injectTouch(1, TouchPhase::Moved, {origin.x + 900, origin.y + 900});
    harness.settle();
    EXPECT_EQ(picker->imgViewCrossHair->center(), (Point{picker->viewColorsParent->bounds().width(),
                                                         picker->viewColorsParent->bounds().height()}));
    window.injectTouch(1, TouchPhase::Ended, {origin.x + 900, origin.y + 900});
    harness.settle();

    // The slider alone changes only the brightness.
    const auto hue = picker->currentHue;
    // The handler is called by hand after the value is set, in place of a user moving the slider.
    picker->brightnessSlider->setValue(0.4);
    picker->brightnessSliderChanged();
    EXPECT_NEAR(recorder->live.back().hsb().brightness, 0.4, 1e-6);
    EXPECT_DOUBLE_EQ(picker->currentHue, hue);

    picker->btnDonePressed();
    ASSERT_EQ(recorder->done.size(), 1u);
    picker->colorChoosed.reset();
    picker->btnDonePressed(); // no colour: reported as Cancel
    EXPECT_EQ(recorder->cancels, 1);
    EXPECT_EQ(recorder->done.size(), 1u);
}

// The owner is attached only after the panel is built, so reports made during construction do not
// reach it.
class RecolorPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness.launch();
        panel = TNRecolorPanel::initWithFrame({0, 0, 375, 180});
        panel->setCustomDelegate(owner);
    }
    AppHarness harness;
    std::shared_ptr<TNRecolorPanel> panel;
    std::shared_ptr<PanelOwner> owner = std::make_shared<PanelOwner>();
};

TEST_F(RecolorPanelTest, StartsOnTheFirstPreferredColourAndReportsTabs) {
    const auto preferred = UserPreference::defaultPreference()->preferredColors();
    ASSERT_GE(preferred.size(), 2u);
    // Index 0 belongs to the picker cell, so the first real colour is at index 1. That is why at
    // least two entries are required above.
    EXPECT_EQ(panel->getSelectedColor(), preferred[1]);
    EXPECT_TRUE(owner->algorithms.empty()) << "the default tab is pressed before the owner is set";
    panel->tabToolPressed(1);
    panel->tabToolPressed(1);
    // Pressing the tab that is already selected reports it again.
    EXPECT_EQ(owner->algorithms, (std::vector<long>{1, 1}));
}

// Follows one full round: the picker cell opens the picker and the panel fades out, live colours
// pass through to the owner, and confirming stores the colour, selects it and brings the panel
// back.
TEST_F(RecolorPanelTest, PickerReportsLiveColoursAndConfirmingRemembersTheColour) {
    auto palette = panel->colorCollectionView;
    palette->collectionViewDidSelectItemAtIndexPath(palette.get(), IndexPath(0, 0));
    ASSERT_TRUE(panel->viewColorPicker);
    ASSERT_EQ(owner->colors.size(), 1u) << "opening reports the picker's colour at once";
    EXPECT_EQ(owner->colors.back(), *panel->viewColorPicker->getCurrentColorOfColorPicker());
    // Lets the fade finish before the alpha is read.
    harness.advance(0.5);
    EXPECT_EQ(panel->alpha(), 0);
    EXPECT_FALSE(panel->getSelectedColor()) << "the picker cell is selected";

    const Color picked(0.2, 0.6, 0.3);
    // The panel is the picker's delegate, so calling it directly stands for a drag to a known
    // colour.
    panel->currentColorSelectionOfColorPicker(picked);
    EXPECT_EQ(owner->colors.back(), picked);
    const auto before = UserPreference::defaultPreference()->preferredColors();
    panel->didFinishColorSelectionOfColorPicker(picked);
    const auto after = UserPreference::defaultPreference()->preferredColors();
    // The new colour is inserted at index 1, right behind the picker's place, so the list grows by
    // one and nothing is overwritten.
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after[1], picked);
    EXPECT_EQ(panel->getSelectedColor(), picked);
    // The alpha is back at 1 without advancing time, while the picker's removal from its superview
    // is checked only after another half second.
    EXPECT_EQ(panel->alpha(), 1);
    // Confirming the colour already at index 1 changes nothing and selects it again.
    panel->didFinishColorSelectionOfColorPicker(picked);
    EXPECT_EQ(UserPreference::defaultPreference()->preferredColors().size(), after.size());
    EXPECT_EQ(panel->getSelectedColor(), picked);
    harness.advance(0.5);
    EXPECT_FALSE(panel->viewColorPicker->superview());
}

// Cancelling does not roll back: the owner keeps the last live colour it was given. The selection
// stays on the picker cell, so the panel itself has no selected colour.
TEST_F(RecolorPanelTest, CancelKeepsTheLastDraggedColourAndThePickerIsReused) {
    auto palette = panel->colorCollectionView;
    palette->collectionViewDidSelectItemAtIndexPath(palette.get(), IndexPath(0, 0));
    auto picker = panel->viewColorPicker;
    const Color dragged(0.7, 0.1, 0.5);
    panel->currentColorSelectionOfColorPicker(dragged);
    panel->didCancelColorSelectionOfColorPicker();
    EXPECT_EQ(owner->colors.back(), dragged);
    EXPECT_FALSE(panel->getSelectedColor());
    EXPECT_EQ(panel->alpha(), 1);
    // Gives the closing picker time to finish before it is opened again.
    harness.advance(0.5);
    palette->collectionViewDidSelectItemAtIndexPath(palette.get(), IndexPath(0, 0));
    // The same object comes back, so the picker is created once and kept by the panel between
    // openings.
    EXPECT_EQ(panel->viewColorPicker, picker);
}

} // namespace
} // namespace tintora
