#pragma once
// A move-only owner of one OpenGL object name (texture, buffer, framebuffer, renderbuffer,
// program, shader, sampler, vertex array). Both GL modules own their names with it.
//
// Where the name is deleted: with a scope (a share group, or the one context that made a
// framebuffer, which contexts do not share), the scope puts one of its contexts current for
// the deletion whatever is current at that moment, and deletes nothing when its contexts
// are gone (the objects went with them). Without a scope, the deleter runs in the context
// current on the calling thread: the GPU layer makes and frees its objects on the main
// thread with its own context current.
//
// Every owner of a name counts in `liveCount()`, so a test can show that making and
// destroying something many times leaves no GL object behind.

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

namespace platform::gpu {

// Puts a context current for deleting the objects that live in it.
class GlNameScope {
public:
    virtual ~GlNameScope() = default;
    // Runs `fn` with a context of the scope current (the previous one is restored), or
    // returns false without running it when no such context is alive any more.
    virtual bool runWithContext(const std::function<void()>& fn) const = 0;
};

class GlName {
public:
    using Deleter = void (*)(unsigned name);

    GlName() = default;
    GlName(unsigned name, Deleter deleter, std::shared_ptr<const GlNameScope> scope = nullptr);
    GlName(GlName&& other) noexcept
        : m_name(std::exchange(other.m_name, 0u)), m_deleter(std::exchange(other.m_deleter, nullptr)),
          m_scope(std::move(other.m_scope)) {}
    GlName& operator=(GlName&& other) noexcept;
    GlName(const GlName&) = delete;
    GlName& operator=(const GlName&) = delete;
    ~GlName() { reset(); }

    unsigned get() const { return m_name; }
    explicit operator bool() const { return m_name != 0; }
    const std::shared_ptr<const GlNameScope>& scope() const { return m_scope; }
    // Deletes the object now.
    void reset();
    // Gives the name up without deleting it: the caller deletes it from now on.
    unsigned release();

    // Names owned right now, in every module and context of the process.
    static std::size_t liveCount();

private:
    unsigned m_name = 0;
    Deleter m_deleter = nullptr;
    std::shared_ptr<const GlNameScope> m_scope;
};

} // namespace platform::gpu
