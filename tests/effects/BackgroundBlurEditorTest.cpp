/*
 * Drives the background-blur screen with injected touches and direct calls, and checks what it
 * renders, presents, saves and keeps. The tests open the screen on a generated striped photo whose
 * left half is the subject, act on it, then look at the canvas's counters, textures and last
 * presented frame. Time is moved on by advance, so a check placed before it sees the immediate
 * state and one placed after it sees the settled state. Counters are mostly read just before an
 * action and compared as differences, so the order of reads and actions matters.
 */
#include "EditorFixture.h"

#include "effects/editors/BackgroundBlurEditingVC.h"
#include "effects/editors/MaskEditingVC.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/gpu/MetalLayer.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/TextureStatistics.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "routing/PickerMedia.h"

#include <cmath>

namespace effectstest {

namespace ui = platform::ui;

class BackgroundBlurEditorTest : public EditorFixture {
protected:
    // Columns two pixels wide alternate between 30 and 230 in the first byte, and so between 225
    // and 25 in the second: x = 0 and 1 give 30, x = 2 and 3 give 230. The pinch test measures the
    // spread of that second byte, so other values here would move its threshold.
    static Bytes stripes(int w, int h) {
        Bytes v;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint8_t c = (x / 2) % 2 ? 230 : 30;
                v.insert(v.end(), {c, std::uint8_t(255 - c), 120, 255});
            }
        return v;
    }
    // Subject dark: the left half.
    static Bytes leftHalfMask(int w, int h) {
        Bytes v;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The half is an integer division: at w = 200, columns 0 to 99 are subject and 100
                // to 199 are background.
                const std::uint8_t m = x < w / 2 ? 0 : 255;
                v.insert(v.end(), {m, m, m, 255});
            }
        return v;
    }
    // The model is set before the push, so the screen already has its photo and mask when it is
    // shown. The default 200 x 150 is small; tests about previews pass 1200 x 900, which has more
    // pixels than the screen shows.
    std::shared_ptr<BackgroundBlurEditingVC> open(int w = 200, int h = 150) {
        auto vc = ui::make<BackgroundBlurEditingVC>();
        vc->projectModel =
            BackgroundBlurProjectModel::create(image(w, h, stripes(w, h)), image(w, h, leftHalfMask(w, h)));
        push(vc);
        return vc;
    }
    static std::string label(const std::shared_ptr<BackgroundBlurEditingVC>& vc) {
        return vc->sliderWithLabel->sliderValue->text();
    }
};

TEST_F(BackgroundBlurEditorTest, EverySliderMoveRendersOnceAndNothingWhileIdle) {
    auto vc = open();
    auto canvas = vc->canvasView->drawingCanvas;
    ASSERT_TRUE(canvas);
    EXPECT_EQ(label(vc), "25");
    EXPECT_EQ(canvas->renderCount, 1); // the first layout's frame
    ASSERT_TRUE(canvas->drawingLayer->lastPresentedImage());
    const int before = canvas->renderCount;
    int moves = 0;
    auto slider = vc->sliderWithLabel->slider;
    // This counts the slider's own value changes, not the touch steps of the drag. Comparing
    // renders with that number catches both a move that rendered nothing and a move that rendered
    // twice.
    slider->addTarget([&](ui::Control&) { ++moves; }, ui::ControlEventValueChanged);
    dragAcross(slider, 0.25, 0.8);
    ASSERT_GT(moves, 0);
    EXPECT_EQ(canvas->renderCount, before + moves);
    EXPECT_FLOAT_EQ(vc->projectModel->blurValue, float(slider->value()));
    // The label cuts the percentage off instead of rounding it: a strength of 0.508 reads 50, not
    // 51.
    EXPECT_EQ(label(vc), std::to_string(int(std::trunc(float(slider->value()) * 100))));
    // Three seconds without a touch must add no render, which rules out a loop that keeps drawing.
    advance(3);
    EXPECT_EQ(canvas->renderCount, before + moves);
}

