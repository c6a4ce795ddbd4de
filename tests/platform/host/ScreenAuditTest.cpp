// The screen audit on a screen built to break each rule once, next to controls that keep it.

#include "HostFixture.h"

#include "platform/host/HeadlessHost.h"
#include "platform/host/ScreenAudit.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <map>

namespace hosttest {

using platform::host::AuditFinding;
using platform::host::HeadlessHost;
using platform::host::ScreenAudit;

class ScreenAuditTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        host = std::make_unique<HeadlessHost>(DeviceProfile::phone());
        delegate = makeDelegate();
        host->launch(delegate);
        host->settle();
        // A white page over the fixture's screen: the front screen the rules look at.
        page = View::create(host->window()->bounds());
        page->setBackgroundColor(Color::white());
        host->window()->addSubview(page);
    }
    void TearDown() override {
        page.reset();
        host.reset();
        delegate.reset();
        HostTest::TearDown();
    }
    std::shared_ptr<Button> button(const std::string& id, Rect frame, bool withAction = true) {
        auto b = Button::create(ButtonType::Custom, frame);
        b->accessibilityIdentifier = id;
        b->setTitle("Go");
        b->setTitleColor(Color::black());
        if (withAction) b->addTarget([this](Control&) { ++actions; }, ControlEventTouchUpInside);
        return b;
    }
    std::shared_ptr<Label> label(const std::string& id, const std::string& text, Rect frame) {
        auto l = Label::create(text, frame);
        l->accessibilityIdentifier = id;
        l->setTextColor(Color::black());
        return l;
    }
    // Each finding's rule by the last part of its view path.
    std::multimap<std::string, std::string> audit() {
        std::multimap<std::string, std::string> out;
        for (const AuditFinding& f : ScreenAudit::run(*host, "test")) {
            auto slash = f.path.rfind('/');
            std::string name = f.path.substr(slash == std::string::npos ? 0 : slash + 1);
            out.insert({name.substr(0, name.find(' ')), f.rule});
        }
        return out;
    }

    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<FixtureDelegate> delegate;
    std::shared_ptr<View> page;
    int actions = 0;
};

TEST_F(ScreenAuditTest, EachRuleFindsItsFaultAndPassesItsCounterpart) {
    // Reachable: a button under an opaque strip that is not its own; beside it one that is free.
    page->addSubview(button("covered", Rect(20, 40, 100, 44)));
    auto strip = View::create(Rect(0, 50, 130, 20));
    strip->setBackgroundColor(Color(0.9, 0.9, 0.9, 1));
    strip->accessibilityIdentifier = "strip";
    page->addSubview(strip);
    page->addSubview(button("free", Rect(200, 40, 100, 44)));
    // Answers: a button with no action; a button with one inside a view that listens for
    // taps (the control keeps its tap).
    page->addSubview(button("mute", Rect(20, 100, 100, 44), false));
    auto canvas = View::create(Rect(150, 100, 200, 100));
    canvas->addGestureRecognizer(TapGestureRecognizer::create());
    canvas->addSubview(button("onCanvas", Rect(10, 10, 80, 44)));
    page->addSubview(canvas);
    // Text fits: one line too long for its frame; one that fits.
    page->addSubview(label("long", "A title far too long for the room", Rect(20, 220, 80, 22)));
    page->addSubview(label("short", "Fits", Rect(200, 220, 80, 22)));
    // No stray overlap: two labels of different branches over each other.
    page->addSubview(label("under", "Colour", Rect(20, 270, 120, 20)));
    page->addSubview(label("over", "Swatch", Rect(20, 280, 120, 20)));
    // Contrast: light grey on white, next to black on white.
    auto pale = label("pale", "Faint", Rect(20, 340, 100, 22));
    pale->setTextColor(Color(0.85, 0.85, 0.85, 1));
    page->addSubview(pale);
    page->addSubview(label("dark", "Clear", Rect(200, 340, 100, 22)));

    auto found = audit();
    auto has = [&](const std::string& view, const std::string& rule) {
        auto [a, b] = found.equal_range(view);
        for (auto it = a; it != b; ++it)
            if (it->second == rule) return true;
        return false;
    };
    EXPECT_TRUE(has("covered", "Reachable"));
    EXPECT_TRUE(has("mute", "Answers"));
    EXPECT_TRUE(has("long", "Text fits"));
    EXPECT_TRUE(has("over", "No stray overlap"));
    EXPECT_TRUE(has("pale", "Contrast"));
    for (const char* clean : {"free", "onCanvas", "short", "dark"})
        EXPECT_EQ(found.count(clean), 0u) << clean;
    // The probe taps sent nothing on.
    EXPECT_EQ(actions, 0);
}

