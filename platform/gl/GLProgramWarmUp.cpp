/*
 * Runs the warm-up as a chain of tasks on one serial queue: the first makes a context current, one
 * more follows for each name, and the last lets the context go and marks the end. The tasks share
 * a State held by shared pointer, so they don't depend on the handle itself. A program's task does
 * nothing once the flag is set or when the first task left no context.
 */
#include "platform/gl/GLProgramWarmUp.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Trace.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/GLProgram.h"

namespace platform::gl {

namespace dispatch = foundation::dispatch;

std::shared_ptr<GLProgramWarmUp> GLProgramWarmUp::start(std::function<std::shared_ptr<GLShareGroup>()> group,
                                                        std::vector<std::string> programNames) {
    std::shared_ptr<GLProgramWarmUp> warmUp(new GLProgramWarmUp());
    warmUp->m_state = std::make_shared<State>();
    warmUp->m_queue = dispatch::makeSerial("GLProgramWarmUp");
    auto state = warmUp->m_state;
    warmUp->m_queue->async([state, group = std::move(group)] {
        if (state->cancelled) return;
        foundation::trace::Span span("gl.warmup.context");
        auto sharegroup = group ? group() : nullptr;
        if (!sharegroup) return;
        GLProgram::sharePrograms(sharegroup);
        std::string error;
        state->context = GLContext::create(GLRenderingAPI::OpenGLES2, sharegroup, &error);
        if (!state->context || !GLContext::setCurrentContext(state->context)) {
            foundation::log::error("Program warm-up: no GL context: " + error);
            // Dropped on failure, because a context that is still set is what tells the later
            // tasks to build.
            state->context.reset();
        }
    });
    // One task a program, so that a cancel waits for one build at most.
    for (auto& name : programNames)
        warmUp->m_queue->async([state, name = std::move(name)] {
            if (state->cancelled || !state->context) return;
            if (GLProgram::shared(name).isValid()) ++state->built;
        });
    warmUp->m_queue->async([state] {
        if (state->context) {
            GLContext::setCurrentContext(nullptr);
            state->context.reset();
        }
        // Set after a failed start as well, so finished doesn't mean that anything was built.
        state->finished = true;
    });
    return warmUp;
}

void GLProgramWarmUp::cancel() {
    if (!m_queue) return;
    // Set before the wait below; the other way round, the wait would last through every program
    // still queued.
    m_state->cancelled = true;
    // The tasks left see the flag and return; the last one lets the context go.
    m_queue->sync([] {});
}

GLProgramWarmUp::~GLProgramWarmUp() {
    cancel();
}

} // namespace platform::gl
