#include "platform/host/SdlHost.h"
#include "platform/host/TerminationSignals.h"

#include "platform/host/DropList.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ShownPath.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Responder.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>
#endif

namespace platform::host {

using foundation::RunLoop;
using graphics::Point;
using ui::Application;
using ui::ApplicationState;
using ui::TouchPhase;

namespace {
// Share of the desktop the window may take (leaves room for decorations and panels).
constexpr double kDesktopShare = 0.92;
// Longest the loop sleeps in SDL at a time: work posted from other threads and animation
// ticks are picked up at least this often.
constexpr double kMaxSleep = 1.0 / 60;
// Finger ids: the mouse uses 1 (and 2 for the mirrored finger); touch-device fingers
// count up from here.
constexpr int kFirstDeviceFinger = 100;
// Where SDL's X11 driver takes the window's class (WM_CLASS) from.
constexpr const char* kWindowClassVariable = "SDL_VIDEO_X11_WMCLASS";

// Where the phone screen shows in an area `w` x `h` (window coordinates or renderer pixels):
// as large as fits in its own shape, centred; the rest of the area is filled. A window
// manager may give the window any size (tiling ones ignore the size asked for).
struct ScreenFit {
    double x = 0, y = 0; // the screen's top-left corner in the area
    double scale = 1;    // area units per point
};

ScreenFit fitScreen(const graphics::Size& screen, int w, int h) {
    ScreenFit fit;
    if (w <= 0 || h <= 0 || screen.width <= 0 || screen.height <= 0) return fit;
    fit.scale = std::min(w / screen.width, h / screen.height);
    fit.x = (w - screen.width * fit.scale) / 2;
    fit.y = (h - screen.height * fit.scale) / 2;
    return fit;
}

// The window's icon: the app's own, as the desktop's icon theme has it.
SDL_Surface* loadWindowIcon(const std::filesystem::path& file) {
    if (file.empty()) return nullptr;
    auto decoded = graphics::ImageCodec::decodeFile(file.string());
    if (!decoded) {
        foundation::log::warning("The window has no icon: " + decoded.error);
        return nullptr;
    }
    const int w = decoded.image->pixelWidth(), h = decoded.image->pixelHeight();
    // Straight BGRA in memory is SDL's ARGB8888 on little-endian machines.
    auto pixels = graphics::ImageUtils::unpremultipliedBGRA(*decoded.image);
    SDL_Surface* view =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* icon = view ? SDL_DuplicateSurface(view) : nullptr;
    if (view) SDL_FreeSurface(view);
    return icon;
}

#if defined(__SANITIZE_ADDRESS__)
// The window's GL driver keeps a little state for the process's life and is unloaded when the
// window's display closes. The leak checker names a block's owner by the library its caller
// lives in, so after the unload that state shows as a nameless leak no suppression can match.
// Sanitized builds keep the driver loaded, so its state stays reachable and its own.
void keepGlDriverLoaded() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.size() > 7 && name.compare(name.size() - 7, 7, "_dri.so") == 0)
                static_cast<std::vector<std::string>*>(out)->push_back(name);
            return 0;
        },
        &drivers);
    for (const auto& name : drivers)
        dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
#endif
} // namespace

struct SdlHost::Sdl {
    bool initialised = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0, textureHeight = 0;
    double zoom = 1;
    // Where the screen shows in the window (window coordinates); pointer positions are
    // mapped back through it.
    ScreenFit fit;
    bool closed = false;
    bool needsPresent = false;
    int frames = 0;
    // Mouse as fingers.
    bool mouseDown = false;
    bool mirrored = false;
    // Touch-device fingers.
    std::map<SDL_FingerID, int> fingers;
    int nextFinger = kFirstDeviceFinger;
    // Work posted to the main loop from another thread ends the wait for SDL events at
    // once, through one event of this type at a time.
    Uint32 wakeEvent = 0;
    std::shared_ptr<std::atomic<bool>> wakePending = std::make_shared<std::atomic<bool>>(false);
    // The drop under way: its items so far, how many opened, and the first refusal to tell.
    struct Drop {
        bool open = false;
        bool fromList = false; // read from the window system's own list: SDL's items are passed over
        int items = 0;
        int opened = 0;
        std::string refusal;
    } drop;

