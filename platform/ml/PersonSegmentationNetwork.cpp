/*
 * Loads the square and landscape person networks as a pair and turns a photo into a person mask in
 * three steps: locate the person, check for a face inside, draw the mask at a size. A `PersonFind`
 * carries the result from step to step, so one find can be drawn at several sizes without running
 * the network again. The combined calls chain these steps, and the steps themselves run in the
 * OpenCV module through its function table.
 */
#include "platform/ml/PersonSegmentationNetwork.h"

#include "platform/foundation/Bundle.h"
#include "platform/ml/FaceDetector.h"
#include "platform/ml/MlModule.h"
#include "platform/ml/TfliteNetwork.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

namespace platform::ml {

namespace {

// The upright photo scaled to a longer side of `kWorkingSide`, or its own size when smaller.
std::pair<int, int> personWorkingSize(const graphics::Image& image) {
    const int width = image.uprightPixelWidth();
    const int height = image.uprightPixelHeight();
    const int longest = std::max(width, height);
    // A longer side of exactly `kWorkingSide` is kept too; a photo is never enlarged.
    if (longest <= PersonSegmentationNetwork::kWorkingSide) return {width, height};
    // A 4000 × 3000 photo gives f = 512 / 4000 = 0.128 and a working size of 512 × 384.
    const double f = static_cast<double>(PersonSegmentationNetwork::kWorkingSide) / longest;
    // The floor of 1 matters for very thin photos: 4000 × 2 would round to a height of 0, which
    // `draw` takes as a request for the upright photo's size.
    return {std::max(1, static_cast<int>(std::lround(width * f))),
            std::max(1, static_cast<int>(std::lround(height * f)))};
}

} // namespace

// Only the square model is looked for; a missing landscape model makes `load` fail.
std::string PersonSegmentationNetwork::defaultModelDir() {
    // An installed copy carries the model in its resources; the build tree has it in its own.
    const std::filesystem::path installed = foundation::Bundle::main().bundlePath() / "models";
    std::error_code ec;
    if (std::filesystem::is_regular_file(installed / kSquareModel, ec)) return installed.string();
#ifdef TINTORA_MODEL_DIR
    return TINTORA_MODEL_DIR;
#else
    return {};
#endif
}

// The face detector is the shared one, held by plain pointer and not owned here.
PersonSegmentationNetwork::PersonSegmentationNetwork(std::shared_ptr<TfliteNetwork> square,
                                                     std::shared_ptr<TfliteNetwork> landscape)
    : m_square(std::move(square)), m_landscape(std::move(landscape)), m_faces(&FaceDetector::shared()) {}

std::shared_ptr<PersonSegmentationNetwork> PersonSegmentationNetwork::load(const std::string& dir,
                                                                           std::string* error) {
    const std::filesystem::path folder = dir.empty() ? defaultModelDir() : dir;
    if (folder.empty()) {
        if (error) *error = "no person-segmentation model was installed with this build";
        return nullptr;
    }
    std::string why;
    auto square = TfliteNetwork::loadFile((folder / kSquareModel).string(), &why);
    // The landscape model is tried only after the square one has loaded, so `why` still holds the
    // square model's reason when that one fails.
    auto landscape = square ? TfliteNetwork::loadFile((folder / kLandscapeModel).string(), &why) : nullptr;
    if (!square || !landscape) {
        if (error) *error = why;
        return nullptr;
    }
    // Both models must take three channels; one that does not refuses the pair.
    for (const auto* n : {square.get(), landscape.get()}) {
        if (n->inputChannels() != 3) {
            if (error) *error = "the person-segmentation model does not take colour images";
            return nullptr;
        }
    }
    return std::shared_ptr<PersonSegmentationNetwork>(
        new PersonSegmentationNetwork(std::move(square), std::move(landscape)));
}

// Runs the two steps one after the other, and the face check only when there is a find. A caller
// that wants the check to run beside other work calls `locate` and `confirmFace` itself.
std::optional<PersonFind> PersonSegmentationNetwork::find(const graphics::Image& image) const {
    auto found = locate(image);
    if (found) found->faceInPerson = confirmFace(image, *found);
    return found;
}

// A network exists only once the module is loaded, so the calls below find it there; the static
// ones are handed finds that a network made.

std::optional<PersonFind>
PersonSegmentationNetwork::locate(const graphics::Image& image, PersonStageTimes* times,
                                  const std::function<void(const PersonFind&)>& located) const {
    return MlModule::functions()->locatePerson(*m_square, *m_landscape, image, times, located);
}

bool PersonSegmentationNetwork::confirmFace(const graphics::Image& image, const PersonFind& found) const {
    return MlModule::functions()->confirmFace(m_faces, image, found);
}

GreyMask PersonSegmentationNetwork::draw(const graphics::Image& image, const PersonFind& found,
                                         MaskPolarity polarity, int width, int height) {
    // Tested before the module is asked for, so a find without a refinement, such as a
    // default-made one, gives an empty mask without loading OpenCV.
    if (!found.refinement) return {};
    return MlModule::functions()->drawPerson(image, found, polarity, width, height);
}

GreyMask PersonSegmentationNetwork::drawAtWorkingSize(const graphics::Image& image, const PersonFind& found,
                                                      MaskPolarity polarity) {
    // `image` has to be the photo that `found` came from, since the size is taken from it and the
    // find is fitted to its edges.
    const auto [width, height] = personWorkingSize(image);
    return draw(image, found, polarity, width, height);
}

std::optional<PersonMap> PersonSegmentationNetwork::segment(const graphics::Image& image,
                                                            MaskPolarity polarity, int outputWidth,
                                                            int outputHeight) const {
    // The whole path for one photo. A failed find or an empty drawing both give nothing, so a
    // returned map always has a mask.
    auto found = find(image);
    if (!found) return std::nullopt;
    PersonMap result;
    result.mask = draw(image, *found, polarity, outputWidth, outputHeight);
    if (result.mask.empty()) return std::nullopt;
    // The share is handed on as it is: `kMinPersonFraction` is not applied here, so a caller has
    // to compare the two itself.
    result.personFraction = found->personFraction;
    result.faceInPerson = found->faceInPerson;
    return result;
}

std::optional<PersonMap> PersonSegmentationNetwork::segmentAtWorkingSize(const graphics::Image& image,
                                                                         MaskPolarity polarity) const {
    // Working the size out here also spares the full-size drawing that the default size of 0 would
    // ask for.
    const auto [width, height] = personWorkingSize(image);
    return segment(image, polarity, width, height);
}

} // namespace platform::ml
