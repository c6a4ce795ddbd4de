/*
 * Turns a photo into a mask by running a segmentation back end on one serial queue and finishing
 * the result on the main queue. A request is stored under an id, submitted, checked when its mask
 * comes back, then removed and delivered. Requests caught by the app leaving the foreground are
 * marked and submitted again with a higher attempt number once it is active, and answers to older
 * attempts are ignored. Segmentation can also start before any request; a later request for the
 * same photo object and back end choice then takes over the finished answer or the raw mask.
 */
#include "selectivecolor/MaskGenerator.h"

#include "effects/core/ImageInverter.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Trace.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/ui/Application.h"
#include "selectivecolor/FaceCheck.h"
#include "selectivecolor/MLModelcommunicator.h"
#include "selectivecolor/SegmentationWithVision.h"
#include "selectivecolor/u2netp.h"

#include <utility>

namespace tintora {

namespace dispatch = platform::foundation::dispatch;
namespace log = platform::foundation::log;
using platform::graphics::Image;
using platform::graphics::ImageUtils;
using platform::ui::Application;

namespace {
bool hasBitmap(const platform::graphics::ImagePtr& image) {
    return image && image->pixelWidth() > 0 && image->pixelHeight() > 0;
}

platform::graphics::ImagePtr whiteMask(int width, int height) {
    // Decoded once, on first use. A failure is remembered too: later calls go straight to the
    // plain white buffer below.
    static const platform::graphics::ImagePtr packaged = [] {
        const auto path = platform::foundation::Bundle::main().pathForResource("white_image_mask", "png");
        auto decoded = path.empty() ? platform::graphics::DecodeResult{}
                                    : platform::graphics::ImageCodec::decodeFile(path);
        if (!decoded) log::error("MaskGenerator: the packaged white mask is missing");
        return decoded.image;
    }();
    if (packaged) return ImageUtils::resize(packaged, width, height)->withScale(1.0);
    // Four bytes of 255 per pixel make opaque white.
    std::vector<std::uint8_t> white(static_cast<std::size_t>(width) * height * 4, 255);
    return Image::create(width, height, std::move(white));
}
} // namespace

dispatch::Queue& MaskGenerator::generationQueue() {
    // One queue serves every generator, so segmentations run one at a time across all of them, in
    // the order they were queued.
    static const std::shared_ptr<dispatch::Queue> queue = dispatch::makeSerial("MaskGenerationQueue");
    return *queue;
}

std::shared_ptr<MaskGenerator> MaskGenerator::create() {
    auto generator = std::make_shared<MaskGenerator>();
    // The observers hold the generator weakly, so being registered does not keep it alive. This
    // needs an object already owned by a shared pointer, which is why the registration is here and
    // not in a constructor.
    std::weak_ptr<MaskGenerator> weak = generator;
    auto& center = platform::foundation::NotificationCenter::defaultCenter();
    auto cancel = [weak](const platform::foundation::Notification& n) {
        if (auto self = weak.lock()) self->cancelMaskGeneration(n);
    };
    // Leaving the foreground can post both notifications; the second one merely sets the same
    // flags again.
    generator->m_resignToken = center.addObserver(Application::WillResignActiveNotification, nullptr, cancel);
    generator->m_backgroundToken =
        center.addObserver(Application::DidEnterBackgroundNotification, nullptr, cancel);
    generator->m_activeToken =
        center.addObserver(Application::DidBecomeActiveNotification, nullptr, [weak](const auto& n) {
            if (auto self = weak.lock()) self->regenerateIfNeeded(n);
        });
    return generator;
}

MaskGenerator::~MaskGenerator() {
    // Work still queued holds its own reference to the shared record, so it has to be told that
    // nobody wants it any more.
    dropAhead();
}

void MaskGenerator::generateMaskWith(const ImagePtr& image, bool requireFace, Completion completion,
                                     bool shouldThresholdImage) {
    if (requireFace) {
        if (!hasBitmap(image)) {
            if (completion) completion(nullptr, MaskGeneratorError::unsupportedImage);
            return;
        }
        bool face = false;
        {
            // Usually answered by the check started when the photo was picked.
            platform::foundation::trace::Span span("mask.face.main");
            // This blocks the caller until the answer is known.
            face = FaceCheck::hasFace(image);
        }
        if (!face) {
            dropAhead();
            if (completion) completion(nullptr, MaskGeneratorError::noFace);
            return;
        }
    }
    // Answered ahead for this very photo (checked and inverted as asked here): handed over on
    // a later turn, as a generation's answer is.
    if (m_ahead && m_ahead->answer && m_ahead->person == usesPersonSegmentation &&
        m_ahead->threshold == shouldThresholdImage && m_ahead->image.lock() == image) {
        // The exchange empties the slot, so an answer prepared ahead is used once. No request is
        // registered on this path, so the processing state stays as it is.
        auto answer = std::exchange(m_ahead, nullptr)->answer;
        dispatch::main().async([completion, answer] {
            if (completion) completion(answer, std::nullopt);
        });
        return;
    }
    startGeneration(
        image,
        [completion](ImagePtr mask) {
            if (!completion) return;
            // A request that yields no mask is answered with an error, so the caller's progress
            // overlay always goes away.
            platform::foundation::trace::Span span("mask.invert");
            // The stored request yields the checked mask, and the inversion is done only here, at
            // delivery.
            auto inverted = mask ? ImageInverter().invert(mask) : nullptr;
            span.end();
            if (!inverted)
                completion(nullptr, MaskGeneratorError::unsupportedImage);
            else
                completion(inverted, std::nullopt);
        },
        shouldThresholdImage);
}

void MaskGenerator::generateMaskFor(const ImagePtr& image, ResponseClosure completion,
                                    bool shouldThresholdImage) {
    // Unlike the entry above, this makes no face check and delivers the mask uninverted, or null
    // when there is none.
    startGeneration(image, std::move(completion), shouldThresholdImage);
}

void MaskGenerator::segmentAhead(const ImagePtr& image, bool requireFace, bool threshold,
                                 AheadAnswer answered) {
    if (!hasBitmap(image)) return;
    if (m_ahead && m_ahead->person == usesPersonSegmentation && m_ahead->threshold == threshold &&
        m_ahead->image.lock() == image)
        return;
    // Only one piece of work ahead is kept; another photo, back end choice or threshold setting
    // replaces it.
    dropAhead();
    auto ahead = std::make_shared<Ahead>();
    // Compared and locked as a weak reference, so work waiting in the queue does not keep the
    // photo alive.
    ahead->image = image;
    ahead->person = usesPersonSegmentation;
    ahead->threshold = threshold;
    m_ahead = ahead;
    // The back end is chosen now, and the task captures the record instead of the generator, so it
    // can run even after the generator is gone.
    generationQueue().async([ahead, requireFace, segment = backend(), answered = std::move(answered)] {
        if (ahead->dropped) return;
        auto photo = ahead->image.lock();
        // The user went back without it, or the photo needs a face it does not have.
        if (!photo || (requireFace && !FaceCheck::hasFace(photo))) return;
        auto mask = segment(photo);
        ahead->mask = mask;
        // Set even when the mask is null: a request that takes this over then reports the failure
        // without segmenting a second time. When the task returned earlier, it stays false and the
        // request segments for itself.
        ahead->ran = true;
        dispatch::main().async([ahead, mask, answered] {
            // The GPU is not used while the app is inactive; a request then does this itself.
            if (ahead->dropped || !mask ||
                Application::shared().applicationState() != platform::ui::ApplicationState::Active)
                return;
            // The raw mask stays in the record beside this answer, so a request with a different
            // threshold setting can still use it.
            ahead->answer = answerFor(mask, ahead->threshold);
            if (ahead->answer && answered) answered(ahead->answer);
        });
    });
}

// Applies the same check and inversion as a normal request, so an answer made ahead equals one
// made on demand.
platform::graphics::ImagePtr MaskGenerator::answerFor(const ImagePtr& mask, bool threshold) {
    auto checked = checkedMask(mask, threshold);
    if (!checked) return nullptr;
    platform::foundation::trace::Span span("mask.invert");
    return ImageInverter().invert(checked);
}

void MaskGenerator::dropAhead() {
    // Resetting the pointer alone would not stop queued tasks, which share the record; they look
    // at this flag.
    if (m_ahead) m_ahead->dropped = true;
    m_ahead.reset();
}

void MaskGenerator::setSegmentation(Segmentation segmentation) {
    // What was segmented ahead came from the back end being replaced.
    dropAhead();
    m_segmentation = std::move(segmentation);
}

void MaskGenerator::startGeneration(const ImagePtr& image, ResponseClosure delivery, bool threshold) {
    const std::uint64_t id = m_nextId++;
    // Starts at attempt 0, not interrupted. The delivery is copied here because it is moved into
    // the member two lines below.
    m_requests[id] = Request{image, delivery, threshold, 0, false};
    inputImage = image;
    responseClosure = std::move(delivery);
    shouldRegenerate = false;
    isProcessing = true;
    submit(id);
}

// An injected segmentation wins over the person setting. The function returned does not refer to
// the generator, so it can run on the queue while the generator changes or goes away.
MaskGenerator::Segmentation MaskGenerator::backend() const {
    if (m_segmentation) return m_segmentation;
    if (usesPersonSegmentation)
        return [](const ImagePtr& image) { return SegmentationWithVision::personSegmentationMask(image); };
    return [](const ImagePtr& image) -> ImagePtr {
        std::string error;
        auto model = u2netp::create(&error);
        if (!model) {
            log::error("Error: " + error);
            return nullptr;
        }
        auto runner = MLModelcommunicator::create(model);
        if (!runner || !hasBitmap(image)) return nullptr;
        ImagePtr result;
        // The completion writes to a local by reference, which works because predict calls it
        // before returning.
        runner->predict(image, [&result](ImagePtr mask) { result = std::move(mask); });
        return result;
    };
}

void MaskGenerator::submit(std::uint64_t id) {
    const auto& request = m_requests.at(id);
    // The segmentation started ahead for this very photo, if any, is taken (the queue is
    // serial: it has run, or been skipped, by the time this request's turn comes).
    std::shared_ptr<Ahead> ahead;
    // The threshold is not compared, since the raw mask is taken and the threshold is applied
    // later. Swapping empties the slot, so the drop that follows hits only work that did not
    // match.
    if (m_ahead && m_ahead->person == usesPersonSegmentation && m_ahead->image.lock() == request.image)
        std::swap(ahead, m_ahead);
    dropAhead();
    // Taken: what the work ahead has not done by now (its answer, or the segmentation when it
    // has not begun), this request does.
    if (ahead) ahead->dropped = true;
    std::weak_ptr<MaskGenerator> weak = weak_from_this();
    generationQueue().async(
        [weak, id, attempt = request.attempt, image = request.image, segment = backend(), ahead] {
            // Nobody is left to answer, so the costly segmentation is skipped.
            if (weak.expired()) return;
            // Both fields were written by an earlier task on this same serial queue, so they are
            // settled when read here.
            auto mask = ahead && ahead->ran ? ahead->mask : segment(image);
            dispatch::main().async([weak, id, attempt, mask] {
                if (auto self = weak.lock()) self->sendResponse(id, attempt, mask);
            });
        });
}

void MaskGenerator::sendResponse(std::uint64_t id, int attempt, ImagePtr mask) {
    auto it = m_requests.find(id);
    // For example, attempt 0 is interrupted and attempt 1 submitted on return; a late mask from
    // attempt 0 finds attempt 1 stored and is ignored, so the request is delivered once.
    if (it == m_requests.end() || it->second.attempt != attempt || it->second.interrupted) {
        // The app left the foreground meanwhile: the request is repeated when it is back.
        return;
    }
    auto checked = checkedMask(mask, it->second.threshold);
    log::info("MaskGenerator:: sendResponse " + std::to_string(id));
    finish(id, checked);
}

void MaskGenerator::finish(std::uint64_t id, ImagePtr mask) {
    // The delivery is moved out before its request is erased, and called last: it may start a new
    // request, and by then the state no longer counts this one.
    auto delivery = std::move(m_requests.at(id).delivery);
    m_requests.erase(id);
    if (m_requests.empty()) {
        shouldRegenerate = false;
        isProcessing = false;
        inputImage = nullptr;
        responseClosure = nullptr;
    } else {
        // With others still pending, the public fields describe the last of those and processing
        // stays on.
        inputImage = m_requests.rbegin()->second.image;
        responseClosure = m_requests.rbegin()->second.delivery;
    }
    if (delivery) delivery(mask);
}

void MaskGenerator::cancelMaskGeneration(const platform::foundation::Notification&) {
    // A running segmentation is not stopped. Marking the request makes its answer ignored when it
    // arrives.
    if (!isProcessing) return;
    log::info("MaskGenerator:: canceled due to appDidEnterBackground");
    shouldRegenerate = true;
    for (auto& [id, request] : m_requests)
        request.interrupted = true;
}

void MaskGenerator::regenerateIfNeeded(const platform::foundation::Notification&) {
    log::info("MaskGenerator:: Regenerate 1");
    if (!shouldRegenerate || m_requests.empty()) return;
    log::info("MaskGenerator:: Regenerate 2");
    shouldRegenerate = false;
    // Submitting neither adds nor removes requests, so it can be called inside this loop. Requests
    // started after the interruption carry no mark and are left to finish.
    for (auto& [id, request] : m_requests) {
        if (!request.interrupted) continue;
        request.interrupted = false;
        ++request.attempt;
        submit(id);
    }
}

// Share of pixels, from 0 to 100, whose three colour bytes are all at most 2; alpha is not looked
// at. With 18 such pixels out of 20 the result is 90. An empty mask gives 0.
double MaskGenerator::darkPercentage(const Image& mask) {
    const std::size_t count = static_cast<std::size_t>(mask.pixelWidth()) * mask.pixelHeight();
    if (count == 0) return 0;
    std::size_t dark = 0;
    const std::uint8_t* p = mask.data();
    for (std::size_t i = 0; i < count; ++i, p += 4)
        if (p[0] <= 2 && p[1] <= 2 && p[2] <= 2) ++dark;
    return static_cast<double>(dark) * 100.0 / static_cast<double>(count);
}

// Returns null for a mask without pixels. With the threshold on, a mask at least 90 percent dark
// counts as having found nothing and is replaced by a white one of the same size: 90.0 is
// replaced, 89.9 is kept.
platform::graphics::ImagePtr MaskGenerator::checkedMask(const ImagePtr& mask, bool shouldThreshold) {
    if (!hasBitmap(mask)) return nullptr;
    auto bitmap = ImageUtils::drawUpright(mask);
    if (!bitmap) return nullptr;
    bitmap = bitmap->withScale(1.0);
    if (shouldThreshold && darkPercentage(*bitmap) >= 90.0)
        return whiteMask(bitmap->pixelWidth(), bitmap->pixelHeight());
    return bitmap;
}

} // namespace tintora
