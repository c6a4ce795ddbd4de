// The entry and frame sizes of custom style generators 1 and 10.

#include "tests/text/TextTestSupport.h"
#include "text/StyleGeneratorFactory.h"

#include "platform/graphics/Font.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tintora;
using platform::foundation::RandomSource;

namespace {

class CustomGeneratorFramesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { text_test::registerShippedFonts(); }

    // Two fonts and a background image name, the style both tests lay out with.
    static StyleProperty style() {
        StyleProperty s;
        s.arrMuFontNames = {"Roboto-Bold", "Comfortaa-Bold"};
        s.backgroundImageProperty = std::make_shared<BackgroundImageProperty>();
        s.backgroundImageProperty->strImageName = "paper";
        return s;
    }
    // A scripted draw of 0 takes the place of chance, so the same text gives the same layout on
    // each run. The texts bring their own newlines. The style is passed by address and has to live
    // until the call returns.
    static StyleDetailInfoPtr generate(std::int64_t member, const std::string& text) {
        const StyleProperty s = style();
        auto utils = std::make_shared<StyleGeneratorUtils>(RandomSource::scripted({0}));
        return StyleGeneratorFactory(utils).getStyleGenerator(member)->generateStyleForText(text, false, 1,
                                                                                            &s);
    }
};

TEST_F(CustomGeneratorFramesTest, Member1EntriesSpanTheSquareAtTheirFontsLineHeight) {
    // Three lines, then five with a long first one, since the rule must hold for both counts.
    for (const char* text : {"top\nmiddle line\nbottom", "a rather long first line\nb\nc\nd\ne"}) {
        SCOPED_TRACE(text);
        auto detail = generate(1, text);
        ASSERT_TRUE(detail);
        const double side = detail->getFrame().width();
        EXPECT_EQ(detail->getFrame().height(), side);
        for (const auto& e : detail->arrMuLabelDetailInfo) {
            const auto f = e->getFrame();
            EXPECT_EQ(f.origin.x, 0);
            EXPECT_EQ(f.width(), side) << e->strText.toString();
            const auto font =
                platform::graphics::Font::named(e->strFontName.toString(), e->flFontSize.toDouble());
            // Each entry is compared with the font and size it names itself, because entries of
            // one layout may differ in both.
            EXPECT_DOUBLE_EQ(f.height(), font.lineHeight()) << e->strText.toString();
        }
    }
}

TEST_F(CustomGeneratorFramesTest, Member10FrameIsTheWidestMeasuredTextNotTheFittingWidth) {
    auto detail = generate(10, "a\nwide line of words\nmid");
    ASSERT_TRUE(detail);
    StyleGeneratorUtils measure(RandomSource::scripted({0}));
    double widest = 0, height = 0;
    for (const auto& e : detail->arrMuLabelDetailInfo) {
        // Measuring again with the entry's own text, font and size gives the width from before the
        // widening to 150, which the entry's frame no longer shows.
        const auto size = measure.calculateSizeOfLabelForText(
            e->strText.toString(), e->strFontName.toString(), e->flFontSize.toDouble());
        widest = std::max(widest, size.width);
        height += size.height;
        EXPECT_EQ(e->getFrame().width(), 150) << "widened after placement";
    }
    EXPECT_LT(widest, 100) << "each text is fitted below the 100-point width";
    EXPECT_DOUBLE_EQ(detail->getFrame().width(), widest);
    // The frame height is the plain sum of the text heights, with no gap or margin added.
    EXPECT_DOUBLE_EQ(detail->getFrame().height(), height);
}

} // namespace
