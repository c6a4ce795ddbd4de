// A real folder library per test (albums are subfolders), a phone window on the virtual
// clock, a recording host that embeds the picker, and a loopback server for cloud-only
// photos.

#pragma once

#include "mediapicker/VRNMediaPickerController.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/net/Reachability.h"
#include "platform/photos/CloudAssetFetcher.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/AlertController.h"
#include "tests/support/platform/TempDir.h"
#include "tests/support/platform/TestImages.h"
#include "tests/support/platform/UiTestFixture.h"

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace picker_test {

namespace fs = std::filesystem;
namespace ph = platform::photos;
namespace gfx = platform::graphics;
namespace ui = platform::ui;
using mediapicker::MediaPtr;
using mediapicker::VRNMediaPickerController;

// A date (seconds since 1970) long before "recently added".
inline constexpr double kBase = 1.5e9;

using platform_test::Rgba;
using platform_test::solidImage;

// Gives the picker tests a real environment: JPEG files with set dates in a temporary library
// folder, a local HTTP server for photos that exist only as sidecars, and a host that records what
// the picker tells it. The fixture prepares the process-wide photo library, sandbox and network
// probe before each test, and drops the folder last. A test places its files, calls `showPicker`
// to embed the picker in the host, acts through cells, then reads the host's records. Time moves
// only when `run` or `advance` is called, and background work is awaited with `settle`.
inline void writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Sets a file's modification time (the library's creation date) to `seconds` since 1970.
inline void setFileTime(const fs::path& path, double seconds) {
    // A time point of the system clock counts whole ticks, so fractional seconds must be cast
    // explicitly; what is finer than a tick is cut off.
    auto sys =
        std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<double>(seconds)));
    // File times use a clock whose epoch may differ from the system clock's, so the value is
    // converted, not copied.
    fs::last_write_time(path, std::chrono::file_clock::from_sys(sys));
}

// Serves "/<name>" bodies in small slow pieces so progress shows, or fails as told.
class CloudServer {
public:
    CloudServer() {
        m_server.Get(R"(/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string name = req.matches[1];
            std::string body;
            {
                // The lock covers only the lookup and the copy of the body. A slow or gated
                // download therefore does not block `put` or `requests`.
                std::lock_guard lock(m_mutex);
                // Counted before the failure check, so refused requests are included.
                ++m_requests[name];
                auto it = m_bodies.find(name);
                if (failStatus || it == m_bodies.end()) {
                    // A set `failStatus` wins over everything; with 0, only an unknown name fails,
                    // as 404.
                    res.status = failStatus ? failStatus.load() : 404;
                    return;
                }
                body = it->second;
            }
            // The provider runs after this handler has returned, so the body needs an owner that
            // the lambda carries along.
            auto shared = std::make_shared<std::string>(std::move(body));
            // The full length is still announced when the body is cut, so the client can tell that
            // it is short. The cut falls between pieces: for 100000 bytes `cutAt` is 50000, the
            // piece starting at 49152 is still sent, and the call at 65536 ends the transfer.
            const std::size_t cutAt = cutMidBody ? shared->size() / 2 : shared->size();
            res.set_content_provider(
                shared->size(), "application/octet-stream",
                [shared, cutAt, this](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    if (offset >= cutAt) return false;
                    // An offset above 0 means that the first piece has gone out, so this is where
                    // the waiting test is told. A body that fits in one piece never gets here: it
                    // ignores the gate and gives no signal.
                    if (offset > 0 && gated) {
                        std::unique_lock lock(m_gateMutex);
                        if (!m_firstSent) {
                            m_firstSent = true;
                            m_gateCv.notify_all();
                        }
                        m_gateCv.wait(lock, [this] { return !gated; });
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(chunkDelayMs));
                    // `length` is what remains of the body, so the last piece may be shorter than
                    // `chunkSize`.
                    sink.write(shared->data() + offset, std::min<std::size_t>(length, chunkSize));
                    return true;
                });
        });
        // The system picks a free port, which `url` needs, so the bind comes before the listening
        // thread starts.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Returning earlier would let a test send requests, or call `stop`, before the server is
        // running.
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    ~CloudServer() { stop(); }
    void stop() {
        // Makes a second call harmless, such as the destructor's after a test has stopped the
        // server itself.
        if (!m_thread.joinable()) return;
        // A download held at the gate would keep its server thread waiting, and the join below
        // would never return.
        openGate();
        m_server.stop();
        m_thread.join();
    }
    void put(const std::string& name, std::string body) {
        std::lock_guard lock(m_mutex);
        m_bodies[name] = std::move(body);
    }
    int requests(const std::string& name) {
        std::lock_guard lock(m_mutex);
        // A name that was never requested gets an entry of 0 here.
        return m_requests[name];
    }
    std::string url(const std::string& name) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + "/" + name;
    }
    // With the gate on, a download stops after its first piece until `openGate`.
    void closeGate() {
        std::lock_guard lock(m_gateMutex);
        gated = true;
        // Forgets the signal of an earlier download, so the next wait is for a new one.
        m_firstSent = false;
    }
    void waitForFirstPiece() {
        std::unique_lock lock(m_gateMutex);
        // Gives up after 20 seconds, so a download that never starts cannot hang the run.
        m_gateCv.wait_for(lock, std::chrono::seconds(20), [this] { return m_firstSent; });
    }
    void openGate() {
        // `gated` is atomic but still changes under the lock; otherwise a download could test it,
        // miss the notification and sleep on.
        std::lock_guard lock(m_gateMutex);
        gated = false;
        m_gateCv.notify_all();
    }
    // Server threads read these three while a test changes them, hence the atomics. The two plain
    // values below have no such protection and must be set before a download starts.
    std::atomic<int> failStatus{0};
    std::atomic<bool> cutMidBody{false};
    std::atomic<bool> gated{false};
    std::size_t chunkSize = 16 * 1024;
    int chunkDelayMs = 2;

