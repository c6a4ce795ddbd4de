#pragma once
// A launched headless app whose root is a navigation stack of one plain screen (an editor
// stand-in), the photo library authorised, plenty of free space and a fresh share manager.
// Helpers read the album "Tintora", the alerts on screen and the events of the run.

#include "projects/services/TintoraShareManager.h"

#include "tests/support/AppHarness.h"
#include "tests/support/platform/TestImages.h"

#include "platform/foundation/Sandbox.h"
#include "platform/graphics/Image.h"
#include "platform/photos/AccessSettings.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/services/screens/ShareSheet.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tintora::testing {

class SaveFixture : public ::testing::Test {
public:
    void SetUp() override {
        harness = std::make_unique<AppHarness>();
        harness->launch();
        harness->advance(10);
        TintoraShareManager::sharedInstance().reset();
        // A library of this test's own, whatever folder an earlier test pointed it at.
        platform::photos::PhotoLibrary::shared().setRootPath(harness->sandbox() / "TestPhotoLibrary");
        platform::foundation::Sandbox::setFreeSpaceOverride(std::uint64_t(1) << 34);
        setPhotoAccess(platform::photos::AuthorizationStatus::Authorized);
        nav = platform::ui::NavigationController::create();
        screen = platform::ui::make<platform::ui::ViewController>();
        nav->setViewControllers({screen});
        harness->window().setRootViewController(nav);
        harness->advance(1);
    }
    void TearDown() override {
        TintoraShareManager::sharedInstance().reset();
        platform::services::ShareSheet::setFilesFolder({});
        platform::foundation::Sandbox::setFreeSpaceOverride(std::nullopt);
        platform::photos::PhotoLibrary::shared().setRootPath({});
        nav.reset();
        screen.reset();
        harness.reset();
    }

    static void setPhotoAccess(platform::photos::AuthorizationStatus status) {
        platform::photos::AccessSettings::shared().setPhotoStatus(status);
    }
    // 150 MiB free: below what a save needs.
    static void setLowStorage() { platform::foundation::Sandbox::setFreeSpaceOverride(150ull << 20); }

    static platform::graphics::ImagePtr image(int w, int h, std::uint8_t red = 200) {
        return platform_test::solidImage(w, h, {red, 20, 10});
    }

    // The files of the album "Tintora" in the photo library.
    static std::vector<std::filesystem::path> albumFiles() {
        std::vector<std::filesystem::path> files;
        auto album = platform::photos::PhotoLibrary::shared().rootPath() / "Tintora";
        std::error_code ec;
        for (auto& entry : std::filesystem::directory_iterator(album, ec))
            if (entry.is_regular_file()) files.push_back(entry.path());
        return files;
    }

    // The top of the presentation chain above `vc`.
    static platform::ui::ViewControllerPtr topPresented(const platform::ui::ViewControllerPtr& vc) {
        auto top = vc;
        while (top && top->presentedViewController())
            top = top->presentedViewController();
        return top;
    }
    std::shared_ptr<platform::ui::AlertController> alertOnScreen() const {
        return std::dynamic_pointer_cast<platform::ui::AlertController>(topPresented(nav));
    }
    std::shared_ptr<platform::services::ShareSheet> shareSheetOnScreen() const {
        return std::dynamic_pointer_cast<platform::services::ShareSheet>(topPresented(nav));
    }
    std::vector<platform::services::AnalyticsEvent> events(const std::string& name) const {
        return harness->eventsNamed(name);
    }

    std::unique_ptr<AppHarness> harness;
    std::shared_ptr<platform::ui::NavigationController> nav;
    platform::ui::ViewControllerPtr screen;
};

// The attribute as text, or "<none>".
inline std::string attribute(const platform::services::AnalyticsEvent& e, const std::string& key) {
    auto it = e.attributes.find(key);
    return it == e.attributes.end() ? "<none>" : it->second.toString();
}

} // namespace tintora::testing
