/*
 * Gives photo tests a private folder, a virtual clock and files with known pixels, times and EXIF
 * data. PhotosTest points the shared sandbox and photo library at a new temporary folder, and
 * tests then fill lib through the builders, usually by passing an image through an encoder into
 * writeFile(). The library, run loop and decode cache are process-wide, so SetUp and TearDown
 * bring them to a known state in a fixed order.
 */
#pragma once
// A fresh sandbox and library folder per test, the virtual clock, and builders for real
// PNG and JPEG files (with EXIF orientation and capture date when asked).

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/photos/CloudAssetFetcher.h"
#include "platform/photos/PhotoDecodeCache.h"
#include "platform/photos/PhotoLibrary.h"
#include "tests/support/platform/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace photos_test {

namespace fs = std::filesystem;
using platform::foundation::Data;
using platform::graphics::ImagePtr;

// Opaque image; `colour(x, y)` gives {r, g, b}.
inline ImagePtr makeImage(int w, int h, const std::function<std::array<std::uint8_t, 3>(int, int)>& colour) {
    // Widening w first makes the whole product a std::size_t, so large sizes do not overflow int.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto c = colour(x, y);
            auto* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            // Pixels are stored blue, green, red, alpha, so the colour's first and last parts
            // change places.
            p[0] = c[2];
            p[1] = c[1];
            p[2] = c[0];
            p[3] = 255;
        }
    return platform::graphics::Image::create(w, h, std::move(px));
}

// Left half red, right half blue, as stored.
inline ImagePtr halves(int w, int h) {
    // The split is integer division: a width of 40 gives 20 red and 20 blue columns, a width of 5
    // gives 2 and 3.
    return makeImage(w, h, [w](int x, int) {
        return x < w / 2 ? std::array<std::uint8_t, 3>{255, 0, 0} : std::array<std::uint8_t, 3>{0, 0, 255};
    });
}

inline Data pngOf(const ImagePtr& image) {
    return platform::graphics::ImageCodec::pngData(image);
}

// A JPEG with an EXIF block holding the orientation and, optionally, DateTimeOriginal.
inline Data jpegWithExif(const ImagePtr& image, int orientation,
                         std::optional<std::string> date = std::nullopt) {
    Data jpeg = platform::graphics::ImageCodec::jpegData(image, 0.95);
    // A TIFF header: II for little-endian, the mark 0x2A, then offset 8, where the first directory
    // starts. Offsets below count from the first byte of this header.
    std::vector<std::uint8_t> tiff = {'I', 'I', 0x2A, 0, 8, 0, 0, 0};
    auto u16 = [&](int v) {
        tiff.push_back(v & 0xFF);
        tiff.push_back((v >> 8) & 0xFF);
    };
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            tiff.push_back((v >> (8 * i)) & 0xFF);
    };
    u16(date ? 2 : 1);
    u16(0x0112);
    u16(3);
    u32(1);
    u16(orientation);
    // A SHORT fills half of the four-byte value field, so two zero bytes complete it.
    u16(0);
    if (date) {
        u16(0x8769);
        u16(4);
        u32(1);
        // Offset of the EXIF directory: 8 for the header, 2 for the entry count, 24 for two
        // entries and 4 for the next-directory link make 38.
        u32(38);
    }
    // Zero means that no further directory follows.
    u32(0);
    if (date) {
        u16(1);
        u16(0x9003);
        u16(2);
        u32(20);
        // The text does not fit in the entry, so it lies after this directory: 38 + 2 + 12 + 4 =
        // 56.
        u32(56);
        u32(0);
        std::string d = *date;
        // Keeps the text at 19 characters, cutting or padding with zeros, so that with the closing
        // zero it matches the count of 20.
        d.resize(19);
        for (char c : d)
            tiff.push_back(static_cast<std::uint8_t>(c));
        tiff.push_back(0);
    }
    std::vector<std::uint8_t> app1 = {0xFF, 0xE1};
    // The segment length counts its own two bytes and the six of the Exif mark, but not the FF E1
    // marker. Without a date the TIFF part is 26 bytes, giving 34. It is written high byte first,
    // unlike the TIFF data.
    const std::size_t len = 2 + 6 + tiff.size();
    app1.push_back(static_cast<std::uint8_t>(len >> 8));
    app1.push_back(static_cast<std::uint8_t>(len & 0xFF));
    // The explicit length keeps both zero bytes, at which a plain C string would end.
    for (char c : std::string("Exif\0\0", 6))
        app1.push_back(static_cast<std::uint8_t>(c));
    app1.insert(app1.end(), tiff.begin(), tiff.end());
    // The first two bytes are the start-of-image marker, which has to stay in front.
    jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
    return jpeg;
}

inline void writeFile(const fs::path& path, const Data& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void writeText(const fs::path& path, const std::string& text) {
    writeFile(path, Data(text.begin(), text.end()));
}

// Sets a file's modification time to `seconds` since 1970.
inline void setFileTime(const fs::path& path, double seconds) {
    auto sys =
        std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<double>(seconds)));
    // File times use their own clock, whose epoch may differ from 1970, hence the conversion.
    fs::last_write_time(path, std::chrono::file_clock::from_sys(sys));
}

class PhotosTest : public ::testing::Test {
protected:
    // The sandbox and lib are siblings, so what the app writes for itself does not turn up among
    // the photos.
    void SetUp() override {
        auto& loop = platform::foundation::RunLoop::main();
        loop.useVirtualClock();
        loop.reset();
        m_folder.emplace("photos-test");
        dir = m_folder->path();
        platform::foundation::Sandbox::setRoot(dir / "sandbox");
        lib = dir / "lib";
        fs::create_directories(lib);
        library().setRootPath(lib);
        library().setAuthorizationStatus(platform::photos::AuthorizationStatus::Authorized);
        library().setPromptAnswer(platform::photos::AuthorizationStatus::Authorized);
        // Each test's files are its own: nothing decoded by an earlier test answers.
        platform::photos::PhotoDecodeCache::shared().clear();
    }
    // Background work finishes first, as it may still be reading from the folder, which is let go
    // last.
    void TearDown() override {
        platform::foundation::dispatch::settle();
        platform::photos::CloudAssetFetcher::setDownloader(nullptr);
        platform::foundation::RunLoop::main().reset();
        m_folder.reset();
    }
    static platform::photos::PhotoLibrary& library() { return platform::photos::PhotoLibrary::shared(); }
    static void settle() { platform::foundation::dispatch::settle(); }

    fs::path dir;
    fs::path lib;

private:
    std::optional<platform_test::TempDir> m_folder;
};

} // namespace photos_test