private:
    std::mutex m_gateMutex;
    std::condition_variable m_gateCv;
    bool m_firstSent = false;
    std::mutex m_mutex;
    std::map<std::string, std::string> m_bodies;
    std::map<std::string, int> m_requests;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

// Records every host message in order.
class RecordingHost : public ui::ViewController,
                      public mediapicker::VRNMediaPickerControllerDelegate,
                      public mediapicker::CollagePickerDelegate {
public:
    // Holds only the finish and loading messages. The others go to their own lists, so their order
    // relative to these is not kept.
    std::vector<std::string> log;
    std::vector<std::vector<MediaPtr>> delivered;
    std::vector<bool> limitation;
    // Adds and updates share one list, so a test can check that the first image of an id came
    // before its update.
    std::vector<std::pair<std::string, gfx::ImagePtr>> feed; // "add:<id>" / "update:<id>"
    std::vector<std::string> removed;
    // When unset, each selection is allowed. Set to 3, it refuses the question asked with count 3
    // and allows the others.
    std::optional<std::int64_t> vetoAtCount;
    std::vector<std::int64_t> askedWithCount;
    // When unset, the host gives the picker no answer at all, which differs from answering false.
    std::optional<bool> hideCancel;
    bool calledOffMain = false;
    // Taken when the host is built, so it must be built on the test's main thread.
    std::thread::id mainThread = std::this_thread::get_id();
    void onMain() {
        // Stays set once raised, so one check at the end of a test covers all calls that go
        // through `onMain`.
        if (std::this_thread::get_id() != mainThread) calledOffMain = true;
    }

    void mediaPickerDidFinishPickingMediaWithInfo(VRNMediaPickerController*,
                                                  const std::vector<MediaPtr>& media) override {
        onMain();
        log.push_back("finish");
        delivered.push_back(media);
    }
    std::optional<bool> mediaPickerShouldSelectMediaItem(VRNMediaPickerController*,
                                                         std::int64_t count) override {
        askedWithCount.push_back(count);
        return !(vetoAtCount && *vetoAtCount == count);
    }
    void mediaPickerWillStartLoading() override { log.push_back("willStartLoading"); }
    void mediaPickerDidEndLoading() override { log.push_back("didEndLoading"); }
    std::optional<bool> shouldHideCancelBtn() override { return hideCancel; }
    void showingLimitationAlert(bool showing) override { limitation.push_back(showing); }
    void addImageWithDegradedImage(const gfx::ImagePtr& image, const std::string& id) override {
        onMain();
        feed.push_back({"add:" + id, image});
    }
    void updateImagWithFullResImage(const gfx::ImagePtr& image, const std::string& id) override {
        onMain();
        feed.push_back({"update:" + id, image});
    }
    void removeImageForIdentifier(const std::string& id) override { removed.push_back(id); }
};

