#pragma once
// The GPU device: Metal's object model over OpenGL ES 3.1 (EGL, no window). One device per
// process (`createSystemDefault` returns the same one each time); it makes buffers,
// textures, samplers, shader libraries, pipelines and the command queue.
//
// Threads: all GPU work happens on the thread that made the device (the main thread); its
// context stays current there. Calls from another thread log an error and do nothing.
//
// Without a usable GL context `createSystemDefault()` returns nullptr; every type of this
// layer accepts null arguments (textures, pipelines, drawables) and then does nothing, so
// callers without a GPU draw nothing rather than crash.

#include "platform/gpu/GpuTypes.h"
#include "platform/graphics/Image.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace platform::gpu {

class Buffer;
class CommandQueue;
class ComputePipelineState;
class EglContext;
class Function;
class GlResources;
class Library;
class RenderPipelineState;
class SamplerState;
class Texture;
struct RenderPipelineDescriptor;
struct SamplerDescriptor;
struct TextureDescriptor;

class Device : public std::enable_shared_from_this<Device> {
public:
    // The process's device, made on first call, or nullptr when no OpenGL ES 3.1 context
    // can be made (or the device is switched off with `setSystemDefaultDisabled`).
    static std::shared_ptr<Device> createSystemDefault();
    // Starts making that device and its context on a background thread (the driver's start-up,
    // which a software driver spends hundreds of milliseconds on), so that the first
    // `createSystemDefault` only adopts it; `ready` then runs on the main queue. Main thread;
    // returns at once; `ready` runs at once (posted) when the device was already made or asked
    // for, and `prepared` then never runs.
    //
    // `prepared` runs on that thread with the new device's own context current, before the
    // main thread can have the device (the first `createSystemDefault` waits for it; it must
    // not wait for the main thread). Programs built and drawn with there are that context's
    // own: a driver generates a program's code per context at its first draw, so the main
    // thread's first draws with them generate none. (Code generated in another context, as in
    // `runAhead`, reaches this one only through the driver's disk cache, at some milliseconds a
    // program, and not at all when that cache is off.)
    static void prepareSystemDefault(std::function<void()> ready = {},
                                     std::function<void(const std::shared_ptr<Device>&)> prepared = {});
    // True when `createSystemDefault` would not wait for the device being made ahead (it was
    // made, none is being made, or its making and `prepared` are over). Main thread.
    static bool systemDefaultReady();
    // Posts `then` to the main queue once `systemDefaultReady` holds: at once when it does,
    // else as the making ahead (with its `prepared`) ends. Any thread; for work that would
    // otherwise block the main thread on the warm-up.
    static void whenSystemDefaultReady(std::function<void()> then);
    // Makes `createSystemDefault` answer nullptr while set, as on a machine without a GPU.
    static void setSystemDefaultDisabled(bool disabled);

    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    const std::string& name() const { return m_name; }

    std::shared_ptr<CommandQueue> newCommandQueue();
    // Shared-storage buffers: `contents()` is written by the CPU and read by later passes.
    // A length of 0 gives nullptr.
    std::shared_ptr<Buffer> newBuffer(std::size_t length);
    std::shared_ptr<Buffer> newBuffer(const void* bytes, std::size_t length);
    // nullptr for a size that is not positive, an unknown format or a size over the limit.
    std::shared_ptr<Texture> newTexture(const TextureDescriptor& descriptor);
    // A BGRA8Unorm texture of the image's pixels (its pixel size; orientation not applied).
    std::shared_ptr<Texture> newTexture(const graphics::ImagePtr& image,
                                        unsigned usage = TextureUsageShaderRead);
    std::shared_ptr<SamplerState> newSamplerState(const SamplerDescriptor& descriptor);

    // The app's shaders: every `*.glsl` file in resources/shaders (see Library.h for the
    // file convention). Functions that fail to compile are left out and reported in `error`.
    std::shared_ptr<Library> newDefaultLibrary(std::string* error = nullptr);
    std::shared_ptr<Library> newLibraryWithFile(const std::string& path, std::string* error = nullptr);
    std::shared_ptr<Library> newLibraryWithSource(const std::string& source, std::string* error = nullptr,
                                                  const std::string& sourceName = "source");

    // nullptr with a description in `error` when a function is missing, of the wrong kind,
    // the attachment format is invalid or the stages do not link.
    std::shared_ptr<RenderPipelineState> newRenderPipelineState(const RenderPipelineDescriptor& descriptor,
                                                                std::string* error = nullptr);
    std::shared_ptr<ComputePipelineState> newComputePipelineState(const std::shared_ptr<Function>& function,
                                                                  std::string* error = nullptr);

    // Storage of picture-sized textures let go is kept for the next texture of that size
    // (see TexturePool): how many are kept, and deleting them all.
    std::size_t pooledTextureCount() const;
    void purgeTexturePool();
    // Makes the storage of `count` textures of `width` x `height` (BGRA8Unorm unless said
    // otherwise) ahead of need and
    // hands it to the pool, less what the pool holds or is already being made: on a background
    // thread, in a context of its own sharing this device's objects, so that a software
    // driver's clearing of new storage (and the page faults of it) happen there and not in the
    // main thread's next textures of that size. Returns at once; does nothing when no such
    // context can be made. Main thread only, like the rest of the device.
    void reserveTextureStorage(int width, int height, int count,
                               PixelFormat format = PixelFormat::BGRA8Unorm);
    // Runs `work` on that same background thread with that context current (programs and
    // textures made there are this device's to use once `work` has returned: the context is
    // finished after it), then `done` on the main queue, told whether `work` ran (false when
    // no such context can be made). For building programs ahead of their first use, where the
    // driver's compilation and code generation would otherwise stall the main thread. Returns
    // at once; the tasks run one after the other. Main thread only.
    void runAhead(std::function<void()> work, std::function<void(bool)> done = {});

    // Whether this device's libraries and pipelines may be built on the calling thread now: on
    // the device's thread (its context made current), or in work it runs ahead (`runAhead`,
    // whose context shares its programs, or `prepareSystemDefault`'s `prepared`). What is built ahead is
    // handed to the main thread to be used and let go there.
    bool makeCurrentForPrograms() const;
    // True in this device's `runAhead` work and in `prepareSystemDefault`'s `prepared`, on the
    // thread running it.
    bool isRunningAhead() const;
    // Shader compilations and program links of the layer so far, on the device's thread and in
    // work run ahead (tests count them: an editor opened after the warm-up builds none).
    struct ProgramBuilds {
        std::size_t onDeviceThread = 0;
        std::size_t ahead = 0;
    };
    static ProgramBuilds programBuilds();
    // Internal: counts one compilation or link made on the calling thread.
    static void countProgramBuild();

    // Largest texture side this device accepts.
    int maxTextureSize() const { return m_maxTextureSize; }

    // Internal: true when called on the device's thread with its context current (logs
    // an error otherwise).
    bool makeCurrent() const;
    GlResources& gl() { return *m_gl; }
    const EglContext& context() const { return *m_context; }

private:
    Device() = default;
    // The device of `context`, current on the calling thread; used on `thread`.
    static std::shared_ptr<Device> make(std::shared_ptr<EglContext> context, std::thread::id thread);
    // The device whose `runAhead` work the calling thread is running, if any.
    static const Device*& runningAhead();
    std::shared_ptr<EglContext> m_context;
    std::unique_ptr<GlResources> m_gl;
    std::string m_name;
    std::thread::id m_thread;
    int m_maxTextureSize = 0;
};

} // namespace platform::gpu
