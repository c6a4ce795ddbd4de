// Packaged image folders answering URL prefixes: names stay inside their folder, and the
// image library answers such URLs from the files without the network, refusing a picture
// whose header is above its size cap.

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

// Encodes a w by h picture whose bytes are all 200, four per pixel. The cast comes first so the
// product is worked out in size_t rather than int.
std::vector<std::uint8_t> embeddedTestPng(int w, int h) {
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4, 200);
    return platform::graphics::ImageCodec::pngData(platform::graphics::Image::create(w, h, std::move(px)));
}

// The parent folders are made first because ofstream does not create them. The stream is a
// temporary, so the file is closed when the statement ends and can be read straight after.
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
    // Both links put the outside file within reach of a name that has no dots in it, so a check of
    // the text alone would let escape.png and up/secret.png through.
    fs::create_symlink(root.path() / "secret.png", folder / "escape.png");
    fs::create_directory_symlink(root.path(), folder / "up");

    EmbeddedImageSources sources;
    sources.add("https://cdn.example.test/assets/", folder);
    // The answered names show that a query is dropped and escapes are decoded: %33 is "3". So
    // %2e%2e has to count as "..". After the prefix, "//etc/passwd" leaves "/etc/passwd", an
    // absolute path that would replace the folder if simply joined to it.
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
    // Handling goes by the prefix alone: there is no file called "anything", yet the URL is still
    // claimed.
    EXPECT_TRUE(sources.handles("https://cdn.example.test/assets/anything"));
    EXPECT_FALSE(sources.handles("https://cdn.example.test/other/"));
}

TEST(EmbeddedImageSources, TheImageLibraryAnswersMappedURLsFromTheFolder) {
    platform_test::TempDir root("tintora-embedded-load");
    writeBytes(root.path() / "a.png", embeddedTestPng(8, 6));
    // One pixel over the cap in width and only two rows high, so the file passes the limit on a
    // single side while staying small.
    writeBytes(root.path() / "wide.png",
               embeddedTestPng(platform::net::WebImageManager::kMaxImageSide + 1, 2));
    auto& manager = platform::net::WebImageManager::shared();
    // The manager is shared by the whole process, hence the reset both here and at the end.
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
    // The callback writes to locals by reference, so the queues must settle before those are read
    // or go out of scope.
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
    // The image from the first load was still in got, so a null here also proves that this
    // callback ran.
    EXPECT_FALSE(got);
    EXPECT_FALSE(error.empty());
    // A picture above the size cap is refused before it is decoded.
    manager.loadImageWithURL(
        "https://packaged.example.test/wide.png", 0,
        [&](const platform::graphics::ImagePtr& image, const std::string& e, const std::string&) {
            got = image;
            error = e;
        });
    platform::foundation::dispatch::settle();
    EXPECT_FALSE(got);
    // Since got was already null, the exact message is what tells this refusal from the previous
    // one or from a missing file.
    EXPECT_EQ(error, "the image is larger than the size limit");
    manager.resetForTesting();
}

} // namespace
