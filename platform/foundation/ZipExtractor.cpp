#include "platform/foundation/ZipExtractor.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UUID.h"

#include <minizip/unzip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::foundation {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kZipReadChunk = 256 * 1024;
constexpr unsigned kZipHostUnix = 3;

struct ZipArchiveCloser {
    void operator()(void* zip) const { unzClose(static_cast<unzFile>(zip)); }
};

struct ZipFdCloser {
    int fd = -1;
    ~ZipFdCloser() {
        if (fd >= 0) ::close(fd);
    }
};

bool zipWriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Splits a checked name into its parts ("a/b/" -> a, b).
std::vector<std::string> zipNameParts(const std::string& name) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < name.size()) {
        auto slash = name.find('/', start);
        if (slash == std::string::npos) slash = name.size();
        if (slash > start) parts.push_back(name.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

} // namespace

std::string ZipExtractor::Result::message() const {
    return entry.empty() ? reason : log::quoted(entry) + ": " + reason;
}

std::optional<std::string> ZipExtractor::checkEntryName(const std::string& name, bool* isFolder) {
    if (isFolder) *isFolder = false;
    if (name.empty()) return "the entry has no name";
    for (unsigned char c : name) {
        if (c == 0) return "the name holds a NUL character";
        if (c < 0x20 || c == 0x7f) return "the name holds a control character";
        if (c == '\\') return "the name holds a backslash";
    }
    if (name.front() == '/') return "the name is an absolute path";
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        return "the name starts with a drive letter";
    bool folder = name.back() == '/';
    std::string body = folder ? name.substr(0, name.size() - 1) : name;
    if (body.empty()) return "the entry has no name";
    std::size_t start = 0;
    while (start <= body.size()) {
        auto slash = body.find('/', start);
        if (slash == std::string::npos) slash = body.size();
        std::string part = body.substr(start, slash - start);
        if (part.empty()) return "the name holds an empty path component";
        if (part == "..") return "the name leaves the target folder (\"..\")";
        if (part == ".") return "the name is not normalised (\".\")";
        start = slash + 1;
    }
    if (isFolder) *isFolder = folder;
    return std::nullopt;
}

ZipExtractor::Result ZipExtractor::unzipFileAtPath(const fs::path& archive, const fs::path& destination,
                                                   const Options& options) {
    Result result;
    auto refuse = [&result](std::string entry, std::string reason) {
        result.ok = false;
        result.entry = std::move(entry);
        result.reason = std::move(reason);
        return result;
    };

    std::unique_ptr<void, ZipArchiveCloser> zip(unzOpen64(archive.c_str()));
    if (!zip) return refuse("", "not a zip archive, or a damaged one");
    unzFile uf = static_cast<unzFile>(zip.get());
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(uf, &global) != UNZ_OK) return refuse("", "cannot read the archive's directory");
    if (global.number_entry > options.maxEntries)
        return refuse("", "the archive holds " + std::to_string(global.number_entry) +
                              " entries, more than " + std::to_string(options.maxEntries));

    std::uint64_t freeBytes = options.freeBytes ? *options.freeBytes : Sandbox::freeBytes();
    std::uint64_t room = freeBytes > options.reserveBytes ? freeBytes - options.reserveBytes : 0;
    const std::uint64_t cap = std::min(options.maxTotalBytes, room);

    // Pass 1: every name, type and declared size is checked before anything is written.
    struct Entry {
        std::string name;
        bool folder = false;
        std::uint64_t size = 0;
        unz64_file_pos position{};
    };
    std::vector<Entry> entries;
    std::set<std::string> names;
    std::set<std::string> topLevel;
    std::uint64_t declared = 0;
    int status = unzGoToFirstFile(uf);
    if (status != UNZ_OK && global.number_entry > 0) return refuse("", "cannot read the archive's directory");
    for (std::uint64_t i = 0; i < global.number_entry; ++i) {
        if (i > 0) {
            status = unzGoToNextFile(uf);
            if (status != UNZ_OK) return refuse("", "the archive's directory is damaged");
        }
        unz_file_info64 info{};
        char nameBuffer[4096];
        if (unzGetCurrentFileInfo64(uf, &info, nameBuffer, sizeof nameBuffer, nullptr, 0, nullptr, 0) !=
            UNZ_OK)
            return refuse("", "the archive's directory is damaged");
        if (info.size_filename >= sizeof nameBuffer) return refuse("", "an entry name is too long");
        std::string name(nameBuffer, info.size_filename);
        bool folder = false;
        if (auto why = checkEntryName(name, &folder)) return refuse(name, *why);
        if (info.flag & 1u) return refuse(name, "the entry is encrypted");
        if (info.compression_method != 0 && info.compression_method != Z_DEFLATED)
            return refuse(name, "the entry uses an unsupported compression method");
        if ((info.version >> 8) == kZipHostUnix) {
            unsigned mode = static_cast<unsigned>(info.external_fa >> 16);
            unsigned type = mode & S_IFMT;
            if (type == S_IFLNK) return refuse(name, "the entry is a symbolic link");
            if (type != 0 && type != S_IFREG && type != S_IFDIR)
                return refuse(name, "the entry is a device or special file");
            if (type == S_IFDIR) folder = true;
        }
        std::string key = folder && name.back() == '/' ? name.substr(0, name.size() - 1) : name;
        if (!names.insert(key).second) return refuse(name, "the entry appears twice");
        if (folder && info.uncompressed_size != 0) return refuse(name, "a folder entry holds data");
        declared += info.uncompressed_size;
        if (declared > cap)
            return refuse(name, "the archive unpacks to more than " + std::to_string(cap) +
                                    " bytes (the size limit, or the free space less the reserve)");
        topLevel.insert(zipNameParts(name).front());
        Entry e;
        e.name = name;
        e.folder = folder;
        e.size = info.uncompressed_size;
        unzGetFilePos64(uf, &e.position);
        entries.push_back(std::move(e));
    }
    if (options.requireSingleTopLevelFolder) {
        if (topLevel.size() != 1)
            return refuse("", "the archive must hold exactly one top-level folder, it holds " +
                                  std::to_string(topLevel.size()) + " top-level entries");
        const std::string& top = *topLevel.begin();
        bool isFolder = std::any_of(entries.begin(), entries.end(), [&top](const Entry& e) {
            return e.name.size() > top.size() && e.name.compare(0, top.size(), top) == 0;
        });
        if (!isFolder) return refuse(top, "the archive's top-level entry is not a folder");
        if (!options.expectedTopLevelFolder.empty() && top != options.expectedTopLevelFolder)
            return refuse(top,
                          "the archive's folder is not named " + log::quoted(options.expectedTopLevelFolder));
    }

    // Pass 2: unpack into a private folder beside the destination's contents.
    std::error_code ec;
    // The destination is made without following a link: a pack folder that a planted link
    // leads elsewhere is set aside, and the archive lands inside the app's folder.
    if (std::string why; !Sandbox::createFolder(destination, &why))
        return refuse("", "cannot create the destination folder: " + why);
    const fs::path staging = destination / (".unzip-" + UUID::uuidString());
    if (!fs::create_directory(staging, ec)) return refuse("", "cannot create a temporary folder");
    struct StagingRemover {
        fs::path path;
        bool keep = false;
        ~StagingRemover() {
            std::error_code e;
            if (!keep) fs::remove_all(path, e);
        }
    } remover{staging};

    std::vector<char> buffer(kZipReadChunk);
    std::uint64_t inflated = 0;
    for (const Entry& e : entries) {
        const fs::path target = staging / e.name;
        if (e.folder) {
            fs::create_directories(target, ec);
            if (ec) return refuse(e.name, "cannot create the folder: " + ec.message());
            continue;
        }
        fs::create_directories(target.parent_path(), ec);
        if (ec) return refuse(e.name, "cannot create its folder: " + ec.message());
        unz64_file_pos pos = e.position;
        if (unzGoToFilePos64(uf, &pos) != UNZ_OK || unzOpenCurrentFile(uf) != UNZ_OK)
            return refuse(e.name, "cannot read the entry");
        ZipFdCloser out{::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644)};
        if (out.fd < 0) {
            unzCloseCurrentFile(uf);
            return refuse(e.name, std::string("cannot create the file: ") + std::strerror(errno));
        }
        std::uint64_t written = 0;
        uLong crc = crc32(0L, Z_NULL, 0);
        for (;;) {
            int n = unzReadCurrentFile(uf, buffer.data(), static_cast<unsigned>(buffer.size()));
            if (n < 0) {
                unzCloseCurrentFile(uf);
                return refuse(e.name, "the compressed data is damaged");
            }
            if (n == 0) break;
            written += static_cast<std::uint64_t>(n);
            inflated += static_cast<std::uint64_t>(n);
            if (written > e.size || inflated > cap) {
                unzCloseCurrentFile(uf);
                return refuse(e.name, "the entry inflates past its declared size");
            }
            crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(n));
            if (!zipWriteAll(out.fd, buffer.data(), static_cast<std::size_t>(n))) {
                unzCloseCurrentFile(uf);
                return refuse(e.name, std::string("cannot write the file: ") + std::strerror(errno));
            }
        }
        int closed = unzCloseCurrentFile(uf);
        if (written != e.size) return refuse(e.name, "the entry is shorter than its declared size");
        unz_file_info64 info{};
        unzGetCurrentFileInfo64(uf, &info, nullptr, 0, nullptr, 0, nullptr, 0);
        if (closed == UNZ_CRCERROR || crc != info.crc) return refuse(e.name, "the CRC does not match");
        if (closed != UNZ_OK) return refuse(e.name, "the entry could not be read to its end");
    }

    // Every entry passed: move the top-level entries into place. An earlier copy of the
    // same name is set aside first and removed only once the new one is in.
    for (const auto& top : topLevel) {
        const fs::path from = staging / top, to = destination / top;
        fs::path aside;
        if (fs::exists(fs::symlink_status(to, ec))) {
            aside = destination / (".replaced-" + UUID::uuidString());
            fs::rename(to, aside, ec);
            if (ec) return refuse(top, "cannot replace the earlier copy: " + ec.message());
        }
        fs::rename(from, to, ec);
        if (ec) {
            std::error_code ignore;
            if (!aside.empty()) fs::rename(aside, to, ignore);
            return refuse(top, "cannot move into place: " + ec.message());
        }
        if (!aside.empty()) fs::remove_all(aside, ec);
    }
    result.ok = true;
    result.entries = entries.size();
    result.bytes = inflated;
    result.topLevelEntries.assign(topLevel.begin(), topLevel.end());
    return result;
}

} // namespace platform::foundation
