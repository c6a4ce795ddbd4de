// A picked photo is decoded once: from the pick to the hand-over (the single-item picker the
// editors open with, the collage's picker through Done), and not again when picked again
// while its copy is kept. The pictures handed on keep their sizes and come upright.

#include "mediapicker/VRNMediaPickerController.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Trace.h"
#include "platform/photos/PhotoDecodeCache.h"
#include "platform/photos/PhotoLibrary.h"
#include "routing/MediaPickerPresenter.h"
#include "routing/PickerMedia.h"
#include "tests/app/RouterTestSupport.h"

#include <atomic>
#include <map>

namespace tintora::routertest {
namespace {

namespace ph = platform::photos;
using mediapicker::MediaPtr;
using mediapicker::VRNMediaPickerController;

// Counts the decodes of image files (full and reduced) while it lives.
class PickDecodeCounter {
public:
    PickDecodeCounter() {
        platform::foundation::log::setSink([this](platform::foundation::log::Level, const std::string& line) {
            if (line.find("trace decode ") != std::string::npos ||
                line.find("trace decode.scaled ") != std::string::npos)
                ++m_count;
        });
        platform::foundation::trace::setEnabled(true);
    }
    ~PickDecodeCounter() {
        platform::foundation::trace::setEnabled(false);
        platform::foundation::log::setSink({});
    }
    int count() const { return m_count; }

private:
    std::atomic<int> m_count{0};
};

class HandOverRecorder : public MediaPickerDelegate {
public:
    void didFinishPickingWithMedia(const std::vector<PickerMediaPtr>& media) override {
        results.push_back(media);
    }
    void pickedPhotoAhead(const gfx::ImagePtr& image) override { ahead.push_back(image); }
    std::vector<std::vector<PickerMediaPtr>> results;
    std::vector<gfx::ImagePtr> ahead;
};

// The collage's side of its picker: the image feed and the hand-over at Done.
class CollagePickHost : public ui::ViewController,
                        public mediapicker::VRNMediaPickerControllerDelegate,
                        public mediapicker::CollagePickerDelegate {
public:
    void mediaPickerDidFinishPickingMediaWithInfo(VRNMediaPickerController*,
                                                  const std::vector<MediaPtr>& media) override {
        delivered = media;
        if (onDelivered) onDelivered();
    }
    void addImageWithDegradedImage(const gfx::ImagePtr& image, const std::string& id) override {
        feed.push_back({"add:" + id, image});
    }
    void updateImagWithFullResImage(const gfx::ImagePtr& image, const std::string& id) override {
        feed.push_back({"update:" + id, image});
        finals[id] = image;
    }
    void removeImageForIdentifier(const std::string&) override {}
    std::vector<std::pair<std::string, gfx::ImagePtr>> feed;
    std::map<std::string, gfx::ImagePtr> finals;
    std::vector<MediaPtr> delivered;
    std::function<void()> onDelivered;
};

// Where the stored top-left quarter (painted red) shows on the upright picture.
std::string redQuarterAt(const gfx::ImagePtr& image) {
    const int w = image->pixelWidth(), h = image->pixelHeight();
    const std::pair<int, int> probes[] = {
        {w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
    const char* names[] = {"top-left", "top-right", "bottom-left", "bottom-right"};
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t* p = image->pixelAt(probes[i].first, probes[i].second);
        if (p[2] > 150 && p[0] < 100) return names[i];
    }
    return "none";
}

class PickedPhotoDecodeTest : public RouterFixture {
protected:
    void SetUp() override {
        RouterFixture::SetUp();
        MediaPickerPresenter::resetRunForTesting();
        lib = h.sandbox() / "PickLibrary";
        // Larger than both working sizes, so every path decodes reduced; "turned.jpg" is stored
        // landscape and shown portrait (EXIF 6: turned clockwise).
        writeFile(lib / "wide.jpg", jpegWithOrientation(plainPhoto(2400, 1800, true), 1));
        writeFile(lib / "turned.jpg", jpegWithOrientation(plainPhoto(2400, 1800, true), 6));
        // Smaller than both: decoded whole (and enlarged by the single-item picker).
        writeFile(lib / "small.jpg", jpegWithOrientation(plainPhoto(900, 600, true), 1));
        ph::PhotoLibrary::shared().setRootPath(lib);
        ph::PhotoLibrary::shared().setAuthorizationStatus(ph::AuthorizationStatus::Authorized);
    }

    // The single-item picker as the editors' routers present it, its grid shown (the grid's
    // own thumbnails are decoded here, before any pick).
    struct SinglePicker {
        std::shared_ptr<MediaPickerPresenter> presenter;
        std::shared_ptr<HandOverRecorder> delegate;
        std::shared_ptr<ph::PhotoPickerViewController> screen;
    };
    SinglePicker presentAlone() {
        SinglePicker p{MediaPickerPresenter::create(), std::make_shared<HandOverRecorder>(), nullptr};
        p.presenter->delegate = p.delegate;
        p.presenter->mediaFilter = PickerMediaType::image;
        p.presenter->selectionLimit = 1;
        p.presenter->presentPickerOn(home);
        h.advance(1);
        p.screen = p.presenter->picker();
        return p;
    }
    // Taps the photo named `name` in the picker's grid; false when it is not there.
    static bool tapPhoto(ph::PhotoPickerViewController& screen, const std::string& name) {
        for (std::size_t i = 0; i < screen.items().size(); ++i)
            if (screen.items()[i]->originalFilename() == name) {
                screen.collectionViewDidSelectItemAtIndexPath(screen.gridView().get(),
                                                              ui::IndexPath::forItem(static_cast<int>(i), 0));
                return true;
            }
        return false;
    }

    // Each name is one pick in its own single-item picker.
    std::vector<gfx::ImagePtr> pickAlone(const std::vector<std::string>& names, int& decodes) {
        std::vector<gfx::ImagePtr> out;
        for (const auto& name : names) {
            auto picker = presentAlone();
            if (!picker.screen) {
                ADD_FAILURE() << "no picker";
                return out;
            }
            PickDecodeCounter counter;
            if (!tapPhoto(*picker.screen, name)) {
                ADD_FAILURE() << "no " << name << " in the picker";
                return out;
            }
            h.advance(2);
            decodes += counter.count();
            const auto& results = picker.delegate->results;
            EXPECT_EQ(results.size(), 1u) << name;
            if (results.size() == 1 && results[0].size() == 1) out.push_back(results[0][0]->getImage());
        }
        return out;
    }

    // The collage's picker: every name is tapped in turn on the page (a second tap on a
    // picked photo unpicks it), then Done. Decodes are counted up to the hand-over.
    void pickForCollage(const std::vector<std::string>& taps, int& decodes) {
        collageHost = ui::make<CollagePickHost>();
        picker = VRNMediaPickerController::mediaPickerController(
            1, std::static_pointer_cast<mediapicker::VRNMediaPickerControllerDelegate>(collageHost));
        ASSERT_TRUE(picker);
        picker->setCollageDelegate(std::static_pointer_cast<mediapicker::CollagePickerDelegate>(collageHost));
        picker->setIImageLimit(9);
        picker->setImageSize({1024, 1024});
        picker->setPickerType(1);
        collageHost->addChildViewController(picker);
        picker->view()->setFrame(h.window().bounds());
        collageHost->view()->addSubview(picker->view());
        picker->didMoveToParentViewController(collageHost.get());
        h.window().setRootViewController(collageHost);
        h.advance(1); // the page's thumbnails
        auto page = picker->visiblePage();
        ASSERT_TRUE(page && page->albumModel);
        auto counter = std::make_shared<PickDecodeCounter>();
        int atHandOver = -1;
        collageHost->onDelivered = [&] { atHandOver = counter->count(); };
        for (const auto& name : taps) {
            int index = -1;
            for (int i = 0; i < static_cast<int>(page->albumModel->arrMediaModel.size()); ++i)
                if (page->albumModel->getMediaModelAtIndex(i)->getMediaAsset()->originalFilename() == name)
                    index = i;
            ASSERT_GE(index, 0) << name;
            page->collectionViewDidSelectItemAtIndexPath(page->collectionView.get(),
                                                         ui::IndexPath::forItem(index, 0));
            h.advance(0.5);
        }
        picker->btnDonePressed();
        h.advance(2);
        decodes += atHandOver;
    }

    std::filesystem::path lib;
    std::shared_ptr<CollagePickHost> collageHost;
    std::shared_ptr<VRNMediaPickerController> picker;
};

// A single photo's picture is read while the picker closes, not after, and the delegate hears
// of that very photo then (of a photo kept from the last pick, at once); it is handed on
// only once the picker has gone.
TEST_F(PickedPhotoDecodeTest, ASinglePhotoIsReadWhileThePickerCloses) {
    for (const char* pick : {"first", "again (kept)"}) {
        SCOPED_TRACE(pick);
        const bool kept = std::string(pick) != "first";
        auto [presenter, delegate, screen] = presentAlone();
        ASSERT_TRUE(screen);
        PickDecodeCounter counter;
        ASSERT_TRUE(tapPhoto(*screen, "wide.jpg"));
        // No clock time has passed: the picker is still closing, and the photo is known.
        platform::foundation::dispatch::settle();
        EXPECT_TRUE(presenter->picker());
        EXPECT_EQ(counter.count(), kept ? 0 : 1);
        EXPECT_TRUE(delegate->results.empty());
        ASSERT_EQ(delegate->ahead.size(), 1u);
        h.advance(2);
        EXPECT_FALSE(presenter->picker());
        ASSERT_EQ(delegate->results.size(), 1u);
        ASSERT_EQ(delegate->results[0].size(), 1u);
        // The photo heard of ahead is the very one handed on.
        EXPECT_EQ(delegate->results[0][0]->getImage(), delegate->ahead[0]);
        EXPECT_EQ(delegate->ahead[0]->pixelWidth(), 2048);
        EXPECT_EQ(counter.count(), kept ? 0 : 1);
        EXPECT_EQ(delegate->ahead.size(), 1u);
    }
}

TEST_F(PickedPhotoDecodeTest, EachPickedPhotoIsDecodedOnceAndHandedOnUprightAtItsSize) {
    struct Size {
        int w, h;
    };
    struct Case {
        const char* what;
        bool collage;
        std::vector<std::string> taps; // in the collage, a second tap unpicks
        int decodes;
        // Per photo handed on, in the order picked: its size and where the red quarter shows.
        std::map<std::string, std::pair<Size, const char*>> handed;
    } cases[] = {
        {"a single pick", false, {"wide.jpg"}, 1, {{"wide.jpg", {{2048, 1536}, "top-left"}}}},
        {"a single pick turned by EXIF",
         false,
         {"turned.jpg"},
         1,
         {{"turned.jpg", {{1536, 2048}, "top-right"}}}},
        {"a single pick smaller than the working size",
         false,
         {"small.jpg"},
         1,
         {{"small.jpg", {{2048, 1365}, "top-left"}}}},
        {"the same photo picked alone twice",
         false,
         {"turned.jpg", "turned.jpg"},
         1,
         {{"turned.jpg", {{1536, 2048}, "top-right"}}}},
        {"two photos picked for a collage",
         true,
         {"wide.jpg", "turned.jpg"},
         2,
         {{"wide.jpg", {{1024, 768}, "top-left"}}, {"turned.jpg", {{768, 1024}, "top-right"}}}},
        {"a collage photo picked, unpicked and picked again",
         true,
         {"turned.jpg", "turned.jpg", "turned.jpg"},
         1,
         {{"turned.jpg", {{768, 1024}, "top-right"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MediaPickerPresenter::resetRunForTesting();
        // Each case counts its decodes as a fresh process would make them (the decodes kept
        // from the case before would answer without one).
        ph::PhotoDecodeCache::shared().clear();
        int decodes = 0;
        std::map<std::string, gfx::ImagePtr> handed;
        if (!c.collage) {
            auto images = pickAlone(c.taps, decodes);
            ASSERT_EQ(images.size(), c.taps.size());
            for (std::size_t i = 0; i < images.size(); ++i)
                handed[c.taps[i]] = images[i];
            // Picked again, the photo is handed on as it was the first time.
            if (images.size() == 2) {
                EXPECT_EQ(images[0].get(), images[1].get());
            }
        } else {
            pickForCollage(c.taps, decodes);
            ASSERT_EQ(collageHost->delivered.size(), c.handed.size());
            for (const auto& m : collageHost->delivered) {
                const std::string name = m->getAsset()->originalFilename();
                const std::string id = m->getAsset()->localIdentifier();
                handed[name] = m->getMediaImage();
                // The import hands on the very picture the feed gave, and the feed gave a
                // degraded picture first.
                EXPECT_EQ(collageHost->finals[id].get(), handed[name].get()) << name;
                ASSERT_FALSE(collageHost->feed.empty());
                EXPECT_EQ(collageHost->feed.front().first.rfind("add:", 0), 0u);
            }
            picker.reset();
            collageHost.reset();
            h.window().setRootViewController(nav);
            h.advance(1);
        }
        EXPECT_EQ(decodes, c.decodes);
        for (const auto& [name, expected] : c.handed) {
            SCOPED_TRACE(name);
            auto image = handed[name];
            ASSERT_TRUE(image);
            EXPECT_EQ(image->pixelWidth(), expected.first.w);
            EXPECT_EQ(image->pixelHeight(), expected.first.h);
            EXPECT_EQ(image->orientation(), gfx::Orientation::Up);
            EXPECT_EQ(redQuarterAt(image), expected.second);
        }
    }
}

} // namespace
} // namespace tintora::routertest
