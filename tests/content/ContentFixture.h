#pragma once
// A fresh sandbox, defaults and settings for the content tests, an in-memory database,
// plus real packs (zip archives of PNG lookup images, a property list, layouts, DejaVu
// fonts) and small images to serve from a local HTTPS server.

#include "content/ShopInfoCenter.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/JsonDocument.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/net/WebImageManager.h"
#include "platform/services/BuildSettings.h"
#include "platform/services/DataSnapshot.h"
#include "platform/services/Database.h"
#include "tests/support/FakeDatabaseBackend.h"
#include "tests/support/PackServer.h"
#include "tests/support/ZipFixtures.h"
#include "tests/support/platform/RealTimeBound.h"
#include "tests/support/platform/TestImages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

namespace content_test {

namespace fs = std::filesystem;

using platform_test::Rgba;
using platform_test::solidImage;

// A w x h image of noise (which does not compress).
inline platform::graphics::ImagePtr noiseImage(int w, int h) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    std::mt19937 rng(7);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = static_cast<std::uint8_t>(rng());
        px[i + 1] = static_cast<std::uint8_t>(rng());
        px[i + 2] = static_cast<std::uint8_t>(rng());
        px[i + 3] = 255;
    }
    return platform::graphics::Image::create(w, h, std::move(px));
}

inline std::string bytesOf(const std::vector<std::uint8_t>& v) {
    return std::string(v.begin(), v.end());
}

// Writes the three packs into `folder`: Autumn.zip (filters), Grid.zip (layouts),
// Sans.zip (fonts). Autumn's lookup images are noise, so it is a few hundred kilobytes.
inline void writePacks(const fs::path& folder) {
    using platform::graphics::ImageCodec;
    fs::create_directories(folder);
    auto lut = bytesOf(ImageCodec::pngData(noiseImage(256, 256)));
    auto lut2 = bytesOf(ImageCodec::pngData(solidImage(64, 64, {200, 120, 40})));
    zip_fixture::write(
        folder / "Autumn.zip",
        {zip_fixture::folder("Autumn/"),
         zip_fixture::file("Autumn/Autumn.plist",
                           "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>filters</key>"
                           "<array><string>lut1.png</string></array></dict></plist>"),
         zip_fixture::file("Autumn/lut1.png", lut, false), zip_fixture::file("Autumn/lut2.png", lut2)});
    zip_fixture::write(folder / "Grid.zip",
                       {zip_fixture::file("Grid/layouts.json", R"({"layouts":[{"cells":[[0,0,1,1]]}]})")});
    std::ifstream font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::string fontBytes((std::istreambuf_iterator<char>(font)), std::istreambuf_iterator<char>());
    zip_fixture::write(folder / "Sans.zip", {zip_fixture::file("Sans/DejaVuSans.ttf", fontBytes)});
}

// The node `json` at `path` as the bundled snapshot hands it out: read in place from a
// compact document, nothing built until asked.
inline platform::services::DataSnapshot documentNode(const std::string& json, const std::string& path) {
    auto parsed = platform::foundation::JsonDocument::parse(json);
    if (!parsed) return {};
    auto document = std::make_shared<const platform::foundation::JsonDocument>(std::move(*parsed));
    return platform::services::DataSnapshot(path,
                                            platform::services::DocumentNode{document, document->root()});
}

class ContentFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "tintora-content-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        m_root = templ;
        platform::foundation::Sandbox::setRoot(m_root / "sandbox");
        platform::foundation::Sandbox::setFreeSpaceOverride(4ull << 30);
        platform::foundation::RunLoop::main().reset();
        platform::foundation::UserDefaults::resetStandard();
        platform::services::BuildSettings::shared().reload();
        database = std::make_shared<tintora::testing::FakeDatabaseBackend>();
        platform::services::Database::database()->setBackend(database);
        platform::net::WebImageManager::shared().resetForTesting();
        tintora::ShopInfoCenter::shared().reset();
    }
    void TearDown() override {
        platform::foundation::dispatch::settle();
        tintora::ShopInfoCenter::shared().reset();
        platform::net::WebImageManager::shared().resetForTesting();
        platform::foundation::dispatch::settle();
        platform::foundation::RunLoop::main().reset();
        platform::foundation::Sandbox::setFreeSpaceOverride(std::nullopt);
        platform::services::BuildSettings::shared().reload();
        platform::foundation::UserDefaults::resetStandard();
        platform::foundation::Sandbox::setRoot({});
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    // Content from the local test server: its host allowed, its CA trusted.
    void trustTestServer() {
        auto& s = platform::services::BuildSettings::shared();
        s.setValue(platform::services::BuildSettings::kContentHostAllowList,
                   platform::foundation::Array{platform::foundation::Value(std::string("127.0.0.1"))});
        s.setValue(platform::services::BuildSettings::kContentServerCAFile,
                   test_support::PackServer::caFile().string());
        tintora::ShopInfoCenter::shared().reset();
    }
    // Runs main-queue work until `done()` or 15 s of real time (a bound for broken tests).
    static bool runMainUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + platform_test::realTimeBound(15);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (platform::foundation::RunLoop::main().runDue() == 0) std::this_thread::yield();
        }
        return true;
    }
    const fs::path& root() const { return m_root; }

    std::shared_ptr<tintora::testing::FakeDatabaseBackend> database;

private:
    fs::path m_root;
};

} // namespace content_test
