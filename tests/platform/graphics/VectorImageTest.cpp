/*
 * Checks that SVG text is drawn to a bitmap of the right size and colours, that unusable input is
 * refused, and that SVG is told from other content by its first bytes. The rendering tests go
 * through vecRender, whose result converts to true only with a usable image and otherwise carries
 * an error text.
 */
#include "platform/graphics/VectorImage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::graphics::VectorImage;

std::uint8_t vecAlphaAt(const platform::graphics::ImagePtr& image, int x, int y) {
    return image->pixelAt(x, y)[3];
}

platform::graphics::DecodeResult vecRender(const std::string& svg, double scale) {
    return VectorImage::render(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size(), scale);
}

const std::string kVecDisc = R"(<?xml version="1.0"?>
<!-- a red disc -->
<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24">
  <circle cx="12" cy="12" r="10" fill="#ff0000"/>
</svg>)";

TEST(VectorImage, RendersAtEachScaleWithSoftEdges) {
    for (double scale : {1.0, 2.0, 3.0}) {
        SCOPED_TRACE(scale);
        auto r = vecRender(kVecDisc, scale);
        ASSERT_TRUE(r) << r.error;
        // Pixels grow with the scale, 24, 48 and 72 a side, while size() stays at 24 because it is
        // in points.
        int side = static_cast<int>(24 * scale);
        EXPECT_EQ(r.image->pixelWidth(), side);
        EXPECT_EQ(r.image->pixelHeight(), side);
        EXPECT_DOUBLE_EQ(r.image->scale(), scale);
        EXPECT_DOUBLE_EQ(r.image->size().width, 24);
        // Centre: opaque red (premultiplied BGRA); corner: clear.
        const std::uint8_t* c = r.image->pixelAt(side / 2, side / 2);
        EXPECT_EQ(c[2], 255);
        EXPECT_EQ(c[1], 0);
        EXPECT_EQ(c[3], 255);
        EXPECT_EQ(vecAlphaAt(r.image, 0, 0), 0);
        // Along the middle row the outline crosses partly covered pixels.
        int partial = 0;
        // The disc spans 2 to 22, so the row crosses its edge twice. At scale 1 the row covers y
        // 12 to 13, where the right edge curves from x 22 to about 21.95, leaving pixel 21 not
        // quite full.
        for (int x = 0; x < side; ++x) {
            auto a = vecAlphaAt(r.image, x, side / 2);
            if (a > 0 && a < 255) ++partial;
        }
        EXPECT_GE(partial, 2);
    }
}

TEST(VectorImage, SizeComesFromTheViewBoxWhenNoWidthIsGiven) {
    auto r = vecRender(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 30 10">)"
                       R"(<rect width="30" height="10" fill="#000"/></svg>)",
                       2.0);
    ASSERT_TRUE(r) << r.error;
    // Without a width or height the viewBox's 30 by 10 is the size in points, doubled by the
    // scale.
    EXPECT_EQ(r.image->pixelWidth(), 60);
    EXPECT_EQ(r.image->pixelHeight(), 20);
}

TEST(VectorImage, BadDocumentsGiveErrors) {
    struct Case {
        const char* what;
        std::string svg;
        double scale;
    } cases[] = {
        {"png bytes", "\x89PNG\r\n\x1a\n....", 1},
        {"empty", "", 1},
        {"not closed", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect)", 1},
        {"no size", R"(<svg xmlns="http://www.w3.org/2000/svg" width="100%" height="100%"></svg>)", 1},
        {"absurd size", R"(<svg xmlns="http://www.w3.org/2000/svg" width="900000" height="900000"></svg>)",
         1},
        {"zero scale", kVecDisc, 0},
    };
    // The last case uses a document that renders elsewhere, so only its scale can be the cause of
    // the failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = vecRender(c.svg, c.scale);
        EXPECT_FALSE(r);
        EXPECT_FALSE(r.error.empty());
    }
}

TEST(VectorImage, RecognisesSvgByContent) {
    // A byte order mark, blanks, the XML declaration, a doctype and closed comments may come
    // before the root tag. The head may also stop right after "<svg", so a file's first bytes are
    // enough.
    struct Case {
        std::string head;
        bool svg;
    } cases[] = {
        {"<svg>", true},
        {"\xEF\xBB\xBF  \n<?xml version='1.0'?><!DOCTYPE svg><!-- x --><svg", true},
        {"<?xml version='1.0'?><html>", false},
        {"<!-- never closed <svg", false},
        {"svg", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        EXPECT_EQ(
            VectorImage::looksLikeSvg(reinterpret_cast<const std::uint8_t*>(c.head.data()), c.head.size()),
            c.svg);
    }
}

} // namespace