    ~Sdl() {
        if (wakeEvent) RunLoop::main().setWakeHook({});
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (initialised) {
            SDL_StopTextInput();
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }
};

// What the window system's set-up makes, handed from the thread that made it to the main
// thread once it has finished (nothing else touches it meanwhile).
struct SdlHost::Opening {
    // Made by SDL rather than std::thread: SDL keeps a store per thread that calls it (its
    // error text) and frees it when the thread ends only for threads it made itself.
    SDL_Thread* thread = nullptr;
    std::function<void()> work;
    bool initialised = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    double zoom = 1;
    std::string error;
};

void SdlHost::nameWindowClass(const std::string& windowClass) {
    // Left set for the app's life: the one program the app starts, the desktop's opener for a
    // web page, hands it to the browser, which is no SDL program and reads no such variable.
    if (!windowClass.empty()) ::setenv(kWindowClassVariable, windowClass.c_str(), 0);
}

SdlHost::SdlHost(const ui::DeviceProfile& profile) : SdlHost(profile, Options{}) {}

SdlHost::SdlHost(const ui::DeviceProfile& profile, Options options)
    : Host(profile), m_options(std::move(options)), m_sdl(std::make_unique<Sdl>()) {
    m_input.readClipboard = [] { return clipboardText(); };
    m_input.writeClipboard = [](const std::string& text) { setClipboardText(text); };
    // Ctrl+Q is the window's close.
    m_input.quit = [this] { close(); };
}

std::optional<std::string> SdlHost::clipboardText() {
    if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_HasClipboardText()) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text) return std::nullopt;
    std::string copy(text);
    SDL_free(text);
    return copy;
}

void SdlHost::setClipboardText(const std::string& text) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetClipboardText(text.c_str());
}

SdlHost::~SdlHost() {
    // A set-up still under way is waited for, so what it made is closed with the rest.
    std::string ignored;
    if (m_opening) finishOpen(&ignored);
}

bool SdlHost::open(std::string* error) {
    beginOpen();
    return finishOpen(error);
}

void SdlHost::beginOpen() {
    if (m_sdl->window || m_opening) return;
    RunLoop::main().useRealClock();
    m_opening = std::make_unique<Opening>();
    m_opening->work = [o = m_opening.get(), profile = m_profile, options = m_options] {
        auto fail = [&](const std::string& what) { o->error = what + ": " + SDL_GetError(); };
        // Fingers are handled as fingers; SDL must not turn them into mouse events too.
        // The host's own handlers treat SIGHUP, SIGTERM and SIGINT alike (TerminationSignals).
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
        // The app's frames are drawn on the CPU; the window only shows them. A GL renderer
        // would load the GL driver and build its programs before the first frame (most of a
        // second on a software driver), for a copy the software renderer does as fast.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("cannot start the video system");
        o->initialised = true;
        // Without a display SDL falls back to drivers that draw nowhere; a window nobody can
        // see or close is no use, so that counts as having no display unless asked for.
        const char* chosen = SDL_GetCurrentVideoDriver();
        const char* requested = std::getenv("SDL_VIDEODRIVER");
        std::string driver = chosen ? chosen : "";
        if ((driver == "offscreen" || driver == "dummy") && !(requested && driver == requested)) {
            o->error = "no display can be reached (SDL found only its " + driver + " video driver)";
            return;
        }

        const double pw = profile.screenSize.width, ph = profile.screenSize.height;
        double zoom = profile.scale;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
            zoom = std::min({zoom, usable.w * kDesktopShare / pw, usable.h * kDesktopShare / ph});
        if (!(zoom > 0)) zoom = 1;
        o->zoom = zoom;
        int ww = std::max(1, int(std::lround(pw * zoom))), wh = std::max(1, int(std::lround(ph * zoom)));
        // Any size a window manager or the user gives it works: the screen keeps its shape.
        Uint32 flags = (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN) | SDL_WINDOW_RESIZABLE;
        o->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     ww, wh, flags);
        if (!o->window) return fail("cannot open a window");
        if (SDL_Surface* icon = loadWindowIcon(options.iconFile)) {
            SDL_SetWindowIcon(o->window, icon);
            SDL_FreeSurface(icon);
        }
        o->renderer = SDL_CreateRenderer(o->window, -1, SDL_RENDERER_SOFTWARE);
        if (!o->renderer) o->renderer = SDL_CreateRenderer(o->window, -1, SDL_RENDERER_ACCELERATED);
        if (!o->renderer) return fail("cannot draw into the window");
#if defined(__SANITIZE_ADDRESS__)
        keepGlDriverLoaded();
#endif
    };
    m_opening->thread = SDL_CreateThread(
        [](void* opening) {
            static_cast<Opening*>(opening)->work();
            return 0;
        },
        "window", m_opening.get());
    // Without a thread of its own the set-up runs here; only the window's speed depends on it.
    if (!m_opening->thread) m_opening->work();
}

