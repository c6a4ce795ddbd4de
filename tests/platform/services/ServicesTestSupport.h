/*
 * Setup points two process-wide objects, the sandbox root and the main run loop, at state that
 * belongs to one test, and teardown drains pending work before undoing both. A derived fixture
 * that overrides either method has to call the one here as well.
 */
#pragma once
// A fresh sandbox and a virtual clock for each services test.

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/platform/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace services_test {

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder.emplace("tintora-services");
        m_root = m_folder->path();
        platform::foundation::Sandbox::setRoot(m_root);
        auto& loop = platform::foundation::RunLoop::main();
        loop.reset();
        loop.useVirtualClock(1000.0);
    }
    void TearDown() override {
        // Work still queued may use the root, so it runs before the root is cleared and the folder
        // released.
        platform::foundation::dispatch::settle();
        platform::foundation::RunLoop::main().reset();
        platform::foundation::Sandbox::setRoot({});
        m_folder.reset();
    }
    // Runs background work and due main-queue work until both are idle.
    static void settle() { platform::foundation::dispatch::settle(); }
    static void advance(double seconds) {
        // Settling first lets queued work set its timers before the clock moves; settling again
        // runs what came due.
        platform::foundation::dispatch::settle();
        platform::foundation::RunLoop::main().advance(seconds);
        platform::foundation::dispatch::settle();
    }
    const std::filesystem::path& root() const { return m_root; }

private:
    std::optional<platform_test::TempDir> m_folder;
    std::filesystem::path m_root;
};

} // namespace services_test
