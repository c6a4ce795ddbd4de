/*
 * Keeps secrets in one JSON file as a dictionary of services, each holding a dictionary of
 * accounts. Nothing is cached between calls: get, set and remove each take the mutex, load the
 * whole file and look into the copy, and the two that change something write the whole copy back.
 * load tightens the file's mode and moves unreadable content out of the way. save writes a
 * temporary file and renames it into place, so a reader finds either the old content or the new.
 */
#include "platform/services/CredentialStore.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UUID.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::services {

using namespace platform::foundation;

namespace {

// A link that cannot be set aside, a missing file and unreadable content all give an empty
// dictionary, so callers cannot tell them apart from a store with no secrets.
Dictionary load(const std::filesystem::path& path) {
    std::error_code ec;
    // A link at the name would have the secrets read from, and the mode set on, a file
    // outside: it is set aside, and an empty store starts.
    if (!Sandbox::setAsideLink(path)) return {};
    if (!std::filesystem::exists(path, ec)) return {};
    struct stat st {};
    // The mask picks the group and other bits: 0644 leaves 044 and is tightened, 0600 leaves 0 and
    // passes.
    if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
        ::chmod(path.c_str(), 0600);
        log::warning("CredentialStore: the credentials file was readable by others; access tightened");
    }
    std::string error;
    auto bytes = Sandbox::readFile(path, &error);
    auto doc = bytes ? Json::parse(*bytes, &error) : std::nullopt;
    // A failed read leaves doc empty too, so it shares this branch with malformed JSON and with
    // JSON whose top level is not a dictionary. The rename replaces an earlier .corrupt file.
    if (!doc || !doc->isDictionary()) {
        auto aside = path;
        aside += ".corrupt";
        std::filesystem::rename(path, aside, ec);
        log::warning("CredentialStore: the credentials file cannot be read; starting empty");
        return {};
    }
    return *doc->asDictionary();
}

bool save(const std::filesystem::path& path, const Dictionary& all, std::string* error) {
    auto folder = path.parent_path();
    if (std::string why; !Sandbox::createFolder(folder, &why)) {
        if (error) *error = "cannot create the credentials folder: " + why;
        return false;
    }
    ::chmod(folder.c_str(), 0700);
    // The temporary file sits in the target's own folder because a rename is atomic only within
    // one file system. The UUID keeps two writers from choosing the same name.
    auto temp = folder / ("." + path.filename().string() + "." + UUID::uuidString() + ".tmp");
    // O_EXCL refuses a name that already exists, links included, so the 0600 mode applies to a
    // file created here.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error) *error = std::string("cannot create the credentials file: ") + std::strerror(errno);
        return false;
    }
    auto text = Json::serialize(Value(all));
    const char* p = text.data();
    std::size_t left = text.size();
    bool ok = true;
    while (left > 0 && ok) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else {
            // A write may take fewer bytes than asked, so the loop goes on from where it stopped.
            p += n;
            left -= static_cast<std::size_t>(n);
        }
    }
    // Flushing before the rename keeps a power loss from leaving the final name on content that
    // never reached the disk.
    ok = ok && ::fsync(fd) == 0;
    // close stands first so that it runs even when ok is already false; the other way round, &&
    // would skip it and leak the descriptor.
    ok = (::close(fd) == 0) && ok;
    if (ok && (!Sandbox::setAsideLink(path) || ::rename(temp.c_str(), path.c_str()) != 0)) ok = false;
    if (!ok) {
        if (error) *error = std::string("cannot write the credentials file: ") + std::strerror(errno);
        ::unlink(temp.c_str());
    }
    return ok;
}

} // namespace

CredentialStore& CredentialStore::shared() {
    static CredentialStore store;
    return store;
}

std::filesystem::path CredentialStore::filePath() {
    return Sandbox::library() / "Credentials" / "credentials.json";
}

bool CredentialStore::set(const std::string& service, const std::string& account, const std::string& secret,
                          std::string* error) {
    std::lock_guard lock(m_mutex);
    auto path = filePath();
    auto all = load(path);
    Value& entry = all[service];
    // A new service, or one whose entry is not a dictionary, starts with an empty one, so
    // asDictionary below has something to return.
    if (!entry.isDictionary()) entry = Value(Dictionary{});
    (*entry.asDictionary())[account] = Value(secret);
    return save(path, all, error);
}

std::optional<std::string> CredentialStore::get(const std::string& service,
                                                const std::string& account) const {
    std::lock_guard lock(m_mutex);
    auto all = load(filePath());
    auto it = all.find(service);
    if (it == all.end()) return std::nullopt;
    const Value& v = it->second[account];
    if (!v.isString()) return std::nullopt;
    return *v.asString();
}

bool CredentialStore::remove(const std::string& service, const std::string& account, std::string* error) {
    std::lock_guard lock(m_mutex);
    auto path = filePath();
    auto all = load(path);
    auto it = all.find(service);
    // Removing what is not there counts as success and leaves the file unwritten.
    if (it == all.end() || !it->second.contains(account)) return true;
    it->second.asDictionary()->erase(account);
    // A service goes with its last account, so no empty dictionaries pile up in the file.
    if (it->second.asDictionary()->empty()) all.erase(it);
    return save(path, all, error);
}

} // namespace platform::services
