#pragma once
// Person segmentation: the people in a photo as a grey map. The person-segmentation network runs when
// its model loaded; when it finds no person, or when there is no model, the subject segmentation runs
// instead, so a photo of a cup or a cat still gets its subject. A person is at least 1 % of the photo
// with a detected face inside it: the network alone also claims animals and objects that fill the
// frame, and those are better served by the subject segmentation. What the network found without a
// face is handed to the subject segmentation as sure subject to grow from.
//
// Synchronous and thread-safe. While the person is drawn, the face check runs on the global pool;
// when no pool thread has started it by then, the caller runs it itself, so a call from a pool task
// never waits on the pool.

#include "platform/graphics/Image.h"
#include "platform/ml/GreyMask.h"
#include "platform/ml/PersonSegmentationNetwork.h"
#include "platform/ml/SubjectSegmenter.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::ml {

struct PersonSegmentation {
    GreyMask mask;
    bool fromNetwork = false;    // false: the subject segmentation's mask
    double personFraction = 0.0; // share of the photo the network called person (0 without a network)
};

class PersonSegmenter {
public:
    // Below this share of the photo the network's person counts as no person.
    static constexpr double kMinPersonFraction = PersonSegmentationNetwork::kMinPersonFraction;

    // Uses the shared subject segmenter and the shared network (loaded once; when it cannot be
    // loaded the reason is logged once and the subject segmentation does all the work).
    PersonSegmenter();
    // Uses the given segmenter (which must outlive this object) and network (none: subject only).
    explicit PersonSegmenter(const SubjectSegmenter& segmenter,
                             std::shared_ptr<const PersonSegmentationNetwork> network = nullptr);

    // The network the app shares; nullptr when it cannot be loaded (`error` says why).
    static std::shared_ptr<const PersonSegmentationNetwork> sharedNetwork(std::string* error = nullptr);

    // Loads, on a background queue, what the shared segmenter's first mask would otherwise load
    // while the user waits for it: the person network, the salient-object network, the object
    // detector and the face cascade (over half a second together on two cores). Does nothing
    // once started.
    static void preload();

    bool hasNetwork() const { return m_network != nullptr; }

    // The person map at the upright photo's pixel size. Nothing (and the log line
    // "Missing required images") for an image without pixels; nothing when segmentation fails.
    std::optional<GreyMask> personSegmentationMask(const graphics::ImagePtr& image,
                                                   MaskPolarity polarity) const;
    // The same, saying which back end made it; with `times`, the network's stages are timed there.
    std::optional<PersonSegmentation> segment(const graphics::ImagePtr& image, MaskPolarity polarity,
                                              PersonStageTimes* times = nullptr) const;

private:
    const SubjectSegmenter* m_segmenter;
    std::shared_ptr<const PersonSegmentationNetwork> m_network;
};

} // namespace platform::ml
