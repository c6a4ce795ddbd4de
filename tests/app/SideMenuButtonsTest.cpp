// The side menu's button family: the press shrink lands on the right view, and the two
// image-and-title layouts.

#include "app/AllButtonApps.h"
#include "app/AllButtonContact.h"
#include "app/AllButtonInstagram.h"
#include "app/AllButtonVRNApp.h"
#include "app/VRNAppView.h"
#include "tests/support/AppHarness.h"

#include "platform/ui/ViewRenderer.h"

#include <gtest/gtest.h>

namespace tintora {
namespace {

namespace ui = platform::ui;
using platform::graphics::Rect;
using testing::AppHarness;

TEST(AllButtonVRNApp, ImageAndTitleAreCentredTogether) {
    AppHarness h;
    auto button = ui::make<AllButtonVRNApp>(Rect{0, 0, 100, 60});
    // The title size is set by hand, so the numbers below do not depend on measuring a font.
    button->titleRect.size = {30, 15};
    const Rect image = button->imageRectForContentRect(Rect{0, 0, 100, 60});
    const Rect title = button->titleRectForContentRect(Rect{0, 0, 100, 60});
    // The 47-point image and the 30-point title take 77 of the 100 points. Half of the remaining
    // 23 is 11.5, where the image starts, and the title follows at 11.5 + 47 = 58.5.
    EXPECT_DOUBLE_EQ(image.origin.x, 11.5);
    EXPECT_DOUBLE_EQ(image.origin.y, (60 - 47) / 2.0);
    EXPECT_DOUBLE_EQ(title.origin.x, 58.5);
    // A one-line title is as high as the image and level with it.
    EXPECT_DOUBLE_EQ(title.origin.y, image.origin.y);
    // The height is the image's 47 and not the 15 set above, which is what puts the two on one
    // level.
    EXPECT_DOUBLE_EQ(title.size.height, 47);
}

TEST(AllButtonApps, ShowsMoreAppsUnderItsPicture) {
    AppHarness h;
    auto button = ui::make<AllButtonApps>(Rect{0, 0, 100, 100});
    EXPECT_EQ(button->attributedTitleForState(ui::ControlStateNormal).string(), "More Apps");
    EXPECT_TRUE(button->imageForState(ui::ControlStateNormal)) << "ALL_more_apps";
    // The frames read below are set by the layout pass, so it has to run first.
    button->layoutIfNeeded();
    const Rect image = button->imageView()->frame();
    EXPECT_DOUBLE_EQ(image.size.width, 47);
    EXPECT_DOUBLE_EQ(image.origin.x, (100 - 47) / 2.0);
    // The title begins right at the image's lower edge, with no gap.
    EXPECT_DOUBLE_EQ(button->titleLabel()->frame().origin.y, image.origin.y + 47);
}

TEST(AllButtonInstagram, TheTitlesTwoLinesStandFivePointsApart) {
    AppHarness h;
    auto button = ui::make<AllButtonInstagram>(Rect{0, 0, 240, 76});
    const auto title = button->attributedTitleForState(ui::ControlStateNormal);
    ASSERT_EQ(title.paragraphLineSpacing(), 5.0);
    // The label measures the spaced title 5 points taller than the same title without it.
    ui::AttributedString unspaced(title.string());
    // Copies the fonts run by run but not the paragraph spacing, so the two strings differ in
    // nothing else.
    for (const auto& run : title.attributeRuns())
        if (run.font) unspaced.addFont(*run.font, run.charStart, run.charLength);
    auto label = ui::Label::create();
    label->setNumberOfLines(2);
    label->setFont(platform::graphics::Font::systemFont(12));
    label->setAttributedText(unspaced);
    const double without = label->sizeThatFits({0, 0}).height;
    label->setAttributedText(title);
    // Two lines have one gap between them, so the spacing counts once: 5 points and not 10.
    EXPECT_NEAR(label->sizeThatFits({0, 0}).height - without, 5, 1.0);
    // The button must have measured its title with the spacing included, or its layout would
    // reserve too little height.
    EXPECT_NEAR(button->titleRect.size.height, label->sizeThatFits({0, 0}).height, 1e-9);
}

// The buttons with the image left of the title set the title right against the image's
// 47-point square: the artwork keeps its disc inside that square, so disc and title stand
// apart on screen.
TEST(AllButtonContact, TheTitleStandsClearOfTheDiscBesideIt) {
    AppHarness h;
    std::vector<std::shared_ptr<AllButtonContact>> buttons = {
        ui::make<AllButtonContact>(Rect{0, 0, 335, 76}), ui::make<AllButtonInstagram>(Rect{0, 0, 335, 76})};
    for (const auto& button : buttons) {
        SCOPED_TRACE(button->getText());
        button->layoutIfNeeded();
        const Rect image = button->imageView()->frame(), title = button->titleLabel()->frame();
        ASSERT_DOUBLE_EQ(title.minX(), image.maxX()) << "laid out without a gap";
        // Drawn at scale 2, so a point is two pixels, and the half-point steps below visit each
        // pixel once.
        const auto drawn = platform::ui::ViewRenderer::snapshot(*button, 2);
        ASSERT_TRUE(drawn);
        // Counts a pixel as drawn when its alpha is above half, which leaves out the faint edge of
        // smoothed shapes.
        auto inked = [&](double x, double y) { return drawn->pixelAt(int(x * 2), int(y * 2))[3] > 128; };
        // Keeps the last drawn spot along the image's middle row. With nothing drawn it stays at
        // the left edge, which the check on the image's middle then catches.
        double discRight = image.minX();
        for (double x = image.minX(); x < image.maxX(); x += 0.5)
            if (inked(x, image.midY())) discRight = x + 0.5;
        double titleLeft = title.maxX();
        // Scans column by column from the left. The break leaves only the inner loop; the
        // comparison in the outer condition ends the search once titleLeft has moved from its
        // starting value.
        for (double x = title.minX(); x < title.maxX() && titleLeft == title.maxX(); x += 0.5)
            for (double y = title.minY(); y < title.maxY(); y += 0.5)
                if (inked(x, y)) {
                    titleLeft = x;
                    break;
                }
        EXPECT_GT(discRight, image.midX()) << "the disc is drawn";
        EXPECT_GE(titleLeft - discRight, 4)
            << "disc ends at " << discRight << ", title starts at " << titleLeft;
    }
}

TEST(AllCustomButton, PressingShrinksTheViewItNamesAndLettingGoRestoresIt) {
    AppHarness h;
    auto tile = ui::make<VRNAppView>(Rect{0, 0, 160, 60});
    auto& button = *tile->btnVRNApp;
    // Tracking is started directly, without a touch or an event, so only the shrink itself is
    // tested.
    button.beginTracking(nullptr, nullptr);
    EXPECT_DOUBLE_EQ(tile->transform().a, 0.9) << "the tile, not the button";
    EXPECT_DOUBLE_EQ(button.transform().a, 1);
    button.endTracking(nullptr, nullptr);
    // The way back is given time to run, whereas the shrink above is read at once after the press.
    h.advance(0.2);
    EXPECT_DOUBLE_EQ(tile->transform().a, 1);
}

TEST(VRNAppView, ATileWhoseRecordIsGoneOpensNothing) {
    AppHarness h;
    auto tile = ui::make<VRNAppView>(Rect{0, 0, 160, 60});
    {
        // The only lasting owner of the record is this block. The tile does not keep it alive, so
        // after the closing brace the press finds no app to open.
        auto info = VRNAppInfo::initWithDict({{"strAppId", platform::foundation::Value("1")},
                                              {"strAppName", platform::foundation::Value("Gone")}});
        tile->setAppInfo(info);
        EXPECT_EQ(tile->appInfo(), info);
    }
    tile->btnVRNAppPressed();
    // Lets pending work finish before the events are read, so that one sent late would still be
    // seen.
    h.settle();
    EXPECT_TRUE(h.eventsNamed("CROSS_PROMOTION_CLICKED").empty());
}

} // namespace
} // namespace tintora
