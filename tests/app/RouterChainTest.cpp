/*
 * Drives the photo picking flow through real routers on a headless app and checks the delivered
 * image, the screens left on the stack and the events sent. A test gives the picker router its
 * next step, starts a pick from the home screen, then taps a grid cell, cancels or dismisses. The
 * next step is either the real crop and editor routers or a recording router that keeps what it
 * was handed. Screens change as the harness clock advances, so the helpers step the clock before
 * results are read. The collage test stands apart and calls its own router directly.
 */
#include "app/ALLPickerRouter.h"
#include "app/COLPickerRouter.h"
#include "app/CropRouter.h"
#include "app/TintoraRouter.h"
#include "collage/COLPickerController.h"
#include "content/VRNPromoArtworkManager.h"
#include "photoeditor/CropViewController.h"
#include "platform/foundation/Log.h"
#include "routing/MediaPickerPresenter.h"
#include "routing/RoutingInfo.h"
#include "selectivecolor/TNEditingViewController.h"
#include "tests/app/RouterTestSupport.h"
#include "tests/support/RecordingRouter.h"

namespace tintora::routertest {
namespace {

using platform::foundation::Value;

// Finds the view carrying `identifier` in a tree.
ui::ViewPtr findView(const ui::ViewPtr& root, const std::string& identifier) {
    if (!root) return nullptr;
    // The node is tested before its subviews and the walk goes depth first, so if an identifier
    // occurs twice the first one met on that path wins.
    if (root->accessibilityIdentifier == identifier) return root;
    for (auto& sub : root->subviews())
        if (auto v = findView(sub, identifier)) return v;
    return nullptr;
}

class RouterChain : public RouterFixture {
protected:
    std::filesystem::path library;
    std::shared_ptr<ALLPickerRouter> picker;

    // The base set-up must run first because it builds `home` and `nav`. The photos are written
    // before the library is pointed at their folder, so that its scan finds them. The base
    // tear-down clears the root path again.
    void SetUp() override {
        RouterFixture::SetUp();
        library = h.sandbox() / "TestLibrary";
        // Orientation 6 means the stored pixels need a quarter turn clockwise to stand upright, so
        // this landscape file shows as a 3024 x 4032 portrait, with its red quarter moving from
        // top left to top right.
        writeFile(library / "portrait.jpg", jpegWithOrientation(plainPhoto(4032, 3024, true), 6));
        writeFile(library / "small.jpg", jpegWithOrientation(plainPhoto(512, 512), 1));
        platform::photos::PhotoLibrary::shared().setRootPath(library);
        picker = std::make_shared<ALLPickerRouter>();
    }

    // Without a type the chain gets a routing info that carries none, which is how a test asks for
    // a pick that sends no picker events.
    void startPick(std::optional<NewProjectType> type) {
        auto info = type ? RoutingInfo::withType(*type) : RoutingInfo::create();
        picker->routingViewController(home, info);
        h.advance(1);
    }
    // Taps the grid cell of the file `name` in the picker on screen.
    void pick(const std::string& name) {
        // A failed ASSERT or FAIL in this helper ends only the helper, not the calling test, so
        // the test's own checks still run afterwards.
        auto screen = picker->pickerPresenter->picker();
        ASSERT_TRUE(screen);
        ASSERT_EQ(presentedOver(home), screen);
        const auto& items = screen->items();
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i]->originalFilename() == name) {
                // Calls the grid's selection handler directly, without a simulated touch. The
                // position in `items` serves as the row in section 0, so the two must keep the
                // same order.
                screen->collectionViewDidSelectItemAtIndexPath(screen->gridView().get(),
                                                               ui::IndexPath(0, static_cast<int>(i)));
                h.advance(2);
                return;
            }
        }
        FAIL() << "no grid item " << name;
    }
};