// A screen that changes by itself while the probe taps move the clock on (a notice that
// leaves after a moment) is judged as it showed when the audit was asked for.
TEST_F(ScreenAuditTest, WhatShowsIsJudgedBeforeTheProbeTapsMoveTheClockOn) {
    for (int i = 0; i < 4; ++i)
        page->addSubview(button("b" + std::to_string(i), Rect(20, 40 + 60.0 * i, 100, 44)));
    auto notice = label("notice", "Saved", Rect(200, 40, 100, 22));
    page->addSubview(notice);
    // Half a second on, the notice's longer text no longer fits its frame.
    auto timer = platform::foundation::RunLoop::main().schedule(
        0.5, [notice] { notice->setText("Saved to the library of photos"); });
    auto found = audit();
    EXPECT_EQ(found.count("notice"), 0u) << "judged after the probe taps";
    EXPECT_EQ(notice->text(), "Saved to the library of photos") << "the probe taps took the clock past it";
    timer->invalidate();
}

// Hidden controls no finger can reach: one moved wholly off screen, one wholly under an
// opaque view of its own screen. Their counterparts keep the rule: a control scrolled out of
// a scroll view, a panel put away whole below the screen, a dimmed (disabled) control under
// a cover, a panel put away whole under a bar, and a control that only its own opaque card
// lies behind.
TEST_F(ScreenAuditTest, AControlMovedOffScreenOrBuriedUnderAnOpaqueViewIsUnreachable) {
    const Rect screen = host->window()->bounds();
    page->addSubview(button("movedOff", Rect(screen.width() + 10, 40, 80, 44)));
    page->addSubview(button("buried", Rect(20, 100, 80, 44)));
    auto disabled = button("dimmed", Rect(120, 100, 80, 44));
    disabled->setEnabled(false);
    page->addSubview(disabled);
    auto tray = View::create(Rect(20, 95, 200, 50));
    tray->addSubview(button("inTrayPutAway", Rect(120, 3, 70, 44)));
    page->addSubview(tray);
    auto cover = View::create(Rect(10, 90, 220, 64));
    cover->setBackgroundColor(Color(0.2, 0.2, 0.2, 1));
    cover->accessibilityIdentifier = "cover";
    page->addSubview(cover);
    auto card = View::create(Rect(20, 200, 200, 60));
    card->setBackgroundColor(Color(0.95, 0.95, 0.95, 1));
    card->addSubview(button("onCard", Rect(10, 8, 80, 44)));
    page->addSubview(card);
    auto scroll = ScrollView::create(Rect(20, 300, 200, 60));
    scroll->setContentSize({600, 60});
    scroll->addSubview(button("scrolledAway", Rect(400, 8, 80, 44)));
    page->addSubview(scroll);
    auto drawer = View::create(Rect(0, screen.height() + 20, screen.width(), 100));
    drawer->addSubview(button("inPutAwayPanel", Rect(10, 10, 80, 44)));
    page->addSubview(drawer);

    auto found = audit();
    auto rules = [&](const std::string& view) {
        std::vector<std::string> out;
        auto [a, b] = found.equal_range(view);
        for (auto it = a; it != b; ++it)
            out.push_back(it->second);
        return out;
    };
    EXPECT_EQ(rules("movedOff"), std::vector<std::string>{"Reachable"});
    EXPECT_EQ(rules("buried"), std::vector<std::string>{"Reachable"});
    for (const char* clean : {"dimmed", "onCard", "scrolledAway", "inPutAwayPanel", "inTrayPutAway"})
        EXPECT_EQ(found.count(clean), 0u) << clean;
    EXPECT_EQ(actions, 0);
}

TEST_F(ScreenAuditTest, AScreenOverAnotherMayBlurItButNotLetItsTextShowThrough) {
    page->addSubview(label("beneath", "Back", Rect(20, 40, 120, 40)));
    auto sheet = View::create(host->window()->bounds());
    host->window()->addSubview(sheet);
    for (double alpha : {0.9, 1.0}) {
        SCOPED_TRACE(alpha);
        sheet->setBackgroundColor(Color(0.1, 0.1, 0.1, alpha));
        auto found = audit();
        EXPECT_EQ(found.count("beneath"), alpha < 1 ? 1u : 0u);
    }
}

} // namespace hosttest
