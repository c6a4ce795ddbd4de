// Hostile answers from the two processing servers: pictures far larger than asked for (a
// few hundred kilobytes that would decode to gigabytes), a body of hundreds of megabytes
// and JSON of the wrong shape. Each is refused with an error, and the process's peak
// memory grows by no more than a small bound while it is.

#include "tests/serverprocessing/ServerFixture.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/Json.h"
#include "platform/services/Database.h"
#include "serverprocessing/AiArtVC.h"
#include "serverprocessing/DataDownloader.h"

#include <zlib.h>

#include <fstream>

namespace tintora::testing {
namespace {

using platform::ui::make;

// A valid grey PNG, one bit a pixel, of `side` × `side` pixels: all black, so it compresses
// to a few hundred kilobytes however large it would decode. Rows are streamed into zlib.
std::string hugePng(int side) {
    // Appends one PNG chunk: length, type, data, checksum. The length counts the data alone, while
    // the CRC covers type and data together, so an empty IEND still gets a length of 0 and a
    // checksum.
    auto chunk = [](std::string& out, const char* type, const std::string& data) {
        // PNG numbers are big-endian, highest byte first: a length of 13 goes out as 00 00 00 0d.
        auto be32 = [&](std::uint32_t v) {
            for (int shift = 24; shift >= 0; shift -= 8)
                out.push_back(char((v >> shift) & 0xff));
        };
        be32(std::uint32_t(data.size()));
        const std::string typed = std::string(type) + data;
        out += typed;
        be32(std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
    };
    std::string ihdr;
    // Width, then height, both the same side: 30000 is written as 00 00 75 30.
    for (std::uint32_t v : {std::uint32_t(side), std::uint32_t(side)})
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr.push_back(char((v >> shift) & 0xff));
    // The length 5 is given because the literal contains zero bytes. Without it the string would
    // end at the first of them and the header would be four bytes short.
    ihdr += std::string("\x01\x00\x00\x00\x00", 5); // bit depth 1, grey, deflate, no filter, no interlace
    std::string idat;
    z_stream z{};
    deflateInit(&z, 9);
    // A row is one filter byte plus the pixels at eight to a byte, rounded up: side 30000 gives 1
    // + 3750 bytes, side 129 gives 1 + 17. All zeros means no filter and black pixels, so the same
    // buffer serves for every row.
    std::vector<Bytef> row(1 + std::size_t(side + 7) / 8, 0), out(1 << 16);
    // One pass more than there are rows: the last, with y equal to side, supplies no input and
    // asks zlib to finish. Without it the stream would lack its end and checksum.
    for (int y = 0; y <= side; ++y) {
        z.next_in = row.data();
        z.avail_in = y < side ? uInt(row.size()) : 0;
        const int flush = y < side ? Z_NO_FLUSH : Z_FINISH;
        // A completely filled output buffer may mean that deflate has more to give, so it is
        // called again until it leaves room to spare.
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, flush);
            idat.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    std::string png = "\x89PNG\r\n\x1a\n";
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", idat);
    chunk(png, "IEND", "");
    return png;
}

// The highest resident set since the last reset, and the reset (Linux: clear_refs 5).
long peakKilobytes() {
    // The kernel gives the figure in kilobytes. stol skips the blanks before the number and stops
    // at the unit after it; -1 means the line was not found.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}
long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}
void resetPeak() {
    // The temporary stream closes at the end of the statement, so the reset has reached the kernel
    // before the caller goes on.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// 200 MB of a body streamed in 1 MB chunks, never held whole by the server.
void hugeBody(httplib::Response& res, const char* type) {
    // Called again and again with the offset reached so far. After 200 chunks the offset equals
    // 200 << 20 and the body is ended. When the client has hung up, write() returns false, which
    // stops the stream early.
    res.set_chunked_content_provider(type, [](std::size_t offset, httplib::DataSink& sink) {
        static const std::string chunk(1 << 20, '7');
        if (offset >= (200u << 20)) {
            sink.done();
            return true;
        }
        return sink.write(chunk.data(), chunk.size());
    });
}

// Adds the text-to-image screen to the server fixture. The hostile answers live in the server, so
// TearDown removes them before the base class takes the rest down.
class HostileAnswerTest : public ServerFixture {
protected:
    std::shared_ptr<AiArtVC> screen;

    void SetUp() override {
        ServerFixture::SetUp();
        harness.launch();
        AIArtAPICaller::shared().reset();
    }
    void TearDown() override {
        server.setHostileAnswer(nullptr);
        server.setHostilePing(nullptr);
        screen.reset();
        ServerFixture::TearDown();
    }
    void openTextToImage() {
        // The single size, 768 by 512, is the request size that the 768 and 769 pixel answers are
        // measured against further down.
        auto node = platform::foundation::Json::parse(std::string_view(
            R"({"imageSize": {"a": {"width": "768", "height": "512"}}, "promptStyle": {"a": {"typeName": "anime"}}})"));
        harness.database().setNode("AiArt", *node);
        platform::services::Database::database()->setValue("AiArt", *node, {});
        harness.settle();
        // Created only after the node was delivered and settled, so the pickers have a size and a
        // style when the first request is made.
        screen = make<AiArtVC>();
        harness.window().rootViewController()->presentViewController(screen, false);
        harness.settle();
        screen->view()->layoutIfNeeded();
    }
};

TEST_F(HostileAnswerTest, OversizedPicturesHugeBodiesAndWrongJsonAreRefusedInBoundedMemory) {
    // Built before any measurement, so the memory spent on making them is not charged to a row.
    const std::string png14k = hugePng(14000), png30k = hugePng(30000);
    // Proves that the header is readable and states the full size. Otherwise the picture might be
    // refused as malformed, and the size limit would go untested.
    ASSERT_EQ(platform::graphics::ImageCodec::headerSize(reinterpret_cast<const std::uint8_t*>(png30k.data()),
                                                         png30k.size()),
              std::make_pair(30000, 30000));
    auto artifact = [](const std::string& png) {
        const std::vector<std::uint8_t> bytes(png.begin(), png.end());
        return R"({"artifacts": [{"base64": ")" + platform::foundation::Base64::encode(bytes) + R"("}]})";
    };
    // The text is captured by copy, because the handler runs later, when the server answers.
    auto json = [](std::string text) {
        return [text](httplib::Response& res) { res.set_content(text, "application/json"); };
    };
    auto picture = [](const std::string& png) {
        return [png](httplib::Response& res) { res.set_content(png, "image/png"); };
    };

    enum Answering { Colourisation, HealthCheck, TextToImage };
    struct Row {
        const char* label;
        Answering feature;
        std::function<void(httplib::Response&)> answer;
    };
    // At four bytes a pixel, the 14000 square would decode to 784 MB and the 30000 square to 3.6
    // GB. The rows with wrong JSON are tiny and test the type checks instead: a number, list, text
    // or object where another type belongs.
    const Row rows[] = {
        {"a 14000-pixel square picture", Colourisation, picture(png14k)},
        {"a 30000-pixel square picture", Colourisation, picture(png30k)},
        {"a 200 MB body", Colourisation, [](httplib::Response& res) { hugeBody(res, "image/png"); }},
        {"a 200 MB health answer", HealthCheck,
         [](httplib::Response& res) { hugeBody(res, "application/json"); }},
        {"a status that is a number", HealthCheck, json(R"({"status": 5})")},
        {"a status that is a list", HealthCheck, json(R"({"status": ["Healthy"]})")},
        {"a 14000-pixel square artifact", TextToImage, json(artifact(png14k))},
        {"a 30000-pixel square artifact", TextToImage, json(artifact(png30k))},
        {"a 200 MB body", TextToImage, [](httplib::Response& res) { hugeBody(res, "application/json"); }},
        {"artifacts that are text", TextToImage, json(R"({"artifacts": "picture"})")},
        {"an artifact that is a number", TextToImage, json(R"({"artifacts": [7]})")},
        {"base64 that is a number", TextToImage, json(R"({"artifacts": [{"base64": 12345}]})")},
        {"base64 that is not a picture", TextToImage, json(R"({"artifacts": [{"base64": "aGVsbG8="}]})")},
        {"a list, not an object", TextToImage, json(R"([{"artifacts": []}])")},
        {"a message that is an object", TextToImage,
         json(R"({"message": {"text": "Invalid prompts detected"}})")},
    };
    openTextToImage();
    auto model = ImageRequestModel::create(gradientPhoto(96, 64));
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.feature == TextToImage ? "text to image: " : "colourisation: ") +
                     row.label);
        // Exactly one of the two overrides is set for a row and the other is cleared, so nothing
        // is left over from the row before.
        server.setHostilePing(row.feature == HealthCheck ? row.answer : nullptr);
        server.setHostileAnswer(row.feature == HealthCheck ? nullptr : row.answer);
        // The colourisation rows come first and pass a normal health check. With the flag still
        // set, the health rows would skip the ping and never receive their hostile answer.
        ServerCommunicator::isServerHealthy = false;
        // The starting level is read and the peak reset right before the request, so an earlier
        // row's peak is not counted again.
        const long before = residentKilobytes();
        resetPeak();
        if (row.feature == TextToImage) {
            const int sent = server.textRequests;
            screen->textField->setText("a cat");
            screen->reGenerateBtnPressed();
            harness.settle();
            // Exactly one request: a refused answer is not asked for again.
            EXPECT_EQ(server.textRequests, sent + 1);
            EXPECT_FALSE(screen->hasResult());
            ASSERT_TRUE(screen->alertView);
            EXPECT_EQ(screen->alertView->errorMessage->text(), "Server Error!");
            // Removes the panel so that the next row has to bring up its own.
            screen->alertView->dismissBtnPressed();
        } else {
            auto outcome = colorize(model);
            EXPECT_EQ(outcome->completions, 1);
            EXPECT_FALSE(outcome->image);
            // A bad health answer stops the request before the upload and gives serverError; a bad
            // picture arrives after it and gives failed.
            EXPECT_EQ(outcome->status,
                      row.feature == HealthCheck ? ResponseStatus::serverError : ResponseStatus::failed);
        }
        const long grown = peakKilobytes() - before;
        // Both figures are in kilobytes, so the bound is 96 MB. Holding a whole 200 MB body, even
        // once, would exceed it.
        EXPECT_LT(grown, 96 * 1024) << "peak memory grew by " << grown / 1024 << " MB";
    }
}

// The side limit is the request's side rounded up to the next 64-pixel tile, nothing more:
// a 96-pixel request takes a 128-pixel answer and refuses a 129-pixel one, and a 768 x 512
// text-to-image request takes 768 and refuses 769.
TEST_F(HostileAnswerTest, AnAnswerOnePixelPastTheNextTileIsRefused) {
    auto picture = [](const std::string& png) {
        return [png](httplib::Response& res) { res.set_content(png, "image/png"); };
    };
    auto model = ImageRequestModel::create(gradientPhoto(96, 64));
    // The answers are square though the request is 96 by 64. Taking 128 by 128 shows that the
    // height is not held to the request's own 64.
    for (const auto& [side, taken] : {std::pair{128, true}, std::pair{129, false}}) {
        SCOPED_TRACE(side);
        server.setHostileAnswer(picture(hugePng(side)));
        ServerCommunicator::isServerHealthy = false;
        auto outcome = colorize(model);
        EXPECT_EQ(outcome->completions, 1);
        EXPECT_EQ(bool(outcome->image), taken);
        EXPECT_EQ(outcome->status, taken ? ResponseStatus::success : ResponseStatus::failed);
    }

    openTextToImage();
    // The refused side goes first, while the screen has no result yet, so that hasResult() cannot
    // be true because of an earlier good answer. 768 is exactly 12 tiles of 64, so rounding up
    // adds nothing and 769 is already too large.
    for (const auto& [side, taken] : {std::pair{769, false}, std::pair{768, true}}) {
        SCOPED_TRACE(side);
        const std::string png = hugePng(side);
        const std::vector<std::uint8_t> bytes(png.begin(), png.end());
        const std::string body =
            R"({"artifacts": [{"base64": ")" + platform::foundation::Base64::encode(bytes) + R"("}]})";
        server.setHostileAnswer(
            [body](httplib::Response& res) { res.set_content(body, "application/json"); });
        screen->textField->setText("a cat");
        screen->reGenerateBtnPressed();
        harness.settle();
        EXPECT_EQ(screen->hasResult(), taken);
        if (!taken) {
            ASSERT_TRUE(screen->alertView);
            EXPECT_EQ(screen->alertView->errorMessage->text(), "Server Error!");
            screen->alertView->dismissBtnPressed();
        }
    }
}

} // namespace
} // namespace tintora::testing