TEST_F(RouterChain, PickCropSkipOpensTheSelectiveColourEditorOnANewProject) {
    // The chain is nested from the inside out: the picker hands over to the crop step, which hands
    // over to the editor step.
    picker->setNextRouter(std::make_shared<CropRouter>(std::make_shared<TintoraRouter>()));
    startPick(NewProjectType::Tintora);
    auto opened = h.eventsNamed("PICKER_SCREEN");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].attributes.at(RoutingKey::kType).toString(), "TINTORA");

    pick("portrait.jpg");
    auto selected = h.eventsNamed("PHOTO_SELECTED");
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0].attributes.at(RoutingKey::kType).toString(), "TINTORA");
    EXPECT_FALSE(presentedOver(home));
    auto crop = std::dynamic_pointer_cast<CropViewController>(nav->topViewController());
    ASSERT_TRUE(crop);
    // The EXIF-rotated 4032 x 3024 photo arrives upright, 2048 on its longer side.
    ASSERT_TRUE(crop->media());
    // Turned upright the photo is 3024 x 4032. Bringing the longer side to 2048 scales the shorter
    // one to 3024 * 2048 / 4032 = 1536.
    EXPECT_EQ(crop->media()->pixelWidth(), 1536);
    EXPECT_EQ(crop->media()->pixelHeight(), 2048);
    EXPECT_TRUE(home->view()->userInteractionEnabled);

    auto skip = std::dynamic_pointer_cast<ui::Button>(findView(crop->view(), "skipAction"));
    ASSERT_TRUE(skip);
    skip->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    h.advance(2);

    // The crop screen must be gone once the editor opens, so going back from the editor leads to
    // home and not to the crop step.
    EXPECT_EQ(stackNames(), (std::vector<std::string>{"root", "home", "TNEditingViewController"}));
    auto editor = std::dynamic_pointer_cast<TNEditingViewController>(nav->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->segmentationMask);
    auto project = ProjectManager::shared().activeProject();
    ASSERT_TRUE(project);
    EXPECT_EQ(ProjectManager::shared().getActiveProjectTypeByValue(), "TINTORA");
    // The fixture resets the project manager before each test, so a count of one means this run
    // created exactly one project.
    EXPECT_EQ(ProjectManager::shared().allProjets().size(), 1u);
    auto started = h.eventsNamed("PROJECT_STARTED");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].attributes.size(), 2u);
    EXPECT_EQ(started[0].attributes.at("NEW").toString(), "YES");
    EXPECT_EQ(started[0].attributes.at(RoutingKey::kType).toString(), "TINTORA");
}

