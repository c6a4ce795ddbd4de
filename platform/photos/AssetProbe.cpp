/*
 * Finds out what a media file is, with its upright pixel size, orientation, capture date or
 * duration, without decoding image pixels. Videos are recognised by extension and measured through
 * media::Asset; other files are opened as an ImageFile and sent to a header reader by format. The
 * PNG and JPEG readers share FileCursor and read only what they need, while the remaining formats
 * are read whole and left to ImageCodec. openPhoto builds on the same probe but returns the opened
 * file, so the caller can decode exactly what was examined.
 */
#include "platform/photos/AssetProbe.h"

#include "platform/graphics/ImageCodec.h"
#include "platform/media/Asset.h"

#include <libexif/exif-data.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

namespace platform::photos {

namespace fs = std::filesystem;

namespace {

// Most significant byte first, so the bytes 00 00 02 80 give 640. Needs four readable bytes.
std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// Reads an opened file from a position of its own.
class FileCursor {
public:
    explicit FileCursor(const graphics::ImageFile& file) : m_file(file) {}
    void seek(std::uint64_t at) { m_at = at; }
    // Loops because readAt may deliver fewer bytes than asked for. On false, the position and part
    // of the output may already have advanced.
    bool read(void* out, std::size_t n) {
        auto* to = static_cast<std::uint8_t*>(out);
        for (std::size_t done = 0; done < n;) {
            const std::ptrdiff_t got = m_file.readAt(m_at, to + done, n - done);
            if (got <= 0) return false;
            done += static_cast<std::size_t>(got);
            m_at += static_cast<std::uint64_t>(got);
        }
        return true;
    }
    // Returns int so that -1 for the end or an error stays distinct from the byte 0xFF, which
    // comes back as 255.
    int get() {
        std::uint8_t c;
        return read(&c, 1) ? c : -1;
    }

private:
    // Held by reference, so the file must outlive the cursor.
    const graphics::ImageFile& m_file;
    std::uint64_t m_at = 0;
};

// A PNG starts with an 8-byte signature, then the first chunk's length at 8, its type at 12, and
// the width and height at 16 and 20, so 24 bytes are enough.
std::optional<AssetFacts> probePNG(FileCursor& in) {
    std::uint8_t head[24];
    in.seek(0);
    if (!in.read(head, sizeof head)) return std::nullopt;
    if (std::string(reinterpret_cast<char*>(head + 12), 4) != "IHDR") return std::nullopt;
    const std::uint32_t w = be32(head + 16), h = be32(head + 20);
    // The upper bound also keeps the casts to int below from turning a huge value negative.
    if (w == 0 || h == 0 || w > 1u << 24 || h > 1u << 24) return std::nullopt;
    AssetFacts facts;
    facts.mediaType = MediaType::Image;
    facts.pixelWidth = static_cast<int>(w);
    facts.pixelHeight = static_cast<int>(h);
    return facts;
}

void readExif(const std::vector<std::uint8_t>& app1, AssetFacts& facts) {
    ExifData* exif = exif_data_new_from_data(app1.data(), static_cast<unsigned>(app1.size()));
    if (!exif) return;
    // EXIF numbers follow the byte order stated in the block itself, so the orientation has to be
    // read with it.
    ExifByteOrder order = exif_data_get_byte_order(exif);
    if (ExifEntry* e = exif_data_get_entry(exif, EXIF_TAG_ORIENTATION)) {
        if (e->format == EXIF_FORMAT_SHORT && e->components >= 1) {
            const int v = exif_get_short(e->data, order);
            // Values outside 1 to 8 are ignored, leaving the orientation as it was.
            if (v >= 1 && v <= 8) facts.exifOrientation = v;
        }
    }
    // The time of capture is preferred; the general date tag serves only when it is absent.
    ExifEntry* date = exif_data_get_entry(exif, EXIF_TAG_DATE_TIME_ORIGINAL);
    if (!date) date = exif_data_get_entry(exif, EXIF_TAG_DATE_TIME);
    if (date && date->format == EXIF_FORMAT_ASCII && date->data && date->size > 0) {
        // Built with the explicit size, since the stored text need not end in a zero.
        std::string text(reinterpret_cast<const char*>(date->data), date->size);
        text = text.c_str(); // stop at the terminating zero
        facts.captureDate = AssetProbe::parseExifDate(text);
    }
    // The entries belong to exif, so it is released only after the last use of e and date.
    exif_data_unref(exif);
}

// Walks the JPEG segments up to the frame header; never reads the compressed data.
std::optional<AssetFacts> probeJPEG(FileCursor& in) {
    // Skips the two-byte start marker; the caller has already chosen this reader by format.
    in.seek(2);
    AssetFacts facts;
    facts.mediaType = MediaType::Image;
    // Bounds the walk, so a file made of endless tiny segments ends in nullopt.
    for (int guard = 0; guard < 512; ++guard) {
        int c = in.get();
        if (c != 0xFF) return std::nullopt;
        int marker = in.get();
        // Any number of 0xFF fill bytes may stand before the marker code.
        while (marker == 0xFF)
            marker = in.get();
        // The end of the file, the end marker or the start of compressed data came before a frame
        // header, so there is no size to report.
        if (marker < 0 || marker == 0xD9 || marker == 0xDA) return std::nullopt;
        // These markers stand alone, with no length field; reading one would swallow the start of
        // the next segment.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        std::uint8_t lenBytes[2];
        if (!in.read(lenBytes, 2)) return std::nullopt;
        // The length counts its own two bytes: 00 10 means 16, which leaves a body of 14. Anything
        // under 2 would make the body size negative.
        const int length = (lenBytes[0] << 8) | lenBytes[1];
        if (length < 2) return std::nullopt;
        std::vector<std::uint8_t> body(static_cast<std::size_t>(length - 2));
        if (!body.empty() && !in.read(body.data(), body.size())) return std::nullopt;
        // C4, C8 and CC lie in the frame header range but mark other segments, so their bytes must
        // not be taken for a size.
        const bool isSOF =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (marker == 0xE1 && body.size() > 6 && std::equal(body.begin(), body.begin() + 6, "Exif\0\0")) {
            // libexif takes the segment with its marker and length in front.
            std::vector<std::uint8_t> app1 = {0xFF, 0xE1, lenBytes[0], lenBytes[1]};
            app1.insert(app1.end(), body.begin(), body.end());
            readExif(app1, facts);
        } else if (isSOF) {
            // Byte 0 is the sample precision, then come height and width. The bytes 08 0B D0 0F C0
            // give a height of 3024 and a width of 4032.
            if (body.size() < 5) return std::nullopt;
            const int h = (body[1] << 8) | body[2];
            const int w = (body[3] << 8) | body[4];
            if (w <= 0 || h <= 0) return std::nullopt;
            // Orientations 5 to 8 turn the picture by a quarter, so 4032 x 3024 with orientation 6
            // is reported as 3024 x 4032. This relies on the Exif segment coming before the frame
            // header, where the walk ends.
            const bool sideways = facts.exifOrientation >= 5;
            facts.pixelWidth = sideways ? h : w;
            facts.pixelHeight = sideways ? w : h;
            return facts;
        }
    }
    return std::nullopt;
}

// GIF, WebP and HEIF: their decoders read the size (and WebP's EXIF orientation) from the
// file's boxes and chunks without decoding a pixel. HEIF states its size upright already.
std::optional<AssetFacts> probeByDecoderHeader(const graphics::ImageFile& file) {
    // Unlike the cursor-based readers, this loads the entire file into memory.
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!file.readAll(bytes, error)) return std::nullopt;
    auto stated = graphics::ImageCodec::headerSize(bytes.data(), bytes.size());
    if (!stated || stated->first <= 0 || stated->second <= 0) return std::nullopt;
    AssetFacts facts;
    facts.mediaType = MediaType::Image;
    facts.exifOrientation = graphics::ImageCodec::exifOrientation(bytes.data(), bytes.size());
    const bool sideways = facts.exifOrientation >= 5;
    facts.pixelWidth = sideways ? stated->second : stated->first;
    facts.pixelHeight = sideways ? stated->first : stated->second;
    return facts;
}

std::string lowerExtension(const fs::path& file) {
    std::string ext = file.extension().string();
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF, which plain char can produce for non-ASCII bytes.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

} // namespace

bool AssetProbe::isVideoFileName(const fs::path& file) {
    const std::string ext = lowerExtension(file);
    return ext == ".mp4" || ext == ".mov" || ext == ".m4v" || ext == ".3gp";
}

// Wider than what probe can measure: .tiff, .bmp and .dng have no format case there, yet openPhoto
// accepts them by name.
bool AssetProbe::isPhotoFileName(const fs::path& file) {
    static const char* const kPhotoExtensions[] = {".jpg",  ".jpeg", ".jpe",  ".png", ".gif",
                                                   ".webp", ".heic", ".heif", ".hif", ".avif",
                                                   ".tif",  ".tiff", ".bmp",  ".dng"};
    const std::string ext = lowerExtension(file);
    for (const char* known : kPhotoExtensions)
        if (ext == known) return true;
    return false;
}

std::optional<graphics::ImageFile> AssetProbe::openPhoto(const fs::path& file, std::string* whyNot) {
    auto fail = [&](std::string why) -> std::optional<graphics::ImageFile> {
        if (whyNot) *whyNot = std::move(why);
        return std::nullopt;
    };
    // Opened once, without waiting (a pipe's open would wait for a writer); everything after is
    // asked of that file, and the caller decodes that file: the name could meanwhile be given
    // to a pipe or a device, whose open or read could block or never end.
    graphics::ImageFile::OpenFailure failure;
    auto opened = graphics::ImageFile::open(file.string(), &failure);
    if (!opened) return fail(failure.reason);
    if (isVideoFileName(file)) return fail("it is a video, not a photo");
    auto facts = probe(*opened);
    // Either readable facts or a photo extension is enough. A .jpg whose header cannot be read is
    // still returned, while a file without a known extension must prove itself by content.
    if (facts || isPhotoFileName(file)) return opened;
    return fail("it is not a photo (JPEG, PNG, HEIC, AVIF, WebP or GIF)");
}

// The file opened for the check is closed again on return; to go on and decode it, call openPhoto
// and keep its result.
std::optional<std::string> AssetProbe::whyNotAPhoto(const fs::path& file) {
    std::string why;
    if (openPhoto(file, &why)) return std::nullopt;
    return why;
}

std::optional<double> AssetProbe::parseExifDate(const std::string& text) {
    std::tm tm{};
    int y, mo, d, h, mi, s;
    // All six fields must be present; a date without a time is refused.
    if (std::sscanf(text.c_str(), "%4d:%2d:%2d %2d:%2d:%2d", &y, &mo, &d, &h, &mi, &s) != 6)
        return std::nullopt;
    // Also rejects blank dates such as 0000:00:00 00:00:00. A second of 60 is let through for leap
    // seconds.
    if (y < 1900 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60 || h < 0 || mi < 0 ||
        s < 0)
        return std::nullopt;
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // The text carries no time zone, so it is read as UTC, independent of the machine's zone:
    // 1970:01:02 00:00:00 gives 86400.
    return static_cast<double>(timegm(&tm));
}

std::optional<AssetFacts> AssetProbe::probe(const fs::path& file) {
    std::error_code ec;
    // With the error code, a missing or inaccessible path gives false instead of throwing.
    // Directories, pipes and devices stop here, before anything is opened.
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    if (isVideoFileName(file)) {
        // Listed whatever its content, so that a caller asking for it learns it is unusable
        // (zero duration, not playable) instead of the file silently vanishing.
        AssetFacts facts;
        facts.mediaType = MediaType::Video;
        auto asset = media::Asset::create(file.string());
        if (asset->isReadable()) {
            // Negative durations become 0, and with 0.0 as the first argument a NaN does too,
            // because the comparison with it is false.
            facts.duration = std::max(0.0, asset->duration());
            graphics::Size size = asset->naturalSize();
            const int rotation = asset->preferredRotation();
            // A quarter turn swaps the sides: 1920 x 1080 with rotation 90 is reported as 1080 x
            // 1920.
            const bool sideways = rotation == 90 || rotation == 270;
            facts.pixelWidth = static_cast<int>(sideways ? size.height : size.width);
            facts.pixelHeight = static_cast<int>(sideways ? size.width : size.height);
        }
        return facts;
    }
    auto opened = graphics::ImageFile::open(file.string());
    if (!opened) return std::nullopt;
    return probe(*opened);
}

// Goes by the format the opened file reports and never looks at its name. An unknown format gives
// nullopt, which openPhoto can still overrule by extension.
std::optional<AssetFacts> AssetProbe::probe(const graphics::ImageFile& file) {
    FileCursor in(file);
    switch (file.format()) {
    case graphics::ImageFormat::PNG:
        return probePNG(in);
    case graphics::ImageFormat::JPEG:
        return probeJPEG(in);
    case graphics::ImageFormat::GIF:
    case graphics::ImageFormat::WebP:
    case graphics::ImageFormat::HEIF:
        return probeByDecoderHeader(file);
    case graphics::ImageFormat::Unknown:
        break;
    }
    return std::nullopt;
}

} // namespace platform::photos