bool SdlHost::finishOpen(std::string* error) {
    if (!m_opening) {
        if (m_sdl->window) return true;
        if (error) *error = "the window was not asked for";
        return false;
    }
    auto opening = std::move(m_opening);
    if (opening->thread) SDL_WaitThread(opening->thread, nullptr);
    // Whatever was made is the host's now, so a failed set-up is closed with it.
    m_sdl->initialised = opening->initialised;
    m_sdl->window = opening->window;
    m_sdl->renderer = opening->renderer;
    m_sdl->zoom = opening->zoom;
    if (!opening->error.empty()) {
        if (error) *error = opening->error;
        if (m_sdl->renderer) SDL_DestroyRenderer(m_sdl->renderer);
        if (m_sdl->window) SDL_DestroyWindow(m_sdl->window);
        m_sdl->renderer = nullptr;
        m_sdl->window = nullptr;
        return false;
    }
    SDL_StartTextInput();
    droplist::watch();
    m_sdl->wakeEvent = SDL_RegisterEvents(1);
    if (m_sdl->wakeEvent != Uint32(-1)) {
        RunLoop::main().setWakeHook([type = m_sdl->wakeEvent, pending = m_sdl->wakePending] {
            if (pending->exchange(true)) return;
            SDL_Event wake{};
            wake.type = type;
            if (SDL_PushEvent(&wake) <= 0) pending->store(false); // full or filtered: try again next time
        });
    } else {
        m_sdl->wakeEvent = 0;
    }
    refit();
    m_sdl->needsPresent = true;
    return true;
}

void SdlHost::refit() {
    int w = 0, h = 0;
    SDL_GetWindowSize(m_sdl->window, &w, &h);
    m_sdl->fit = fitScreen(m_profile.screenSize, w, h);
    if (m_sdl->fit.scale > 0) m_sdl->zoom = m_sdl->fit.scale;
    m_sdl->needsPresent = true;
}

bool SdlHost::isOpen() const {
    return m_sdl->window != nullptr && !m_sdl->closed;
}

bool SdlHost::isRunning() const {
    return isOpen();
}

double SdlHost::zoom() const {
    return m_sdl->zoom;
}

int SdlHost::framesPresented() const {
    return m_sdl->frames;
}

void SdlHost::close() {
    if (m_sdl->closed) return;
    m_sdl->closed = true;
    shutdown();
    RunLoop::main().stop();
}

void SdlHost::run() {
    if (!isOpen()) return;
    RunLoop::main().run([this](double wait) {
        presentFrame();
        waitForEvents(std::min(wait, kMaxSleep));
    });
    close();
}

// ---------------------------------------------------------------- time

void SdlHost::advance(double seconds) {
    auto& loop = RunLoop::main();
    double end = loop.now() + std::max(0.0, seconds);
    while (isOpen()) {
        loop.runDue();
        presentFrame();
        double left = end - loop.now();
        if (left <= 0) break;
        double next = loop.timeUntilNextEvent();
        double wait = std::min(left, kMaxSleep);
        if (next >= 0) wait = std::min(wait, next);
        waitForEvents(wait);
    }
    pumpEvents();
}

void SdlHost::tick(double seconds) {
    advance(seconds);
}

void SdlHost::settle() {
    advance(kSettleTime);
}

