// The app's periphery on the phone profile at 3x, the app launched headless once:
//   the feedback mail as Send writes it (the device card rendered, encoded as "spec.jpg" at
//   JPEG quality 1.0, the message written through MailComposer::compose into
//   Library/Outbox) vs TurboJPEG encoding the same card pixels at quality 100 (4:2:0,
//   accurate DCT, as ours) plus base64 of the bytes in 76-column lines plus the same
//   atomic, flushed write of them (temporary file, fsync, rename), in the same run;
//   the side menu's presentation over the home screen: the virtual clock stepped a 60 Hz
//   frame at a time over its 0.5 s, the window rendered after each step; the time of a
//   presentation is its worst frame (the first frame includes the tap that opens it).
// Names are "<case>/ours" and "<case>/peer-<name>" so scripts/bench can pair them.

#include "app/AllProjectViewController.h"
#include "app/AllSideMenu.h"
#include "app/AllSideMenuPresenter.h"
#include "app/AppDelegateFactory.h"
#include "app/DeviceSpecifcationViewController.h"
#include "app/FeedbackMail.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/Image.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/HostSettings.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/services/MailComposer.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

#ifdef TINTORA_HAVE_TURBOJPEG
#include <turbojpeg.h>
#endif

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using Clock = std::chrono::steady_clock;
using platform::services::MailComposer;

// Measures two user actions in one headless launch of the app, each benchmark reaching it through
// App::shared and skipping with its error text if the launch failed. The mail pair takes the same
// device card through JPEG encoding to a file on disk, ours through the app's own mail code and
// the peer through TurboJPEG, base64Lines and writeDurably. The menu benchmark instead steps the
// clock by hand and reports a frame time it measured itself. Since the benchmarks share the app
// and its outbox, each one removes its files or closes its menu before the next pass. The
// registrations run five repetitions and add a median taken from a sorted copy.
double median(const std::vector<double>& v) {
    auto s = v;
    std::sort(s.begin(), s.end());
    return s[s.size() / 2];
}

// The app, launched once for the whole run, waited past its launch overlay to the home screen.
struct App {
    // Holds both the sandbox and the photo library. The process id in its name keeps parallel runs
    // apart.
    fs::path root;
    std::unique_ptr<platform::host::HeadlessHost> host;
    // Stays null when the home screen was not found, in which case error is set too.
    std::shared_ptr<tintora::AllProjectViewController> home;
    // Empty means the app is ready. Benchmarks must test it before they touch home or the window.
    std::string error;

    static App& shared() {
        // Built by the first benchmark that asks for it and destroyed at program exit, so a launch
        // is paid for once and falls outside every timed loop.
        static App app;
        return app;
    }
    App() {
        root = fs::temp_directory_path() / ("tintora-periphery-" + std::to_string(::getpid()));
        // A directory left by an earlier process with the same id would otherwise leak its
        // contents into this run.
        fs::remove_all(root);
        fs::create_directories(root / "sandbox");
        fs::create_directories(root / "library");
        // The sandbox, host settings and photo library are pointed at the temporary directory
        // before launch, so the app starts on empty storage.
        platform::foundation::Sandbox::setRoot(root / "sandbox");
        platform::foundation::log::setLevel(platform::foundation::log::Level::Warning);
        auto& settings = platform::host::HostSettings::shared();
        settings.setDeviceName("phone");
        settings.setHeadless(true);
        settings.setPhotoLibraryPath(root / "library");
        platform::photos::PhotoLibrary::shared().setRootPath(root / "library");
        MailComposer::setCanSendMail(true);
        ui::DeviceProfile profile = ui::DeviceProfile::phone();
        // Set before the host is built from the profile. The check at the end of the constructor
        // confirms that the scale is still 3 once the app is running.
        profile.scale = 3;
        host = std::make_unique<platform::host::HeadlessHost>(profile);
        host->launch(tintora::makeAppDelegate());
        host->settle();
        host->advance(15);
        // The home screen is looked for in the navigation stack only after the wait. If the root
        // is no navigation controller, or none of its controllers matches, home stays null and the
        // error below is recorded instead of an exception being thrown.
        if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(window().rootViewController()))
            for (const auto& vc : nav->viewControllers())
                if (auto h = std::dynamic_pointer_cast<tintora::AllProjectViewController>(vc)) home = h;
        if (!home)
            error = "the app did not reach its home screen";
        else if (ui::DeviceProfile::current().scale != 3)
            error = "the device profile is not at 3x";
    }
    ~App() {
        // The host is shut down before its directory is deleted, so the app is no longer running
        // on files that vanish. The error_code overload keeps a failed delete from throwing out of
        // the destructor.
        if (host) host->shutdown();
        MailComposer::reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Dereferences the host's window without a check, so it may be called only once the host has
    // launched.
    ui::Window& window() { return *host->window(); }
};

// ---- the feedback mail

