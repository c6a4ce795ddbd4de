#pragma once
// A value worked out elsewhere and handed over once, on the main thread: whoever needs it
// asks `whenReady` and is called at once when the value is in, or when it comes in. One
// waiter at a time (a later one replaces it). Main thread only.

#include <functional>
#include <utility>

namespace platform::foundation {

template <typename T> class Eventual {
public:
    void set(T value) {
        m_value = std::move(value);
        m_ready = true;
        if (auto then = std::exchange(m_then, nullptr)) then(m_value);
    }
    void whenReady(std::function<void(const T&)> then) {
        if (m_ready)
            then(m_value);
        else
            m_then = std::move(then);
    }
    bool ready() const { return m_ready; }
    const T& value() const { return m_value; }

private:
    T m_value{};
    bool m_ready = false;
    std::function<void(const T&)> m_then;
};

} // namespace platform::foundation
