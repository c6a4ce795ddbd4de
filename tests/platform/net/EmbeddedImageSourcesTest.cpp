// Packaged image folders answering URL prefixes: names stay inside their folder, image
// headers above the size cap are refused, and the image library answers such URLs from
// the files without the network.

#include "platform/net/EmbeddedImageSources.h"
#include "platform/net/WebImageManager.h"

#include "platform/foundation/Dispatch.h"
#include "platform/graphics/ImageCodec.h"
#include "tests/support/platform/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using platform::net::EmbeddedImageSources;

std::vector<std::uint8_t> embeddedTestPng(int w, int h) {
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4, 200);
    return platform::graphics::ImageCodec::pngData(platform::graphics::Image::create(w, h, std::move(px)));
}

void writeBytes(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(EmbeddedImageSources, NamesStayInsideTheirFolder) {
    platform_test::TempDir root("tintora-embedded");
    const fs::path folder = root.path() / "content";
    writeBytes(folder / "filters" / "3" / "lookup03.png", embeddedTestPng(4, 4));
    writeBytes(root.path() / "secret.png", embeddedTestPng(4, 4));
    fs::create_symlink(root.path() / "secret.png", folder / "escape.png");
    fs::create_directory_symlink(root.path(), folder / "up");

    EmbeddedImageSources sources;
    sources.add("https://cdn.example.test/assets/", folder);
    struct Case {
        const char* url;
        bool answered;
    } cases[] = {
        {"https://cdn.example.test/assets/filters/3/lookup03.png", true},
        {"https://cdn.example.test/assets/filters/3/lookup03.png?v=2", true},
        {"https://cdn.example.test/assets/filters/%33/lookup03.png", true},
        {"https://cdn.example.test/assets/filters/3/missing.png", false},
        {"https://cdn.example.test/assets/../secret.png", false},
        {"https://cdn.example.test/assets/filters/%2e%2e/%2e%2e/../secret.png", false},
        {"https://cdn.example.test/assets//etc/passwd", false},
        {"https://cdn.example.test/assets/filters\\3\\lookup03.png", false},
        {"https://cdn.example.test/assets/escape.png", false},
        {"https://cdn.example.test/assets/up/secret.png", false},
        {"https://cdn.example.test/assets/", false},
        {"https://other.example.test/assets/filters/3/lookup03.png", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sources.fileForURL(c.url).has_value(), c.answered) << c.url;
    EXPECT_TRUE(sources.handles("https://cdn.example.test/assets/anything"));
    EXPECT_FALSE(sources.handles("https://cdn.example.test/other/"));
}

TEST(EmbeddedImageSources, HeadersAboveTheSizeCapAreRefusedBeforeDecoding) {
    EXPECT_FALSE(EmbeddedImageSources::exceedsSizeCap(embeddedTestPng(4096, 2)));
    EXPECT_TRUE(EmbeddedImageSources::exceedsSizeCap(embeddedTestPng(4097, 2)));
    // A PNG header that announces 100000 x 1 (the rest truncated) is refused as it stands.
    auto header = embeddedTestPng(1, 1);
    header.resize(33);
    header[16] = 0, header[17] = 1, header[18] = 0x86, header[19] = 0xA0;
    EXPECT_TRUE(EmbeddedImageSources::exceedsSizeCap(header));
    auto jpeg = platform::graphics::ImageCodec::jpegData(
        platform::graphics::Image::create(30, 20, std::vector<std::uint8_t>(30 * 20 * 4, 128)), 0.9);
    auto size = EmbeddedImageSources::probeImageSize(jpeg.data(), jpeg.size());
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, std::make_pair(30, 20));
    EXPECT_FALSE(EmbeddedImageSources::probeImageSize(header.data(), 10));
}

TEST(EmbeddedImageSources, TheImageLibraryAnswersMappedURLsFromTheFolder) {
    platform_test::TempDir root("tintora-embedded-load");
    writeBytes(root.path() / "a.png", embeddedTestPng(8, 6));
    auto& manager = platform::net::WebImageManager::shared();
    manager.resetForTesting();
    manager.addEmbeddedSource("https://packaged.example.test/", root.path());
    platform::graphics::ImagePtr got;
    std::string error = "none";
    manager.loadImageWithURL(
        "https://packaged.example.test/a.png", 0,
        [&](const platform::graphics::ImagePtr& image, const std::string& e, const std::string&) {
            got = image;
            error = e;
        });
    platform::foundation::dispatch::settle();
    ASSERT_TRUE(got) << error;
    EXPECT_EQ(got->pixelWidth(), 8);
    EXPECT_TRUE(manager.imageFromMemoryCache("https://packaged.example.test/a.png"));
    // A refused name fails without the network.
    manager.loadImageWithURL(
        "https://packaged.example.test/../a.png", 0,
        [&](const platform::graphics::ImagePtr& image, const std::string& e, const std::string&) {
            got = image;
            error = e;
        });
    platform::foundation::dispatch::settle();
    EXPECT_FALSE(got);
    EXPECT_FALSE(error.empty());
    manager.resetForTesting();
}

} // namespace
