// The server features' heavy paths against established peers on the same pixels:
//   preparing the upload of a 12-MP photo (scale to 1024, grey, JPEG quality 100, the form)
//   vs OpenCV resize (INTER_AREA) + cvtColor + imencode;
//   decoding a 1024² Base64 PNG artifact vs Base64 decode + cv::imdecode;
//   one divider-drag frame of the before/after panel with a 2048-px pair (move + render);
//   a loopback round trip at 1024 px through the client-certificate session, with the
//   server's own work (decode, map, encode) subtracted.
// Names are "<case>/ours" and "<case>/peer-<name>" so scripts/bench can pair them.

#include "platform/foundation/Base64.h"
#include "platform/foundation/Dispatch.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/net/MultipartFormData.h"
#include "platform/services/BuildSettings.h"
#include "serverprocessing/CanvasPanelView.h"
#include "serverprocessing/ColorizationFirebase.h"
#include "serverprocessing/ColorizationRouter.h"
#include "serverprocessing/ImageProcessingServerModule.h"
#include "serverprocessing/ImageRequestModel.h"
#include "ui/ImageEffects.h"

#include <benchmark/benchmark.h>

#if __has_include(<opencv2/core.hpp>)
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
// Without the OpenCV headers the peer benchmarks are compiled out, and the "ours" cases still
// build and run alone.
#define SERVER_BENCH_OPENCV 1
#endif
#if __has_include(<httplib.h>)
#include "tests/support/ProcessingServer.h"
#define SERVER_BENCH_LOOPBACK 1
#endif

#include <algorithm>
#include <chrono>
#include <memory>

using namespace platform::graphics;
using namespace tintora;

namespace {

// The pattern depends only on x and y, so each run and each peer gets the same bytes. At x = 100,
// y = 50 the channels are (700 + 150) & 255 = 82, 100 ^ 50 = 86 and 5000 / 97 = 51.
ImagePtr serverBenchPhoto(int w, int h) {
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = &px[(std::size_t(y) * w + x) * 4];
            p[0] = std::uint8_t((x * 7 + y * 3) & 255);
            p[1] = std::uint8_t((x ^ y) & 255);
            p[2] = std::uint8_t((x * y / 97) & 255);
            // With full alpha the colour bytes mean the same whether they are read as straight or
            // premultiplied.
            p[3] = 255;
        }
    return Image::create(w, h, std::move(px));
}

// Built on the first call and then shared. Callers fetch it before their timed loop, so filling
// the 48,000,000 bytes is not measured.
const ImagePtr& twelveMegapixels() {
    static ImagePtr photo = serverBenchPhoto(4000, 3000);
    return photo;
}

void UploadPrep_ours(benchmark::State& state) {
    const auto& photo = twelveMegapixels();
    for (auto _ : state) {
        auto scaled = ColorizationRouter::scaledForUpload(photo, 1024);
        auto grey = ImageEffects::noirImage(scaled);
        auto parts = ImageProcessingServerModule::makeFormData(grey);
        // A fresh form for each iteration; one kept outside the loop would collect the parts of
        // earlier iterations.
        platform::net::MultipartFormData form;
        ServerCommunicator::appendFormData(parts, form);
        auto body = form.encode();
        benchmark::DoNotOptimize(body);
    }
}
BENCHMARK(UploadPrep_ours)->Name("UploadPrep/ours")->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef SERVER_BENCH_OPENCV
void UploadPrep_opencv(benchmark::State& state) {
    const auto& photo = twelveMegapixels();
    // The Mat is only a header over the photo's memory, with no copy. No step is passed, so OpenCV
    // takes the rows to be packed at width * 4 bytes. The const_cast holds only while the loop
    // reads bgra and never writes it.
    cv::Mat bgra(photo->pixelHeight(), photo->pixelWidth(), CV_8UC4,
                 const_cast<std::uint8_t*>(photo->data()));
    for (auto _ : state) {
        cv::Mat small, grey, out;
        // The 4:3 photo limited to 1024 on its long side: 3000 * 1024 / 4000 = 768.
        cv::resize(bgra, small, cv::Size(1024, 768), 0, 0, cv::INTER_AREA);
        cv::cvtColor(small, grey, cv::COLOR_BGRA2GRAY);
        // Back to three equal channels, because imencode would write a one-channel Mat as a
        // greyscale JPEG, which is less work.
        cv::cvtColor(grey, out, cv::COLOR_GRAY2BGR);
        std::vector<std::uint8_t> jpeg;
        cv::imencode(".jpg", out, jpeg, {cv::IMWRITE_JPEG_QUALITY, 100});
        benchmark::DoNotOptimize(jpeg);
    }
}
BENCHMARK(UploadPrep_opencv)->Name("UploadPrep/peer-opencv")->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

// The PNG and Base64 encoding happen once, on the first call, which both decoders make before
// their timed loop.
const std::string& artifactBase64() {
    static std::string text =
        platform::foundation::Base64::encode(ImageCodec::pngData(serverBenchPhoto(1024, 1024)));
    return text;
}

