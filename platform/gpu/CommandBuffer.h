#pragma once
// A command buffer: passes are encoded into it and run, in encoding order, when it is
// committed; nothing reaches a texture before then. Drawables asked to be presented are
// presented right after the buffer's passes have run. Completed handlers run on the main
// run loop once the GPU has finished the buffer; `waitUntilCompleted` blocks until then.
// A buffer is committed once; encoding into or committing a committed buffer is refused.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::gpu {

class BlitCommandEncoder;
class ComputeCommandEncoder;
class Device;
class Drawable;
class RenderCommandEncoder;
struct RenderPassDescriptor;

enum class CommandBufferStatus { NotEnqueued, Committed, Completed, Error };

class CommandBuffer : public std::enable_shared_from_this<CommandBuffer> {
public:
    const std::string& label() const { return m_label; }
    void setLabel(std::string label) { m_label = std::move(label); }

    // nullptr when the pass has no colour texture or the buffer is already committed.
    std::shared_ptr<RenderCommandEncoder> renderCommandEncoder(const RenderPassDescriptor& pass);
    std::shared_ptr<ComputeCommandEncoder> computeCommandEncoder();
    std::shared_ptr<BlitCommandEncoder> blitCommandEncoder();

    void presentDrawable(const std::shared_ptr<Drawable>& drawable);
    void addCompletedHandler(std::function<void(CommandBuffer&)> handler);
    void commit();
    void waitUntilCompleted();
    CommandBufferStatus status() const;
    const std::shared_ptr<Device>& device() const { return m_device; }

    // Internal: appends one step; false when the buffer is already committed.
    bool record(std::function<void()> step);
    bool isCommitted() const { return m_status != CommandBufferStatus::NotEnqueued; }
    std::size_t encodedStepCount() const { return m_steps.size(); }

    explicit CommandBuffer(std::shared_ptr<Device> device) : m_device(std::move(device)) {}
    ~CommandBuffer();
    CommandBuffer(const CommandBuffer&) = delete;
    CommandBuffer& operator=(const CommandBuffer&) = delete;

private:
    void runCompletedHandlers();
    std::shared_ptr<Device> m_device;
    std::string m_label;
    std::vector<std::function<void()>> m_steps;
    std::vector<std::shared_ptr<Drawable>> m_drawables;
    std::vector<std::function<void(CommandBuffer&)>> m_handlers;
    mutable CommandBufferStatus m_status = CommandBufferStatus::NotEnqueued;
    mutable void* m_fence = nullptr;
};

} // namespace platform::gpu
