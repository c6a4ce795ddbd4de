// Texture storage and programs made ahead of need on a background thread
// (Device::reserveTextureStorage, Device::runAhead).

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Trace.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/EglContext.h"
#include "platform/gpu/GlResources.h"

#include <GLES3/gl32.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace platform::gpu {

namespace dispatch = platform::foundation::dispatch;

namespace {

// The queue and its context, made on first use and kept for the process (the context is
// never current anywhere else).
struct ReserveWorker {
    std::shared_ptr<dispatch::Queue> queue = dispatch::makeSerial("gpu.ahead");
    std::shared_ptr<EglContext> context; // the queue's only
    bool unavailable = false;            // the queue's only
};

ReserveWorker& reserveWorker() {
    static auto* worker = new ReserveWorker();
    return *worker;
}

// On the worker's queue: its context, made on first use and current; false without one.
bool reserveContextCurrent(const std::shared_ptr<EglContext>& shareWith) {
    auto& worker = reserveWorker();
    if (!worker.context && !worker.unavailable) {
        std::string error;
        worker.context = EglContext::create(3, 1, &error, shareWith.get());
        if (!worker.context) {
            worker.unavailable = true;
            foundation::log::warning("GPU: no context for work made ahead (" + error + ")");
        }
    }
    return worker.context && worker.context->makeCurrent();
}

// Storage asked for and not yet in the pool, by size and format (main thread only).
using ReserveKey = std::tuple<int, int, PixelFormat>;
std::map<ReserveKey, int>& reservesInFlight() {
    static std::map<ReserveKey, int> inFlight;
    return inFlight;
}

} // namespace

void Device::reserveTextureStorage(int width, int height, int count, PixelFormat format) {
    if (!makeCurrent() || width < 1 || height < 1 || count < 1 || width > m_maxTextureSize ||
        height > m_maxTextureSize || !TexturePool::keeps(format))
        return;
    const bool bgra = format == PixelFormat::BGRA8Unorm && m_gl->bgraTextures;
    auto& inFlight = reservesInFlight()[{width, height, format}];
    const int have = static_cast<int>(m_gl->texturePool().countOf(width, height, format, bgra)) + inFlight;
    const int missing = count - have;
    if (missing <= 0) return;
    inFlight += missing;
    std::weak_ptr<Device> weakDevice = shared_from_this();
    auto shareWith = m_context;
    reserveWorker().queue->async([weakDevice, shareWith, width, height, missing, format, bgra] {
        std::vector<GLuint> names;
        if (reserveContextCurrent(shareWith)) {
            foundation::trace::Span span("gpu.texture.reserve");
            names.resize(static_cast<std::size_t>(missing));
            glGenTextures(missing, names.data());
            bool stored = true;
            for (GLuint name : names) {
                glBindTexture(GL_TEXTURE_2D, name);
                stored = allocateTextureStorage(format, bgra, width, height) && stored;
            }
            glBindTexture(GL_TEXTURE_2D, 0);
            if (!stored) {
                glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
                names.clear();
            }
            // Done before the main thread's context uses them.
            glFinish();
        }
        dispatch::main().async([weakDevice, names, width, height, missing, format, bgra] {
            auto& inFlight = reservesInFlight()[{width, height, format}];
            inFlight = std::max(0, inFlight - missing);
            auto device = weakDevice.lock();
            if (!device || !device->makeCurrent()) return;
            for (GLuint name : names)
                device->gl().texturePool().put(
                    {GlName(name, GlResources::deleteTexture), GlName(), width, height, format, bgra});
        });
    });
}

void Device::runAhead(std::function<void()> work, std::function<void(bool)> done) {
    if (!work) return;
    if (!makeCurrent()) {
        if (done) dispatch::main().async([done = std::move(done)] { done(false); });
        return;
    }
    auto shareWith = m_context;
    // Only compared, never used: the work may build this device's programs (see
    // makeCurrentForPrograms).
    const Device* self = this;
    reserveWorker().queue->async([self, shareWith, work = std::move(work), done = std::move(done)]() mutable {
        bool ran = false;
        runningAhead() = self;
        if (reserveContextCurrent(shareWith)) {
            work();
            // Done before the main thread's context uses what it made.
            glFinish();
            ran = true;
        }
        // The work's captures go here, on the worker; `done` goes to the main queue.
        work = nullptr;
        runningAhead() = nullptr;
        if (done) dispatch::main().async([done = std::move(done), ran] { done(ran); });
    });
}

} // namespace platform::gpu
