// The curves, vignette and lens-blur tools through the real editor, headless, on a small
// photo: touches on the grid and the canvas, the panels' sliders, and the photo the chain
// renders, checked against the tone-curve table and the CPU references of the filters.

#include "photoeditor/PhotoEditViewController.h"
#include "photoeditor/VRNFilterManager.h"

#include "platform/gl/GLContext.h"
#include "platform/gl/filters/ToneCurveFilter.h"
#include "platform/ui/Touch.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/Window.h"
#include "projects/services/PhotoEditorProject.h"
#include "projects/services/ProjectManager.h"
#include "tests/support/AppHarness.h"
#include "tests/support/FilterReference.h"
#include "tests/support/PhotoEditReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tintora {
namespace {

namespace ui = platform::ui;
using platform::graphics::ImagePtr;

// Both checker levels are the same, so the board is one flat grey and the square size of 8 has no
// effect. On a flat photo a pixel's neighbours cannot change what a test reads.
ImagePtr toolsEditorGrey(int w, int h, std::uint8_t level) {
    return filterref::checkerboard(w, h, 8, level, level);
}

// Drives one editor per test in a fixed order: openEditor stores the photo in a new project and
// shows it, openTool brings up a panel, then drags or direct manager calls change the edit. Tool
// views are laid out only after openTool, so frames and centres must be read after it.
class PhotoEditToolsEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        probe = platform::gl::GLContext::create();
        // A skip leaves SetUp at once with harness, project and editor still null. TearDown runs
        // all the same, so it has to cope with null members.
        if (!probe) GTEST_SKIP() << "no OpenGL ES context on this machine";
        harness = std::make_unique<testing::AppHarness>();
        harness->launch();
        harness->settle();
        VRNFilterManager::sharedInstance().loadAllFilters();
    }
    void TearDown() override {
        // The project manager is shared and outlives the test, so its save delegate is cleared
        // while the editor still exists.
        if (editor) ProjectManager::shared().setBackgroundSaveDelegate(nullptr);
        editor.reset();
        project.reset();
        harness.reset();
        probe.reset();
        platform::gl::GLContext::setCurrentContext(nullptr);
    }

    void openEditor(const ImagePtr& photo) {
        project = std::dynamic_pointer_cast<PhotoEditorProject>(
            ProjectManager::shared().createProjectForType(ProjectTypePhotoEditor));
        ASSERT_TRUE(project);
        project->setOriginalImage(photo);
        showEditor();
    }
    // Kept apart from openEditor so that a test can drop its editor and build a second one on the
    // project already saved, without creating a new project. The launch data is set before the
    // editor becomes the root controller.
    void showEditor() {
        harness->settle();
        editor = ui::make<PhotoEditViewController>();
        editor->setLaunch(ProjectManager::shared().editorLaunch(nullptr, 0));
        harness->window().setRootViewController(editor);
        harness->window().makeKeyAndVisible();
        // Time passes before and after the layout, so that work started by showing the editor and
        // by laying it out can run before a test reads any geometry.
        harness->advance(1.0);
        harness->window().layoutIfNeeded();
        harness->advance(0.5);
    }
    void openTool(const std::string& title) {
        editor->manuallySelectToolOfTitle(title, false);
        harness->advance(0.5);
        harness->window().layoutIfNeeded();
    }
    // A one-finger drag between two points of `view`, in small steps.
    void drag(const ui::View& view, ui::Point from, ui::Point to) {
        auto& w = harness->window();
        // Both ends are converted to window coordinates once, before the first touch. A view that
        // moves under the finger, such as the vignette circle, therefore cannot bend the path.
        const auto a = view.convertPointTo(from, nullptr), b = view.convertPointTo(to, nullptr);
        w.injectTouch(1, ui::TouchPhase::Began, a);
        harness->advance(0.02);
        // The last step has t = 1 and lands exactly on b, so the Ended touch at the same place
        // adds no further movement.
        for (int i = 1; i <= 20; ++i) {
            const double t = i / 20.0;
            w.injectTouch(1, ui::TouchPhase::Moved, {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
            harness->advance(0.02);
        }
        w.injectTouch(1, ui::TouchPhase::Ended, b);
        harness->advance(0.3);
    }
    // The level of channel `c` (0 red, 1 green, 2 blue) at (x, y) of an opaque image.
    static int level(const ImagePtr& image, int x, int y, int c) { return image->pixelAt(x, y)[2 - c]; }

    std::shared_ptr<platform::gl::GLContext> probe;
    std::unique_ptr<testing::AppHarness> harness;
    // Held apart from the editor, so that it survives the editor's reset and can hand its stored
    // records to the next one.
    std::shared_ptr<PhotoEditorProject> project;
    std::shared_ptr<PhotoEditViewController> editor;
};

TEST_F(PhotoEditToolsEditorTest, DraggedGreenPointBendsGreenOnlyAndTheGridDrawsTheAppliedCurve) {
    // Level 128 is 128 / 255 = 0.502 of the range, almost exactly under the middle curve point at
    // 0.5, so the photo shows directly what dragging that point does.
    openEditor(toolsEditorGrey(120, 80, 128));
    openTool("Curve Tune");
    auto& curves = *editor->curveTuneManager;
    // Green is type 2 in the tab bar and the manager but curve 1 in the grid, which is why both
    // numbers appear below.
    curves.panel()->tabToolBar->selectDefaultTool(2);
    ASSERT_EQ(curves.selectedType(), 2);
    auto view = curves.curveView();
    ASSERT_FALSE(view->isHidden());
    const double W = view->bounds().width(), H = view->bounds().height();
    // The finger goes from the middle dot to 0.5 across, 0.3 down: the point (0.5, 0.7).
    drag(*view, view->curves()[1].curvePoints[2]->center(), {0.5 * W, 0.3 * H});
    const auto moved = view->pointsOfCurve(1)[2];
    EXPECT_NEAR(moved.x, 0.5, 0.01);
    EXPECT_NEAR(moved.y, 0.7, 0.01);
    // The manager must hold the very points the grid shows, while red, type 1, keeps its defaults.
    ASSERT_EQ(curves.getCurvePointsForType(2), view->pointsOfCurve(1));
    EXPECT_EQ(curves.getCurvePointsForType(1), CurveTuneManager::defaultCurvePoints());

    const auto& green = editor->peAllEditManager->filters().toneCurveFilter->greenCurve();
    // The table is indexed by input level. Entry 128 should be near 0.7 * 255 = 178.5; the margin
    // of 4 allows for the dragged point being up to 0.01 off and for 128 lying slightly to the
    // right of 0.5.
    const int want = green.table()[128];
    EXPECT_NEAR(want, 0.7 * 255, 4);
    auto edited = editor->peAllEditManager->getEditedImage();
    ASSERT_TRUE(edited);
    EXPECT_NEAR(level(edited, 60, 40, 1), want, 2);
    EXPECT_NEAR(level(edited, 60, 40, 0), 128, 1);
    EXPECT_NEAR(level(edited, 60, 40, 2), 128, 1);

    // The green line drawn at x = 0.5 (points hidden so only the line shows) sits at the
    // height of that table value.
    view->setCurvePointIsVisible(false, 1);
    auto drawn = ui::ViewRenderer::snapshot(*view, 1);
    ASSERT_TRUE(drawn);
    // The snapshot has scale 1, so a view coordinate is also a pixel column.
    const int column = int(std::lround(view->convertVectorPointToViewPoint({0.5, 0}).x));
    double weight = 0, sum = 0;
    for (int y = 0; y < drawn->pixelHeight(); ++y) {
        const auto* p = drawn->pixelAt(column, y);
        // Only clearly green pixels count, which keeps neutral grid lines out. Weighting each row
        // by its alpha gives the centre of an antialiased line to a fraction of a pixel, and y +
        // 0.5 is the middle of the row.
        if (p[1] > p[2] + 25 && p[1] > p[0] + 25) {
            weight += p[3];
            sum += p[3] * (y + 0.5);
        }
    }
    ASSERT_GT(weight, 0);
    EXPECT_NEAR(sum / weight, view->convertVectorPointToViewPoint({0.5, want / 255.0}).y, 1.0);
}

TEST_F(PhotoEditToolsEditorTest, VignetteMovedToTheTopLeftDarkensByTheSmoothstepOfItsRadius) {
    const int W = 240, H = 160;
    // Level 230 leaves room for the full shift: 230 - 0.8 * 255 = 26, still above zero, so
    // clipping cannot hide a wrong amount.
    openEditor(toolsEditorGrey(W, H, 230));
    openTool("Vignette");
    auto& vignette = *editor->vignetteManager;
    auto canvas = editor->getCircleParentView();
    auto circle = vignette.circleView();
    // The drag below uses the circle's centre as a canvas point, which holds only while the canvas
    // is its direct parent.
    ASSERT_EQ(circle->superview(), canvas.get());
    // Dragged from its centre to the middle of the photo's top-left quarter.
    auto gpu = editor->getGpuImageView();
    // The quarter point is taken in the GPU view, which shows the photo, and converted, because
    // the canvas may have another origin and scale.
    const auto quarter =
        gpu->convertPointTo({gpu->bounds().width() / 4, gpu->bounds().height() / 4}, canvas.get());
    drag(*canvas, circle->center(), quarter);
    EXPECT_NEAR(circle->center().x, quarter.x, 1.0);
    EXPECT_NEAR(circle->center().y, quarter.y, 1.0);
    // The slider acts on the selected type, so the type is chosen first. Type 0 is the outer
    // brightness, and position -100 is stored as -1.
    vignette.selectType(0);
    vignette.sliderMoved(-100);
    EXPECT_DOUBLE_EQ(vignette.getVignettes()[0]->value, -1);

    const auto& f = *editor->peAllEditManager->filters().vignetteFilter;
    // The centre is a fraction of the width in x and of the height in y, but the radius is a
    // fraction of the width alone.
    const double cx = f.vignetteCenter().x * W, cy = f.vignetteCenter().y * H, r = f.vignetteEnd() * W;
    EXPECT_NEAR(cx, W / 4.0, 1.0);
    EXPECT_NEAR(cy, H / 4.0, 1.0);
    auto edited = editor->peAllEditManager->getEditedImage();
    ASSERT_TRUE(edited);
    // Towards the far corner: on the circle's edge about 0.583 of the -0.8 shift, at 1.8 r
    // the whole of it.
    const double ux = (W - cx) / std::hypot(W - cx, H - cy), uy = (H - cy) / std::hypot(W - cx, H - cy);
    // At k = 1, s = 1 / 1.8 = 0.556 and t = 0.309 * (3 - 1.111) = 0.583, so the level falls from
    // 230 to about 111. At k = 1.8, t reaches 1 and the level is 26.
    for (double k : {1.0, 1.8}) {
        const int x = int(cx + ux * k * r), y = int(cy + uy * k * r);
        // Truncating to whole pixels moves the sample off the exact radius, so the distance is
        // measured again from the middle of the pixel really read.
        const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        const double s = std::clamp(d / (1.8 * r), 0.0, 1.0);
        const double t = s * s * (3 - 2 * s);
        if (k == 1.0) {
            EXPECT_NEAR(t, 0.583, 0.02);
        }
        const double want = std::clamp(230 / 255.0 - 0.8 * t, 0.0, 1.0) * 255;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(level(edited, x, y, c), want, 2) << "at " << k << " r, channel " << c;
    }
    // The centre is untouched.
    EXPECT_NEAR(level(edited, int(cx), int(cy), 1), 230, 2);
}

TEST_F(PhotoEditToolsEditorTest, LensBlurKeepsTheMiddleRingSharpMixesItsEdgeAndBlursBeyond) {
    const int W = 240, H = 160;
    // Small squares of strong contrast make blur measurable; a flat photo would look the same
    // sharp or blurred.
    auto photo = filterref::checkerboard(W, H, 5, 40, 210);
    openEditor(photo);
    openTool("Lens Blur");
    auto& lens = *editor->lensBlurManager;
    // Positions for types 0, 1 and 2: blur at half its range (radius 35), the transition at its
    // widest, and the darkening at its full -0.5.
    const double positions[] = {50, 100, 100};
    for (long type = 0; type < 3; ++type) {
        lens.selectType(type);
        lens.sliderMoved(positions[type]);
    }
    auto* chain = editor->peAllEditManager.get();
    ASSERT_DOUBLE_EQ(chain->filters().blurFilter->blurRadiusInPixels(), 35);
    ASSERT_DOUBLE_EQ(chain->filters().blurVignetteFilter->outerBrightness(), -0.5);
    auto edited = chain->getEditedImage();
    ASSERT_TRUE(edited);

    // The reference runs on the very value the editor rendered.
    const PhotoEditParams c = editor->editParams;
    EXPECT_DOUBLE_EQ(c.lensBlur.radius, 35);
    const auto input = filterref::fromImage(photo);
    const auto lut = filterref::fromImage(VRNFilterManager::fallbackLookupImage());
    auto expected = filterref::toImage(filterref::photoEditChain(input, lut, c));
    // Sharp and fully blurred references of the same chain, to tell the zones apart.
    PhotoEditParams sharpChain = c;
    // Only the radius changes, so the lens darkening stays in this reference and any difference
    // from the edited photo comes from blur alone.
    sharpChain.lensBlur.radius = 0;
    auto sharp = filterref::toImage(filterref::photoEditChain(input, lut, sharpChain));
    PhotoEditParams blurredChain = c;
    // With a tiny circle and no sharp zone, practically every pixel lies beyond the outer ring.
    // The radius stays above zero so that the band between the two rings keeps a width.
    blurredChain.lensBlur.circleRadius = 1e-6;
    blurredChain.lensBlur.sharpRadius = 0;
    auto blurred = filterref::toImage(filterref::photoEditChain(input, lut, blurredChain));

    const double cx = c.lensBlur.point.x * W, cy = c.lensBlur.point.y * H;
    const double R = c.lensBlur.circleRadius * W, B = c.lensBlur.sharpRadius * W;
    // The samples need a real band between the rings, and the one at R + 3 must still fall inside
    // the photo.
    ASSERT_GT(R - B, 10);
    ASSERT_LT(cx + R + 4, W);
    struct Zone {
        const char* name;
        double distance;
        // Null where the pixel is a mix, since neither pure reference fits there; such a zone is
        // checked against the full reference only.
        const ImagePtr* like;
    } zones[] = {{"inside the middle ring", B * 0.6, &sharp},
                 {"just outside it", B + 1.5, nullptr},
                 {"beyond the outer ring", R + 3, &blurred}};
    int x0 = 0;
    for (const auto& z : zones) {
        // A pixel on the horizontal through the centre, at the edge of a checker square.
        const int y = int(cy);
        x0 = int(cx + z.distance);
        for (int c3 = 0; c3 < 3; ++c3)
            EXPECT_NEAR(level(edited, x0, y, c3), level(expected, x0, y, c3), 3) << z.name;
        if (z.like) {
            EXPECT_NEAR(level(edited, x0, y, 1), level(*z.like, x0, y, 1), 3) << z.name;
        }
    }
    // Just outside the middle ring the pixel is a 20 % step from sharp towards blurred.
    const int y = int(cy), x = int(cx + B + 1.5);
    const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
    // The blur share jumps to 0.2 at the middle ring and then rises evenly to 1 at the outer one;
    // halfway across the band it would be 0.6.
    const double f = 0.2 + 0.8 * (d - B) / (R - B);
    EXPECT_NEAR(f, 0.2, 0.05);
    const double mix = level(sharp, x, y, 1) * (1 - f) + level(blurred, x, y, 1) * f;
    EXPECT_NEAR(level(edited, x, y, 1), mix, 3);
    // If both references agreed here, the mix would pass with any share. With more than 20 levels
    // between them, the 0.2 step alone is worth over 4 levels, more than the tolerance of 3.
    EXPECT_GT(std::abs(level(sharp, x, y, 1) - level(blurred, x, y, 1)), 20)
        << "the pixel tells the two apart";
    // The samples above lie on one line; this bounds the error of every pixel.
    EXPECT_LE(filterref::compare(edited, expected).maximum, 4);
}

TEST_F(PhotoEditToolsEditorTest, SavedToolsReopenWithTheSameRecordsHandlesAndPhotoWhateverTheRowOrder) {
    const int W = 240, H = 160;
    openEditor(filterref::photoLike(W, H));
    // Bent red and blue curves, a moved and darkened vignette, a lens blur with a band.
    auto& curves = *editor->curveTuneManager;
    const std::vector<platform::graphics::Point> red = {
        {0, 0.1}, {0.25, 0.2}, {0.5, 0.6}, {0.75, 0.8}, {1, 1}};
    const std::vector<platform::graphics::Point> blue = {
        {0, 0}, {0.3, 0.2}, {0.5, 0.4}, {0.7, 0.75}, {1, 0.9}};
    // New points go to the selected channel, so each selection must come before its points: 1 for
    // red, 3 for blue.
    curves.curveSelectionChangedForType(1);
    curves.toneCurveDidChange(red);
    curves.curveSelectionChangedForType(3);
    curves.toneCurveDidChange(blue);
    openTool("Vignette");
    auto& vignette = *editor->vignetteManager;
    vignette.panHandler(ui::GestureState::Began, {0, 0});
    vignette.panHandler(ui::GestureState::Ended, {-40, -25});
    // No type has been selected yet, so this moves the slider of the one active on opening. The
    // checks after reopening expect -0.7 under type 0.
    vignette.sliderMoved(-70);
    vignette.selectType(1);
    vignette.sliderMoved(30);
    openTool("Lens Blur");
    auto& lens = *editor->lensBlurManager;
    lens.pinchHandler(ui::GestureState::Began, 1);
    lens.pinchHandler(ui::GestureState::Ended, 0.8);
    const double positions[] = {40, 60, 50};
    for (long type = 0; type < 3; ++type) {
        lens.selectType(type);
        lens.sliderMoved(positions[type]);
    }
    // Frames and gap are copied now, because the views they come from go away with the first
    // editor.
    const auto circleFrame = vignette.circleView()->frame();
    const auto handleFrame = lens.circleView()->frame();
    const double gap = lens.circleView()->circleGap;
    auto before = editor->peAllEditManager->getEditedImage();
    ASSERT_TRUE(before);

    // Saved, the rows handed back in another order, and opened in a new editor.
    editor->beforeBackgroundSave();
    // Saving may leave work pending, so it is allowed to finish before the records are read back.
    harness->settle();
    auto rows = project->getCurveTunes();
    auto vignettes = project->getVignettes();
    auto controls = project->getLensBlurControls();
    // All four channels are stored, including the two that were never bent.
    ASSERT_EQ(rows.size(), 4u);
    // Each record carries its own type, and restoring must go by that and not by position.
    // Rotating three controls by two, for example, turns 0, 1, 2 into 2, 0, 1.
    std::reverse(rows.begin(), rows.end());
    std::rotate(vignettes.begin(), vignettes.begin() + 1, vignettes.end());
    std::rotate(controls.begin(), controls.begin() + 2, controls.end());
    project->saveCurveTunes(rows);
    project->saveVignettes(vignettes);
    project->saveLensBlurControls(controls);
    project->save();
    // The test's reference and the window's root are both dropped before the second editor is
    // built, so what it shows has to come from the project.
    editor.reset();
    harness->window().setRootViewController(nullptr);
    harness->settle();
    showEditor();

    auto& again = *editor->curveTuneManager;
    // Curve points must come back exactly equal, while the frames below are allowed a small
    // rounding error.
    EXPECT_EQ(again.getCurvePointsForType(1), red);
    EXPECT_EQ(again.getCurvePointsForType(3), blue);
    EXPECT_EQ(again.getCurvePointsForType(0), CurveTuneManager::defaultCurvePoints());
    EXPECT_EQ(again.getCurvePointsForType(2), CurveTuneManager::defaultCurvePoints());
    auto expectFrame = [](ui::Rect got, ui::Rect want, const char* what) {
        EXPECT_NEAR(got.x(), want.x(), 1e-3) << what;
        EXPECT_NEAR(got.y(), want.y(), 1e-3) << what;
        EXPECT_NEAR(got.width(), want.width(), 1e-3) << what;
        EXPECT_NEAR(got.height(), want.height(), 1e-3) << what;
    };
    expectFrame(editor->vignetteManager->circleView()->frame(), circleFrame, "vignette circle");
    expectFrame(editor->lensBlurManager->circleView()->frame(), handleFrame, "lens-blur handle");
    EXPECT_NEAR(editor->lensBlurManager->circleView()->circleGap, gap, 1e-3);
    auto panel = editor->vignetteManager->panel();
    // Slider positions are stored as hundredths: -70 comes back as -0.7 and 30 as 0.3.
    EXPECT_NEAR(panel->getBrightnessValueForType(0), -0.7, 1e-6);
    EXPECT_NEAR(panel->getBrightnessValueForType(1), 0.3, 1e-6);
    EXPECT_NEAR(editor->lensBlurManager->panel()->getSliderValueForType(1), 0.6, 1e-6);
    auto after = editor->peAllEditManager->getEditedImage();
    ASSERT_TRUE(after);
    // Comparing whole photos also covers what is not read back by number above, such as the blur
    // radius and the lens darkening.
    EXPECT_LE(filterref::compare(after, before).maximum, 2);
}

} // namespace
} // namespace tintora
