#pragma once
// The shared local server and test certificates, a gate that holds server handlers, and a
// bounded wait that runs the main queue until a condition holds.

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/platform/RealTimeBound.h"
#include "tests/support/platform/TempDir.h"

#include "tests/support/LocalServer.h"
#include "tests/support/TestCertificates.h"
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace net_test {

// Runs due main-queue work until `done()` is true or 10 s of real time have passed (the
// bound only stops a broken test from hanging; passing tests finish long before it).
inline bool runMainUntil(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + platform_test::realTimeBound(10);
    auto& loop = platform::foundation::RunLoop::main();
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (loop.runDue() == 0) std::this_thread::yield();
    }
    return true;
}

// Holds server handlers until released (or a bound passes), so a test controls when the
// server answers.
class Gate {
public:
    void wait() {
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        m_cv.notify_all();
        m_cv.wait_for(lock, std::chrono::seconds(10), [this] { return m_open; });
    }
    int waiting() {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }
    void open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
    int m_waiting = 0;
};

using test_support::LocalServer;
using test_support::TestCertificates;

// A fresh sandbox (download temp files land in its tmp folder) and a clean main loop.
class NetTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder.emplace("tintora-net");
        m_root = m_folder->path();
        platform::foundation::Sandbox::setRoot(m_root);
        platform::foundation::RunLoop::main().reset();
    }
    void TearDown() override {
        platform::foundation::dispatch::settle();
        platform::foundation::RunLoop::main().reset();
        platform::foundation::Sandbox::setRoot({});
        m_folder.reset();
    }
    const std::filesystem::path& root() const { return m_root; }

private:
    std::optional<platform_test::TempDir> m_folder;
    std::filesystem::path m_root;
};

} // namespace net_test
