// The final picture draws the photo straight from its pixels; it must stay the very
// picture the view renderer gives for the same canvas, overlays and all.

#include "projects/services/CanvasViewToSave.h"

#include "platform/ui/ViewRenderer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace tintora;
namespace ui = platform::ui;
using platform::graphics::ImagePtr;

ImagePtr canvasSaveGradientPhoto(int w, int h) {
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = &px[(std::size_t(y) * w + x) * 4];
            p[0] = std::uint8_t(x * 255 / w);
            p[1] = std::uint8_t(y * 255 / h);
            p[2] = std::uint8_t((x ^ y) & 0xff);
            p[3] = 255;
        }
    return platform::graphics::Image::create(w, h, std::move(px));
}

TEST(CanvasViewToSave, DirectPictureEqualsTheViewRenderersPixelForPixel) {
    struct Case {
        const char* name;
        int photoW, photoH;
        ui::Rect canvas;
        bool rotatePhotoView; // the photo's view no longer plain: the renderer draws it
        ui::ContentMode mode = ui::ContentMode::ScaleAspectFill;
    };
    const Case cases[] = {
        {"same size", 160, 120, ui::Rect(0, 0, 160, 120), false},
        {"aspect fill scales and crops", 300, 140, ui::Rect(0, 0, 173, 131), false},
        {"photo view turned", 200, 200, ui::Rect(0, 0, 150, 150), true},
        {"aspect fit leaves clear bands", 300, 140, ui::Rect(0, 0, 150, 150), false,
         ui::ContentMode::ScaleAspectFit},
    };
    for (const auto& c : cases) {
        auto view = CanvasViewToSave::initWithFrame(c.canvas);
        view->setOriginalImage(canvasSaveGradientPhoto(c.photoW, c.photoH));
        view->imgViewBackgroundImage->contentMode = c.mode;
        if (c.rotatePhotoView) view->imgViewBackgroundImage->setTransform(ui::AffineTransform::rotation(0.2));
        auto sticker = ui::View::create(ui::Rect(0, 0, 50, 30));
        sticker->setBackgroundColor(ui::Color(0.9, 0.2, 0.1, 1));
        sticker->setTransform(ui::AffineTransform::rotation(0.6));
        sticker->setAlpha(0.7);
        sticker->setCenter({c.canvas.width() * 0.6, c.canvas.height() * 0.4});
        view->addSubview(sticker);
        auto label = ui::View::create(ui::Rect(10.5, 20.25, 40, 12));
        label->setBackgroundColor(ui::Color(1, 1, 1, 0.5));
        view->addSubview(label);

        auto direct = view->imageFromCanvasForRect(view->bounds());
        auto rendered = ui::ViewRenderer::snapshot(*view, 1.0);
        ASSERT_TRUE(direct && rendered) << c.name;
        ASSERT_EQ(direct->pixelWidth(), rendered->pixelWidth()) << c.name;
        ASSERT_EQ(direct->pixelHeight(), rendered->pixelHeight()) << c.name;
        int differing = 0;
        for (int y = 0; y < direct->pixelHeight(); ++y)
            differing += std::memcmp(direct->pixelAt(0, y), rendered->pixelAt(0, y),
                                     std::size_t(direct->pixelWidth()) * 4) != 0;
        EXPECT_EQ(differing, 0) << c.name << ": rows that differ";
    }
}

} // namespace
