#include "tests/support/platform/UiTestFixture.h"

#include "platform/ui/MainThreadCheck.h"
#include "platform/ui/ViewController.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

namespace uitest {
namespace {

using ViewGeometryTest = UiTest;

TEST_F(ViewGeometryTest, FrameFollowsCenterBoundsTransformAndAnchor) {
    auto v = View::create(Rect(10, 20, 100, 50));
    EXPECT_EQ(v->center(), (Point{60, 45}));
    EXPECT_EQ(v->bounds(), Rect(0, 0, 100, 50));
    v->setTransform(AffineTransform::scale(2, 2));
    EXPECT_EQ(v->frame(), Rect(-40, -5, 200, 100));
    v->setTransform(AffineTransform::rotation(M_PI / 2));
    Rect f = v->frame();
    EXPECT_NEAR(f.x(), 35, 1e-9);
    EXPECT_NEAR(f.width(), 50, 1e-9);
    v->setTransform({});
    v->setAnchorPoint({0, 0});
    EXPECT_EQ(v->center(), (Point{60, 45})) << "the position stays";
    EXPECT_EQ(v->frame(), Rect(60, 45, 100, 50));
}

TEST_F(ViewGeometryTest, ConversionThroughTransformsRoundTrips) {
    auto root = View::create(Rect(0, 0, 300, 300));
    auto a = View::create(Rect(50, 50, 100, 100));
    auto b = View::create(Rect(10, 10, 40, 20));
    root->addSubview(a);
    a->addSubview(b);
    a->setTransform(AffineTransform::rotation(M_PI / 2)); // about a's centre (100, 100)
    a->setBounds(Rect(5, 0, 100, 100));                   // scrolled 5 points

    // b's origin is a's (15, 10) from a's top-left, which after the quarter turn lies
    // left of the centre by 10... computed independently:
    Point inA{10 - 5, 10};                // b's (0,0) in a's coordinates, less the bounds origin
    Point offset{inA.x - 50, inA.y - 50}; // from a's centre
    Point turned{-offset.y, offset.x};    // rotated a quarter turn clockwise (y down)
    Point expected{100 + turned.x, 100 + turned.y};
    Point got = b->convertPointTo({0, 0}, root.get());
    EXPECT_NEAR(got.x, expected.x, 1e-9);
    EXPECT_NEAR(got.y, expected.y, 1e-9);

    for (Point p : {Point{0, 0}, Point{7.5, 3}, Point{-20, 44}}) {
        Point back = b->convertPointFrom(b->convertPointTo(p, nullptr), nullptr);
        EXPECT_NEAR(back.x, p.x, 1e-9);
        EXPECT_NEAR(back.y, p.y, 1e-9);
        Point viaSibling = root->convertPointFrom(b->convertPointTo(p, a.get()), a.get());
        Point direct = b->convertPointTo(p, root.get());
        EXPECT_NEAR(viaSibling.x, direct.x, 1e-9);
        EXPECT_NEAR(viaSibling.y, direct.y, 1e-9);
    }
    Rect r = b->convertRectTo(b->bounds(), root.get());
    EXPECT_NEAR(r.width(), 20, 1e-9) << "a turned rectangle's bounding box swaps sides";
    EXPECT_NEAR(r.height(), 40, 1e-9);
    // Back from the window (the root's coordinates), with and without naming the root.
    for (const Rect& back : {b->convertRectFrom(r, nullptr), b->convertRectFrom(r, root.get()),
                             root->convertRectTo(r, b.get())}) {
        EXPECT_NEAR(back.x(), 0, 1e-9);
        EXPECT_NEAR(back.y(), 0, 1e-9);
        EXPECT_NEAR(back.width(), 40, 1e-9);
        EXPECT_NEAR(back.height(), 20, 1e-9);
    }
    EXPECT_TRUE(b->convertRectFrom(Rect::null(), nullptr).isNull());
}

TEST_F(ViewGeometryTest, HitTestingSkipsWhatCannotBeTouched) {
    struct Case {
        const char* name;
        std::function<void(View&)> change;
        bool hitsChild;
    };
    const Case cases[] = {
        {"plain", [](View&) {}, true},
        {"hidden", [](View& v) { v.setHidden(true); }, false},
        {"nearly transparent", [](View& v) { v.setAlpha(0.005); }, false},
        {"faint but touchable", [](View& v) { v.setAlpha(0.02); }, true},
        {"interaction off", [](View& v) { v.userInteractionEnabled = false; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = View::create(Rect(0, 0, 100, 100));
        auto child = View::create(Rect(10, 10, 50, 50));
        root->addSubview(child);
        c.change(*child);
        auto hit = root->hitTest({20, 20}, nullptr);
        EXPECT_EQ(hit.get(), c.hitsChild ? child.get() : root.get());
    }
}

TEST_F(ViewGeometryTest, HitTestingPrefersFrontmostAndStaysInsideParents) {
    auto root = View::create(Rect(0, 0, 100, 100));
    auto back = View::create(Rect(0, 0, 60, 60));
    auto front = View::create(Rect(30, 30, 60, 60));
    root->addSubview(back);
    root->addSubview(front);
    EXPECT_EQ(root->hitTest({40, 40}, nullptr), front);
    EXPECT_EQ(root->hitTest({10, 10}, nullptr), back);
    // A grandchild sticking out of its parent cannot be touched outside the parent.
    auto outside = View::create(Rect(50, 50, 40, 40));
    back->addSubview(outside);
    root->sendSubviewToBack(front);
    EXPECT_EQ(root->hitTest({55, 55}, nullptr), outside);
    EXPECT_EQ(root->hitTest({70, 70}, nullptr), front);
    // Through a transform: a view scaled to twice its size is hit in its enlarged frame.
    auto big = View::create(Rect(0, 0, 10, 10));
    root->addSubview(big);
    big->setCenter({80, 20});
    big->setTransform(AffineTransform::scale(4, 4));
    EXPECT_EQ(root->hitTest({97, 20}, nullptr), big);
    EXPECT_EQ(root->hitTest({5, 98}, nullptr), root);
}

TEST_F(ViewGeometryTest, AutoresizingSpreadsTheChange) {
    struct Case {
        unsigned mask;
        Rect expected;
    };
    // Parent 100×100 grows to 200×150; child at (10, 20, 30, 40).
    const Case cases[] = {
        {AutoresizingNone, Rect(10, 20, 30, 40)},
        {FlexibleWidth | FlexibleHeight, Rect(10, 20, 130, 90)},
        {FlexibleLeftMargin | FlexibleTopMargin, Rect(110, 70, 30, 40)},
        {FlexibleLeftMargin | FlexibleRightMargin, Rect(10 + 100 * 10.0 / 70, 20, 30, 40)},
        {FlexibleWidth | FlexibleRightMargin, Rect(10, 20, 30 + 100 * 30.0 / 90, 40)},
    };
    for (const auto& c : cases) {
        auto parent = View::create(Rect(0, 0, 100, 100));
        auto child = View::create(Rect(10, 20, 30, 40));
        child->autoresizingMask = c.mask;
        parent->addSubview(child);
        parent->setFrame(Rect(0, 0, 200, 150));
        Rect f = child->frame();
        EXPECT_NEAR(f.x(), c.expected.x(), 1e-9) << c.mask;
        EXPECT_NEAR(f.y(), c.expected.y(), 1e-9) << c.mask;
        EXPECT_NEAR(f.width(), c.expected.width(), 1e-9) << c.mask;
        EXPECT_NEAR(f.height(), c.expected.height(), 1e-9) << c.mask;
    }
}

TEST_F(ViewGeometryTest, LayoutRunsOncePerRequestParentsFirst) {
    std::vector<std::string> order;
    struct Laying : View {
        std::vector<std::string>* order = nullptr;
        std::string name;
        void layoutSubviews() override { order->push_back(name); }
    };
    auto window = Window::create(Rect(0, 0, 100, 100));
    auto parent = make<Laying>();
    parent->order = &order;
    parent->name = "parent";
    auto child = make<Laying>();
    child->order = &order;
    child->name = "child";
    window->addSubview(parent);
    parent->addSubview(child);
    window->layoutIfNeededRecursive();
    EXPECT_EQ(order, (std::vector<std::string>{"parent", "child"}));
    window->layoutIfNeededRecursive();
    EXPECT_EQ(order.size(), 2u) << "nothing asked for layout";
    child->setFrame(Rect(0, 0, 10, 10)); // a size change asks the child for layout
    window->renderImage();               // rendering lays out first
    EXPECT_EQ(order.back(), "child");
    EXPECT_EQ(order.size(), 3u);
}

TEST_F(ViewGeometryTest, TreeEditsKeepTheTreeSound) {
    auto a = View::create();
    auto b = View::create();
    auto c = View::create();
    a->addSubview(b);
    b->addSubview(c);
    c->addSubview(a); // would make a cycle: refused
    EXPECT_EQ(a->superview(), nullptr);
    EXPECT_TRUE(c->subviews().empty());
    a->addSubview(c); // moves c from b to a
    EXPECT_EQ(c->superview(), a.get());
    EXPECT_TRUE(b->subviews().empty());
    a->insertSubview(b, 5);
    EXPECT_EQ(a->subviews().back(), b);
    a->exchangeSubviews(0, 1);
    EXPECT_EQ(a->subviews().front(), b);
    b->tag = 7;
    c->accessibilityIdentifier = "topBar";
    EXPECT_EQ(a->viewWithTag(7), b);
    EXPECT_EQ(a->viewWithIdentifier("topBar"), c);

    auto window = Window::create(Rect(0, 0, 10, 10));
    window->addSubview(a);
    EXPECT_EQ(c->window(), window.get());
    a->removeFromSuperview();
    EXPECT_EQ(c->window(), nullptr);
}

// Reordering with a reference into the subviews list itself (the list changes under it)
// moves that view and no other. A reference used after the list moved can crash: the
// reorders run in a child process, so such a fault fails this test alone and the tests
// after it still run.
TEST_F(ViewGeometryTest, ReorderingThroughAReferenceIntoTheSubviewsMovesThatView) {
    auto reorders = [] {
        auto parent = View::create();
        std::vector<ViewPtr> kids;
        for (int i = 0; i < 3; ++i) {
            kids.push_back(View::create());
            parent->addSubview(kids.back());
        }
        struct Step {
            const char* name;
            std::function<void()> reorder;
            std::vector<int> order; // of kids
        };
        const Step steps[] = {
            {"bringSubviewToFront", [&] { parent->bringSubviewToFront(parent->subviews()[0]); }, {1, 2, 0}},
            {"sendSubviewToBack", [&] { parent->sendSubviewToBack(parent->subviews()[2]); }, {0, 1, 2}},
            {"insertSubview", [&] { parent->insertSubview(parent->subviews()[1], 0); }, {1, 0, 2}},
            {"insertSubviewAbove",
             [&] { parent->insertSubviewAbove(parent->subviews()[0], parent->subviews()[2]); },
             {0, 2, 1}},
        };
        std::string wrong;
        for (const auto& step : steps) {
            step.reorder();
            std::vector<ViewPtr> expected;
            for (int k : step.order)
                expected.push_back(kids[std::size_t(k)]);
            if (parent->subviews() != expected) wrong += std::string(step.name) + " left another order; ";
        }
        std::fputs(wrong.c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(wrong.empty() ? 0 : 1);
    };
    EXPECT_EXIT(reorders(), ::testing::ExitedWithCode(0), "");
}

// The view layer's entry points stop a debug build at the first call from another thread,
// naming the entry point; release builds compile the check away.
TEST(MainThreadCheckDeathTest, ViewLayerEntryPointsOffTheMainThreadStopDebugBuilds) {
    if (!kChecksMainThread) GTEST_SKIP() << "release builds do not check the thread";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    RunLoop::main(); // this thread is the main thread
    auto parent = View::create();
    auto child = View::create();
    parent->addSubview(child); // on the main thread: fine
    struct Case {
        const char* entryPoint;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"insertSubview", [&] { parent->addSubview(View::create()); }},
        {"removeFromSuperview", [&] { child->removeFromSuperview(); }},
        {"setNeedsLayout", [&] { parent->setNeedsLayout(); }},
        {"setNeedsDisplay", [&] { parent->setNeedsDisplay(); }},
        {"presentViewController",
         [&] { ViewController::create()->presentViewController(ViewController::create(), false); }},
    };
    for (const auto& c : cases)
        EXPECT_DEATH(std::thread(c.call).join(),
                     std::string(c.entryPoint) + " was called off the main thread")
            << c.entryPoint;
}

} // namespace
} // namespace uitest