class PickerTest : public uitest::UiTest {
protected:
    void SetUp() override {
        uitest::UiTest::SetUp();
        m_folder.emplace("mediapicker-test");
        dir = m_folder->path();
        platform::foundation::Sandbox::setRoot(dir / "sandbox");
        lib = dir / "lib";
        fs::create_directories(lib);
        library().setRootPath(lib);
        library().setAuthorizationStatus(ph::AuthorizationStatus::Authorized);
        library().setPromptAnswer(ph::AuthorizationStatus::Authorized);
        // The flag outlives each test, so one that went offline must not leave the next one
        // offline.
        online = true;
        // The library's monitor outlives a test: its probe reads a process-wide flag.
        platform::net::Reachability::setDefaultProbe([](const std::string&) { return online.load(); });
    }
    void TearDown() override {
        // Picker and host go first, and the work they left behind is settled while the folder and
        // the downloader still exist.
        picker.reset();
        host.reset();
        settle();
        uitest::UiTest::TearDown();
        ph::CloudAssetFetcher::setDownloader(nullptr);
        m_folder.reset();
    }
    static ph::PhotoLibrary& library() { return ph::PhotoLibrary::shared(); }
    static void settle() { platform::foundation::dispatch::settle(); }
    // Lets animations and timers run `s` seconds, settling background work on the way.
    void run(double s = 1.0) {
        // Rounds up to whole steps, and adding 0.1 is inexact: 0.3 gives three steps, but after
        // ten steps the sum is just below 1, so the default of 1.0 runs eleven. Treat `s` as a
        // minimum.
        for (double t = 0; t < s; t += 0.1) {
            settle();
            advance(0.1);
        }
        // Catches work that the last step started.
        settle();
    }