TEST_F(BackgroundBlurEditorTest, ADragOnALargePhotoRendersAtScreenSizeAndTheLiftRendersTheFullPicture) {
    // Shown fitted, the 1200-pixel photo takes fewer pixels on screen than it has.
    auto vc = open(1200, 900);
    auto canvas = vc->canvasView->drawingCanvas;
    ASSERT_TRUE(canvas);
    // The size in pixels that the photo takes on screen at the present zoom. The assertion below
    // is the test's precondition: were it not smaller than 1200, previews could not be told from
    // full renders.
    const auto shown = canvas->onScreenPixelSize({1200, 900});
    ASSERT_LT(shown.width, 1200);
    auto slider = vc->sliderWithLabel->slider;
    // Turns a fraction of the slider's width into a window point at the slider's mid height, since
    // touches are injected in window coordinates.
    auto at = [&](double f) {
        return slider->convertPointTo({slider->bounds().width() * f, slider->bounds().height() / 2}, nullptr);
    };
    // Six moves of one step each, a frame apart: from 0.25 with step 0.05 the finger ends at 0.55.
    // The touch is left down so that the state during a drag can be checked; the caller must send
    // the Ended phase.
    auto drag = [&](double from, double step) {
        harness->window().injectTouch(1, ui::TouchPhase::Began, at(from));
        for (int i = 1; i <= 6; ++i) {
            advance(1.0 / 60);
            harness->window().injectTouch(1, ui::TouchPhase::Moved, at(from + step * i));
        }
    };
    // A first drag makes the preview's textures; the same strengths again make none.
    drag(0.25, 0.05);
    harness->window().injectTouch(1, ui::TouchPhase::Ended, at(0.55));
    advance(0.05);
    drag(0.55, -0.05);
    harness->window().injectTouch(1, ui::TouchPhase::Ended, at(0.25));
    advance(0.05);
    // Both counts are taken after the two warm-up drags, so the third drag over the same strengths
    // must find its textures ready. It has to add six previews, one for each move, and no live
    // texture.
    const int previewsBefore = canvas->previewRenderCount;
    const auto texturesBefore = platform::gpu::liveTextureStatistics().liveTextures;
    drag(0.25, 0.05);
    EXPECT_EQ(canvas->previewRenderCount, previewsBefore + 6);
    EXPECT_EQ(platform::gpu::liveTextureStatistics().liveTextures, texturesBefore);
    // While the finger is down only the preview follows the slider, so the full-size texture is
    // behind the model and the presented frame has the on-screen size.
    EXPECT_FALSE(canvas->isUpToDate());
    ASSERT_TRUE(canvas->drawingLayer->lastPresentedImage());
    EXPECT_EQ(canvas->drawingLayer->lastPresentedImage()->pixelWidth(), int(shown.width));
    EXPECT_EQ(canvas->drawingLayer->lastPresentedImage()->pixelHeight(), int(shown.height));
    // The finger lifts: the full picture of the last strength, as a direct full render makes it.
    harness->window().injectTouch(1, ui::TouchPhase::Ended, at(0.55));
    advance(0.05);
    EXPECT_TRUE(canvas->isUpToDate());
    // This must be read before the draw call below, which renders into the same texture. Read
    // afterwards, both images would be the direct render and the comparison would prove nothing.
    const auto lifted = res().makeImage(canvas->finalViewTexture, true);
    canvas->draw();
    const auto direct = res().makeImage(canvas->finalViewTexture, true);
    ASSERT_TRUE(lifted && direct);
    EXPECT_TRUE(lifted->pixels() == direct->pixels());
    // What the drag showed is that picture at the screen's size.
    EXPECT_LE(
        meanDifference(canvas->drawingLayer->lastPresentedImage(),
                       platform::graphics::ImageUtils::resize(direct, int(shown.width), int(shown.height))),
        3.0);

    // A pinch to four times the fit, over the sharp subject: once it settles, the frame has
    // the size the screen now shows (the photo's own here) and the stripes keep their contrast.
    auto scroll = vc->canvasView->scrollView;
    const double fit = scroll->zoomScale();
    // Canvas point (300, 450) lies in the left half of the 1200-pixel photo, so the pinch is
    // centred on the subject, where the stripes stay sharp.
    const auto anchor = canvas->convertPointTo({300, 450}, nullptr);
    auto fingers = [&](ui::TouchPhase phase, double half) {
        harness->window().injectTouches(
            {{1, phase, {anchor.x - half, anchor.y}}, {2, phase, {anchor.x + half, anchor.y}}});
    };
    fingers(ui::TouchPhase::Began, 20);
    // The half distance between the fingers grows from 20 to 80 points in eight steps, a ratio of
    // 4, which is the zoom asserted below within a fifth of the fitted scale.
    for (int i = 1; i <= 8; ++i) {
        advance(1.0 / 60);
        fingers(ui::TouchPhase::Moved, 20 + 60.0 * i / 8);
    }
    fingers(ui::TouchPhase::Ended, 80);
    advance(0.1);
    ASSERT_NEAR(scroll->zoomScale(), fit * 4, fit * 0.2);
    const auto zoomed = canvas->onScreenPixelSize({1200, 900});
    ASSERT_GT(zoomed.width, shown.width);
    ASSERT_TRUE(canvas->drawingLayer->lastPresentedImage());
    EXPECT_EQ(canvas->drawingLayer->lastPresentedImage()->pixelWidth(), int(zoomed.width));
    // What the window shows around the fingers: the stripes' spread of values (the photo's
    // own is 100 on a 0-255 scale).
    const auto under = canvas->convertPointTo({300, 450}, nullptr);
    // The point is converted again after the zoom, because the photo may have shifted under the
    // fingers. The 30-point square around it stays close to that spot.
    auto shot = harness->window().renderImage(ui::Rect{under.x - 15, under.y - 15, 30, 30});
    ASSERT_TRUE(shot);
    double sum = 0, squares = 0;
    const int n = shot->pixelWidth() * shot->pixelHeight();
    for (int y = 0; y < shot->pixelHeight(); ++y)
        for (int x = 0; x < shot->pixelWidth(); ++x) {
            const double v = shot->pixelAt(x, y)[1];
            sum += v;
            squares += v * v;
        }
    // Standard deviation as the root of the mean square less the squared mean. With 225 and 25 in
    // equal parts the mean is 125 and the mean square 25625, so the result is the root of 10000,
    // or 100. An enlarged low-resolution frame blends the stripes and falls below 80.
    const double spread = std::sqrt(squares / n - (sum / n) * (sum / n));
    EXPECT_GT(spread, 80) << "a soft picture: the frame was drawn for the fitted size";
}

