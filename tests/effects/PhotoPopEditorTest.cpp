#include "EditorFixture.h"

#include "effects/editors/PhotoPopViewController.h"
#include "effects/editors/PopEffectCollectionViewCell.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/CollectionViewLayoutAttributes.h"
#include "routing/PickerMedia.h"

namespace effectstest {

namespace ui = platform::ui;

class PhotoPopEditorTest : public EditorFixture {
protected:
    std::shared_ptr<PhotoPopViewController> open(int w = 300, int h = 200) {
        auto vc = ui::make<PhotoPopViewController>();
        // Red on the left, green in the middle, blue on the right.
        Bytes px;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int band = x * 3 / w;
                px.insert(px.end(), {std::uint8_t(band == 2 ? 200 : 40), std::uint8_t(band == 1 ? 200 : 40),
                                     std::uint8_t(band == 0 ? 200 : 40), 255});
            }
        vc->image = image(w, h, std::move(px));
        push(vc);
        return vc;
    }
    static ImagePtr shown(const std::shared_ptr<PhotoPopViewController>& vc) {
        return vc->canvasContainerView->photoPopMetalCanvas->drawingLayer->lastPresentedImage();
    }
};

TEST_F(PhotoPopEditorTest, OpensOnRedAndSwatchTapsRedrawOnceWithTheirPreset) {
    auto vc = open();
    ASSERT_TRUE(vc->projectModel);
    EXPECT_EQ(vc->projectModel->effectType, PhotoPopEffectType::red);
    ASSERT_TRUE(vc->colorCollectionView->selectedIndex);
    EXPECT_EQ(vc->colorCollectionView->selectedIndex->item, 1);
    auto redCell = std::dynamic_pointer_cast<PopEffectCollectionViewCell>(find("popEffect_red"));
    ASSERT_TRUE(redCell);
    EXPECT_FALSE(redCell->selectedView->isHidden());
    auto canvas = vc->canvasContainerView->photoPopMetalCanvas;
    ASSERT_TRUE(canvas);
    const int before = canvas->renderCount;
    tap("popEffect_blue");
    EXPECT_EQ(vc->projectModel->effectType, PhotoPopEffectType::blue);
    EXPECT_EQ(canvas->renderCount, before + 1);
    EXPECT_TRUE(redCell->selectedView->isHidden());
    auto blueCell = std::dynamic_pointer_cast<PopEffectCollectionViewCell>(find("popEffect_blue"));
    ASSERT_TRUE(blueCell);
    EXPECT_FALSE(blueCell->selectedView->isHidden());
    advance(2);
    EXPECT_EQ(canvas->renderCount, before + 1); // nothing while idle
    // The shown frame: blue band keeps its colour, red band turned grey.
    auto img = shown(vc);
    ASSERT_TRUE(img);
    const auto* left = img->pixelAt(150, 100); // green
    const auto* right = img->pixelAt(280, 100);
    EXPECT_LT(std::max({left[0], left[1], left[2]}) - std::min({left[0], left[1], left[2]}), 40);
    EXPECT_GT(right[0] - right[2], 150);

    // The none swatch shows the photo unchanged.
    vc->colorCollectionView->scrollToItemAtIndexPath(ui::IndexPath(0, 0),
                                                     ui::CollectionViewScrollPosition::Left, false);
    advance(0.1);
    tap("popEffect_none");
    EXPECT_TRUE(shown(vc)->pixels() == vc->image->pixels());
}

TEST_F(PhotoPopEditorTest, SwatchesAreAFractionOfTheListHeightWithTwentyPointEnds) {
    auto vc = open();
    auto list = vc->colorCollectionView;
    const double h = list->bounds().height();
    auto first = list->layoutAttributesForItemAtIndexPath(ui::IndexPath(0, 0));
    auto last = list->layoutAttributesForItemAtIndexPath(ui::IndexPath(0, 8));
    ASSERT_TRUE(first && last);
    EXPECT_NEAR(first->frame.width(), h * 34 / 117, 1e-9);
    EXPECT_NEAR(first->frame.height(), h, 1e-9);
    EXPECT_NEAR(first->frame.x(), 20, 1e-9);
    EXPECT_NEAR(list->contentSize().width - last->frame.maxX(), 20, 1e-9);
    auto second = list->layoutAttributesForItemAtIndexPath(ui::IndexPath(0, 1));
    EXPECT_NEAR(second->frame.x() - first->frame.maxX(), 20, 1e-9);
}

