#pragma once
// The headless app for tests: a fresh sandbox per harness, the virtual clock, a window of
// the phone profile, every shared service back to its first state, an in-memory realtime
// database, and the application delegate's services wrapped so that each call is
// recorded by name, in order, before it reaches the real (or a test's) implementation.

#include "app/AppDelegate.h"
#include "app/AppServices.h"
#include "platform/foundation/Value.h"
#include "platform/services/AnalyticsSink.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/Window.h"
#include "tests/support/FakeDatabaseBackend.h"
#include "tests/support/platform/TempDir.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tintora::testing {

class AppHarness {
public:
    explicit AppHarness(const platform::ui::DeviceProfile& profile = platform::ui::DeviceProfile::phone());
    ~AppHarness();
    AppHarness(const AppHarness&) = delete;
    AppHarness& operator=(const AppHarness&) = delete;

    // The services the next launch uses: the real ones until a test replaces a member.
    AppServices services;
    // Every recorded call, in order ("ShopInfoCenter.preload", "EventTracker.tagEvent(APP_LAUNCHED)", ...).
    std::vector<std::string> calls;

    // Launches the app with the options, then lets queued work run (no clock movement).
    std::shared_ptr<AppDelegate> launch(const platform::foundation::Dictionary& options = {});
    // Ends this "process" and launches again in the same sandbox: shared services and
    // the application start fresh, the files on disk stay.
    std::shared_ptr<AppDelegate> relaunch(const platform::foundation::Dictionary& options = {});

    std::shared_ptr<AppDelegate> delegate() const { return m_delegate; }
    platform::ui::Window& window() const;
    FakeDatabaseBackend& database() { return *m_database; }

    // Runs queued main-queue and background work until idle, without moving the clock.
    void settle();
    // Moves the virtual clock, running what falls due, then settles.
    void advance(double seconds);

    // The calls recorded whose names begin with `prefix`.
    std::vector<std::string> callsStartingWith(const std::string& prefix) const;
    std::vector<platform::services::AnalyticsEvent> events() const;
    std::vector<platform::services::AnalyticsEvent> eventsNamed(const std::string& name) const;

    const std::filesystem::path& sandbox() const { return m_sandbox.path(); }

    // Back to first state: the app's shared services (not the sandbox).
    static void resetSharedServices();

private:
    AppServices recordingServices();
    void endProcess();

    platform_test::TempDir m_sandbox{"tintora-test"};
    std::shared_ptr<FakeDatabaseBackend> m_database;
    std::shared_ptr<AppDelegate> m_delegate;
};

} // namespace tintora::testing