void FeedbackMail_ours(benchmark::State& state) {
    auto& app = App::shared();
    if (!app.error.empty()) {
        state.SkipWithError(app.error.c_str());
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Rendering the card is part of the timed work here, while the peer renders it once before
        // its loop. Ours therefore carries that extra cost in the comparison.
        auto jpeg = tintora::FeedbackMail::deviceSpecificationJPEG(app.home->view().get());
        if (!jpeg) {
            state.SkipWithError("the device card was not rendered");
            break;
        }
        auto content = tintora::FeedbackMail::content(tintora::FeedbackMailCaller::Settings, std::move(jpeg));
        // What the compose sheet's Send does with the content EmailShare hands it.
        std::vector<platform::services::MailAttachment> attachments;
        attachments.push_back({*content.dataAttachment, content.mimeTypeString(), content.fileName});
        std::string error;
        auto written = MailComposer::compose(content.strRecipients, content.strSubject,
                                             content.strMessageBody, attachments, &error);
        if (!written) {
            state.SkipWithError(("the message was not written: " + error).c_str());
            break;
        }
        // Reading the size and deleting the message are left out of the time. The delete also
        // keeps the outbox from growing with the number of iterations.
        state.PauseTiming();
        bytes = fs::file_size(*written);
        fs::remove(*written);
        state.ResumeTiming();
    }
    // The size of the last message written, or 0 if the first pass already failed.
    state.counters["message_bytes"] = double(bytes);
}
// Wall time is used because waiting for the disk takes little CPU time and would hardly show in a
// CPU figure.
BENCHMARK(FeedbackMail_ours)
    ->Name("FeedbackMail/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ComputeStatistics("median", median);

#ifdef TINTORA_HAVE_TURBOJPEG
// Turns each 3 bytes into 4 characters and ends every line with CRLF, including a shorter last
// one. 57 input bytes give exactly 76 characters, one full line, and empty input gives an empty
// string.
std::string base64Lines(const unsigned char* data, std::size_t size) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds the characters up to whole groups of four, then adds two per full line and two for a
    // last short one. For 57 bytes that is 76 + 2 + 2 = 80, enough for the 78 written.
    out.reserve((size + 2) / 3 * 4 + size / 57 * 2 + 2);
    std::size_t column = 0;
    auto put = [&](char c) {
        out.push_back(c);
        if (++column == 76) {
            out += "\r\n";
            column = 0;
        }
    };
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const std::uint32_t n =
            (std::uint32_t(data[i]) << 16) | (std::uint32_t(data[i + 1]) << 8) | data[i + 2];
        put(kAlphabet[n >> 18]);
        put(kAlphabet[(n >> 12) & 63]);
        put(kAlphabet[(n >> 6) & 63]);
        put(kAlphabet[n & 63]);
    }
    // One or two bytes are left over, and the missing ones count as zero bits. The single byte
    // 0x4D gives indexes 19 and 16, so "TQ=="; a second byte would fill the third character and
    // leave one "=".
    if (i < size) {
        std::uint32_t n = std::uint32_t(data[i]) << 16;
        if (i + 1 < size) n |= std::uint32_t(data[i + 1]) << 8;
        put(kAlphabet[n >> 18]);
        put(kAlphabet[(n >> 12) & 63]);
        put(i + 1 < size ? kAlphabet[(n >> 6) & 63] : '=');
        put('=');
    }
    // A column of 0 means the last line was just closed, so no blank line is added.
    if (column) out += "\r\n";
    return out;
}

// Writes next to the target and renames only after the data has been flushed and the file closed,
// so the final name never shows a partly written file. Being in the same directory keeps the
// rename within one file system.
bool writeDurably(const fs::path& path, const std::string& text) {
    const fs::path temp = path.string() + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // A short write counts as a failure, and fsync is then not attempted.
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
    // close stands on the left of the && so that the descriptor is released even when the write or
    // flush failed.
    ok = ::close(fd) == 0 && ok;
    return ok && ::rename(temp.c_str(), path.c_str()) == 0;
}