TEST_F(RouterChain, PickedPhotosArriveUprightAtTheFixedSize) {
    auto step = std::make_shared<testing::RecordingRouter>();
    picker->setNextRouter(step);
    struct Case {
        const char* file;
        int w, h;
        bool redTopRight;
    } cases[] = {{"portrait.jpg", 1536, 2048, true}, {"small.jpg", 2048, 2048, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        startPick(std::nullopt);
        // The 512 x 512 file is enlarged to reach the fixed size, four times on each side, while
        // the portrait one is reduced.
        pick(c.file);
        ASSERT_TRUE(step->image);
        EXPECT_EQ(step->image->pixelWidth(), c.w);
        EXPECT_EQ(step->image->pixelHeight(), c.h);
        EXPECT_EQ(step->image->orientation(), gfx::Orientation::Up);
        EXPECT_EQ(step->image->scale(), 1.0);
        if (c.redTopRight) {
            // The stored top-left corner shows at the top right once turned upright.
            auto p = step->image->pixelAt(c.w - 10, 10);
            // Pixels are stored blue, green, red, alpha, so index 2 is red. The painted quarter
            // has red 230 and the rest 40; the wide limits leave room for JPEG loss and scaling.
            EXPECT_GT(p[2], 180);
            auto q = step->image->pixelAt(10, 10);
            EXPECT_LT(q[2], 100);
        }
        EXPECT_EQ(step->presenting, home);
    }
    // A chain started without a type routes but sends no picker events.
    EXPECT_TRUE(h.eventsNamed("PICKER_SCREEN").empty());
    EXPECT_TRUE(h.eventsNamed("PHOTO_SELECTED").empty());
}

TEST_F(RouterChain, CancelEndsTheChainQuietly) {
    auto step = std::make_shared<testing::RecordingRouter>();
    picker->setNextRouter(step);
    startPick(NewProjectType::Edit);
    auto screen = picker->pickerPresenter->picker();
    ASSERT_TRUE(screen);
    screen->cancelPressed();
    h.advance(2);
    EXPECT_EQ(step->calls, 0);
    EXPECT_FALSE(presentedOver(home));
    EXPECT_TRUE(home->view()->userInteractionEnabled);
    // The opening event goes out when the picker appears, so a cancelled pick still counts one,
    // while the selection event needs a photo.
    EXPECT_EQ(h.eventsNamed("PICKER_SCREEN").size(), 1u);
    EXPECT_TRUE(h.eventsNamed("PHOTO_SELECTED").empty());
    // The next tap starts a new pick.
    startPick(NewProjectType::Edit);
    // The same router is used again with no new set-up, so a cancel must leave it able to present
    // another picker.
    EXPECT_TRUE(std::dynamic_pointer_cast<platform::photos::PhotoPickerViewController>(presentedOver(home)));
}

// Photos a user's library really holds: damaged, extreme in shape or size, transparent.
TEST_F(RouterChain, PickedPhotosOfEveryShapeOpenAndOnlyUnusableOnesGetTheirOwnMessage) {
    // A PNG whose left half is fully transparent and right half opaque blue.
    std::vector<std::uint8_t> clear(std::size_t(64) * 32 * 4, 0);
    // The buffer starts as all zeros, which is fully transparent, so only the right half needs
    // filling.
    for (int y = 0; y < 32; ++y)
        for (int x = 32; x < 64; ++x) {
            auto* p = &clear[(std::size_t(y) * 64 + x) * 4];
            p[0] = 220, p[3] = 255;
        }
    writeFile(library / "clear.png", gfx::ImageCodec::pngData(gfx::Image::create(64, 32, std::move(clear))));
    writeFile(library / "wide.png", gfx::ImageCodec::pngData(plainPhoto(10000, 1)));
    writeFile(library / "tall.png", gfx::ImageCodec::pngData(plainPhoto(1, 10000)));
    // 30 x 3000 shrinks by 2048 / 3000 to a width of 20.48, delivered as 20. By the same rule a
    // 10000 x 1 photo would be about 0.2 pixels thick.
    writeFile(library / "strip.png", gfx::ImageCodec::pngData(plainPhoto(30, 3000)));
    auto jpeg = jpegWithOrientation(plainPhoto(300, 200), 1);
    jpeg.resize(jpeg.size() / 2);
    writeFile(library / "truncated.jpg", jpeg);
    // Only the header of a 12000 x 9000 photo: the reduced decode finds nothing behind it.
    auto huge = gfx::ImageCodec::pngData(plainPhoto(2, 2));
    const std::uint32_t w = 12000, hgt = 9000;
    for (int i = 0; i < 4; ++i) {
        // In a PNG the width occupies bytes 16 to 19 and the height bytes 20 to 23, high byte
        // first. 12000 is 0x2EE0, so its four bytes become 00 00 2E E0.
        huge[16 + i] = std::uint8_t(w >> (24 - 8 * i));
        huge[20 + i] = std::uint8_t(hgt >> (24 - 8 * i));
    }
    writeFile(library / "huge.png", huge);
    platform::photos::PhotoLibrary::shared().setRootPath(library); // rescans

    struct Case {
        const char* file;
        int width, height; // of the delivered photo; 0 when nothing is delivered
        const char* alert; // the title the user sees, if any
    };
    const Case cases[] = {
        // A sliver no one could see or paint (it would open one pixel thick) is unusable.
        {"wide.png", 0, 0, MediaPickerPresenter::kUnreadableTitle},
        {"tall.png", 0, 0, MediaPickerPresenter::kUnreadableTitle},
        {"strip.png", 20, 2048, nullptr},
        {"clear.png", 2048, 1024, nullptr},
        {"truncated.jpg", 0, 0, MediaPickerPresenter::kUnreadableTitle},
        {"huge.png", 0, 0, MediaPickerPresenter::kUnreadableTitle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A fresh recorder for each file starts the call count at zero and keeps an image from an
        // earlier case out of the checks.
        auto step = std::make_shared<testing::RecordingRouter>();
        picker->setNextRouter(step);
        startPick(NewProjectType::Tintora);
        pick(c.file);
        auto alert = alertOn(home);
        EXPECT_EQ(step->calls, c.width ? 1 : 0);
        if (c.width) {
            ASSERT_TRUE(step->image);
            EXPECT_EQ(step->image->pixelWidth(), c.width);
            EXPECT_EQ(step->image->pixelHeight(), c.height);
            EXPECT_FALSE(alert);
        } else {
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->title(), c.alert);
            // The alert has to be closed before the next case, which expects the picker to be what
            // is presented over home.
            alert->chooseAction(alert->actions().front());
            h.advance(1);
        }
        EXPECT_TRUE(home->view()->userInteractionEnabled);
        if (std::string(c.file) == "clear.png") {
            // Transparent pixels became white once, at import; opaque ones kept their colour.
            const std::uint8_t* left = step->image->pixelAt(100, 512);
            const std::uint8_t* right = step->image->pixelAt(1900, 512);
            // Four bytes add up to 1020 only if each is 255, so one sum proves opaque white. The
            // sample points lie far from the seam at x = 1024, where scaling could blend the
            // halves.
            EXPECT_EQ(int(left[0]) + left[1] + left[2] + left[3], 4 * 255);
            EXPECT_GT(right[0], 200);
            EXPECT_LT(right[1], 10);
            EXPECT_EQ(right[3], 255);
        }
    }
}

TEST_F(RouterChain, AStickerPackScreenIsTakenOffTheStackBeforeTheNextStep) {
    auto step = std::make_shared<testing::RecordingRouter>();
    picker->setNextRouter(step);
    nav->setViewControllers(
        {nav->viewControllers()[0], ui::make<NamedScreen>("VRNArtWorkViewController"), home});
    h.advance(1);
    std::vector<std::string> lines;
    platform::foundation::log::setSink(
        [&](platform::foundation::log::Level, const std::string& l) { lines.push_back(l); });
    startPick(NewProjectType::PhotoPop);
    pick("small.jpg");
    // The sink captures the local `lines` by reference, so it must be removed before the test
    // returns, or later log calls would write to a destroyed vector.
    platform::foundation::log::setSink({});
    EXPECT_EQ(step->calls, 1);
    EXPECT_EQ(stackNames(), (std::vector<std::string>{"root", "home"}));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "VRNArtWorkViewController => 1"), lines.end());
}

