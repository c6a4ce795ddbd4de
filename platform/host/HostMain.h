#pragma once
// The executable's body: reads the command line, prepares the sandbox and settings, picks
// the window host or the headless host, launches the app made by `factory`, runs it (or
// its script) and returns the exit status (see ExitStatus).

#include "platform/host/CommandLine.h"
#include "platform/ui/ApplicationDelegate.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>

namespace platform::host {

class HostMain {
public:
    using DelegateFactory = std::function<std::shared_ptr<ui::ApplicationDelegate>()>;

    static int run(int argc, const char* const* argv, const DelegateFactory& factory);
    // `errIsTerminal`: `err` shows in a terminal, so a photo that cannot be opened is told
    // there (and nothing starts); otherwise the app starts and says it.
    static int run(const CommandLine& commandLine, const DelegateFactory& factory, std::ostream& err,
                   bool errIsTerminal = false);

    // Whether a window can be opened here (an X11 or Wayland display is named).
    static bool hasDisplay();

    // Points the GL driver's shader cache at the sandbox's caches, once it is checked: the
    // driver writes into that folder as it pleases, following links, so a link planted at
    // the cache's folders or among its files is set aside first. When the cache cannot be
    // checked (a link that cannot be moved, more than kMaxShaderCacheEntries entries) the
    // driver's cache is turned off for this run instead. Returns the folder handed over, or
    // an empty path when the cache is off. TINTORA_SHADER_CACHE_DIR, where set, names the folder
    // instead of the sandbox's caches (the same checks apply to it).
    static std::filesystem::path prepareShaderCache();
    static constexpr std::size_t kMaxShaderCacheEntries = 200000;

    // Seconds a headless run without a script lets the app run before it ends.
    static constexpr double kHeadlessRunTime = 3.0;
};

} // namespace platform::host
