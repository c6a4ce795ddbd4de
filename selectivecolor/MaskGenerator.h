#pragma once
// The automatic subject mask of a photo. Segmentation runs on the one serial queue
// "MaskGenerationQueue" shared by every generator; the result is checked on the main thread
// (an almost black mask becomes plain white when thresholding is asked for), inverted so the
// subject is dark (0) and the background light (255), and delivered on the main thread.
//
// Every request is answered exactly once: with its own photo's mask, or with an error when the
// back end yields nothing (never silence). While the app is inactive, results are dropped and
// the interrupted requests are repeated, with their own threshold setting, once it is active.

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "selectivecolor/MaskGeneratorError.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace platform::foundation::dispatch {
class Queue;
}

namespace tintora {

class MaskGenerator : public std::enable_shared_from_this<MaskGenerator> {
public:
    using ImagePtr = platform::graphics::ImagePtr;
    using Completion = std::function<void(ImagePtr mask, std::optional<MaskGeneratorError> error)>;
    using ResponseClosure = std::function<void(ImagePtr mask)>;
    // A segmentation back end: the raw grey mask (subject light) of a photo, or nothing. Runs on
    // the generation queue.
    using Segmentation = std::function<ImagePtr(const ImagePtr& image)>;

    // A generator observing the application's activity notifications.
    static std::shared_ptr<MaskGenerator> create();
    ~MaskGenerator();

    // The entry of every caller: optional face check (errors come synchronously, before this
    // returns; a check of the same photo started early through FaceCheck gives the answer), then
    // the generation; the completion gets the inverted mask or an error, on the main thread.
    void generateMaskWith(const ImagePtr& image, bool requireFace, Completion completion,
                          bool shouldThresholdImage);
    // The generation alone (no face check, no inversion); the completion gets the raw mask, or
    // nothing when the back end yields none.
    void generateMaskFor(const ImagePtr& image, ResponseClosure completion, bool shouldThresholdImage);
    // Segments `image` now, on the generation queue, while the user is still on the way to
    // the editor (the picker closing, the crop step, whose Skip hands on this very photo), then
    // checks and inverts the result on the main thread as a request with `threshold` would
    // (not while the app is inactive). The next request for this photo object takes that
    // answer, or the segmentation alone when its threshold differs or the answer is not in
    // yet, instead of working it out again; a request for another photo, or another photo
    // segmented ahead, drops it. With `requireFace`, a photo without a face (the early face
    // check's answer) is not segmented. Only the latest photo is kept, and only until a
    // request takes it. `answered`, when given, hears of the answer made ahead (the very mask
    // the request will get), on the main thread, as it is made.
    using AheadAnswer = std::function<void(const ImagePtr& answer)>;
    void segmentAhead(const ImagePtr& image, bool requireFace, bool threshold, AheadAnswer answered = {});
    // Lets go of the photo segmented ahead and of what was made of it.
    void dropAhead();

    void cancelMaskGeneration(const platform::foundation::Notification& notification);
    void regenerateIfNeeded(const platform::foundation::Notification& notification);

    // The photo and delivery function of the latest request in flight.
    ImagePtr inputImage;
    ResponseClosure responseClosure;
    std::atomic<bool> shouldRegenerate{false};
    bool isProcessing = false;

    // Person segmentation (the default) or the salient-object model.
    bool usesPersonSegmentation = true;
    // Replaces the back end (tests, or a platform without one).
    void setSegmentation(Segmentation segmentation);

    // The main-thread check of a raw mask: redrawn at its own size at scale 1; when
    // `shouldThreshold` and at least 90 % of its pixels are dark (r, g, b all <= 2), the packaged
    // white mask at that size instead. Nothing for no mask.
    static ImagePtr checkedMask(const ImagePtr& mask, bool shouldThreshold);
    // Share of dark pixels in percent.
    static double darkPercentage(const platform::graphics::Image& mask);

    // The generation queue "MaskGenerationQueue", made on first use.
    static platform::foundation::dispatch::Queue& generationQueue();

    MaskGenerator() = default;

private:
    // A segmentation started ahead; `ran` and `mask` are only touched on the generation queue,
    // `answer` (the checked and inverted mask) on the main thread. `dropped`: taken by a
    // request or let go, so nothing more is done ahead.
    struct Ahead {
        std::weak_ptr<const platform::graphics::Image> image;
        bool person = true;
        bool threshold = false;
        std::atomic<bool> dropped{false};
        bool ran = false;
        ImagePtr mask;
        ImagePtr answer;
    };
    // What a request delivers for a raw mask: checked, then inverted; nothing for none.
    static ImagePtr answerFor(const ImagePtr& mask, bool threshold);

    struct Request {
        ImagePtr image;
        ResponseClosure delivery;
        bool threshold = false;
        int attempt = 0;
        bool interrupted = false;
    };
    void startGeneration(const ImagePtr& image, ResponseClosure delivery, bool threshold);
    void submit(std::uint64_t id);
    void sendResponse(std::uint64_t id, int attempt, ImagePtr mask);
    void finish(std::uint64_t id, ImagePtr mask);
    Segmentation backend() const;

    std::map<std::uint64_t, Request> m_requests;
    std::uint64_t m_nextId = 1;
    Segmentation m_segmentation;
    std::shared_ptr<Ahead> m_ahead;
    platform::foundation::ObserverToken m_resignToken;
    platform::foundation::ObserverToken m_backgroundToken;
    platform::foundation::ObserverToken m_activeToken;
};

} // namespace tintora