// A promotional sticker waits for the photo the editor will place it on: a pick keeps it for
// the editor, a picker that closes without a photo drops it.
TEST_F(RouterChain, APromotionalStickerWaitsForAPickAndGoesWhenThePickerCloses) {
    struct Case {
        const char* name;
        std::function<void()> close;
        bool kept;
        bool chainGoesOn;
    };
    // The dismissal pops the home screen, so it comes last.
    const std::vector<Case> cases = {
        {"a photo picked", [this] { pick("small.jpg"); }, true, true},
        {"the picker cancelled",
         [this] {
             // Cancelling goes through the picker's own button handler and needs clock time to
             // finish, whereas the dismissal case calls the router and is checked at once.
             picker->pickerPresenter->picker()->cancelPressed();
             h.advance(2);
         },
         false, true},
        {"the picker dismissed", [this] { picker->dismissMediaPicker(); }, false, false},
    };
    auto& holder = VRNPromoArtworkManager::shareInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto step = std::make_shared<testing::RecordingRouter>();
        picker->setNextRouter(step);
        auto promo = std::make_shared<VRNArtworkInfo>();
        promo->imgArtwork = plainPhoto(8, 8);
        holder.setInfoSelectedPromoArtwork(promo);
        startPick(NewProjectType::Edit);
        c.close();
        // Compares the pointers, so a kept sticker must be the very object set above and not an
        // equal copy.
        EXPECT_EQ(holder.infoSelectedPromoArtwork() == promo, c.kept);
        EXPECT_EQ(picker->nextRouter != nullptr, c.chainGoesOn);
        // The holder is a shared instance that outlives the test, so it is emptied to keep one
        // case's sticker from reaching the next.
        holder.setInfoSelectedPromoArtwork(nullptr);
    }
}

TEST_F(RouterChain, CollageStartScreenHoldsTheCollageRouter) {
    auto next = std::make_shared<testing::RecordingRouter>();
    // The router is a temporary and the test keeps no reference to it after the call. What is
    // compared below is the next step as held by the start screen itself.
    std::make_shared<COLPickerRouter>(next)->routingViewController(home, nullptr);
    h.advance(1);
    auto start = std::dynamic_pointer_cast<COLPickerController>(nav->topViewController());
    ASSERT_TRUE(start);
    EXPECT_EQ(start->router(), next);
}

} // namespace
} // namespace tintora::routertest