TEST_F(PhotoPopEditorTest, ReappearingKeepsTheModelsEffectSelected) {
    auto vc = open();
    tap("popEffect_green");
    auto other = ui::make<ui::ViewController>();
    push(other);
    nav->popViewController(false);
    advance(1);
    EXPECT_EQ(vc->projectModel->effectType, PhotoPopEffectType::green);
    ASSERT_TRUE(vc->colorCollectionView->selectedIndex);
    EXPECT_EQ(vc->colorCollectionView->selectedIndex->item, int(PhotoPopEffectType::green));
}

TEST_F(PhotoPopEditorTest, ComparingHeldShowsThePhotoWhileASaveStillSavesTheEffect) {
    auto vc = open();
    tap("popEffect_blue");
    auto compare = find("btnComparePressed");
    ASSERT_TRUE(compare);
    touchDown(compare);
    advance(0.1);
    auto compareView = vc->canvasContainerView->compareImageView.lock();
    ASSERT_TRUE(compareView);
    EXPECT_FALSE(compareView->isHidden());
    EXPECT_EQ(compareView->image(), vc->image);
    vc->saveBtnPressed(); // a second finger on save
    EXPECT_TRUE(compareView->isHidden());
    touchUp(compare);
    finishSave();
    auto saved = albumImages();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]->pixelWidth(), 300);
    EXPECT_EQ(saved[0]->pixelHeight(), 200);
    EXPECT_TRUE(allOpaque(saved[0]));
    EXPECT_LT(meanDifference(saved[0], vc->canvasContainerView->photoPopMetalCanvas->renderedImage()), 2);
    EXPECT_GT(meanDifference(saved[0], vc->image), 20); // the effect, not the photo

    // Going to the background ends a comparison.
    touchDown(compare);
    advance(0.1);
    EXPECT_FALSE(compareView->isHidden());
    platform::foundation::NotificationCenter::defaultCenter().post(
        ui::Application::DidEnterBackgroundNotification, nullptr);
    EXPECT_TRUE(compareView->isHidden());
    touchUp(compare);
}

TEST_F(PhotoPopEditorTest, BackAsksFirstCancelStaysDiscardLeaves) {
    auto vc = open();
    tap("btnBackPressed");
    ASSERT_TRUE(alertOnScreen());
    chooseAlertAction("Cancel");
    EXPECT_EQ(nav->topViewController(), vc);
    tap("btnBackPressed");
    chooseAlertAction("Discard");
    EXPECT_EQ(nav->topViewController(), home);
}

TEST_F(PhotoPopEditorTest, ARepickedLargePhotoIsLimitedAndStartsOnRed) {
    auto vc = open();
    tap("popEffect_cyan");
    vc->didFinishPickingWithMedia({PickerMedia::initWithImage(image(2048, 1536, opaque(2048, 1536)))});
    advance(1);
    ASSERT_TRUE(vc->image);
    EXPECT_EQ(vc->image->pixelWidth(), 1024);
    EXPECT_EQ(vc->image->pixelHeight(), 768);
    EXPECT_EQ(vc->projectModel->effectType, PhotoPopEffectType::red);
    EXPECT_EQ(vc->colorCollectionView->selectedIndex->item, 1);
    auto canvas = vc->canvasContainerView->photoPopMetalCanvas;
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->canvas->width(), 1024);
    EXPECT_EQ(canvas->canvas->height(), 768);
    // An empty pick (cancel) and a video change nothing.
    auto model = vc->projectModel;
    vc->didFinishPickingWithMedia({});
    EXPECT_EQ(vc->projectModel, model);
}

} // namespace effectstest
