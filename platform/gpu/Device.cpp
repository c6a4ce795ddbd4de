/*
 * Owns the GL context and its shared resources, and is the factory for queues, buffers, textures,
 * libraries and pipelines. The process has one default device: `createSystemDefault` makes it on
 * first use, or takes over one that `prepareSystemDefault` built earlier on a background queue. A
 * device belongs to one thread, and makeCurrent refuses the others. The one exception is program
 * building, which the background thread may do during preparation. A future hands the prepared
 * device over, and a separate list holds work waiting for that to end.
 */
#include "platform/gpu/Device.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Trace.h"
#include "platform/gpu/Buffer.h"
#include "platform/gpu/CommandQueue.h"
#include "platform/gpu/ComputePipelineState.h"
#include "platform/gpu/EglContext.h"
#include "platform/gpu/GlResources.h"
#include "platform/gpu/Library.h"
#include "platform/gpu/RenderPipelineState.h"
#include "platform/gpu/SamplerState.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/TextureDescriptor.h"

#include <GLES3/gl31.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <sstream>
#include <vector>

namespace platform::gpu {

namespace log = platform::foundation::log;

namespace {

std::atomic<bool> g_disabled{false};

// Reads the whole file unchanged, in binary mode; false when it cannot be opened.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

} // namespace

void Device::setSystemDefaultDisabled(bool disabled) {
    g_disabled = disabled;
}

namespace {

// The process's device and the context made ahead for it (see prepareSystemDefault).
struct SystemDefault {
    // Guards `device`, `tried` and `prepared`.
    std::mutex mutex;
    std::shared_ptr<Device> device;
    // Set by the first real attempt, whatever its outcome, so a failed creation is not repeated.
    bool tried = false;
    struct Prepared {
        std::shared_ptr<Device> device; // made on the background thread, its context released
        std::string error;
    };
    std::shared_future<Prepared> prepared; // valid once asked for
    // Work waiting for the making ahead to end (whenSystemDefaultReady); its own lock, as
    // `mutex` is held while the main thread waits for the making.
    std::mutex waitingMutex;
    // Set once the making has ended, even if it failed. From then on, new work is posted directly
    // instead of joining `waiting`.
    bool preparedOver = false;
    std::vector<std::function<void()>> waiting;
};

SystemDefault& systemDefault() {
    // Never destroyed, so a background thread still running during process exit finds it intact.
    static auto* s = new SystemDefault();
    return *s;
}

} // namespace

void Device::prepareSystemDefault(std::function<void()> ready,
                                  std::function<void(const std::shared_ptr<Device>&)> prepared) {
    auto& s = systemDefault();
    {
        std::lock_guard lock(s.mutex);
        // Only the first request starts the making, and not once a device was tried or while the
        // GPU is disabled. In those other cases `prepared` is not called and `ready` is simply
        // posted at the end.
        if (!s.tried && !s.prepared.valid() && !g_disabled) {
            std::promise<SystemDefault::Prepared> promise;
            s.prepared = promise.get_future().share();
            static auto* queue = new std::shared_ptr<foundation::dispatch::Queue>(
                foundation::dispatch::makeSerial("gpu.device.context"));
            (*queue)->async(
                [promise = std::make_shared<std::promise<SystemDefault::Prepared>>(std::move(promise)),
                 ready = std::move(ready), prepared = std::move(prepared),
                 mainThread = std::this_thread::get_id()]() mutable {
                    foundation::trace::Span span("gpu.device.context");
                    SystemDefault::Prepared p;
                    // Made current here by its making; the main thread takes it over.
                    if (auto context = EglContext::create(3, 1, &p.error)) {
                        p.device = make(std::move(context), mainThread);
                        if (prepared) {
                            // Marks this thread as allowed to build programs for the device, whose
                            // owning thread is another one. It is cleared again before the context
                            // is handed over.
                            runningAhead() = p.device.get();
                            prepared(p.device);
                            // Done before the main thread uses what it made.
                            glFinish();
                            runningAhead() = nullptr;
                        }
                        // A context can be current on one thread at a time, so it must be released
                        // here before the owning thread can take it.
                        p.device->m_context->releaseCurrent();
                    }
                    // Destroys the callback and its captures on this thread before anyone waiting
                    // on the future goes on.
                    prepared = nullptr;
                    // Set even when no context could be made; the result then carries a null
                    // device and the error text. This comes before `waitingMutex` is taken, so a
                    // thread blocked on the future does not depend on that lock.
                    promise->set_value(std::move(p));
                    if (ready) foundation::dispatch::main().async(std::move(ready));
                    auto& s = systemDefault();
                    std::vector<std::function<void()>> waiting;
                    {
                        std::lock_guard lock(s.waitingMutex);
                        s.preparedOver = true;
                        // The flag and the swap happen under one lock, so work is either in the
                        // swapped list or sees the flag. The posting is done after the lock is
                        // released.
                        waiting.swap(s.waiting);
                    }
                    for (auto& then : waiting)
                        foundation::dispatch::main().async(std::move(then));
                });
            return;
        }
    }
    if (ready) foundation::dispatch::main().async(std::move(ready));
}

// True when asking for the device would not wait: the making has ended, a device was already
// tried, or no making was asked for.
bool Device::systemDefaultReady() {
    auto& s = systemDefault();
    {
        // Read first under its own lock, because createSystemDefault may hold `mutex` for as long
        // as the making takes.
        std::lock_guard lock(s.waitingMutex);
        if (s.preparedOver) return true;
    }
    std::lock_guard lock(s.mutex);
    return s.tried || !s.prepared.valid();
}

void Device::whenSystemDefaultReady(std::function<void()> then) {
    if (!then) return;
    auto& s = systemDefault();
    {
        // Held from the check to the push, so the background thread cannot empty the list in
        // between and leave this work behind. The lock order is `waitingMutex`, then `mutex`.
        std::lock_guard lock(s.waitingMutex);
        if (!s.preparedOver) {
            std::lock_guard made(s.mutex);
            if (!s.tried && s.prepared.valid()) {
                s.waiting.push_back(std::move(then));
                return;
            }
        }
    }
    foundation::dispatch::main().async(std::move(then));
}

// The context must be current on the calling thread, as the GL limits are read here. `thread` may
// be a different one: the thread that will use the device afterwards.
std::shared_ptr<Device> Device::make(std::shared_ptr<EglContext> context, std::thread::id thread) {
    std::shared_ptr<Device> d(new Device());
    d->m_context = std::move(context);
    d->m_thread = thread;
    d->m_gl = std::make_unique<GlResources>(*d->m_context);
    d->m_name = d->m_context->renderer();
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // Caps the reported limit: a driver giving 32768 is held to 16384, while 8192 is kept.
    d->m_maxTextureSize = std::min<GLint>(maxSize, 16384);
    return d;
}

std::shared_ptr<Device> Device::createSystemDefault() {
    auto& s = systemDefault();
    // Checked before `tried` is set, so a call made while disabled does not use up the one
    // attempt, and an existing device is hidden only while the flag is on.
    if (g_disabled) return nullptr;
    std::lock_guard lock(s.mutex);
    if (s.tried) return s.device;
    s.tried = true;
    foundation::trace::Span span("gpu.device");
    std::string error;
    if (s.prepared.valid()) {
        // Blocks until the background making has ended, with `mutex` held, so other callers wait
        // here too.
        const auto& p = s.prepared.get();
        error = p.error;
        // Takes the context over on this thread. On failure there is no second attempt with a new
        // context; the warning below gives the reason.
        if (p.device && p.device->m_context->makeCurrent()) {
            s.device = p.device;
            return s.device;
        }
        if (p.device) error = "the context made ahead cannot be made current";
    } else if (auto context = EglContext::create(3, 1, &error)) {
        s.device = make(std::move(context), std::this_thread::get_id());
        return s.device;
    }
    log::warning("GPU: no OpenGL ES 3.1 context (" + error + "); GPU drawing is off");
    return nullptr;
}

Device::~Device() {
    // The GL names freed by the reset are deleted through the current context.
    if (m_context) m_context->makeCurrent();
    m_gl.reset(); // its GL names go before the context
}

// One slot per thread: it is set only on the preparing thread and only while the `prepared`
// callback runs, so other threads see null.
const Device*& Device::runningAhead() {
    thread_local const Device* device = nullptr;
    return device;
}

bool Device::isRunningAhead() const {
    return runningAhead() == this;
}

bool Device::makeCurrentForPrograms() const {
    // While preparing, the context is already current on this thread, and makeCurrent would refuse
    // because the device belongs to another.
    return isRunningAhead() || makeCurrent();
}

namespace {
std::atomic<std::size_t> g_buildsOnDeviceThread{0};
std::atomic<std::size_t> g_buildsAhead{0};
} // namespace

Device::ProgramBuilds Device::programBuilds() {
    return {g_buildsOnDeviceThread.load(), g_buildsAhead.load()};
}

void Device::countProgramBuild() {
    // The slot tells the two kinds apart: set means the program is built during preparation, null
    // means it is built on the device's own thread.
    ++(runningAhead() ? g_buildsAhead : g_buildsOnDeviceThread);
}

bool Device::makeCurrent() const {
    // Refusing here, before EGL is touched, keeps the context on its owning thread. Callers treat
    // false as a failed or skipped operation.
    if (std::this_thread::get_id() != m_thread) {
        log::error("GPU: used off the main thread; the call is ignored");
        return false;
    }
    return m_context && m_context->makeCurrent();
}

std::size_t Device::pooledTextureCount() const {
    return m_gl ? m_gl->texturePool().count() : 0;
}

void Device::purgeTexturePool() {
    // Purging deletes GL textures, so it needs the context; on another thread the call does
    // nothing beyond the logged error.
    if (m_gl && makeCurrent()) m_gl->texturePool().purge();
}

std::shared_ptr<CommandQueue> Device::newCommandQueue() {
    return std::make_shared<CommandQueue>(shared_from_this());
}

std::shared_ptr<Buffer> Device::newBuffer(std::size_t length) {
    return Buffer::create(shared_from_this(), nullptr, length);
}

std::shared_ptr<Buffer> Device::newBuffer(const void* bytes, std::size_t length) {
    return Buffer::create(shared_from_this(), bytes, length);
}

std::shared_ptr<Texture> Device::newTexture(const TextureDescriptor& descriptor) {
    return Texture::create(shared_from_this(), descriptor);
}

std::shared_ptr<Texture> Device::newTexture(const graphics::ImagePtr& image, unsigned usage) {
    if (!image) return nullptr;
    // Every texel is replaced below: storage taken from the pool needs no clearing first.
    auto texture = Texture::create(shared_from_this(),
                                   TextureDescriptor::texture2D(PixelFormat::BGRA8Unorm, image->pixelWidth(),
                                                                image->pixelHeight(), usage),
                                   Texture::Contents::Replaced);
    // The image's own stride is passed on, so rows with padding at the end are read correctly.
    if (texture)
        texture->replaceRegion(Region::make2D(0, 0, image->pixelWidth(), image->pixelHeight()), 0,
                               image->data(), static_cast<std::size_t>(image->stride()));
    return texture;
}

std::shared_ptr<SamplerState> Device::newSamplerState(const SamplerDescriptor& descriptor) {
    return SamplerState::create(shared_from_this(), descriptor);
}

// Collects the .glsl files next to the application and passes them to the library as name and text
// pairs. The directory calls report through `ec` instead of throwing, so a missing folder gives an
// empty source list.
std::shared_ptr<Library> Device::newDefaultLibrary(std::string* error) {
    namespace fs = std::filesystem;
    std::vector<std::pair<std::string, std::string>> sources;
    std::error_code ec;
    const fs::path dir = foundation::Bundle::main().bundlePath() / "shaders";
    std::vector<fs::path> files;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".glsl") files.push_back(it->path());
    // Directory order is unspecified; sorting gives the library the same source order on every
    // run.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        std::string text;
        // A file that cannot be read is left out and the rest are still used.
        if (readFile(f.string(), text)) sources.emplace_back(f.filename().string(), std::move(text));
    }
    return Library::create(shared_from_this(), sources, error);
}

std::shared_ptr<Library> Device::newLibraryWithFile(const std::string& path, std::string* error) {
    std::string text;
    if (!readFile(path, text)) {
        // Only the file name, not the full path, goes into the message and the library's source
        // name.
        if (error) *error = "cannot read " + std::filesystem::path(path).filename().string();
        return nullptr;
    }
    return Library::create(shared_from_this(), {{std::filesystem::path(path).filename().string(), text}},
                           error);
}

std::shared_ptr<Library> Device::newLibraryWithSource(const std::string& source, std::string* error,
                                                      const std::string& sourceName) {
    return Library::create(shared_from_this(), {{sourceName, source}}, error);
}

std::shared_ptr<RenderPipelineState>
Device::newRenderPipelineState(const RenderPipelineDescriptor& descriptor, std::string* error) {
    foundation::trace::Span span("gpu.pipeline");
    return RenderPipelineState::create(shared_from_this(), descriptor, error);
}

std::shared_ptr<ComputePipelineState>
Device::newComputePipelineState(const std::shared_ptr<Function>& function, std::string* error) {
    foundation::trace::Span span("gpu.pipeline");
    return ComputePipelineState::create(shared_from_this(), function, error);
}

} // namespace platform::gpu
