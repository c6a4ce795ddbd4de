// What the special line labels draw, checked on their pixels (within 2 levels).

#include "tests/support/platform/UiTestFixture.h"
#include "tests/text/TextTestSupport.h"

#include "platform/foundation/Bundle.h"
#include "text/BezierFillOneTextLabel.h"
#include "text/BoxedTextLabel.h"
#include "text/LineAboveBelowTextLabel.h"
#include "ui/ImageEffects.h"

using namespace tintora;
using namespace uitest;
using platform::graphics::Color;
using platform::graphics::Font;
using platform::graphics::Rect;

namespace {

// Renders labels into images and reads single pixels back. Pure red, green, blue and white keep
// label, backdrop and letters apart, so a sample shows directly which of them is on top.
class LabelDrawingTest : public UiTest {
protected:
    static void SetUpTestSuite() { text_test::registerShippedFonts(); }
    // `label` drawn over a green "photo".
    static platform::graphics::ImagePtr onPhoto(const platform::ui::ViewPtr& label) {
        auto photo =
            platform::ui::View::create(Rect(Rect(0, 0, label->bounds().width(), label->bounds().height())));
        photo->setBackgroundColor(Color(0, 1, 0));
        // Moves the label to the photo's origin, so that pixel positions count from the label's
        // own corner.
        label->setFrame(photo->bounds());
        photo->addSubview(label);
        // Scale 1 makes one point one pixel, which lets the tests use label coordinates as pixel
        // coordinates.
        return photo->snapshotImage(1);
    }
    // Compares red, green and blue only; alpha plays no part.
    static bool near(Pixel p, int r, int g, int b) {
        return std::abs(p.r - r) <= 2 && std::abs(p.g - g) <= 2 && std::abs(p.b - b) <= 2;
    }
    // Counts, inside `area`, pixels close to each of two colours.
    static std::pair<int, int> count(const platform::graphics::ImagePtr& img, const Rect& area, Color a,
                                     Color b) {
        // The far edges of the area are excluded, so a 200 by 80 area covers x 0 to 199 and y 0 to
        // 79. Blended pixels at letter edges match neither colour, so the two counts needn't add
        // up to the area.
        int na = 0, nb = 0;
        for (int y = int(area.minY()); y < int(area.maxY()); ++y)
            for (int x = int(area.minX()); x < int(area.maxX()); ++x) {
                Pixel p = pixelAt(img, x, y);
                if (near(p, int(a.red * 255), int(a.green * 255), int(a.blue * 255))) ++na;
                if (near(p, int(b.red * 255), int(b.green * 255), int(b.blue * 255))) ++nb;
            }
        return {na, nb};
    }
};

} // namespace

TEST_F(LabelDrawingTest, BannerFillsABandWithNotchedEnds) {
    // No text is set, so the samples meet only the band or the photo. Halfway down, the fill runs
    // from x = 20 to x = 180; near the top it reaches almost to the side, which is what tells a
    // notch from a shorter band.
    auto banner = platform::ui::make<BezierFillOneTextLabel>(Rect(0, 0, 200, 40));
    banner->colorToUse = Color(1, 0, 0);
    auto img = onPhoto(banner);
    EXPECT_TRUE(near(pixelAt(img, 100, 20), 255, 0, 0)) << "the band";
    EXPECT_TRUE(near(pixelAt(img, 195, 20), 0, 255, 0)) << "inside the right notch";
    EXPECT_TRUE(near(pixelAt(img, 5, 20), 0, 255, 0)) << "inside the left notch";
    EXPECT_TRUE(near(pixelAt(img, 178, 20), 255, 0, 0)) << "just inside the notch point (180, 20)";
    EXPECT_TRUE(near(pixelAt(img, 22, 20), 255, 0, 0)) << "just inside the notch point (20, 20)";
    EXPECT_TRUE(near(pixelAt(img, 196, 2), 255, 0, 0)) << "the corners stay filled";
}

TEST_F(LabelDrawingTest, MaskedBoxShowsThePhotoThroughItsLettersUnmaskedDrawsThemInverse) {
    // Both passes draw the same box and differ only in the mask flag. Masked letters let the green
    // photo through and the inverse colour must not appear; unmasked letters are white and the box
    // must hide the photo completely.
    for (bool masked : {true, false}) {
        auto box = platform::ui::make<BoxedTextLabel>(Rect(0, 0, 200, 80));
        box->setFont(Font::named("Roboto-Black", 60));
        box->setTextAlignment(platform::ui::TextAlignment::Center);
        box->setText("HH");
        box->colorToUse = Color(0, 0, 1);
        box->colorToUseInverse = Color(1, 1, 1);
        box->boolDrawTextInRect = true;
        box->boolTextMasked = masked;
        auto img = onPhoto(box);
        // The limit of 500 out of 16,000 pixels only shows that letters were drawn; it is no
        // measure of their area, which depends on the font.
        auto [photo, white] = count(img, Rect(0, 0, 200, 80), Color(0, 1, 0), Color(1, 1, 1));
        if (masked) {
            EXPECT_GT(photo, 500) << "the letters are holes onto the photo";
            EXPECT_EQ(white, 0);
        } else {
            EXPECT_EQ(photo, 0);
            EXPECT_GT(white, 500) << "the letters in the inverse colour";
        }
    }
}

TEST_F(LabelDrawingTest, BarsCoverTheTopFifthAndTheBottomTenth) {
    auto bars = platform::ui::make<LineAboveBelowTextLabel>(Rect(0, 0, 200, 100));
    // The bars take their colour from the text colour, so no separate bar colour is set.
    bars->setTextColor(Color(1, 0, 0));
    auto img = onPhoto(bars);
    // At height 100 the bars cover 0 to 20 and 90 to 100. Samples at 19 and 21, and at 89 and 91,
    // pin each inner edge to within two units.
    for (double y : {1.0, 10.0, 19.0, 91.0, 99.0})
        EXPECT_TRUE(near(pixelAt(img, 100, y), 255, 0, 0)) << y;
    for (double y : {21.0, 50.0, 89.0})
        EXPECT_TRUE(near(pixelAt(img, 100, y), 0, 255, 0)) << y;
}

TEST_F(LabelDrawingTest, PatternColouredTextSamplesTheSwatchImage) {
    auto swatch = ImageEffects::vrn_imageWithName("text_color_wood", platform::foundation::Bundle::main());
    // Stops here if the image is missing, since its pixels are read below.
    ASSERT_TRUE(swatch);
    auto label = platform::ui::Label::create("HH", Rect(0, 0, 128, 64));
    label->setFont(Font::named("Roboto-Black", 60));
    label->setTextColor(Color::pattern(swatch));
    auto img = label->snapshotImage(1);
    int inside = 0, matching = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) {
            Pixel p = pixelAt(img, x, y);
            // Partly transparent edge pixels have mixed values that can't equal the swatch, so
            // only opaque ones are compared.
            if (p.a < 255) continue;
            ++inside;
            // The swatch repeats from the label's top left corner, hence the remainders. Its bytes
            // are ordered blue, green, red, so index 0 goes with blue and index 2 with red.
            const std::uint8_t* s = swatch->pixelAt(x % swatch->pixelWidth(), y % swatch->pixelHeight());
            if (std::abs(p.b - s[0]) <= 2 && std::abs(p.g - s[1]) <= 2 && std::abs(p.r - s[2]) <= 2)
                ++matching;
        }
    // Without this minimum a label that drew nothing would pass the next check with 0 == 0.
    EXPECT_GT(inside, 300);
    EXPECT_EQ(matching, inside) << "every opaque text pixel is the swatch pixel at the same place";
}