TEST_F(BackgroundBlurEditorTest, ASaveAfterPreviewsSavesTheFullRenderOfTheCurrentStrength) {
    auto vc = open(1200, 900);
    auto canvas = vc->canvasView->drawingCanvas;
    vc->sliderWithLabelValueChanged(0.6f); // a preview only: no lift follows
    ASSERT_FALSE(canvas->isUpToDate());
    // Asking for the image while the canvas is behind must give the full 1200-pixel render at
    // strength 0.6, not the last preview. The direct draw afterwards supplies the picture to
    // compare with.
    const auto saved = canvas->renderedImage();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->pixelWidth(), 1200);
    canvas->draw();
    EXPECT_TRUE(saved->pixels() == res().makeImage(canvas->finalViewTexture, true)->pixels());
}

TEST_F(BackgroundBlurEditorTest, ComparingHeldThenSavingSavesTheOpaqueBlurAsTheScreenShowsIt) {
    auto vc = open();
    vc->sliderWithLabelValueChanged(0.1f);
    auto compare = find("btnComparePressed");
    touchDown(compare);
    advance(0.1);
    auto compareView = vc->canvasView->compareImageView.lock();
    ASSERT_TRUE(compareView);
    EXPECT_FALSE(compareView->isHidden());
    // Saving while the button is still held must hide the comparison first, since the view showing
    // the original lies over the canvas.
    vc->saveBtnPressed();
    EXPECT_TRUE(compareView->isHidden());
    touchUp(compare);
    finishSave();
    auto saved = albumImages();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]->pixelWidth(), 200);
    EXPECT_EQ(saved[0]->pixelHeight(), 150);
    EXPECT_TRUE(allOpaque(saved[0]));
    // What was handed to the library is the canvas's picture as the screen composites it.
    auto handed = TintoraShareManager::sharedInstance().shareableImage();
    auto shot = vc->canvasView->drawingCanvas->snapshotImage(1.0);
    ASSERT_TRUE(handed && shot);
    EXPECT_TRUE(allOpaque(handed));
    EXPECT_LE(maxDifference(handed, shot), 1);
    // A clear distance from the original shows that the blurred picture was saved and not the
    // photo being compared.
    EXPECT_GT(meanDifference(handed, vc->projectModel->originalImageModel->image), 10);

    // A second hold, ended by the app going to the background instead of by a lift: the comparison
    // must not stay up.
    touchDown(compare);
    advance(0.1);
    platform::foundation::NotificationCenter::defaultCenter().post(
        ui::Application::DidEnterBackgroundNotification);
    EXPECT_TRUE(compareView->isHidden());
    touchUp(compare);
}