    // A JPEG photo at `rel` (from the library root), dated `date` seconds since 1970.
    fs::path photo(const std::string& rel, double date, int w = 64, int h = 48, std::uint8_t shade = 120) {
        // The shade alters red and blue, so photos can be told apart: 120 gives blue 200 - 60 =
        // 140. Even 255 gives 73, so the value always fits a byte.
        auto bytes = gfx::ImageCodec::jpegData(
            solidImage(w, h, {shade, 80, static_cast<std::uint8_t>(200 - shade / 2)}), 0.9);
        writeBytes(lib / rel, bytes);
        // Must follow the write, which sets the modification time to now.
        setFileTime(lib / rel, date);
        return lib / rel;
    }
    // A cloud-only photo: only its sidecar is in the library; `server` holds the bytes.
    void cloudPhoto(const std::string& rel, CloudServer& server, double date, int w = 320, int h = 240) {
        auto bytes = gfx::ImageCodec::jpegData(solidImage(w, h, {30, 160, 90}), 0.95);
        // The server knows the body by file name alone, so two cloud photos of the same name in
        // different folders would share the later body. The name also goes unescaped into the URL
        // and the JSON, so keep it plain.
        const std::string name = fs::path(rel).filename().string();
        server.put(name, std::string(bytes.begin(), bytes.end()));
        std::ostringstream sidecar;
        sidecar << R"({"url": ")" << server.url(name) << R"(", "width": )" << w << R"(, "height": )" << h
                << R"(, "creationDate": )" << date << "}";
        std::string text = sidecar.str();
        writeBytes(lib / (rel + ".cloud.json"), std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    std::string idOf(const std::string& fileName) {
        // Returns the first match in the whole library, whatever its folder, so file names should
        // be unique within a test.
        for (const auto& a : library().fetchAssets())
            if (a->originalFilename() == fileName) return a->localIdentifier();
        // Marks the test as failed but lets it go on with an empty id.
        ADD_FAILURE() << "no asset " << fileName;
        return {};
    }

    // Shows a host with the picker embedded over the whole window.
    void showPicker(std::int64_t mediaType = 1, std::int64_t pickerType = 1, std::int64_t limit = 9,
                    bool feed = true) {
        showWindow();
        host = ui::make<RecordingHost>();
        picker = VRNMediaPickerController::mediaPickerController(
            mediaType, std::static_pointer_cast<mediapicker::VRNMediaPickerControllerDelegate>(host));
        // Leaves only this helper when it fails; the calling test carries on with an empty
        // `picker`.
        ASSERT_TRUE(picker);
        // Limit, type, size and delegates are set before the picker's view is first asked for
        // below, so the view starts out with them.
        picker->setIImageLimit(limit);
        picker->setPickerType(pickerType);
        picker->setImageSize({256, 256});
        if (feed)
            picker->setCollageDelegate(std::static_pointer_cast<mediapicker::CollagePickerDelegate>(host));
        // The usual containment order: add the child, place its view, then tell it that the move
        // is done.
        host->addChildViewController(picker);
        picker->view()->setFrame(host->view()->bounds());
        host->view()->addSubview(picker->view());
        picker->didMoveToParentViewController(host.get());
        window->setRootViewController(host);
        window->layoutIfNeeded();
        run(0.5);
    }
    std::shared_ptr<mediapicker::MediaCollectionViewController> page() { return picker->visiblePage(); }
    // The grid cell showing `fileName` on the visible page (nullptr when not on screen).
    std::shared_ptr<ui::CollectionViewCell> cellOf(const std::string& fileName) {
        auto p = page();
        if (!p) return nullptr;
        // Cells are made during layout, so a pending one is run before the visible cells are
        // searched.
        window->layoutIfNeeded();
        for (const auto& c : p->collectionView->visibleCells())
            if (c->accessibilityIdentifier == fileName) return c;
        return nullptr;
    }
    void tapCell(const std::string& fileName) {
        auto c = cellOf(fileName);
        if (!c) {
            std::string shown;
            if (auto p = page())
                for (const auto& v : p->collectionView->visibleCells())
                    shown += v->accessibilityIdentifier + " ";
            // Like the assertion in `showPicker`, this ends only the helper. A count of -1 means
            // that there is no page or no album model.
            FAIL() << fileName << " not on the page; shown: " << shown << " count "
                   << (page() && page()->albumModel ? page()->albumModel->getMediaCount() : -1);
        }
        tapView(*c);
        run(0.3);
    }
    std::vector<std::string> stripIds() {
        std::vector<std::string> out;
        // Keeps the strip's order; an item without an identifier appears as an empty string.
        for (const auto& m : *picker->selectedMedia)
            out.push_back(m->getMediaIdentifier().value_or(""));
        return out;
    }
    std::shared_ptr<ui::AlertController> alert() {
        // A child's presentations are made by the controller at the top of its parents.
        return std::dynamic_pointer_cast<ui::AlertController>(host->presentedViewController());
    }

    fs::path dir, lib;
    // Atomic because the reachability probe may run on another thread while a test switches it.
    static inline std::atomic<bool> online{true};
    std::shared_ptr<RecordingHost> host;
    std::shared_ptr<VRNMediaPickerController> picker;

private:
    // Optional, so that `SetUp` and `TearDown` decide when the folder appears and goes, not the
    // fixture's construction.
    std::optional<platform_test::TempDir> m_folder;
};

} // namespace picker_test
