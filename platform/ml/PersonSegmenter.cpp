#include "platform/ml/PersonSegmenter.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Trace.h"
#include "platform/ml/FaceDetector.h"
#include "platform/ml/PersonSegmentationNetwork.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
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
        foundation::trace::Span span("mask.network.load");
        auto loaded = PersonSegmentationNetwork::load({}, &loadError);
        if (!loaded)
            log::info("PersonSegmenter: no person-segmentation network, using the subject segmentation (" +
                      loadError + ")");
        return std::shared_ptr<const PersonSegmentationNetwork>(std::move(loaded));
    }();
    if (error) *error = loadError;
    return network;
}

void PersonSegmenter::preload() {
    static std::atomic<bool> started{false};
    if (started.exchange(true)) return;
    foundation::dispatch::global(foundation::dispatch::Priority::Background).async([] {
        sharedNetwork();
        // The subject segmenter brings the object detector with it.
        SubjectSegmenter::shared().hasModel();
        FaceDetector::shared();
    });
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
        // The face check needs only the person's probability, the drawing at the photo's size (fitted to
        // its edges there) the edge-fitting coefficients as well: the check runs on the pool from the
        // moment the probability is known while this thread works out the coefficients and draws,
        // and the drawing is dropped when no face confirms the person.
        auto check = std::make_shared<PersonFaceCheck>();
        std::function<void()> runCheck;
        foundation::trace::Span network("mask.network");
        auto person = m_network->locate(*image, times, [&](const PersonFind& found) {
            if (found.personFraction < kMinPersonFraction) return;
            runCheck = [check, network = m_network, image, found] {
                // Whoever comes first runs it: a pool too busy to start it leaves it to the caller,
                // who never waits for work that has not started.
                if (check->claimed.exchange(true)) return;
                const auto start = std::chrono::steady_clock::now();
                foundation::trace::Span span("mask.face");
                bool face = false;
                try {
                    face = network->confirmFace(*image, found);
                } catch (const std::exception& e) {
                    log::warning(std::string("PersonSegmenter: the face check failed: ") + e.what());
                }
                check->milliseconds = personMillisecondsSince(start);
                check->answer.set_value(face);
            };
            foundation::dispatch::global().async(runCheck);
        });
        network.end();
        // A check that was started is always finished, whatever became of the person since.
        if (runCheck) {
            GreyMask drawn;
            if (person) {
                const auto start = std::chrono::steady_clock::now();
                foundation::trace::Span span("mask.refinement");
                drawn = PersonSegmentationNetwork::draw(*image, *person, polarity);
                if (times) times->draw += personMillisecondsSince(start);
            }
            runCheck();
            const bool face = check->answer.get_future().get();
            if (times) times->face += check->milliseconds;
            if (person && face && !drawn.empty()) {
                result.personFraction = person->personFraction;
                result.mask = std::move(drawn);
                result.fromNetwork = true;
                return result;
            }
        }
        if (person) result.personFraction = person->personFraction;
        // Something person-shaped without a face (a person seen from behind, an animal, or a false
        // alarm the object detector tells apart): the subject segmentation starts from it.
        if (person && person->personFraction >= kMinPersonFraction)
            unconfirmed = PersonSegmentationNetwork::drawAtWorkingSize(*image, *person, polarity);
    }
    foundation::trace::Span subject("mask.subject");
    auto mask = unconfirmed.empty() ? m_segmenter->mask(image, polarity)
                                    : m_segmenter->mask(image, unconfirmed, polarity, 0, 0,
                                                        SureSubjectSource::FacelessPerson);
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
