// The album button's layout: title first, its image right after it, and when both do not
// fit, the title shortened from the content's left edge with the image 7 points into it.

#include "mediapicker/CustomAlbumButton.h"
#include "tests/support/platform/TestImages.h"
#include "tests/support/platform/UiTestFixture.h"

namespace {

using mediapicker::CustomAlbumButton;
using platform::graphics::Rect;

class AlbumButtonTest : public uitest::WidgetTest {
protected:
    std::shared_ptr<CustomAlbumButton> button(double width, const std::string& title) {
        auto b = platform::ui::make<CustomAlbumButton>(Rect(0, 0, width, 40));
        b->setTitle(title);
        b->setFont(platform::graphics::Font::systemFont(15));
        b->setImage(platform_test::solidImage(30, 30, {0, 0, 0}));
        window->addSubview(b);
        b->layoutIfNeeded();
        return b;
    }
};

TEST_F(AlbumButtonTest, TheImageFollowsTheTitleAndBothShrinkWhenTheyDoNotFit) {
    for (double width : {300.0, 40.0}) {
        SCOPED_TRACE(width);
        auto b = button(width, "Camera Roll");
        const double measured = b->titleLabel()->sizeThatFits({0, 0}).width;
        ASSERT_GT(measured, 40);
        const Rect image = b->imageView()->frame(), title = b->titleLabel()->frame();
        // The image: its standard rectangle (30 x 30, 5 from the top) moved 6 down, 15 narrower
        // and 11 shorter.
        EXPECT_DOUBLE_EQ(image.origin.y, 5 + 6);
        EXPECT_DOUBLE_EQ(image.width(), 30 - 15);
        EXPECT_DOUBLE_EQ(image.height(), 30 - 11);
        EXPECT_DOUBLE_EQ(title.origin.x, 0);
        EXPECT_DOUBLE_EQ(b->flTitleOrigin, 0);
        if (width == 300) {
            // Room for both: the title at its measured width, the image right after it.
            EXPECT_DOUBLE_EQ(title.width(), measured);
            EXPECT_DOUBLE_EQ(image.origin.x, measured);
        } else {
            // 40 points for both: the title gets 40 - 15 = 25, the image starts 7 before its end.
            EXPECT_DOUBLE_EQ(title.width(), 25);
            EXPECT_DOUBLE_EQ(image.origin.x, 18);
        }
        b->removeFromSuperview();
    }
}

} // namespace