void ArtifactDecode_ours(benchmark::State& state) {
    const auto& text = artifactBase64();
    for (auto _ : state) {
        auto bytes = platform::foundation::Base64::decode(text);
        auto decoded = ImageCodec::decode(*bytes);
        benchmark::DoNotOptimize(decoded.image);
    }
}
BENCHMARK(ArtifactDecode_ours)->Name("ArtifactDecode/ours")->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef SERVER_BENCH_OPENCV
void ArtifactDecode_opencv(benchmark::State& state) {
    const auto& text = artifactBase64();
    for (auto _ : state) {
        // The same Base64 decoder as in the other case, so a difference between the two comes from
        // the picture decoding.
        auto bytes = platform::foundation::Base64::decode(text);
        // IMREAD_UNCHANGED keeps the alpha channel; the default flag would drop it and give
        // three-channel BGR.
        cv::Mat m = cv::imdecode(*bytes, cv::IMREAD_UNCHANGED);
        benchmark::DoNotOptimize(m.data);
    }
}
BENCHMARK(ArtifactDecode_opencv)
    ->Name("ArtifactDecode/peer-opencv")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif

// One frame of a divider drag: the divider moves, the input side follows, the panel is drawn.
void DividerDragFrame(benchmark::State& state) {
    auto panel = platform::ui::make<CanvasPanelView>(platform::ui::Rect(0, 0, 375, 500));
    auto model = ImageRequestModel::create(serverBenchPhoto(2048, 2048));
    model->outputImage = serverBenchPhoto(2048, 2048);
    panel->inputOutputPairModel = model;
    // Laid out from the outside in, since each inner view gets its size from its parent's layout.
    // Doing it here keeps the first layout out of the timed frames.
    panel->layoutIfNeeded();
    panel->canvasView->layoutIfNeeded();
    panel->canvasView->gestureView->layoutIfNeeded();
    double t = 0;
    for (auto _ : state) {
        // The offset differs on each iteration, so no frame repeats the one before. It climbs from
        // 37 to 333, then jumps to -300 and from there cycles through 18 positions, -300 to 329 in
        // steps of 37.
        t = t > 300 ? -300 : t + 37;
        panel->canvasView->gestureView->moveIndicator(t);
        panel->canvasView->updateInputWidth(0);
        auto frame = panel->snapshotImage(2.0);
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(DividerDragFrame)
    ->Name("DividerDragFrame/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ComputeStatistics("median", [](const std::vector<double>& v) {
        // The values come as a const reference, so a copy is sorted. With 5 repetitions index 2 is
        // the middle one; an even count would give the upper of the two middle values.
        auto s = v;
        std::sort(s.begin(), s.end());
        return s[s.size() / 2];
    });

#ifdef SERVER_BENCH_LOOPBACK
// Client-side cost of a colourisation at 1024 px on loopback: the whole exchange minus the
// time the server spent in its handler.
void LoopbackRoundTrip(benchmark::State& state) {
    if (!test_support::TestCertificates::shared().ok) {
        state.SkipWithError("no test certificates (openssl)");
        return;
    }
    test_support::ProcessingServer server;
    const auto& c = test_support::TestCertificates::shared();
    auto& s = platform::services::BuildSettings::shared();
    using platform::services::BuildSettings;
    // BuildSettings is shared by the whole process. It is pointed at the local server and the test
    // certificates before the client is created and the first request goes out.
    s.setValue(BuildSettings::kProcessingServerHost, server.processingHost());
    s.setValue(BuildSettings::kProcessingServerCAFile, c.caFile.string());
    s.setValue(BuildSettings::kClientCertificateFile, c.clientP12.string());
    s.setValue(BuildSettings::kClientCertificatePassword, c.clientPassword);
    ColorizationFirebase::shared().reset();
    ServerCommunicator::isServerHealthy = true;
    auto client = std::make_shared<NetworkClient>();
    auto model = ImageRequestModel::create(serverBenchPhoto(1024, 1024));
    double serverSeconds = 0;
    for (auto _ : state) {
        // handlerSeconds() is a running total, so a trip's share is the difference around it: 1.20
        // before and 1.28 after add 0.08 s.
        const double before = server.handlerSeconds();
        bool done = false;
        auto module = ImageProcessingServerModule::create(client);
        module->sendColorizationRequest(
            model, true, {}, {},
            [&](const ImagePtr&, ResponseStatus, const ResponseDetail&) { done = true; });
        // The callback holds done by reference, so the iteration must not end before it has run.
        // It sets done whatever the status. As a plain bool, done needs the callback to run on
        // this thread.
        while (!done)
            platform::foundation::dispatch::settle();
        serverSeconds += server.handlerSeconds() - before;
    }
    // The mean handler time of a trip in milliseconds: 0.25 s over 10 iterations gives 25. The
    // reported time still contains it, and the reader subtracts.
    state.counters["server_ms_per_trip"] = 1000.0 * serverSeconds / double(state.iterations());
    state.SetLabel("the client's share is the time less server_ms_per_trip");
}
// Wall time matters here, because much of a trip is waiting and work on other threads, which this
// thread's CPU time would miss.
BENCHMARK(LoopbackRoundTrip)->Name("LoopbackRoundTrip/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

} // namespace

// Defines main(), so it has to stand outside the unnamed namespace. The BENCHMARK lines above have
// registered their cases by the time it runs.
BENCHMARK_MAIN();
