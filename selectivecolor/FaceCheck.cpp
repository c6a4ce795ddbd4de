/*
 * Answers whether a photo holds a face, with one shared record per living image object that moves
 * from Queued through Running to Done. An early check creates the record and leaves the search to
 * a background queue; the synchronous entry reads the answer, waits for a running search, or
 * claims a queued record and searches on its own thread. Whoever sets Running under the mutex owns
 * the search, so two threads never search for the same record. The search itself runs outside the
 * mutex.
 */
#include "selectivecolor/FaceCheck.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Trace.h"
#include "platform/ml/FaceDetector.h"
#include "selectivecolor/FaceDetection.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace tintora {

namespace dispatch = platform::foundation::dispatch;
using platform::graphics::Image;
using platform::graphics::ImagePtr;

namespace {

// The image is held weakly so that a record never keeps a photo alive. The answer has a meaning
// only once the state is Done.
struct Check {
    enum class State { Queued, Running, Done };
    std::weak_ptr<const Image> image;
    State state = State::Queued;
    bool answer = false;
};

std::mutex g_faceCheckMutex;
std::condition_variable g_faceCheckDone;
std::vector<std::shared_ptr<Check>> g_faceChecks; // under g_faceCheckMutex
std::atomic<std::size_t> g_faceSearches{0};

bool hasPixels(const ImagePtr& image) {
    return image && image->pixelWidth() > 0 && image->pixelHeight() > 0;
}

// The check of `image`, if any; checks of photos gone meanwhile are dropped on the way.
std::shared_ptr<Check> findCheckLocked(const ImagePtr& image) {
    // Expired records go first, so the list stays about as long as the number of checked photos
    // still alive.
    std::erase_if(g_faceChecks, [](const auto& check) { return check->image.expired(); });
    for (const auto& check : g_faceChecks)
        if (check->image.lock() == image) return check;
    return nullptr;
}

bool searchFaces(const ImagePtr& image) {
    ++g_faceSearches;
    try {
        FaceDetection detection;
        return detection.hasFace(image);
    } catch (const std::exception& e) {
        // Whoever waits for this answer must get one.
        platform::foundation::log::warning(std::string("FaceCheck: the face search failed: ") + e.what());
        return false;
    }
}

// Every path that sets Running must end here, since waiters sleep until the state is Done.
void finishCheck(const std::shared_ptr<Check>& check, bool answer) {
    {
        std::lock_guard lock(g_faceCheckMutex);
        check->answer = answer;
        check->state = Check::State::Done;
    }
    g_faceCheckDone.notify_all();
}

} // namespace

void FaceCheck::prepare() {
    static std::once_flag once;
    std::call_once(once, [] {
        dispatch::global(dispatch::Priority::Default).async([] {
            platform::foundation::trace::Span span("mask.face.load");
            platform::ml::FaceDetector::shared();
        });
    });
}

void FaceCheck::startEarly(const ImagePtr& image) {
    if (!hasPixels(image)) return;
    auto check = std::make_shared<Check>();
    check->image = image;
    {
        std::lock_guard lock(g_faceCheckMutex);
        // Lookup and insertion share one lock, so two early calls for the same photo cannot add
        // two records.
        if (findCheckLocked(image)) return;
        g_faceChecks.push_back(check);
    }
    dispatch::global(dispatch::Priority::High).async([check] {
        // The strong reference is taken before the state is claimed and lasts through the search.
        // If the photo is gone the record stays Queued, which nobody waits on.
        auto photo = check->image.lock();
        {
            std::lock_guard lock(g_faceCheckMutex);
            // Taken over by the synchronous entry, or the photo is gone: nothing to do.
            if (check->state != Check::State::Queued || !photo) return;
            check->state = Check::State::Running;
        }
        platform::foundation::trace::Span span("mask.face.early");
        finishCheck(check, searchFaces(photo));
    });
}

bool FaceCheck::hasFace(const ImagePtr& image) {
    if (!hasPixels(image)) return false;
    std::shared_ptr<Check> check;
    {
        std::unique_lock lock(g_faceCheckMutex);
        check = findCheckLocked(image);
        if (check && check->state == Check::State::Running)
            g_faceCheckDone.wait(lock, [&check] { return check->state == Check::State::Done; });
        // Reached directly for a finished check, or after the wait above.
        if (check && check->state == Check::State::Done) return check->answer;
        if (!check) {
            check = std::make_shared<Check>();
            check->image = image;
            g_faceChecks.push_back(check);
        }
        // Not begun yet (the background queue is busy): run it here rather than wait for a
        // free worker.
        check->state = Check::State::Running;
    }
    // The lock is released by now, so checks of other photos can go on during this search.
    const bool answer = searchFaces(image);
    finishCheck(check, answer);
    return answer;
}

std::size_t FaceCheck::runs() {
    return g_faceSearches.load();
}

} // namespace tintora
