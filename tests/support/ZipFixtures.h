#pragma once
// Real zip archives for tests and benchmarks, written with minizip: plain packs and the
// hostile shapes an extractor must refuse (odd names, symbolic links, lying sizes, bad
// CRCs, truncation, a zero bomb). Link PkgConfig minizip and zlib to use it.

#include <minizip/zip.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace zip_fixture {

struct Entry {
    std::string name;
    std::string data;
    bool deflate = true;
    // A Unix mode with its type bits (S_IFLNK | 0777 for a symbolic link); 0 writes a
    // plain entry with no Unix attributes.
    unsigned unixMode = 0;
    // Header lies: the declared size or CRC written instead of the true ones.
    std::optional<std::uint64_t> declaredSize;
    std::optional<std::uint32_t> declaredCrc;
    // Already raw-deflated bytes to store as they are (with declaredSize and declaredCrc).
    std::optional<std::string> rawDeflated;
};

inline Entry file(std::string name, std::string data, bool deflate = true) {
    Entry e;
    e.name = std::move(name);
    e.data = std::move(data);
    e.deflate = deflate;
    return e;
}
inline Entry folder(std::string name) {
    return file(std::move(name), "", false);
}

inline std::string rawDeflate(const std::string& data, int level = Z_DEFAULT_COMPRESSION) {
    z_stream s{};
    deflateInit2(&s, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&s, static_cast<uLong>(data.size())) + 64, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

inline bool write(const std::filesystem::path& path, const std::vector<Entry>& entries) {
    zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zf) return false;
    bool ok = true;
    for (const auto& e : entries) {
        zip_fileinfo info{};
        info.tmz_date = {0, 0, 12, 1, 0, 2024};
        uLong versionMadeBy = 20;
        if (e.unixMode) {
            versionMadeBy = (3u << 8) | 20u;
            info.external_fa = static_cast<uLong>(e.unixMode) << 16;
        }
        bool raw = e.rawDeflated || e.declaredSize || e.declaredCrc;
        int method = e.deflate ? Z_DEFLATED : 0;
        if (zipOpenNewFileInZip4_64(zf, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                    Z_DEFAULT_COMPRESSION, raw ? 1 : 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY,
                                    nullptr, 0, versionMadeBy, 0, 1) != ZIP_OK) {
            ok = false;
            break;
        }
        std::string payload =
            e.rawDeflated ? *e.rawDeflated : (raw && e.deflate ? rawDeflate(e.data) : e.data);
        if (!payload.empty())
            ok = zipWriteInFileInZip(zf, payload.data(), static_cast<unsigned>(payload.size())) == ZIP_OK &&
                 ok;
        if (raw) {
            uLong crc =
                crc32(0L, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()));
            ok = zipCloseFileInZipRaw64(zf, e.declaredSize ? *e.declaredSize : e.data.size(),
                                        e.declaredCrc ? *e.declaredCrc : crc) == ZIP_OK &&
                 ok;
        } else {
            ok = zipCloseFileInZip(zf) == ZIP_OK && ok;
        }
    }
    return zipClose(zf, nullptr) == ZIP_OK && ok;
}

// An archive of one entry that inflates to `bytes` zero bytes, rounded down to whole
// mebibytes (1 GiB fits in about 1 MB).
inline bool writeZeroBomb(const std::filesystem::path& path, std::uint64_t bytes, const std::string& name) {
    // One mebibyte of zeros deflated with a full flush is a self-contained run of blocks,
    // so the stream for any whole number of mebibytes is that run repeated, then an empty
    // final block.
    const std::uint64_t chunk = 1u << 20;
    const std::string zeros(chunk, '\0');
    z_stream s{};
    deflateInit2(&s, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    std::string block(deflateBound(&s, chunk) + 64, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    s.avail_in = static_cast<uInt>(chunk);
    s.next_out = reinterpret_cast<Bytef*>(block.data());
    s.avail_out = static_cast<uInt>(block.size());
    deflate(&s, Z_FULL_FLUSH);
    block.resize(block.size() - s.avail_out);
    char tail[64];
    s.next_in = nullptr;
    s.avail_in = 0;
    s.next_out = reinterpret_cast<Bytef*>(tail);
    s.avail_out = sizeof tail;
    deflate(&s, Z_FINISH);
    std::string end(tail, sizeof tail - s.avail_out);
    deflateEnd(&s);
    const std::uint64_t chunks = bytes / chunk;
    std::string out;
    out.reserve(block.size() * chunks + end.size());
    uLong crcChunk = crc32(0L, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(chunk));
    uLong crc = crc32(0L, Z_NULL, 0);
    for (std::uint64_t i = 0; i < chunks; ++i) {
        out += block;
        crc = crc32_combine(crc, crcChunk, static_cast<z_off_t>(chunk));
    }
    out += end;
    Entry e;
    e.name = name;
    e.rawDeflated = out;
    e.declaredSize = chunks * chunk;
    e.declaredCrc = static_cast<std::uint32_t>(crc);
    return write(path, {e});
}

// The first `keep` bytes of `from`, as a truncated download would leave them.
inline bool truncateCopy(const std::filesystem::path& from, const std::filesystem::path& to,
                         std::size_t keep) {
    std::ifstream in(from, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < keep) return false;
    std::ofstream(to, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(keep));
    return true;
}

} // namespace zip_fixture
