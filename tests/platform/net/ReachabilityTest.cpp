/*
 * Drives the reachability notifier with substitute probes and a virtual clock, so no test depends
 * on the real network or waits in real time. Probe results arrive through dispatched work, and the
 * tests therefore settle the queues before reading the stored state. The probe and the clock are
 * shared by the whole process, so the fixture clears them after each test.
 */
#include "platform/net/Reachability.h"

#include "NetTestSupport.h"
#include "platform/foundation/NotificationCenter.h"

#include <atomic>

using namespace platform::net;
using namespace platform::foundation;

namespace {

class ReachabilityTest : public net_test::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        RunLoop::main().useVirtualClock(100.0);
    }
    // The default probe and the virtual clock are undone before the base fixture settles and
    // resets the main loop, so neither reaches the next test.
    void TearDown() override {
        Reachability::setDefaultProbe({});
        RunLoop::main().useRealClock();
        NetTest::TearDown();
    }
    // The first settle finishes work already queued before time moves; the second finishes the
    // probes that the timers start, so the state can be read on return.
    static void advance(double seconds) {
        dispatch::settle();
        RunLoop::main().advance(seconds);
        dispatch::settle();
    }
};

TEST_F(ReachabilityTest, PostsOnlyWhenTheAnswerChanges) {
    // Atomic because the probe may read it on a thread other than the one running the test.
    std::atomic<bool> up{false};
    std::string probedHost;
    auto reachability = Reachability::reachabilityWithHostName("processing.example");
    reachability->setProbe([&](const std::string& host) {
        probedHost = host;
        return up.load();
    });
    std::vector<bool> posted;
    auto token = NotificationCenter::defaultCenter().addObserver(
        kNetworkReachabilityChangedNotification, reachability.get(), [&](const Notification& n) {
            EXPECT_TRUE(RunLoop::main().isMainThread());
            EXPECT_TRUE(n.userInfo.at("reachable").isBool());
            posted.push_back(n.userInfo.at("reachable").toBool());
        });

    EXPECT_FALSE(reachability->isKnown());
    reachability->startNotifier(5.0);
    dispatch::settle();
    EXPECT_EQ(probedHost, "processing.example");
    EXPECT_TRUE(reachability->isKnown());
    EXPECT_FALSE(reachability->isReachable());

    advance(5.0); // same answer: nothing new
    up = true;
    advance(4.0); // not yet probed again
    EXPECT_FALSE(reachability->isReachable());
    advance(1.0);
    EXPECT_TRUE(reachability->isReachable());
    up = false;
    reachability->stopNotifier();
    advance(20.0);
    EXPECT_TRUE(reachability->isReachable()) << "no probes after stopNotifier";
    reachability->refresh();
    dispatch::settle();
    // The first answer counts as a change from unknown, so the initial false is posted. The probe
    // at 5 s repeats it silently, the one at 10 s posts true, and the explicit refresh after
    // stopping posts false.
    EXPECT_EQ(posted, (std::vector<bool>{false, true, false}));
}

TEST_F(ReachabilityTest, DefaultProbeCanBeReplacedForEveryInstance) {
    // The answer depends on the host alone, so one shared probe gives the two instances different
    // results.
    Reachability::setDefaultProbe([](const std::string& host) { return host.empty(); });
    auto internet = Reachability::reachabilityForInternetConnection();
    auto host = Reachability::reachabilityWithHostName("content.example");
    internet->refresh();
    host->refresh();
    dispatch::settle();
    EXPECT_TRUE(internet->isReachable());
    EXPECT_FALSE(host->isReachable());
    EXPECT_TRUE(Reachability::defaultProbe("127.0.0.1"));

    // The machine goes off the network later: an instance made before sees it, one with a
    // probe of its own does not.
    auto own = Reachability::reachabilityForInternetConnection();
    own->setProbe([](const std::string&) { return true; });
    Reachability::setDefaultProbe([](const std::string&) { return false; });
    // The return value is the probe's own answer; the stored state is checked only after the
    // settle below.
    EXPECT_FALSE(internet->probeNow());
    EXPECT_TRUE(own->probeNow());
    dispatch::settle();
    EXPECT_FALSE(internet->isReachable());
}

TEST_F(ReachabilityTest, AnswerArrivingAfterTheObjectIsGoneIsDropped) {
    auto reachability = Reachability::reachabilityForInternetConnection();
    reachability->setProbe([](const std::string&) { return true; });
    int posts = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(
        kNetworkReachabilityChangedNotification, nullptr, [&](const Notification&) { ++posts; });
    reachability->refresh();
    // The object goes while its refresh is still outstanding, before the main queue has run. The
    // observer is not tied to this sender, so a late post would be counted.
    reachability.reset();
    dispatch::settle();
    EXPECT_EQ(posts, 0);
}

} // namespace