void SdlHost::waitForEvents(double seconds) {
    if (!m_sdl->window) return;
    SDL_Event event;
    int ms = int(std::lround(std::max(0.0, seconds) * 1000));
    if (ms > 0 && SDL_WaitEventTimeout(&event, ms)) handleEvent(&event);
    pumpEvents();
}

void SdlHost::pumpEvents() {
    if (!m_sdl->window) return;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        handleEvent(&event);
    // A hang-up, a termination request or an interrupt closes the window.
    if (termination::requested()) close();
}

// ---------------------------------------------------------------- frames

bool SdlHost::presentFrame() {
    ui::Window* w = window();
    if (!w || !isOpen()) return false;
    graphics::Rect changed = w->renderDirty();
    cairo_surface_t* fb = w->frameBufferSurface();
    if (!fb) return false;
    int fw = cairo_image_surface_get_width(fb), fh = cairo_image_surface_get_height(fb);
    if (!m_sdl->texture || fw != m_sdl->textureWidth || fh != m_sdl->textureHeight) {
        if (m_sdl->texture) SDL_DestroyTexture(m_sdl->texture);
        // ARGB8888 is B, G, R, A in memory on little-endian machines: the frame buffer's layout.
        m_sdl->texture =
            SDL_CreateTexture(m_sdl->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, fw, fh);
        if (!m_sdl->texture) {
            foundation::log::error(std::string("Cannot make the window's texture: ") + SDL_GetError());
            return false;
        }
        m_sdl->textureWidth = fw;
        m_sdl->textureHeight = fh;
        changed = w->bounds();
    }
    if (!changed.isNull() && !changed.isEmpty()) {
        uploadRect(changed);
        m_sdl->needsPresent = true;
    }
    if (!m_sdl->needsPresent) return false;
    drawTexture();
    SDL_RenderPresent(m_sdl->renderer);
    m_sdl->needsPresent = false;
    ++m_sdl->frames;
    return true;
}

void SdlHost::uploadRect(const graphics::Rect& r) {
    ui::Window* w = window();
    cairo_surface_t* fb = w ? w->frameBufferSurface() : nullptr;
    if (!fb) return;
    cairo_surface_flush(fb);
    const double s = w->screenScale();
    const graphics::Rect b = w->bounds();
    int x0 = std::max(0, int(std::floor((r.minX() - b.x()) * s)));
    int y0 = std::max(0, int(std::floor((r.minY() - b.y()) * s)));
    int x1 = std::min(m_sdl->textureWidth, int(std::ceil((r.maxX() - b.x()) * s - 1e-9)));
    int y1 = std::min(m_sdl->textureHeight, int(std::ceil((r.maxY() - b.y()) * s - 1e-9)));
    if (x1 <= x0 || y1 <= y0) return;
    int stride = cairo_image_surface_get_stride(fb);
    const unsigned char* data = cairo_image_surface_get_data(fb);
    SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
    SDL_UpdateTexture(m_sdl->texture, &rect, data + std::size_t(y0) * stride + std::size_t(x0) * 4, stride);
}

void SdlHost::drawTexture() {
    // The screen in its own shape, centred; black around it.
    SDL_SetRenderDrawColor(m_sdl->renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_sdl->renderer);
    int w = 0, h = 0;
    if (!m_sdl->texture || SDL_GetRendererOutputSize(m_sdl->renderer, &w, &h) != 0) return;
    const graphics::Size screen = m_profile.screenSize;
    const ScreenFit fit = fitScreen(screen, w, h);
    const SDL_Rect target{int(std::lround(fit.x)), int(std::lround(fit.y)),
                          int(std::lround(screen.width * fit.scale)),
                          int(std::lround(screen.height * fit.scale))};
    SDL_RenderCopy(m_sdl->renderer, m_sdl->texture, nullptr, &target);
}

