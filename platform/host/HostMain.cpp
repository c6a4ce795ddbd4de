#include "platform/host/HostMain.h"
#include "platform/host/TerminationSignals.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SandboxLock.h"
#include "platform/foundation/Shutdown.h"
#include "platform/foundation/Trace.h"
#include "platform/foundation/URL.h"
#include "platform/host/ExitStatus.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/HostSettings.h"
#include "platform/host/OutwardLog.h"
#include "platform/host/PhotoHandoff.h"
#include "platform/host/PicturesFolder.h"
#include "platform/host/SdlHost.h"
#include "platform/host/UiDriver.h"
#include "platform/ui/Application.h"
#include "platform/ui/ContentSizeCategory.h"

#ifdef TINTORA_HOST_HAS_PHOTOS
#include "platform/photos/PhotoLibrary.h"
#endif
#ifdef TINTORA_HOST_HAS_SERVICES
#include "platform/services/Browser.h"
#include "platform/services/BuildSettings.h"
#include "platform/services/Database.h"
#include "platform/services/MailComposer.h"
#include "platform/services/Pasteboard.h"
#include "platform/services/RestDatabaseBackend.h"
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace platform::host {

namespace fs = std::filesystem;

fs::path HostMain::prepareShaderCache() {
    // Test runs that start the app many times, each in a fresh sandbox, name one folder for
    // all of them, so the driver compiles the app's shaders once rather than at every start.
    const char* shared = std::getenv("TINTORA_SHADER_CACHE_DIR");
    const fs::path caches = shared && *shared ? fs::path(shared) : foundation::Sandbox::caches();
    bool safe = true;
    std::vector<fs::path> links;
    // The driver's cache folders under the folder it is given, by the kind of cache it keeps.
    for (const char* name : {"mesa_shader_cache", "mesa_shader_cache_db", "mesa_shader_cache_sf"}) {
        const fs::path folder = caches / name;
        if (!foundation::Sandbox::setAsideLink(folder)) {
            safe = false;
            continue;
        }
        std::error_code ec;
        if (!fs::is_directory(fs::symlink_status(folder, ec))) continue;
        // Links are gathered first and set aside after the walk, which never follows one.
        std::size_t seen = 0;
        fs::recursive_directory_iterator it(folder, ec), end;
        for (; safe && !ec && it != end; it.increment(ec)) {
            if (++seen > kMaxShaderCacheEntries) safe = false;
            std::error_code linkError;
            if (it->is_symlink(linkError)) links.push_back(it->path());
        }
        if (ec) safe = false;
    }
    for (const auto& link : links)
        if (!foundation::Sandbox::setAsideLink(link)) safe = false;
    if (!safe) {
        foundation::log::warning(
            "The GL shader cache cannot be checked for planted links; it is off for this run");
        ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        ::setenv("MESA_GLSL_CACHE_DISABLE", "true", 1); // the name older drivers read
        ::unsetenv("MESA_SHADER_CACHE_DIR");
        return {};
    }
    ::setenv("MESA_SHADER_CACHE_DIR", caches.c_str(), 1);
    return caches;
}

bool HostMain::hasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

int HostMain::run(int argc, const char* const* argv, const DelegateFactory& factory) {
    std::string program = argc > 0 && argv[0] ? fs::path(argv[0]).filename().string() : "NewTintora";
    std::string error;
    auto commandLine = CommandLine::parse(argc, argv, &error);
    if (!commandLine) {
        program = CommandLine::shown(program);
        std::cerr << program << ": " << error << "\n" << CommandLine::usage(program);
        return ExitUsage;
    }
    if (commandLine->help) {
        std::cout << CommandLine::usage(program);
        return ExitOk;
    }
    if (commandLine->version) {
        const auto& bundle = foundation::Bundle::main();
        const std::string shortVersion =
            bundle.objectForInfoDictionaryKey("CFBundleShortVersionString").toString();
        const std::string build = bundle.objectForInfoDictionaryKey("CFBundleVersion").toString();
        if (shortVersion.empty()) {
            std::cerr << program << ": the app's resources were not found in " << bundle.bundlePath().string()
                      << "\n";
            return ExitFailure;
        }
        std::cout << "NewTintora " << shortVersion << (build.empty() ? "" : " (" + build + ")") << "\n";
        return ExitOk;
    }
    const int status = run(*commandLine, factory, std::cerr, ::isatty(STDERR_FILENO) == 1);
    // The app has ended and saved its work: its background work is stopped before anything
    // static is destroyed (or, when a task cannot be stopped, the process ends here).
    return foundation::Shutdown::endProcess(status);
}

namespace {

// The app's icon among its resources (the desktop's icon theme gets the same pictures).
constexpr const char* kWindowIconFile = "desktop/icons/hicolor/64x64/apps/com.newtintora.app.png";

enum class Prepared {
    Ready,
    Failed,     // told on `err`
    HandedOver, // another app runs on the sandbox and took the photo
};

// A launch in a window with nothing to open, run or write: what a launcher's click starts.
bool asksForTheAppAlone(const CommandLine& cl) {
    return !cl.headless && cl.url.empty() && cl.scriptPath.empty() && cl.screenshotPath.empty();
}

// Applies the command line's folders before anything reads them; Failed with a message when
// a folder cannot be used.
Prepared prepareFolders(const CommandLine& cl, std::ostream& err) {
    std::error_code ec;
    if (!cl.sandboxDir.empty()) {
        fs::create_directories(cl.sandboxDir, ec);
        if (!fs::is_directory(cl.sandboxDir, ec)) {
            err << "NewTintora: cannot use " << CommandLine::shown(cl.sandboxDir)
                << " as the sandbox: it is not a folder\n";
            return Prepared::Failed;
        }
        foundation::Sandbox::setRoot(fs::absolute(cl.sandboxDir, ec));
    }
    auto& settings = HostSettings::shared();
    settings.setDeviceName(cl.device);
    settings.setHeadless(cl.headless);
    foundation::trace::setEnabled(cl.trace);
    if (!cl.photoLibraryDir.empty()) {
        if (!fs::is_directory(cl.photoLibraryDir, ec)) {
            err << "NewTintora: the photo library " << CommandLine::shown(cl.photoLibraryDir)
                << " is not a folder\n";
            return Prepared::Failed;
        }
        fs::path library = fs::absolute(cl.photoLibraryDir, ec);
        settings.setPhotoLibraryPath(library);
#ifdef TINTORA_HOST_HAS_PHOTOS
        photos::PhotoLibrary::shared().setRootPath(library);
#endif
    } else if (auto pictures = PicturesFolder::find(!cl.headless)) {
        // The user's photos are where the desktop keeps them; without such a folder the
        // sandbox's seeded sample library serves.
        settings.setPhotoLibraryPath(*pictures);
#ifdef TINTORA_HOST_HAS_PHOTOS
        photos::PhotoLibrary::shared().setRootPath(*pictures);
#endif
    }
#ifdef TINTORA_HOST_HAS_SERVICES
    if (!cl.settingsPath.empty()) {
        std::string error;
        if (!services::BuildSettings::shared().loadOverrides(cl.settingsPath, &error)) {
            err << "NewTintora: cannot use the settings " << CommandLine::shown(cl.settingsPath) << ": "
                << CommandLine::shown(error) << "\n";
            return Prepared::Failed;
        }
    }
    if (auto& build = services::BuildSettings::shared();
        build.contains(services::BuildSettings::kPreferredContentSizeCategory)) {
        const std::string name = build.string(services::BuildSettings::kPreferredContentSizeCategory);
        auto category = ui::contentSizeCategoryNamed(name);
        if (!category) {
            err << "NewTintora: the setting " << services::BuildSettings::kPreferredContentSizeCategory
                << " must be one of extraSmall, small, medium, large, extraLarge, extraExtraLarge, "
                   "extraExtraExtraLarge, accessibilityMedium, accessibilityLarge, accessibilityExtraLarge, "
                   "accessibilityExtraExtraLarge, accessibilityExtraExtraExtraLarge (it is \""
                << CommandLine::shown(name) << "\")\n";
            return Prepared::Failed;
        }
        ui::Application::shared().setPreferredContentSizeCategory(*category);
    }
    // Without mail the composer reports that no account is set up, as a device without one does.
    services::MailComposer::setCanSendMail(!cl.noMail);
    if (!cl.database.empty()) {
        const std::string& db = cl.database;
        if (db.rfind("http://", 0) == 0 || db.rfind("https://", 0) == 0) {
            // Refused here, before anything connects.
            std::string refusal;
            if (!services::RestDatabaseBackend::isAcceptableServerURL(db, &refusal)) {
                err << "NewTintora: cannot use the database "
                    << CommandLine::shown(foundation::URL::redactedForLog(db)) << ": " << refusal << "\n";
                return Prepared::Failed;
            }
            fs::path ca =
                services::BuildSettings::shared().string(services::BuildSettings::kDatabaseServerCAFile);
            if (!ca.empty() && !fs::is_regular_file(ca, ec)) {
                err << "NewTintora: the database server's certificate authority file "
                    << CommandLine::shown(ca.string()) << " is not a file\n";
                return Prepared::Failed;
            }
            services::Database::setDefaultURL(db, ca.empty() ? ca : fs::absolute(ca, ec));
        } else {
            if (!fs::is_regular_file(db, ec)) {
                err << "NewTintora: the database snapshot " << CommandLine::shown(db) << " is not a file\n";
                return Prepared::Failed;
            }
            services::Database::setDefaultSnapshotFile(fs::absolute(db, ec));
        }
    }
#else
    if (!cl.settingsPath.empty() || !cl.database.empty() || cl.noMail) {
        err << "NewTintora: this build has no services module for --settings, --database and --no-mail\n";
        return Prepared::Failed;
    }
#endif
    // One running app owns the folder; a second one stops here, before it has read or
    // written anything in it (and only once every argument has passed, so that a refused
    // start leaves the lock file as it was).
    {
        const fs::path root = foundation::Sandbox::root();
        std::string holder;
        if (foundation::SandboxLock::acquire(root, &holder) ==
            foundation::SandboxLock::Outcome::HeldElsewhere) {
            // A photo goes to the app already running, which opens it as it would have here;
            // a launch that asks for nothing but the app (a launcher clicked again) brings the
            // running app's window to the front.
            std::string refusal;
            if (cl.url.rfind("file:", 0) == 0) {
                if (PhotoHandoff::handOver(root, cl.url, &refusal)) return Prepared::HandedOver;
                refusal = " It did not take the photo: " + CommandLine::shown(refusal) + ".";
            } else if (asksForTheAppAlone(cl)) {
                if (PhotoHandoff::raise(root, &refusal)) return Prepared::HandedOver;
                refusal = " It did not come to the front: " + CommandLine::shown(refusal) + ".";
            }
            err << "NewTintora: another NewTintora is already running with the folder "
                << CommandLine::shown(root.string()) << " (" << CommandLine::shown(holder)
                << "). Only one can use a folder at a time: close the other one first, or start this "
                   "one with another folder (--sandbox DIR)."
                << refusal << "\n";
            return Prepared::Failed;
        }
    }
    // The GL driver keeps the shaders it compiles in a cache folder of its own choosing (the
    // user's home by default). The app writes only inside its sandbox, so the driver is
    // pointed at the sandbox's caches before any GL context exists; only once every argument
    // has passed, since a refused start leaves nothing behind.
    HostMain::prepareShaderCache();
    return Prepared::Ready;
}

int finish(Host& host, const CommandLine& cl, int status, std::ostream& err) {
    if (!cl.screenshotPath.empty() && host.isLaunched()) {
        std::string error;
        if (!host.writeScreenshot(cl.screenshotPath, &error)) {
            err << "NewTintora: " << CommandLine::shown(error) << "\n";
            if (status == ExitOk) status = ExitFailure;
        }
    }
    return status;
}

// Photos handed over by a later launch on this sandbox open here, as the photo argument
// does, and bring the window to the front; a later plain launch brings it to the front.
std::unique_ptr<PhotoHandoff::Listener> listenForPhotos(Host& host) {
    std::string error;
    auto listener = PhotoHandoff::listen(
        foundation::Sandbox::root(),
        [&host](const std::string& url) {
            host.openURL(url);
            host.raiseWindow();
        },
        [&host] { host.raiseWindow(); }, &error);
    if (!listener)
        foundation::log::warning("Photos opened by a later launch cannot be handed to this one: " + error);
    return listener;
}

} // namespace

int HostMain::run(const CommandLine& cl, const DelegateFactory& factory, std::ostream& err,
                  bool errIsTerminal) {
    // Started from a terminal, a photo that cannot be opened is told there, before anything
    // starts; otherwise (the desktop's file manager) the app starts and says it.
    if (!cl.photoProblem.empty() && errIsTerminal) {
        err << "NewTintora: " << cl.photoProblem << "\n";
        return ExitFailure;
    }
    if (!cl.headless && !hasDisplay()) {
        err << "NewTintora: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set), so no window can "
               "be "
               "opened.\nRun it headless instead, for example:\n  NewTintora --headless --screenshot "
               "screen.png "
               "[--script FILE]\n";
        return ExitFailure;
    }
    // The script is read and checked before the app starts, so a typo costs nothing.
    std::vector<ScriptCommand> script;
    if (!cl.scriptPath.empty()) {
        std::ifstream in(cl.scriptPath, std::ios::binary);
        if (!in) {
            err << "NewTintora: cannot read the script " << CommandLine::shown(cl.scriptPath) << "\n";
            return ExitScriptError;
        }
        std::ostringstream text;
        text << in.rdbuf();
        std::string error;
        auto parsed = ScriptCommand::parseScript(text.str(), &error);
        if (!parsed) {
            err << "NewTintora: " << CommandLine::shown(cl.scriptPath) << ": " << error << "\n";
            return ExitScriptError;
        }
        script = std::move(*parsed);
    }
    switch (prepareFolders(cl, err)) {
    case Prepared::Failed:
        return ExitFailure;
    case Prepared::HandedOver:
        return ExitOk;
    case Prepared::Ready:
        break;
    }
    // Set while the app has no other thread: the library's scan, the hand-off's listener and
    // the launch's queues start below, and reading the environment is not safe against a change.
    if (!cl.headless) SdlHost::nameWindowClass();
#ifdef TINTORA_HOST_HAS_PHOTOS
    // The user's own library (Pictures, or --photo-library) is read while the app starts, away
    // from the main thread: a large one is then read before the picker first asks for it.
    if (!HostSettings::shared().photoLibraryPath().empty()) photos::PhotoLibrary::shared().scanInBackground();
#endif
    // From here a hang-up or termination request ends the app as closing its window does.
    termination::install();
    const ui::DeviceProfile profile = *ui::DeviceProfile::named(cl.device);

    if (cl.headless) {
        HeadlessHost host(profile);
        auto handoff = listenForPhotos(host);
        OutwardLog::install();
#ifdef TINTORA_HOST_HAS_SERVICES
        // Pages shown in the browser sheet, or handed from it to the desktop, are outward opens too.
        services::Browser::setRecorder(
            [](const std::string&, const std::string& url) { OutwardLog::recordURL(url); });
#endif
        host.launch(factory ? factory() : nullptr, cl.url);
        int status = ExitOk;
        if (!cl.scriptPath.empty()) {
            host.settle();
            UiDriver driver(host);
            auto result = driver.run(script);
            if (!result.ok())
                err << "NewTintora: " << CommandLine::shown(cl.scriptPath) << ": " << result.message << "\n";
            status = result.status;
        } else {
            host.advance(kHeadlessRunTime);
        }
        status = finish(host, cl, status, err);
        host.shutdown();
        OutwardLog::uninstall();
#ifdef TINTORA_HOST_HAS_SERVICES
        services::Browser::setRecorder(nullptr);
#endif
        return status;
    }

#ifdef TINTORA_HOST_HAS_SERVICES
    // In a window, "Open in Browser" hands the page to the desktop's browser.
    services::Browser::setOpener(services::Browser::desktopOpener());
#endif
    SdlHost::Options windowOptions;
    windowOptions.iconFile = foundation::Bundle::main().bundlePath() / kWindowIconFile;
    SdlHost host(profile, windowOptions);
    auto handoff = listenForPhotos(host);
#ifdef TINTORA_HOST_HAS_SERVICES
    // Copied text reaches the desktop's other programs, and theirs can be pasted here.
    services::Pasteboard::general().setDesktopClipboard(
        {&SdlHost::clipboardText, &SdlHost::setClipboardText});
    struct Detach {
        ~Detach() { services::Pasteboard::general().setDesktopClipboard({}); }
    } detachClipboard;
#endif
    // The app launches while the window system is set up: its first screens load and draw
    // into the app's own frame buffer meanwhile. Nothing reaches the screen, and the run loop
    // (which delivers timers, the videos' readiness and input) does not turn, until the
    // window is there, so what the app times starts when it can be seen.
    host.beginOpen();
    auto delegate = factory ? factory() : nullptr;
    host.launch(std::move(delegate), cl.url);
    std::string error;
    if (!host.finishOpen(&error)) {
        // The app was only launched, never shown: it ends as a closed app does.
        host.shutdown();
        err << "NewTintora: " << error
            << "\nRun it headless instead: NewTintora --headless --screenshot screen.png\n";
        return ExitFailure;
    }
    int status = ExitOk;
    if (!cl.scriptPath.empty()) {
        // A scripted run ends with its script, in a window as headless, so that its exit
        // status and screenshot mean the same in both.
        host.settle();
        UiDriver driver(host);
        auto result = driver.run(script);
        if (!result.ok())
            err << "NewTintora: " << CommandLine::shown(cl.scriptPath) << ": " << result.message << "\n";
        status = finish(host, cl, result.status, err);
        host.close();
        return status;
    }
    host.run();
    return finish(host, cl, status, err);
}

} // namespace platform::host
