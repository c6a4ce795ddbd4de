#pragma once
// The app in a desktop window. The window has the device's size in points times the
// device's scale (or a smaller zoom when that would not fit the desktop) and can be resized
// and maximised; at another size, the screen keeps its shape, as large as fits and centred,
// with black around it, and the pointer is mapped through the same fit. Frames are
// presented when the view tree changed: the window's dirty region is repainted into its
// frame buffer and that part uploaded to a streaming texture.
//
// Input: the mouse is one finger; Ctrl + drag is two fingers mirrored about the window
// centre (pinch and rotate); touch-device fingers are fingers. Typed text goes to the
// first responder (Backspace deletes backward, Return inserts "\n"); the wheel and the
// desktop's keys mean what DesktopInput.h says. A photo file dropped on the window (the window
// system's drag and drop of a file URI list, or of text naming a file) opens as the photo
// argument does; a drop that names no file of this machine (another computer's, a name too
// long for any file, nothing at all) is told in an alert. Focus and minimising
// drive the application's lifecycle; closing the window sends the background and
// terminate notifications and stops the run loop. The clock is real and SDL events are
// pumped while the run loop waits.

#include "platform/host/DesktopInput.h"
#include "platform/host/Host.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::host {

class SdlHost : public Host {
public:
    static constexpr const char* kWindowClass = "com.newtintora.app";

    struct Options {
        std::string title = "NewTintora";
        // A picture file (PNG) for the window's icon; none when empty.
        std::filesystem::path iconFile;
        // Hide the window (tests that only need a frame presented and read back).
        bool hidden = false;
    };

    // Names the window's class (WM_CLASS), by which docks tie the window to its desktop entry
    // (the entry's StartupWMClass names the same). SDL reads it from the environment when its
    // video system starts, and the environment is not safe to change while another thread may
    // read it: this is for start-up, before any thread runs. A class the user set is kept.
    static void nameWindowClass(const std::string& windowClass = kWindowClass);

    explicit SdlHost(const ui::DeviceProfile& profile);
    SdlHost(const ui::DeviceProfile& profile, Options options);
    ~SdlHost() override;

    // Starts SDL and opens the window; false with `error` set when no display can be used.
    // Switches the main run loop to the real clock.
    bool open(std::string* error = nullptr);
    // `open` in two halves, so the app can launch while the window system is set up
    // (connecting to the display, reading its keyboard map and input method: a good part of
    // the start-up on a loaded machine). `beginOpen` switches the main run loop to the real
    // clock and starts the set-up on a thread of its own; `finishOpen` waits for it and
    // answers as `open` does. In between the host shows nothing and handles no event; the
    // app draws into its own frame buffer, shown at the first frame after `finishOpen`.
    void beginOpen();
    bool finishOpen(std::string* error = nullptr);
    bool isOpen() const;

    // Runs the app until the window closes (then shuts the app down).
    void run();
    // Closes the window as the user would: background, terminate, the loop stops.
    void close();

    void advance(double seconds) override;
    void tick(double seconds) override;
    // A short real-time pause (animations run at the same speed as in the app).
    void settle() override;
    bool isRunning() const override;
    bool usesVirtualClock() const override { return false; }
    // Restores the window when it is minimised and raises it.
    void raiseWindow() override;

    // Handles queued window-system events without waiting.
    void pumpEvents();
    // Repaints what changed and presents it; true when something was drawn.
    bool presentFrame();
    // What the window shows now, read back from the renderer at the window's pixel size.
    graphics::ImagePtr captureWindowContent();

    // Window pixels per point (the device scale unless the desktop is too small or the window
    // was given another size).
    double zoom() const;
    int framesPresented() const;

    static constexpr double kSettleTime = 0.5;

    // What one item of a drop names: a file of this machine (an absolute path, or a file:// URI
    // whose host is empty, "localhost" or this machine's name), a file of another computer,
    // something too long to name any file (over kMaxDropItemBytes), or no file at all.
    struct DroppedItem {
        enum class Kind { File, OtherComputer, TooLong, NotAFile };
        Kind kind = Kind::NotAFile;
        std::filesystem::path file; // File: the path, lexically normal
    };
    static DroppedItem readDroppedItem(std::string_view text);
    // The longest path the system opens; a drop's list is read up to kMaxDropListBytes.
    static constexpr std::size_t kMaxDropItemBytes = 4096;
    static constexpr std::size_t kMaxDropListBytes = 1 << 20;
    static constexpr const char* kDropRefusedTitle = "This cannot be opened.";

    // The desktop clipboard's text while SDL runs (nullopt when it holds none).
    static std::optional<std::string> clipboardText();
    static void setClipboardText(const std::string& text);

private:
    struct Sdl;
    struct Opening;
    void handleEvent(const void* event);
    void refit();
    // A drop, between the window system's begin and complete: each item naming a file of this
    // machine opens as a photo given on the command line does; the end tells what opened nothing.
    void beginDrop();
    void dropItem(std::string_view text);
    void endDrop();
    void waitForEvents(double seconds);
    void uploadRect(const graphics::Rect& pointsRect);
    void drawTexture();
    Options m_options;
    DesktopInput m_input;
    std::unique_ptr<Sdl> m_sdl;
    std::unique_ptr<Opening> m_opening;
};

} // namespace platform::host