TEST_F(BackgroundBlurEditorTest, MaskEditorDoneReRendersWithTheNewMaskAndCrossKeepsTheOldOne) {
    auto vc = open();
    auto canvas = vc->canvasView->drawingCanvas;
    // Kept as a pointer, so the checks below tell a replaced mask model from an untouched one.
    auto oldMask = vc->projectModel->maskImageModel;
    tap("btnMaskPressed");
    auto editor = std::dynamic_pointer_cast<MaskEditingVC>(topPresented());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->image, vc->projectModel->originalImageModel->image);
    EXPECT_EQ(editor->mask, oldMask->image);
    int before = canvas->renderCount;
    editor->crossBtnPressed();
    advance(1);
    EXPECT_FALSE(std::dynamic_pointer_cast<MaskEditingVC>(topPresented()));
    EXPECT_EQ(vc->projectModel->maskImageModel, oldMask);
    EXPECT_EQ(canvas->renderCount, before);

    tap("btnMaskPressed");
    editor = std::dynamic_pointer_cast<MaskEditingVC>(topPresented());
    ASSERT_TRUE(editor);
    editor->doneBtnPressed();
    advance(1);
    EXPECT_FALSE(std::dynamic_pointer_cast<MaskEditingVC>(topPresented()));
    EXPECT_NE(vc->projectModel->maskImageModel, oldMask);
    EXPECT_EQ(vc->projectModel->maskImageModel->image->pixelWidth(), 1024); // the editor's mask
    // Cancelling added no render and Done added exactly one, both measured from the same starting
    // count.
    EXPECT_EQ(canvas->renderCount, before + 1);

    // A mask with the whole photo as subject: the next frame is the sharp photo.
    vc->didFinishMaskEditing(res().makeTexture(image(64, 64, solid(64, 64, 0, 0, 0, 255))));
    EXPECT_EQ(canvas->renderCount, before + 2);
    EXPECT_TRUE(canvas->renderedImage()->pixels() == vc->projectModel->originalImageModel->image->pixels());
}

TEST_F(BackgroundBlurEditorTest, ARepickWaitsThenStartsAgainAtAQuarterAndFailuresLeaveTheScreenUsable) {
    auto vc = open();
    vc->sliderWithLabelValueChanged(0.9f);
    // The strength is moved away from its default first, so that the 0.25 and the label 25 checked
    // after the repick show a real reset.
    vc->sliderWithLabel->setValue(0.9f, false, false);
    vc->maskGenerator->setSegmentation([](const ImagePtr& photo) {
        return Image::create(photo->pixelWidth(), photo->pixelHeight(),
                             solid(photo->pixelWidth(), photo->pixelHeight(), 255, 255, 255, 255));
    });
    vc->didFinishPickingWithMedia({PickerMedia::initWithImage(image(120, 90, stripes(120, 90)))});
    // The progress display has to be up as soon as the pick returns, before any time passes; the
    // new photo is in place only after advance.
    ASSERT_TRUE(vc->progressHUD());
    EXPECT_EQ(vc->progressHUD()->label()->text(), "Please wait\u2026");
    advance(1);
    EXPECT_FALSE(vc->progressHUD());
    EXPECT_TRUE(vc->view()->userInteractionEnabled);
    EXPECT_FLOAT_EQ(vc->projectModel->blurValue, 0.25f);
    EXPECT_EQ(label(vc), "25");
    EXPECT_EQ(vc->canvasView->drawingCanvas->finalViewTexture->width(), 120);
    EXPECT_FALSE(alertOnScreen());

    // A back end that finds nothing: an error alert, the photo kept, the screen usable.
    auto model = vc->projectModel;
    vc->maskGenerator->setSegmentation([](const ImagePtr&) { return ImagePtr(); });
    vc->didFinishPickingWithMedia({PickerMedia::initWithImage(image(80, 60, stripes(80, 60)))});
    advance(1);
    EXPECT_FALSE(vc->progressHUD());
    EXPECT_TRUE(vc->view()->userInteractionEnabled);
    // The same model pointer as before the failed pick: the 80 x 60 photo never replaced the 120 x
    // 90 one.
    EXPECT_EQ(vc->projectModel, model);
    ASSERT_TRUE(alertOnScreen());
    chooseAlertAction("Ok");
    // An empty pick changes nothing.
    vc->didFinishPickingWithMedia({});
    EXPECT_FALSE(vc->progressHUD());
    EXPECT_EQ(vc->projectModel, model);
}

TEST_F(BackgroundBlurEditorTest, BackAsksFirstCancelStaysDiscardLeaves) {
    auto vc = open();
    tap("btnBackPressed");
    chooseAlertAction("Cancel");
    EXPECT_EQ(nav->topViewController(), vc);
    tap("btnBackPressed");
    chooseAlertAction("Discard");
    EXPECT_EQ(nav->topViewController(), home);
}

} // namespace effectstest
