#pragma once
// Shared set-up of the router tests: a launched headless app whose root navigation stack is
// (root, home), plenty of free storage, and mask generators with a fixed segmentation.

#include "app/MaskGeneratorProvider.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "projects/services/ProjectManager.h"
#include "tests/support/AppHarness.h"
#include "tests/support/platform/TestImages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tintora::routertest {

namespace gfx = platform::graphics;
namespace ui = platform::ui;

// A screen that only has a name.
class NamedScreen : public ui::ViewController {
public:
    explicit NamedScreen(std::string n) : name(std::move(n)) {}
    std::string name;
    std::string className() const override { return name; }
};

// A plain photo of one colour; `topLeftRed` paints the stored top-left quarter red so where
// it lands tells how the pixels were turned.
inline gfx::ImagePtr plainPhoto(int w, int h, bool topLeftRed = false,
                                gfx::Orientation o = gfx::Orientation::Up) {
    auto photo = platform_test::solidImage(w, h, {40, 60, 200});
    if (topLeftRed) photo = platform_test::withRect(photo, 0, 0, w / 2, h / 2, {230, 60, 0});
    return o == gfx::Orientation::Up ? photo : photo->withOrientation(o);
}

// The JPEG bytes of `image` with an EXIF APP1 segment carrying `exifOrientation`.
inline std::vector<std::uint8_t> jpegWithOrientation(const gfx::ImagePtr& image, int exifOrientation) {
    auto encoded = gfx::ImageCodec::encodeJPEG(image, 0.9);
    const std::vector<std::uint8_t>& jpeg = encoded.bytes;
    // "Exif\0\0", a little-endian TIFF header and one IFD entry: Orientation (0x0112), SHORT.
    std::vector<std::uint8_t> exif = {'E', 'x',  'i',  'f',  0,
                                      0,   'I',  'I',  0x2A, 0,
                                      8,   0,    0,    0,    1,
                                      0,   0x12, 0x01, 3,    0,
                                      1,   0,    0,    0,    static_cast<std::uint8_t>(exifOrientation),
                                      0,   0,    0,    0,    0,
                                      0,   0};
    std::uint16_t len = static_cast<std::uint16_t>(exif.size() + 2);
    std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + 2); // SOI
    out.push_back(0xFF);
    out.push_back(0xE1);
    out.push_back(static_cast<std::uint8_t>(len >> 8));
    out.push_back(static_cast<std::uint8_t>(len & 0xFF));
    out.insert(out.end(), exif.begin(), exif.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

inline void writeFile(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The grey value of the centre pixel of a mask.
inline int centreValue(const gfx::ImagePtr& mask) {
    auto p = mask->pixelAt(mask->pixelWidth() / 2, mask->pixelHeight() / 2);
    return p[1];
}

inline gfx::ImagePtr samplePhoto(const std::string& name) {
    return gfx::ImageCodec::decodeFile(std::string(TINTORA_RESOURCES_DIR) + "/SamplePhotos/" + name).image;
}

class RouterFixture : public ::testing::Test {
protected:
    testing::AppHarness h;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<NamedScreen> home;
    // How many masks were asked for.
    int maskRequests = 0;

    void SetUp() override {
        h.launch();
        ProjectManager::shared().reset();
        platform::foundation::Sandbox::setFreeSpaceOverride(std::uint64_t(8) << 30);
        // A segmentation that finds no subject: an all-dark raw mask, which thresholding
        // turns into "all subject" and which otherwise stays "all background".
        MaskGeneratorProvider::setFactory([this] {
            auto g = MaskGenerator::create();
            g->setSegmentation([this](const gfx::ImagePtr& image) {
                ++maskRequests;
                return solidBlack(image->pixelWidth(), image->pixelHeight());
            });
            return g;
        });
        nav = ui::NavigationController::create();
        home = ui::make<NamedScreen>("home");
        nav->setViewControllers({ui::make<NamedScreen>("root"), home});
        h.window().setRootViewController(nav);
        h.advance(1);
    }
    void TearDown() override {
        platform::foundation::Sandbox::setFreeSpaceOverride(std::nullopt);
        MaskGeneratorProvider::setFactory({});
        platform::photos::PhotoLibrary::shared().setRootPath({});
        ProjectManager::shared().reset();
    }

    static gfx::ImagePtr solidBlack(int w, int h) { return platform_test::solidImage(w, h, {0, 0, 0}); }

    std::vector<std::string> stackNames() const {
        std::vector<std::string> out;
        for (auto& vc : nav->viewControllers())
            out.push_back(vc->className());
        return out;
    }
    // The screen presented over `vc`: a screen inside a navigation stack presents from the
    // stack, as the platform does.
    static ui::ViewControllerPtr presentedOver(const ui::ViewControllerPtr& vc) {
        ui::ViewController* host = vc.get();
        while (host->parentViewController())
            host = host->parentViewController();
        return host->presentedViewController();
    }
    // The alert presented over `vc`, if any.
    static std::shared_ptr<ui::AlertController> alertOn(const ui::ViewControllerPtr& vc) {
        return std::dynamic_pointer_cast<ui::AlertController>(presentedOver(vc));
    }
};

} // namespace tintora::routertest
