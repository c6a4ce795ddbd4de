#pragma once
// Work run on a thread of its own beside the caller's, for a stage whose parts need nothing of each
// other while one of them keeps a single core busy (a graph cut is one thread's work): the other
// core takes the rest meanwhile. The thread is joined at the latest when the object ends; `join`
// throws again what the work threw. Where no thread can be had, the work is done at once on the
// caller's.

#include <exception>
#include <functional>
#include <system_error>
#include <thread>
#include <utility>

namespace platform::ml::opencv {

class Beside {
public:
    explicit Beside(std::function<void()> work) : m_work(std::move(work)) {
        try {
            m_thread = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            run();
        }
    }
    ~Beside() {
        if (m_thread.joinable()) m_thread.join();
    }
    Beside(const Beside&) = delete;
    Beside& operator=(const Beside&) = delete;

    // Waits for the work to end; throws what it threw.
    void join() {
        if (m_thread.joinable()) m_thread.join();
        if (m_failure) std::rethrow_exception(std::exchange(m_failure, nullptr));
    }

private:
    void run() {
        try {
            m_work();
        } catch (...) {
            m_failure = std::current_exception();
        }
    }

    std::function<void()> m_work;
    std::exception_ptr m_failure;
    std::thread m_thread;
};

} // namespace platform::ml::opencv
