/*
 * Finds an ONNX file, has the ML module build a network from it, and turns photos into grey masks
 * with that network. `load` makes a path from a name and passes it to `loadFile`, which checks the
 * options and the file before it asks for the module. Prediction then goes through the module's
 * function table with the `m_impl` made at load.
 */
#include "platform/ml/SegmentationModel.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/ml/MlModule.h"

#include <filesystem>
#include <utility>

namespace platform::ml {

namespace log = platform::foundation::log;

namespace {

// Both limits are inclusive: a side of 1 or 4096 passes, 0 or 4097 does not.
bool sane(const SegmentationModel::Options& o) {
    return o.inputWidth > 0 && o.inputHeight > 0 && o.inputWidth <= 4096 && o.inputHeight <= 4096;
}

} // namespace

std::string SegmentationModel::modelPath(const std::string& resourceName, const std::string& folder) {
    const std::string file = resourceName + ".onnx";
    // A folder given by the caller is final: there is no look at other places when the file is not
    // in it.
    if (!folder.empty()) return (std::filesystem::path(folder) / file).string();
    // An installed copy carries its models in its resources; the build tree has them in its own,
    // beside the person and object-detection models.
    const std::filesystem::path installed = foundation::Bundle::main().bundlePath() / "models";
#ifdef TINTORA_MODEL_DIR
    std::error_code ec;
    // The `error_code` overload does not throw; a query that fails counts as no file, and the
    // build tree's path is returned without checking it.
    if (!std::filesystem::is_regular_file(installed / file, ec))
        return (std::filesystem::path(TINTORA_MODEL_DIR) / file).string();
#endif
    return (installed / file).string();
}

std::shared_ptr<SegmentationModel> SegmentationModel::load(const std::string& resourceName,
                                                           const std::string& folder, const Options& options,
                                                           std::string* error) {
    // A resource name is a plain file name; never let it walk out of the folder.
    if (resourceName.empty() || resourceName.find('/') != std::string::npos || resourceName == "." ||
        resourceName == "..") {
        if (error) *error = "invalid model name";
        return nullptr;
    }
    return loadFile(modelPath(resourceName, folder), options, error);
}

std::shared_ptr<SegmentationModel> SegmentationModel::loadFile(const std::string& path,
                                                               const Options& options, std::string* error) {
    auto fail = [&](const std::string& why, bool logIt) -> std::shared_ptr<SegmentationModel> {
        if (error) *error = why;
        if (logIt) log::warning("SegmentationModel: " + why);
        return nullptr;
    };
    if (!sane(options)) return fail("invalid model input size", true);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return fail("no model file at " + path, false);
    // The module says once why it cannot be loaded.
    std::string why;
    const auto* functions = MlModule::functions(&why);
    if (!functions) return fail("cannot load model " + path + ": " + why, false);
    // The module gets the caller's `error` directly, so a null result is passed on without a
    // second message.
    auto impl = functions->loadModel(path, options, error);
    if (!impl) return nullptr;
    // The constructor is private, out of reach of `std::make_shared`, hence the plain `new`.
    return std::shared_ptr<SegmentationModel>(new SegmentationModel(path, options, std::move(impl)));
}

SegmentationModel::SegmentationModel(std::string path, Options options, std::shared_ptr<Impl> impl)
    : m_path(std::move(path)), m_options(options), m_impl(std::move(impl)) {}

SegmentationModel::~SegmentationModel() = default;

// Asked of the module because `m_options.runner` may be `Fastest`, which does not tell which
// runner was taken.
SegmentationRunner SegmentationModel::runner() const {
    return MlModule::functions()->modelRunner(*m_impl);
}

std::optional<GreyMask> SegmentationModel::predictAtModelSize(const graphics::Image& image,
                                                              MaskPolarity polarity) const {
    // A model exists only once the module is loaded.
    return MlModule::functions()->predictAtModelSize(*m_impl, m_options, image, polarity);
}

void SegmentationModel::forwardAgain() const {
    MlModule::functions()->forwardModelAgain(*m_impl);
}

std::optional<GreyMask> SegmentationModel::predict(const graphics::Image& image, MaskPolarity polarity,
                                                   int outputWidth, int outputHeight) const {
    auto mask = predictAtModelSize(image, polarity);
    if (!mask) return mask;
    // One size that is not positive replaces both: 640 × 0 gives the upright photo's full size,
    // not a map 640 wide.
    if (outputWidth <= 0 || outputHeight <= 0) {
        outputWidth = image.uprightPixelWidth();
        outputHeight = image.uprightPixelHeight();
    }
    return std::move(*mask).resized(outputWidth, outputHeight);
}

} // namespace platform::ml
