/*
 * Reads a detector's graph and weights from disk, has the OpenCV module build a network from the
 * bytes, and passes detection calls on to it. Loading checks and reads both files before it asks
 * for the module, so a missing model is reported without opening OpenCV. The shared instance comes
 * from the same loading path and is kept for the whole process. Detection goes through the
 * module's function table, on the implementation object that the module made.
 */
#include "platform/ml/ObjectDetectionNetwork.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Trace.h"
#include "platform/ml/MlModule.h"

#include <filesystem>
#include <fstream>

namespace platform::ml {

namespace log = platform::foundation::log;

namespace {

// The graph of at most a few megabytes, the weights of at most a few hundred: anything larger is no
// model of ours and is refused before it is read.
constexpr std::uintmax_t kMaxGraphBytes = std::uintmax_t{16} << 20;
constexpr std::uintmax_t kMaxWeightBytes = std::uintmax_t{256} << 20;

// Checks the size before `bytes` grows, so `limit` also bounds the allocation; a file of exactly
// `limit` bytes is accepted. The contents of `bytes` count only when this returns true.
bool readWhole(const std::filesystem::path& path, std::uintmax_t limit, std::vector<std::uint8_t>& bytes,
               std::string* error) {
    // With an error code, a missing file becomes an ordinary refusal instead of an exception.
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        if (error) *error = path.string() + ": cannot be read";
        return false;
    }
    if (size > limit) {
        if (error) *error = path.string() + ": too large for a model file";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    bytes.resize(static_cast<std::size_t>(size));
    // A read that yields fewer bytes than the size taken above fails, so a file that shrank in
    // between is refused.
    if (!file || !file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        if (error) *error = path.string() + ": cannot be read";
        return false;
    }
    return true;
}

} // namespace

// Only the graph file is looked for; missing weights come to light in `load`. An empty result
// makes `load` report that no model was installed.
std::string ObjectDetectionNetwork::defaultModelDir() {
    // An installed copy carries the model in its resources; the build tree has it in its own, beside
    // the person model.
    const std::filesystem::path installed = foundation::Bundle::main().bundlePath() / "models";
    std::error_code ec;
    if (std::filesystem::is_regular_file(installed / kModelFile, ec)) return installed.string();
#ifdef TINTORA_MODEL_DIR
    return TINTORA_MODEL_DIR;
#else
    return {};
#endif
}

ObjectDetectionNetwork::ObjectDetectionNetwork(std::shared_ptr<Impl> impl, int inputSide)
    : m_impl(std::move(impl)), m_inputSide(inputSide) {}
ObjectDetectionNetwork::~ObjectDetectionNetwork() = default;

std::shared_ptr<ObjectDetectionNetwork> ObjectDetectionNetwork::load(const std::string& dir,
                                                                     std::string* error, int inputSide) {
    const std::filesystem::path folder = dir.empty() ? defaultModelDir() : dir;
    if (folder.empty()) {
        if (error) *error = "no object-detection model was installed with this build";
        return nullptr;
    }
    const std::filesystem::path graphPath = folder / kModelFile;
    // The weights share the graph's base name: `centernet.json` leads to `centernet.bin`.
    std::filesystem::path weightsPath = graphPath;
    weightsPath.replace_extension(".bin");
    std::vector<std::uint8_t> graph, weights;
    // The graph is read first, and a failure there skips the weights, so `error` names the first
    // file that failed.
    if (!readWhole(graphPath, kMaxGraphBytes, graph, error) ||
        !readWhole(weightsPath, kMaxWeightBytes, weights, error))
        return nullptr;
    std::string why;
    const auto* functions = MlModule::functions(&why);
    if (!functions) {
        if (error) *error = why;
        return nullptr;
    }
    // `inputSide` goes in as the side asked for and comes back as the side in use, so a request of
    // 0 is replaced before the constructor stores it.
    auto impl =
        functions->loadObjectNetwork(graph, weights, weightsPath.filename().string(), &inputSide, &why);
    if (!impl) {
        if (error) *error = graphPath.string() + ": " + why;
        return nullptr;
    }
    return std::shared_ptr<ObjectDetectionNetwork>(new ObjectDetectionNetwork(std::move(impl), inputSide));
}

// The outcome of the first call is kept, failure included: later calls do not try again.
// `loadError` is declared first because the initialiser writes to it; afterwards it is only read,
// and it stays empty after a successful load.
std::shared_ptr<const ObjectDetectionNetwork> ObjectDetectionNetwork::shared(std::string* error) {
    static std::string loadError;
    static const std::shared_ptr<const ObjectDetectionNetwork> network = [] {
        foundation::trace::Span span("mask.objects.load");
        auto loaded = load({}, &loadError);
        if (!loaded)
            log::info("ObjectDetectionNetwork: no object detector, the subject mask uses its salient-object "
                      "rules alone (" +
                      loadError + ")");
        return std::shared_ptr<const ObjectDetectionNetwork>(std::move(loaded));
    }();
    if (error) *error = loadError;
    return network;
}

std::vector<ObjectDetection> ObjectDetectionNetwork::detect(const graphics::Image& image, double minScore,
                                                            int maxResults) const {
    // A network exists only once the module is loaded.
    return MlModule::functions()->detectObjects(*m_impl, image, minScore, maxResults);
}

void ObjectDetectionNetwork::forwardAgain() const {
    MlModule::functions()->forwardObjectsAgain(*m_impl);
}

} // namespace platform::ml
