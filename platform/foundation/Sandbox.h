#pragma once
// The app's own folders, as the phone gives every app:
//   <root>/Documents, <root>/Library, <root>/Library/Caches, <root>/Library/Preferences,
//   <root>/Library/Application Support, <root>/tmp
// The root is $XDG_DATA_HOME/NewTintora (default ~/.local/share/NewTintora) unless the
// host or a test sets another. Folders are created when first asked for.

#include "platform/foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace platform::foundation {

class Sandbox {
public:
    using Path = std::filesystem::path;

    // An empty path restores the default root.
    static void setRoot(const Path& root);
    static Path root();
    // Increments whenever the root changes, so caches keyed on the sandbox can tell.
    static std::uint64_t generation();

    static Path documents();
    static Path library();
    static Path caches();
    static Path preferences();
    static Path applicationSupport();
    static Path tmp();

    // Bytes of the volume that holds the root. Tests and hosts may fix the free figure
    // (a full disk is otherwise hard to arrange); nullopt returns to the real volume. A
    // volume that cannot be asked reads as 0 bytes (no room), and the failure is logged.
    static std::uint64_t freeBytes();
    static std::uint64_t totalBytes();
    // The size and free room of the volume that holds `path` (the free figure as fixed
    // above, when it is), or nothing with `error` saying why the volume could not be asked.
    struct VolumeSpace {
        std::uint64_t totalBytes = 0;
        std::uint64_t freeBytes = 0;
    };
    static std::optional<VolumeSpace> volumeSpace(const Path& path, std::error_code& error);
    static void setFreeSpaceOverride(std::optional<std::uint64_t> bytes);

    // Writes `bytes` so that readers see the old file or the new one, never a mix: a temp
    // file in the same folder, flushed to disk, then renamed over `path`. Missing parent
    // folders are created. On failure nothing is left behind and `error` says why.
    static bool writeFileAtomically(const Path& path, const Data& bytes, std::string* error = nullptr);
    static bool writeFileAtomically(const Path& path, std::string_view bytes, std::string* error = nullptr);
    // The app makes no symbolic links among its files: one at a fixed name the app writes was
    // planted there, and writing or reading through it would reach a file outside. Such a
    // link is damage: it is renamed next to itself ("<name>.damaged-<UTC time>"), as a
    // damaged store is, and logged; its target is never touched. So is a link standing for one
    // of the folders between the sandbox's root and `path`. True when no link is at `path`
    // or on the way to it inside the sandbox (any more).
    static bool setAsideLink(const Path& path);
    // What was set aside at `path` (by setAsideLink and the like) in this run and not asked for
    // yet: where it went and, for a link, what it pointed at. Asked once: the record is then
    // forgotten (so the user is told once).
    struct SetAside {
        Path keptAt;
        Path linkedTo; // empty unless a symbolic link was set aside
    };
    static std::optional<SetAside> takeSetAside(const Path& path);
    // The same for a fixed-name file the app keeps open for itself: a link, a folder, a pipe,
    // a device or a file with other names (a hard link: writing it would write a file
    // elsewhere) standing at `path` is set aside as damage (its contents untouched). True when
    // nothing but a plain file of that one name (or nothing) is at `path` any more.
    static bool setAsideUnlessPlainFile(const Path& path);
    // Makes `path` and the folders on the way to it, each one checked as setAsideLink checks
    // a name: inside the sandbox the path is walked from the root one folder at a time
    // (openat with O_NOFOLLOW | O_DIRECTORY), never through a link; a link met on the way or
    // at `path` is set aside and a real folder made in its place, so nothing is created or
    // written outside through it. Every folder the app makes or writes into under its root
    // comes here. Outside the sandbox (a folder the user named) the folders are made as they
    // are. False, with `error`, when a part is not a folder or cannot be made.
    static bool createFolder(const Path& path, std::string* error = nullptr);
    // open(2) of a fixed-name file that never follows a link at `path` (O_NOFOLLOW; a link
    // there is set aside first). -1 with errno set when it cannot be opened.
    static int openNoFollow(const Path& path, int flags, unsigned mode = 0600);
    // Copies the bytes of `from` to `to` as a new file of the app's: made as open(2) makes
    // files, 0666 less the user's umask, whatever the source's mode (a copy of a world-readable
    // sample is private under umask 077), replacing a file at `to` and never writing through
    // a link there (it is set aside). On failure `to` is removed and `error` says why.
    static bool copyFile(const Path& from, const Path& to, std::string* error = nullptr);
    // The largest file readFile reads unless told otherwise.
    static constexpr std::uint64_t kMaxReadBytes = 512ull << 20;
    // The whole file, or nullopt (with `error`) when it cannot be read. A link inside the
    // sandbox is not read through: it is set aside (setAsideLink) and nothing is read. Only a
    // regular file is read (a device or a pipe named as a file could be endless), and only up
    // to `maxBytes`: a larger one is refused before it is read.
    static std::optional<Data> readFile(const Path& path, std::string* error = nullptr,
                                        std::uint64_t maxBytes = kMaxReadBytes);
    // Fills `buffer` with up to `capacity` bytes of the file: the count given, 0 at its end,
    // or -1 when it cannot be read further.
    using PieceReader = std::function<std::ptrdiff_t(char* buffer, std::size_t capacity)>;
    // The file taken in pieces, so that a large one is never held whole: after readFile's
    // checks, `consume` pulls the file through the reader it is given (with the file's size
    // when it was opened), which holds the file to `maxBytes` even while it grows. False with `error` when
    // the file could not be opened or read through (whatever `consume` made of the pieces before is then to
    // be dropped).
    static bool readInPieces(const Path& path,
                             const std::function<void(const PieceReader&, std::uint64_t size)>& consume,
                             std::string* error = nullptr, std::uint64_t maxBytes = kMaxReadBytes);

private:
    // The checks readFile makes: an open descriptor (the caller closes it) with the file's
    // size, or -1 with `error`.
    static int openForReading(const Path& path, std::string* error, std::uint64_t maxBytes,
                              std::uint64_t* size);
    static Path folder(const Path& relative);
    // Renames `path` to "<name>.damaged-<UTC time>" beside itself; `what` names it in the log.
    static bool moveAsideDamaged(const Path& path, const std::string& what);
};

} // namespace platform::foundation
