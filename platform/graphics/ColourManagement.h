#pragma once
// Photos into the app's working space, sRGB (internal to platform/graphics: the decoders and
// encoders include it). Each decoder reads what its file says about its colours into a
// ColourDescription; ColourConversion turns that into one prepared conversion (the transforms
// are kept, one per distinct profile, and shared by every thread) and converts the decoded
// rows in place, 8 bits in and out. An untagged picture, or one whose profile is sRGB's, is
// left exactly as decoded. A description that cannot be used (a profile the colour engine
// refuses, a truncated or oversized one, one that does not fit the picture's channels) is
// ignored with one log line naming the file, and the picture is shown as if untagged.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::graphics {

// CIE xy chromaticities of white and the three primaries.
struct Chromaticities {
    double whiteX = 0, whiteY = 0, redX = 0, redY = 0, greenX = 0, greenY = 0, blueX = 0, blueY = 0;
};

class ColourConversion;

// Converts a picture's rows band by band on the global pool while its decoder goes on
// decoding the next ones, so that the conversion adds little to the time the decode takes.
// The destructor (or finish) sees every band queued converted, taking those no pool thread has
// taken yet: the rows stay the caller's.
class ColourBands {
public:
    ColourBands(std::shared_ptr<const ColourConversion> conversion, std::uint8_t* pixels, int width,
                std::size_t stride);
    ~ColourBands();
    ColourBands(const ColourBands&) = delete;
    ColourBands& operator=(const ColourBands&) = delete;

    // Rows [0, rows) are decoded: whole bands of them are queued.
    void rowsReady(int rows);
    // Queues the rows up to `rows` that are left and waits for all bands.
    void finish(int rows);

private:
    struct State;
    void queue(int y0, int y1);
    std::shared_ptr<const ColourConversion> m_conversion;
    std::uint8_t* m_pixels;
    int m_width;
    std::size_t m_stride;
    int m_bandRows;
    int m_queued = 0;
    std::shared_ptr<State> m_state;
};

struct ColourDescription {
    // The largest embedded profile honoured; a larger one is ignored.
    static constexpr std::size_t kMaxProfileBytes = 4u << 20;

    std::vector<std::uint8_t> icc; // an embedded ICC profile
    bool srgb = false;             // PNG "sRGB": the picture says it is sRGB
    double fileGamma = 0;          // PNG "gAMA" (0.45455 for a 2.2 display gamma); 0 when absent
    std::optional<Chromaticities> chromaticities; // PNG "cHRM"
    // HEIF "nclx": the coded primaries and transfer (the matrix was applied when the picture
    // was turned into RGB), with the primaries' chromaticities.
    struct Coded {
        int primaries = 2, transfer = 2;
        Chromaticities xy;
    };
    std::optional<Coded> nclx;
    // Why a description the file carries could not be read (truncated, too large); logged.
    std::string problem;

    bool tagged() const { return !icc.empty() || srgb || fileGamma > 0 || chromaticities || nclx; }
};

// What the decoded pixels are before conversion.
enum class ColourSource {
    Rgb,          // BGRA rows, straight alpha
    Grey,         // BGRA rows of a grey picture (B = G = R)
    Cmyk,         // CMYK rows (4 bytes), written to BGRA rows
    CmykInverted, // as written by some editors: 255 is no ink
};

class ColourConversion {
public:
    // The conversion of `source` pixels described by `description` into sRGB; nullptr when
    // none is needed (untagged, sRGB) or the description cannot be used (logged once, naming
    // `file`, or "image data" when empty).
    static std::shared_ptr<const ColourConversion> prepare(const ColourDescription& description,
                                                           ColourSource source, const std::string& file);

    // BGRA rows in place (straight alpha, left as it is), on the global pool when there are many.
    void convertRows(std::uint8_t* pixels, int width, int height, std::size_t stride) const;
    // The same on the calling thread only.
    void convertRowsHere(std::uint8_t* pixels, int width, int height, std::size_t stride) const;
    // How the rows are converted: by hand for a matrix-shaper RGB profile (its curves and
    // primaries) and by table for a grey one, by the colour engine for the rest (profiles
    // with tables, CMYK).
    enum class Method { MatrixShaper, GreyTable, Engine };
    Method method() const;
    // One row of CMYK into one row of BGRA (alpha set opaque).
    void convertCmykRow(const std::uint8_t* cmyk, std::uint8_t* bgra, int width) const;

    // The sRGB profile written into JPEG files (made once).
    static const std::vector<std::uint8_t>& srgbProfile();

    // A PNG's colour chunks ("iCCP", "sRGB", "gAMA", "cHRM"), read before the image data.
    // `read(offset, out, n)` gives up to n bytes of the file from `offset` (fewer at its end).
    static ColourDescription
    readPngChunks(const std::function<std::size_t(std::uint64_t, std::uint8_t*, std::size_t)>& read);
    static ColourDescription readPngChunks(const std::uint8_t* data, std::size_t size);

    // Prepared conversions kept (for tests and benches).
    static std::size_t cachedTransforms();
    // The most pixels at a time the hand conversions may take where the processor allows
    // (16, 8 or 1; for tests of the narrower loops; 16 by default).
    static void limitLoops(int pixels);

    struct Transform;
    explicit ColourConversion(std::shared_ptr<const Transform> transform);

private:
    std::shared_ptr<const Transform> m_transform;
};

} // namespace platform::graphics
