#include "platform/ml/PersonSegmenter.h"

#include "platform/foundation/Log.h"
#include "platform/ml/PersonSegmentationNetwork.h"

#include <chrono>
#include <utility>

namespace platform::ml {

namespace log = platform::foundation::log;

PersonSegmenter::PersonSegmenter() : PersonSegmenter(SubjectSegmenter::shared(), sharedNetwork()) {}

PersonSegmenter::PersonSegmenter(const SubjectSegmenter& segmenter,
                                 std::shared_ptr<const PersonSegmentationNetwork> network)
    : m_segmenter(&segmenter), m_network(std::move(network)) {}

std::shared_ptr<const PersonSegmentationNetwork> PersonSegmenter::sharedNetwork(std::string* error) {
    static std::string loadError;
    static const std::shared_ptr<const PersonSegmentationNetwork> network = [] {
        auto loaded = PersonSegmentationNetwork::load({}, &loadError);
        if (!loaded)
            log::info("PersonSegmenter: no person-segmentation network, using the subject segmentation (" +
                      loadError + ")");
        return std::shared_ptr<const PersonSegmentationNetwork>(std::move(loaded));
    }();
    if (error) *error = loadError;
    return network;
}

std::optional<PersonSegmentation> PersonSegmenter::segment(const graphics::ImagePtr& image,
                                                           MaskPolarity polarity,
                                                           PersonStageTimes* times) const {
    if (!image || image->byteCount() == 0) {
        log::info("Missing required images");
        return std::nullopt;
    }
    PersonSegmentation result;
    GreyMask unconfirmed;
    if (m_network) {
        auto person = m_network->locate(*image, times);
        if (person) result.personFraction = person->personFraction;
        if (person && person->personFraction >= kMinPersonFraction) {
            auto clock = std::chrono::steady_clock::now();
            person->faceInPerson = m_network->confirmFace(*image, *person);
            if (times)
                times->face +=
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - clock)
                        .count();
        }
        if (person && person->personFraction >= kMinPersonFraction && person->faceInPerson) {
            // Drawn straight at the photo's size, fitted to its edges there.
            auto clock = std::chrono::steady_clock::now();
            result.mask = PersonSegmentationNetwork::draw(*image, *person, polarity);
            if (times)
                times->draw +=
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - clock)
                        .count();
            if (!result.mask.empty()) {
                result.fromNetwork = true;
                return result;
            }
        }
        // Something person-shaped without a face (a person seen from behind, an animal): the
        // subject segmentation starts from it.
        if (person && person->personFraction >= kMinPersonFraction)
            unconfirmed = PersonSegmentationNetwork::drawAtWorkingSize(*image, *person, polarity);
    }
    auto mask = unconfirmed.empty() ? m_segmenter->mask(image, polarity)
                                    : m_segmenter->mask(image, unconfirmed, polarity);
    if (!mask) {
        log::warning("Error generating person segmentation mask");
        return std::nullopt;
    }
    result.mask = std::move(*mask);
    return result;
}

std::optional<GreyMask> PersonSegmenter::personSegmentationMask(const graphics::ImagePtr& image,
                                                                MaskPolarity polarity) const {
    auto result = segment(image, polarity);
    if (!result) return std::nullopt;
    return std::move(result->mask);
}

} // namespace platform::ml
