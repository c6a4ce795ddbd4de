#pragma once
// Work run on a thread of its own beside the caller's, for a stage whose parts need nothing of each
// other while one of them keeps a single core busy (a graph cut is one thread's work): the other
// core takes the rest meanwhile. The thread is joined at the latest when the object ends; `join`
// throws again what the work threw.

#include <exception>
#include <functional>
#include <thread>
#include <utility>

namespace platform::ml::opencv {

class Beside {
public:
    explicit Beside(std::function<void()> work)
        : m_thread([this, work = std::move(work)] {
              try {
                  work();
              } catch (...) {
                  m_failure = std::current_exception();
              }
          }) {}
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
    std::exception_ptr m_failure; // before the thread, which may set it as soon as it starts
    std::thread m_thread;
};

} // namespace platform::ml::opencv
