/*
 * Collects GL work as closures and runs them in one go on commit. The encoders made here share
 * ownership of the buffer and append their work through `record`; commit then runs the steps,
 * presents the drawables and places a fence behind them. The status moves forward from
 * NotEnqueued, and any other value means the buffer takes no more work. Waiting and polling both
 * read the fence to turn Committed into Completed.
 */
#include "platform/gpu/CommandBuffer.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/gpu/BlitCommandEncoder.h"
#include "platform/gpu/ComputeCommandEncoder.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Drawable.h"
#include "platform/gpu/GlResources.h"
#include "platform/gpu/RenderCommandEncoder.h"
#include "platform/gpu/RenderPassDescriptor.h"

#include <GLES3/gl31.h>

namespace platform::gpu {

namespace log = platform::foundation::log;

CommandBuffer::~CommandBuffer() {
    // Deleting the fence needs the context; without a current one the call is skipped.
    if (m_fence && m_device && m_device->makeCurrent()) glDeleteSync(static_cast<GLsync>(m_fence));
}

bool CommandBuffer::record(std::function<void()> step) {
    if (isCommitted()) {
        log::error("GPU: encoding into a committed command buffer is refused");
        return false;
    }
    m_steps.push_back(std::move(step));
    return true;
}

std::shared_ptr<RenderCommandEncoder> CommandBuffer::renderCommandEncoder(const RenderPassDescriptor& pass) {
    if (isCommitted() || !pass.colorAttachments[0].texture) {
        log::error("GPU: render pass refused (no colour texture or committed buffer)");
        return nullptr;
    }
    return std::shared_ptr<RenderCommandEncoder>(new RenderCommandEncoder(shared_from_this(), pass));
}

std::shared_ptr<ComputeCommandEncoder> CommandBuffer::computeCommandEncoder() {
    if (isCommitted()) return nullptr;
    return std::shared_ptr<ComputeCommandEncoder>(new ComputeCommandEncoder(shared_from_this()));
}

std::shared_ptr<BlitCommandEncoder> CommandBuffer::blitCommandEncoder() {
    if (isCommitted()) return nullptr;
    return std::shared_ptr<BlitCommandEncoder>(new BlitCommandEncoder(shared_from_this()));
}

void CommandBuffer::presentDrawable(const std::shared_ptr<Drawable>& drawable) {
    if (drawable && !isCommitted()) m_drawables.push_back(drawable);
}

// Refused after commit because commit looks at the handler list just once, to decide whether to
// post their run.
void CommandBuffer::addCompletedHandler(std::function<void(CommandBuffer&)> handler) {
    if (isCommitted()) {
        log::error("GPU: completed handler added after commit is refused");
        return;
    }
    if (handler) m_handlers.push_back(std::move(handler));
}

void CommandBuffer::commit() {
    if (isCommitted()) {
        log::error("GPU: command buffer committed twice");
        return;
    }
    if (!m_device || !m_device->makeCurrent()) {
        // The steps are not run in this case, but the handlers are still posted below and can read
        // the Error status.
        m_status = CommandBufferStatus::Error;
    } else {
        // Set before the steps run, so a step that tried to record into this same buffer would be
        // refused instead of growing `m_steps` during the loop.
        m_status = CommandBufferStatus::Committed;
        for (auto& step : m_steps)
            step();
        // Dropping the closures releases the textures, buffers and pipelines they captured.
        m_steps.clear();
        // Comes after the last step, since steps take stream buffers for their uniform and inline
        // data.
        m_device->gl().recycleStreamBuffers();
        for (auto& drawable : m_drawables)
            drawable->present();
        m_drawables.clear();
        // Placed behind the steps and the presents, so its signal covers both. The flush sends it
        // to the GPU, where it can signal without further GL calls.
        m_fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glFlush();
    }
    if (!m_handlers.empty()) {
        // The posted task holds the buffer, so the caller may drop its own reference straight
        // after commit.
        auto self = shared_from_this();
        platform::foundation::RunLoop::main().post([self] {
            // Blocks the main run loop until the GPU is done, but returns at once if the status is
            // already Completed or Error.
            self->waitUntilCompleted();
            self->runCompletedHandlers();
        });
    }
}

void CommandBuffer::runCompletedHandlers() {
    // The list is emptied before the calls, so each handler runs once and its captures are freed
    // when this method ends.
    auto handlers = std::move(m_handlers);
    m_handlers.clear();
    for (auto& h : handlers)
        h(*this);
}

void CommandBuffer::waitUntilCompleted() {
    if (m_status != CommandBufferStatus::Committed) return;
    if (m_fence && m_device->makeCurrent()) {
        GLenum r;
        do {
            // The timeout is in nanoseconds, so each wait lasts up to one second and is repeated
            // until the fence signals or the wait fails.
            r = glClientWaitSync(static_cast<GLsync>(m_fence), GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);
        } while (r == GL_TIMEOUT_EXPIRED);
        m_status = r == GL_WAIT_FAILED ? CommandBufferStatus::Error : CommandBufferStatus::Completed;
    }
}

// Polls the fence without blocking and remembers a signalled result, which is why the status is
// mutable. `value` starts as unsignalled, so a query that writes nothing leaves the buffer
// Committed.
CommandBufferStatus CommandBuffer::status() const {
    if (m_status == CommandBufferStatus::Committed && m_fence && m_device->makeCurrent()) {
        GLint value = GL_UNSIGNALED;
        glGetSynciv(static_cast<GLsync>(m_fence), GL_SYNC_STATUS, 1, nullptr, &value);
        if (value == GL_SIGNALED) m_status = CommandBufferStatus::Completed;
    }
    return m_status;
}

} // namespace platform::gpu