void FeedbackMail_turbojpeg(benchmark::State& state) {
    auto& app = App::shared();
    if (!app.error.empty()) {
        state.SkipWithError(app.error.c_str());
        return;
    }
    // The same pixels ours encodes: the card rendered once, outside the timing.
    auto card = platform::ui::make<tintora::DeviceSpecifcationViewController>();
    // The card is attached to the home view, hidden, just long enough to render its image. It is
    // removed again because later benchmarks use the same home screen.
    card->view()->setHidden(true);
    app.home->view()->addSubview(card->view());
    const auto image = card->getDeviceSpecificationImage();
    card->view()->removeFromSuperview();
    if (!image) {
        state.SkipWithError("the device card was not rendered");
        return;
    }
    const fs::path outbox = MailComposer::outboxDirectory();
    // Needed when this benchmark is run alone, with no message composed before it.
    fs::create_directories(outbox);
    tjhandle tj = tjInitCompress();
    int n = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        // With a null buffer and size 0, TurboJPEG allocates the output itself, which is why it
        // must be released with tjFree. The stride is passed as the pitch, so padded rows are read
        // correctly.
        unsigned char* jpeg = nullptr;
        unsigned long size = 0;
        if (tjCompress2(tj, image->data(), image->pixelWidth(), int(image->stride()), image->pixelHeight(),
                        TJPF_BGRA, &jpeg, &size, TJSAMP_420, 100, TJFLAG_ACCURATEDCT) != 0) {
            state.SkipWithError(tjGetErrorStr2(tj));
            break;
        }
        const std::string text = base64Lines(jpeg, size);
        tjFree(jpeg);
        const fs::path path = outbox / ("peer-" + std::to_string(n++) + ".txt");
        if (!writeDurably(path, text)) {
            state.SkipWithError("the peer's file was not written");
            break;
        }
        state.PauseTiming();
        // Counts the base64 text alone, without mail headers or body, hence a counter name
        // different from ours.
        bytes = text.size();
        fs::remove(path);
        state.ResumeTiming();
    }
    tjDestroy(tj);
    state.counters["base64_bytes"] = double(bytes);
}
BENCHMARK(FeedbackMail_turbojpeg)
    ->Name("FeedbackMail/peer-turbojpeg")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ComputeStatistics("median", median);
#endif

// ---- the side menu's presentation

constexpr double kFrame = 1.0 / 60;
constexpr double kPresentation = 0.5;

// Times each frame from the end of the previous one, so no work between frames escapes, and hands
// the slowest to the library as the iteration's time.
void SideMenuFrame(benchmark::State& state) {
    auto& app = App::shared();
    if (!app.error.empty()) {
        state.SkipWithError(app.error.c_str());
        return;
    }
    auto& loop = platform::foundation::RunLoop::main();
    auto& window = app.window();
    double worstOverall = 0, firstSum = 0, laterWorstSum = 0;
    int frames = 0;
    for (auto _ : state) {
        double worst = 0, laterWorst = 0, first = 0;
        // The added 0.5 rounds to the nearest whole number: 0.5 s at 1/60 s is 30 steps, even if
        // the division comes out slightly below 30.
        const int steps = int(kPresentation / kFrame + 0.5);
        // Started before the tap, so that building and presenting the menu count towards the first
        // frame.
        auto t0 = Clock::now();
        app.home->btnSideMenuPressed();
        auto menu = app.home->sideMenuPresenter ? app.home->sideMenuPresenter->menu.lock() : nullptr;
        if (!menu) {
            state.SkipWithError("the side menu was not presented");
            break;
        }
        // Every frame of the 0.5 s, and on until the presentation has completed.
        int i = 0;
        // Runs at least 30 frames. A presentation still in progress gets up to 60, a limit that
        // stops the loop if it never completes.
        for (; i < steps || (menu->isBeingPresented() && i < 2 * steps); ++i) {
            // The order matters: the clock moves first, then dispatched work finishes, then layout
            // runs, so the rendered image shows the state of this step.
            loop.advance(kFrame);
            platform::foundation::dispatch::settle();
            window.layoutIfNeededRecursive();
            benchmark::DoNotOptimize(window.renderImage());
            const auto t1 = Clock::now();
            const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
            worst = std::max(worst, ms);
            if (i == 0)
                first = ms;
            else
                laterWorst = std::max(laterWorst, ms);
            t0 = t1;
        }
        frames = i;
        // A finished presentation is no longer being presented but still has a presenting
        // controller. Without the second test, a menu that had already gone away would pass as
        // complete.
        if (menu->isBeingPresented() || menu->presentingViewController() == nullptr) {
            state.SkipWithError("the side menu's presentation did not complete");
            break;
        }
        // Closed again, untimed, for the next presentation.
        menu->btnCrossPressed();
        // Drops this function's strong reference, so that it does not keep the menu alive while
        // the dismissal runs in the next step.
        menu.reset();
        app.host->advance(1);
        // The library expects seconds, while worst is in milliseconds.
        state.SetIterationTime(worst / 1000);
        worstOverall = std::max(worstOverall, worst);
        firstSum += first;
        laterWorstSum += laterWorst;
    }
    // Keeps the averages below from dividing by zero when no iteration was counted.
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["frames"] = frames;
    // The worst frame of all iterations, whereas the two counters after it are averages over the
    // iterations.
    state.counters["worst_ms"] = worstOverall;
    state.counters["first_frame_ms"] = firstSum / n;
    state.counters["worst_later_frame_ms"] = laterWorstSum / n;
}
// With manual time the library uses only what SetIterationTime was given, so closing the menu
// costs nothing in the result.
BENCHMARK(SideMenuFrame)
    ->Name("SideMenuFrame/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(5)
    ->ComputeStatistics("median", median);

} // namespace

BENCHMARK_MAIN();
