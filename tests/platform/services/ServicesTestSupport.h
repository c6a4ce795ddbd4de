#pragma once
// A fresh sandbox and a virtual clock for each services test.

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace services_test {

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (std::filesystem::temp_directory_path() / "tintora-services-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        m_root = templ;
        platform::foundation::Sandbox::setRoot(m_root);
        auto& loop = platform::foundation::RunLoop::main();
        loop.reset();
        loop.useVirtualClock(1000.0);
    }
    void TearDown() override {
        platform::foundation::dispatch::settle();
        platform::foundation::RunLoop::main().reset();
        platform::foundation::Sandbox::setRoot({});
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    // Runs background work and due main-queue work until both are idle.
    static void settle() { platform::foundation::dispatch::settle(); }
    static void advance(double seconds) {
        platform::foundation::dispatch::settle();
        platform::foundation::RunLoop::main().advance(seconds);
        platform::foundation::dispatch::settle();
    }
    const std::filesystem::path& root() const { return m_root; }

private:
    std::filesystem::path m_root;
};

} // namespace services_test
