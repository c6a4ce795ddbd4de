#pragma once
// One running app owns its sandbox folder: an advisory lock (flock) on the file ".lock" in
// the folder, taken at start and held until the process ends (the system lets go of it
// however the process ends, so a crash never leaves the folder locked). A second app started
// on the same folder finds the lock taken and stops before it reads or writes anything; work
// that removes files it believes stray (the launch clean-up) runs only under the lock, so it
// can never take files from under another running app.
//
// Anything but a plain file of its own at the lock's name (a symbolic link, a folder, a hard
// link to a file elsewhere) is set aside as damage before the lock is taken, so nothing planted
// there can switch the lock off or be written over with the process id. A folder
// where the lock file can be neither made nor opened (a read-only folder) cannot be locked:
// the app runs without the lock there, and nothing that needs it runs.

#include <filesystem>
#include <string>

namespace platform::foundation {

class SandboxLock {
public:
    static constexpr const char* kFileName = ".lock";

    enum class Outcome {
        Held,          // this process holds the lock (taken now or before)
        HeldElsewhere, // another process holds it
        Unavailable,   // the lock file cannot be made or opened (e.g. a read-only folder)
    };
    // Takes the lock on `folder` for the rest of the process's life, or tells it is held.
    // `detail`, when given, says why it is not held: who holds it (their process id, as
    // they wrote it in the file, when that process still runs) or what stopped the lock file
    // from being opened.
    static Outcome acquire(const std::filesystem::path& folder, std::string* detail = nullptr);
    // Whether this process holds the lock on `folder`.
    static bool isHeld(const std::filesystem::path& folder);
};

} // namespace platform::foundation
