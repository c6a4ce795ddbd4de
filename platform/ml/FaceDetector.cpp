/*
 * Picks a cascade file from a list of places, loads it through the function table of MlModule and
 * hands image searches to that table. Construction settles availability: with no path, no module
 * or a failed load, m_cascade stays null and image searches return an empty list. Separately,
 * keepFacesFound and takeFacesFound pass one photo's result from one step to a later one, under
 * m_foundMutex.
 */
#include "platform/ml/FaceDetector.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/ml/MlModule.h"

#include <cstdlib>
#include <filesystem>

namespace platform::ml {

namespace log = platform::foundation::log;

namespace {
constexpr const char* kCascadeName = "haarcascade_frontalface_default.xml";
} // namespace

FaceDetector::FaceDetector() : FaceDetector(locateCascade()) {}

FaceDetector::FaceDetector(const std::string& cascadePath) : m_path(cascadePath) {
    if (m_path.empty()) {
        log::warning("FaceDetector: no face cascade file found; face checks find no faces");
        return;
    }
    std::string why;
    if (const auto* functions = MlModule::functions(&why)) {
        m_cascade = functions->loadCascade(m_path);
        if (!m_cascade)
            log::warning("FaceDetector: cannot load face cascade " + m_path + "; face checks find no faces");
    } else {
        log::warning("FaceDetector: face checks find no faces (" + why + ")");
    }
}

FaceDetector::~FaceDetector() = default;

FaceDetector& FaceDetector::shared() {
    // A function-local static is built once even when several threads make the first call, so its
    // file search and load are not repeated.
    static FaceDetector detector;
    return detector;
}

std::string FaceDetector::locateCascade() {
    namespace fs = std::filesystem;
    std::vector<fs::path> candidates;
    // A set but empty variable is skipped, and one naming no regular file falls through to the
    // next candidate.
    if (const char* env = std::getenv("TINTORA_FACE_CASCADE"); env && *env) candidates.emplace_back(env);
    candidates.emplace_back(foundation::Bundle::main().bundlePath() / "haarcascades" / kCascadeName);
    for (const char* dir : {"/usr/share/opencv4/haarcascades", "/usr/local/share/opencv4/haarcascades",
                            "/usr/share/opencv/haarcascades", "/usr/local/share/opencv/haarcascades"})
        candidates.emplace_back(fs::path(dir) / kCascadeName);
    for (const auto& c : candidates) {
        // With an error_code, a path that cannot be examined counts as no file instead of
        // throwing.
        std::error_code ec;
        if (fs::is_regular_file(c, ec)) return c.string();
    }
    return {};
}

bool FaceDetector::isAvailable() const {
    return m_cascade != nullptr;
}

std::vector<FaceObservation> FaceDetector::detectFaces(const graphics::Image& image) const {
    // A cascade is loaded only by the module, so with one the module is there.
    if (!m_cascade) return {};
    return MlModule::functions()->detectFaces(*this, image);
}

bool FaceDetector::hasFace(const graphics::Image& image) const {
    return !detectFaces(image).empty();
}

void FaceDetector::keepFacesFound(const graphics::ImagePtr& image, std::vector<FaceObservation> faces) const {
    std::lock_guard lock(m_foundMutex);
    m_found = {image, std::move(faces)};
}

std::optional<std::vector<FaceObservation>> FaceDetector::takeFacesFound(const graphics::Image& image) const {
    std::lock_guard lock(m_foundMutex);
    const auto& kept = m_found.image;
    // Pixels are matched by address, so an equal copy in another buffer misses. Orientation counts
    // because bounds are in upright coordinates. A mismatch leaves the kept entry in place.
    if (!kept || kept->data() != image.data() || kept->pixelWidth() != image.pixelWidth() ||
        kept->pixelHeight() != image.pixelHeight() || kept->orientation() != image.orientation())
        return std::nullopt;
    auto faces = std::move(m_found.faces);
    // This also releases the image, and a second call gets nullopt. An empty list means no faces
    // were kept for this photo, which differs from nullopt.
    m_found = {};
    return faces;
}

} // namespace platform::ml
