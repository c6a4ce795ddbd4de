// Encoders that hand their bytes on while they run: the pieces, joined, are exactly the file
// the one-piece encoder writes, and a sink that refuses stops the encode with an error.

#include "platform/graphics/ImageCodec.h"

#include <gtest/gtest.h>

#include <random>

using namespace platform::graphics;

namespace {

// Random pixels from a fixed seed, so each run encodes the same picture. Noise hardly compresses,
// which keeps the encoded output large for its size.
ImagePtr speckledImage(int w, int h, bool opaque) {
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    std::mt19937 rng(5);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        std::uint8_t a = opaque ? 255 : static_cast<std::uint8_t>(rng() & 0xFF);
        // Scaling by alpha keeps each colour no greater than its alpha, as premultiplied pixels
        // must be: 200 at alpha 128 is stored as 200 * 128 / 255 = 100.
        for (int c = 0; c < 3; ++c)
            px[i + c] = static_cast<std::uint8_t>((rng() & 0xFF) * a / 255); // premultiplied
        px[i + 3] = a;
    }
    return Image::create(w, h, std::move(px));
}

} // namespace

TEST(EncodeStreaming, PiecesJoinToTheOnePieceFile) {
    struct Case {
        const char* name;
        ImagePtr image;
        bool png;
    };
    const Case cases[] = {
        {"png opaque, many bands", speckledImage(700, 900, true), true},
        {"png translucent", speckledImage(301, 257, false), true},
        {"png 1x1", speckledImage(1, 1, false), true},
        {"jpeg many bands", speckledImage(700, 900, true), false},
        {"jpeg one band", speckledImage(40, 30, true), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> joined;
        int pieces = 0;
        // Copies each piece into joined before returning, so the encoder's buffer is not needed
        // afterwards.
        auto sink = [&](const std::uint8_t* d, std::size_t n) {
            joined.insert(joined.end(), d, d + n);
            ++pieces;
            return true;
        };
        std::string error =
            c.png ? ImageCodec::encodePNG(c.image, {}, sink) : ImageCodec::encodeJPEG(c.image, 1.0, sink);
        EXPECT_EQ(error, "");
        EXPECT_EQ(joined, c.png ? ImageCodec::pngData(c.image) : ImageCodec::jpegData(c.image, 1.0));
        // Applies to the 900-row pictures: at least five pieces show that the output was not held
        // back and passed on whole.
        if (c.image->pixelHeight() > 500) {
            EXPECT_GT(pieces, 4);
        }

        // A counter of its own: the error alone would not show whether the encoder went on calling
        // after the first refusal.
        int calls = 0;
        auto refusing = [&](const std::uint8_t*, std::size_t) {
            ++calls;
            return false;
        };
        error = c.png ? ImageCodec::encodePNG(c.image, {}, refusing)
                      : ImageCodec::encodeJPEG(c.image, 1.0, refusing);
        EXPECT_NE(error, "");
        EXPECT_EQ(calls, 1); // nothing more once the sink has refused
    }
}
