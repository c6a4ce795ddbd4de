/*
 * Builds three in-memory RGBA images whose pixels follow fixed formulas, and a test base class
 * that shows them through the canvas container. SetUp leaves model and container null;
 * showContainer makes the model from the images, hands it to the container and lays that out in
 * the window. From then on placement() changes the same model the container was given, so it must
 * not be called earlier.
 */
#pragma once
// The double-exposure editor's parts on screen: a synthetic photo with a known subject block
// (dark in its mask), a smooth overlay, the container in a window under the virtual clock.
// Skips without a GPU.

#include "effects/core/DoubleExpoCanvasContainerView.h"
#include "effects/core/DoubleExpoModel.h"
#include "effects/core/RenderingResources.h"
#include "tests/support/platform/UiTestFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace dexptest {

using platform::graphics::Image;
using platform::graphics::ImagePtr;
using tintora::DoubleExpoCanvasContainerView;
using tintora::DoubleExpoModel;
using tintora::RenderingResources;

class DoubleExposureFixture : public uitest::WidgetTest {
public:
    static constexpr int kW = 200, kH = 150;
    static constexpr int kSX0 = 60, kSY0 = 40, kSX1 = 140, kSY1 = 110;
    // The block is half-open: x 60 to 139 and y 40 to 109 are inside, 80 by 70 pixels, so (140,
    // 40) is already background.
    static bool inSubject(int x, int y) { return x >= kSX0 && x < kSX1 && y >= kSY0 && y < kSY1; }

    static ImagePtr photo() {
        std::vector<std::uint8_t> px(static_cast<std::size_t>(kW) * kH * 4);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                auto* p = &px[(static_cast<std::size_t>(y) * kW + x) * 4];
                p[0] = static_cast<std::uint8_t>(inSubject(x, y) ? 40 : 200);
                p[1] = static_cast<std::uint8_t>(60 + y / 2);
                // Blue separates subject from background everywhere: the background ramp ends at
                // 30 + 199 / 4 = 79, far below 190.
                p[2] = static_cast<std::uint8_t>(inSubject(x, y) ? 190 : 30 + x / 4);
                p[3] = 255;
            }
        return Image::create(kW, kH, std::move(px));
    }
    static ImagePtr mask() {
        std::vector<std::uint8_t> px(static_cast<std::size_t>(kW) * kH * 4);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                auto* p = &px[(static_cast<std::size_t>(y) * kW + x) * 4];
                // Black means subject here, the reverse of the raw masks a segmentation returns.
                p[0] = p[1] = p[2] = inSubject(x, y) ? 0 : 255;
                p[3] = 255;
            }
        return Image::create(kW, kH, std::move(px));
    }
    // A smooth gradient, so that sampling differences stay small.
    static ImagePtr overlay(int w = 120, int h = 90) {
        std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                auto* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
                // Multiplying before the integer division keeps the ramp: x = 60 of w = 120 gives
                // 40 + 9600 / 120 = 120.
                p[0] = static_cast<std::uint8_t>(40 + 160 * x / w);
                p[1] = static_cast<std::uint8_t>(200 - 150 * y / h);
                p[2] = static_cast<std::uint8_t>(90 + 60 * (x + y) / (w + h));
                p[3] = 255;
            }
        return Image::create(w, h, std::move(px));
    }

protected:
    void SetUp() override {
        uitest::WidgetTest::SetUp();
        // The skip returns from this function only, so a derived SetUp has to test IsSkipped()
        // before it goes on.
        if (!RenderingResources::shared().device) GTEST_SKIP() << "no GPU context on this machine";
    }
    void TearDown() override {
        container.reset();
        model.reset();
        uitest::WidgetTest::TearDown();
    }

    // The container in the window, laid out, the cross-fade over.
    void showContainer(platform::graphics::Rect frame = {0, 60, 375, 500}) {
        model = std::make_shared<DoubleExpoModel>(photo(), mask(), overlay());
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(model->isComplete());
        container = platform::ui::make<DoubleExpoCanvasContainerView>(frame);
        // The model goes in before the layout pass, which needs it to set up the canvas.
        container->projectModel = model;
        window->addSubview(container);
        window->layoutIfNeededRecursive();
        advance(2.0);
        ASSERT_TRUE(container->doubleExpoMetalCanvasView);
    }
    tintora::TransformationModel& placement() { return *model->overlayImageModel->transformation; }

    std::shared_ptr<DoubleExpoModel> model;
    std::shared_ptr<DoubleExpoCanvasContainerView> container;
};

} // namespace dexptest