graphics::ImagePtr SdlHost::captureWindowContent() {
    if (!isOpen()) return nullptr;
    presentFrame();
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(m_sdl->renderer, &w, &h) != 0 || w <= 0 || h <= 0) return nullptr;
    // Reading back is defined for the frame being drawn, so draw it once more first.
    drawTexture();
    std::vector<std::uint8_t> pixels(std::size_t(w) * h * 4);
    int rc = SDL_RenderReadPixels(m_sdl->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4);
    SDL_RenderPresent(m_sdl->renderer);
    if (rc != 0) {
        foundation::log::error(std::string("Cannot read the window back: ") + SDL_GetError());
        return nullptr;
    }
    // The window is opaque; some renderers leave the alpha byte undefined.
    for (std::size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    return graphics::Image::create(w, h, std::move(pixels), m_sdl->zoom);
}

// ---------------------------------------------------------------- photos from outside

void SdlHost::raiseWindow() {
    if (!m_sdl->window) return;
    if (SDL_GetWindowFlags(m_sdl->window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(m_sdl->window);
    SDL_RaiseWindow(m_sdl->window);
}

SdlHost::DroppedItem SdlHost::readDroppedItem(std::string_view text) {
    DroppedItem item;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
        text.remove_suffix(1);
    if (text.size() > kMaxDropItemBytes) {
        item.kind = DroppedItem::Kind::TooLong;
        return item;
    }
    std::string path;
    if (text.starts_with('/')) {
        path = std::string(text); // a bare path, as a file manager's text or SDL's decoded URI gives it
    } else if (text.starts_with("file:")) {
        const auto url = foundation::URL::parse(std::string(text));
        if (!url || !url->isFileURL() || url->path().empty() || url->path().front() != '/') return item;
        std::string host = url->host();
        for (char& c : host)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        char here[256] = {};
        const bool named = ::gethostname(here, sizeof here - 1) == 0 && host == here;
        if (!host.empty() && host != "localhost" && !named) {
            item.kind = DroppedItem::Kind::OtherComputer;
            return item;
        }
        path = url->path();
    } else {
        return item;
    }
    if (path.size() > kMaxDropItemBytes) {
        item.kind = DroppedItem::Kind::TooLong;
        return item;
    }
    item.kind = DroppedItem::Kind::File;
    item.file = std::filesystem::path(path).lexically_normal();
    return item;
}

void SdlHost::beginDrop() {
    m_sdl->drop = {};
    m_sdl->drop.open = true;
}

void SdlHost::dropItem(std::string_view text) {
    if (!m_sdl->drop.open) {
        // An item on its own (no begin from the window system): a drop of one.
        beginDrop();
        dropItem(text);
        endDrop();
        return;
    }
    auto& drop = m_sdl->drop;
    ++drop.items;
    const DroppedItem item = readDroppedItem(text);
    switch (item.kind) {
    case DroppedItem::Kind::File:
        // The file itself is not read here, on the main thread: preparing the photo reads it
        // away from it and tells the user what is wrong with it.
        if (!Application::shared().isLaunched()) return;
        ++drop.opened;
        openURL(foundation::URL::fileURLWithPath(item.file.string()).absoluteString());
        raiseWindow();
        return;
    case DroppedItem::Kind::OtherComputer:
        if (drop.refusal.empty())
            drop.refusal = "\u201c" + foundation::shownPath(std::string(text)) +
                           "\u201d is on another computer: only files on this one can be opened.";
        return;
    case DroppedItem::Kind::TooLong:
        if (drop.refusal.empty())
            drop.refusal = "What was dropped (" + std::to_string(text.size()) +
                           " characters) is too long to be the name of a file.";
        return;
    case DroppedItem::Kind::NotAFile:
        foundation::log::warning("A drop on the window that names no file was ignored");
        return;
    }
}

void SdlHost::endDrop() {
    auto drop = std::exchange(m_sdl->drop, {});
    if (!drop.open || drop.opened > 0 || !Application::shared().isLaunched()) return;
    std::string message = drop.refusal;
    // The window system left out everything it did not take for a file of this machine.
    if (message.empty()) message = "What was dropped names no file on this computer.";
    foundation::log::warning("A drop on the window opened nothing: " + message);
    ui::Window* w = window();
    auto top = w ? w->rootViewController() : nullptr;
    if (!top) return;
    while (auto presented = top->presentedViewController())
        top = presented;
    auto alert = ui::AlertController::create(kDropRefusedTitle, message);
    alert->addAction(ui::AlertAction::create("Ok", ui::AlertActionStyle::Default));
    top->presentViewController(alert, true);
}

// ---------------------------------------------------------------- events

void SdlHost::handleEvent(const void* raw) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
    auto& app = Application::shared();
    const ScreenFit fit = m_sdl->fit;
    const graphics::Size screen = m_profile.screenSize;
    // Window coordinates to the screen's points, through the fit the picture is drawn with.
    auto windowToPoint = [&](double x, double y) {
        return Point{(x - fit.x) / fit.scale, (y - fit.y) / fit.scale};
    };
    auto mouseToPoint = [&](int x, int y) { return windowToPoint(x, y); };
    auto onScreen = [&](Point p) {
        return p.x >= 0 && p.y >= 0 && p.x < screen.width && p.y < screen.height;
    };
    auto mirror = [&](Point p) { return Point{screen.width - p.x, screen.height - p.y}; };

    if (m_sdl->wakeEvent && e.type == m_sdl->wakeEvent) {
        m_sdl->wakePending->store(false);
        return;
    }
    switch (e.type) {
    case SDL_QUIT:
        close();
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            close();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (app.isLaunched() && app.applicationState() == ApplicationState::Inactive) app.becomeActive();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (app.isLaunched()) app.resignActive();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            if (app.isLaunched()) app.enterBackground();
            break;
        case SDL_WINDOWEVENT_RESTORED:
            if (app.isLaunched() && app.applicationState() == ApplicationState::Background) enterForeground();
            m_sdl->needsPresent = true;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            refit();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            m_sdl->needsPresent = true;
            break;
        default:
            break;
        }
        break;
    case SDL_MOUSEBUTTONDOWN: {
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        ui::Window* w = window();
        if (!w) break;
        Point p = mouseToPoint(e.button.x, e.button.y);
        // A press beside the screen, in the filled part of the window, touches nothing.
        if (!onScreen(p)) break;
        m_sdl->mouseDown = true;
        m_sdl->mirrored = (SDL_GetModState() & KMOD_CTRL) != 0;
        if (m_sdl->mirrored)
            w->injectTouches({{1, TouchPhase::Began, p}, {2, TouchPhase::Began, mirror(p)}});
        else
            w->injectTouch(1, TouchPhase::Began, p);
        break;
    }
    case SDL_MOUSEMOTION: {
        if (!m_sdl->mouseDown || e.motion.which == SDL_TOUCH_MOUSEID) break;
        ui::Window* w = window();
        if (!w) break;
        Point p = mouseToPoint(e.motion.x, e.motion.y);
        if (m_sdl->mirrored)
            w->injectTouches({{1, TouchPhase::Moved, p}, {2, TouchPhase::Moved, mirror(p)}});
        else
            w->injectTouch(1, TouchPhase::Moved, p);
        break;
    }
    case SDL_MOUSEBUTTONUP: {
        if (!m_sdl->mouseDown || e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
            break;
        m_sdl->mouseDown = false;
        ui::Window* w = window();
        if (!w) break;
        Point p = mouseToPoint(e.button.x, e.button.y);
        if (m_sdl->mirrored)
            w->injectTouches({{1, TouchPhase::Ended, p}, {2, TouchPhase::Ended, mirror(p)}});
        else
            w->injectTouch(1, TouchPhase::Ended, p);
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        ui::Window* w = window();
        if (!w) break;
        // Finger positions come normalised to the window.
        int ww = 0, wh = 0;
        SDL_GetWindowSize(m_sdl->window, &ww, &wh);
        Point p = windowToPoint(double(e.tfinger.x) * ww, double(e.tfinger.y) * wh);
        auto it = m_sdl->fingers.find(e.tfinger.fingerId);
        if (e.type == SDL_FINGERDOWN) {
            int id = m_sdl->nextFinger++;
            if (m_sdl->nextFinger > 1'000'000) m_sdl->nextFinger = kFirstDeviceFinger;
            m_sdl->fingers[e.tfinger.fingerId] = id;
            w->injectTouch(id, TouchPhase::Began, p);
        } else if (it != m_sdl->fingers.end()) {
            bool up = e.type == SDL_FINGERUP;
            w->injectTouch(it->second, up ? TouchPhase::Ended : TouchPhase::Moved, p);
            if (up) m_sdl->fingers.erase(it);
        }
        break;
    }
    case SDL_MOUSEWHEEL: {
        ui::Window* w = window();
        if (!w || e.wheel.which == SDL_TOUCH_MOUSEID) break;
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        const double flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        const SDL_Keymod mod = SDL_GetModState();
        m_input.wheel(*w, mouseToPoint(x, y), flip * e.wheel.preciseX, flip * e.wheel.preciseY,
                      KeyModifiers{(mod & KMOD_CTRL) != 0, (mod & KMOD_SHIFT) != 0});
        break;
    }
    case SDL_SYSWMEVENT: {
        // A drop's file list as it was written, ahead of SDL's own reading of it (which leaves
        // out what it does not take for this machine's files): the drop is read from it, and
        // SDL's items of it are passed over.
        bool tooLong = false;
        if (auto list = droplist::uriList(&e, kMaxDropListBytes, &tooLong)) {
            beginDrop();
            m_sdl->drop.fromList = true;
            if (tooLong)
                m_sdl->drop.refusal = "What was dropped is too long to be a list of files.";
            else
                for (std::size_t at = 0; at < list->size();) {
                    auto end = list->find_first_of("\r\n", at);
                    if (end == std::string::npos) end = list->size();
                    const std::string_view line = std::string_view(*list).substr(at, end - at);
                    if (!line.empty() && !line.starts_with('#')) dropItem(line);
                    at = end + 1;
                }
        }
        break;
    }
    case SDL_DROPBEGIN:
        if (!m_sdl->drop.fromList) beginDrop();
        break;
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
        // Text dropped on the window counts where it names a file (a path, a file:// URI).
        if (e.drop.file) {
            const std::string text(e.drop.file);
            SDL_free(e.drop.file);
            if (!m_sdl->drop.fromList) dropItem(text);
        }
        break;
    case SDL_DROPCOMPLETE:
        if (e.drop.file) SDL_free(e.drop.file);
        endDrop();
        break;
    case SDL_TEXTINPUT:
        if (auto* r = ui::Responder::currentFirstResponder()) r->insertText(e.text.text);
        break;
    case SDL_KEYDOWN:
        if (ui::Window* w = window()) {
            DesktopKey key = DesktopKey::Other;
            switch (e.key.keysym.sym) {
            case SDLK_ESCAPE:
                key = DesktopKey::Escape;
                break;
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
                key = DesktopKey::Return;
                break;
            case SDLK_z:
                key = DesktopKey::Z;
                break;
            case SDLK_y:
                key = DesktopKey::Y;
                break;
            case SDLK_q:
                key = DesktopKey::Q;
                break;
            case SDLK_c:
                key = DesktopKey::C;
                break;
            case SDLK_x:
                key = DesktopKey::X;
                break;
            case SDLK_v:
                key = DesktopKey::V;
                break;
            case SDLK_a:
                key = DesktopKey::A;
                break;
            case SDLK_LEFT:
                key = DesktopKey::Left;
                break;
            case SDLK_RIGHT:
                key = DesktopKey::Right;
                break;
            case SDLK_UP:
                key = DesktopKey::Up;
                break;
            case SDLK_DOWN:
                key = DesktopKey::Down;
                break;
            case SDLK_HOME:
                key = DesktopKey::Home;
                break;
            case SDLK_END:
                key = DesktopKey::End;
                break;
            case SDLK_DELETE:
                key = DesktopKey::Delete;
                break;
            default:
                break;
            }
            const KeyModifiers modifiers{(e.key.keysym.mod & KMOD_CTRL) != 0,
                                         (e.key.keysym.mod & KMOD_SHIFT) != 0};
            if (key != DesktopKey::Other && m_input.key(*w, key, modifiers)) break;
        }
        if (auto* r = ui::Responder::currentFirstResponder()) {
            SDL_Keycode k = e.key.keysym.sym;
            if (k == SDLK_BACKSPACE)
                r->deleteBackward();
            else if (k == SDLK_RETURN || k == SDLK_KP_ENTER)
                r->insertText("\n");
        }
        break;
    default:
        break;
    }
}

} // namespace platform::host
