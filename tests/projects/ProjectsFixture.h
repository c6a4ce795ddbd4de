#pragma once
// A fresh sandbox (and store) per test, the virtual clock, a fixed date that the test
// can move, a small default palette, and the registry, preference and contexts reset.

#include "projects/model/CoreDataModels.h"
#include "projects/services/ProjectManager.h"
#include "projects/services/TintoraProject.h"
#include "projects/services/UserPreference.h"
#include "vrnkit/VRKeyedContext.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/WallClock.h"
#include "platform/graphics/Image.h"
#include "tests/support/platform/TempDir.h"
#include "tests/support/platform/TestImages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace tintora::testing {

namespace fs = std::filesystem;
namespace foundation = platform::foundation;

inline void useSandbox(const fs::path& root) {
    foundation::Sandbox::setRoot(root);
    foundation::UserDefaults::resetStandard();
    vrnkit::VRKeyedContext::sharedInstance().reset();
    ProjectManager::shared().reset();
    UserPreference::resetDefaultPreference();
}

using platform_test::Rgba;
using platform_test::solidImage;

// A new project as the app leaves it after its first save: every file its kind needs on
// disk, so its record is stored.
inline ProjectPtr storedWithFiles(ProjectPtr project) {
    auto image = solidImage(8, 8, {3, 2, 1});
    project->setOriginalImage(image);
    // A collage is stored with its picture, a selective-colour project with its result too.
    if (project->projectType() == ProjectTypeCollage || project->projectType() == ProjectTypeTintora)
        project->saveProjectImageOnMain(image);
    if (auto tintora = std::dynamic_pointer_cast<TintoraProject>(project))
        tintora->saveEditedImageOnMain(image);
    project->saveThumbImageOnMain(image);
    project->save();
    return project;
}

class ProjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder.emplace("projects-test");
        m_root = m_folder->path();
        foundation::RunLoop::main().useVirtualClock();
        setDate(1'700'000'000);
        writePalette(m_root / "bundle", 10);
        foundation::Bundle::setMainPath(m_root / "bundle");
        foundation::Sandbox::setFreeSpaceOverride(std::uint64_t(1) << 34);
        useSandbox(m_root / "sandbox");
    }
    void TearDown() override {
        foundation::dispatch::settle();
        useSandbox({});
        foundation::Bundle::setMainPath({});
        foundation::Sandbox::setFreeSpaceOverride(std::nullopt);
        foundation::WallClock::setNowFunction({});
        m_folder.reset();
    }
    void setDate(double seconds) { foundation::WallClock::setFixedDate(foundation::Date{seconds}); }
    static void writePalette(const fs::path& dir, int count) {
        fs::create_directories(dir);
        foundation::Array codes;
        for (int i = 0; i < count; ++i) {
            char hex[32];
            std::snprintf(hex, sizeof hex, "%02X%02X%02X", (10 * i) & 0xFF, (255 - 10 * i) & 0xFF,
                          (7 * i) & 0xFF);
            codes.emplace_back(std::string(hex));
        }
        foundation::PropertyList::writeFile(dir / "TNColorProperties.plist",
                                            foundation::Dictionary{{"ColorCodes", codes}});
    }
    // Reopens the store as a new launch would: new context, new registry list.
    void relaunch() {
        foundation::dispatch::settle();
        useSandbox(m_root / "sandbox");
    }
    fs::path documents() const { return m_root / "sandbox" / "Documents"; }

    std::optional<platform_test::TempDir> m_folder;
    fs::path m_root;
};

} // namespace tintora::testing
