#include "platform/ml/PersonSegmenter.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/ml/PersonSegmentationNetwork.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <future>
#include <utility>

namespace platform::ml {

namespace log = platform::foundation::log;

namespace {
// The face check handed to the pool: who runs it, and its answer.
struct PersonFaceCheck {
    std::atomic<bool> claimed{false};
    std::promise<bool> answer;
    double milliseconds = 0; // written before the answer is set
};

double personMillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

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
            // The face check and the drawing at the photo's size (fitted to its edges there) do not
            // depend on each other: the check runs on the pool while this thread draws, and the
            // drawing is dropped when no face confirms the person.
            auto check = std::make_shared<PersonFaceCheck>();
            const auto runCheck = [check, network = m_network, image, found = *person] {
                // Whoever comes first runs it: a pool too busy to start it leaves it to the caller,
                // who never waits for work that has not started.
                if (check->claimed.exchange(true)) return;
                const auto start = std::chrono::steady_clock::now();
                bool face = false;
                try {
                    face = network->confirmFace(*image, found);
                } catch (const std::exception& e) {
                    log::warning(std::string("PersonSegmenter: the face check failed: ") + e.what());
                }
                check->milliseconds = personMillisecondsSince(start);
                check->answer.set_value(face);
            };
            auto answer = check->answer.get_future();
            foundation::dispatch::global().async(runCheck);
            const auto start = std::chrono::steady_clock::now();
            GreyMask drawn = PersonSegmentationNetwork::draw(*image, *person, polarity);
            if (times) times->draw += personMillisecondsSince(start);
            runCheck();
            person->faceInPerson = answer.get();
            if (times) times->face += check->milliseconds;
            if (person->faceInPerson && !drawn.empty()) {
                result.mask = std::move(drawn);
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
