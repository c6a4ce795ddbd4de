/*
 * Checks the item containers that a user moves, pinches, turns and deletes on a canvas. Tests
 * inject touches into the window over several steps; the canvas's recognisers hand each gesture to
 * the container that is active, and the checks read its scale, rotation, centre and handle frames,
 * or the recorded delegate calls. The active container and the identifier counter are shared by
 * all containers, so the fixture resets them before and after a test. Adding an item makes it the
 * active one, and a test must install the forwarder it needs before it sends touches to the
 * canvas.
 */
#include "tests/support/platform/UiTestFixture.h"

#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/RotationGestureRecognizer.h"
#include "ui/ImageContainerView.h"
#include "ui/ResizeableContainerView.h"

#include <cmath>

using namespace uitest;
using namespace tintora;

namespace {

// A subclass with nothing of its own, used to show that initWithContentView can make a derived
// type and that identifiers still come from one counter.
class StickerContainer : public ResizeableContainerView {
public:
    using ResizeableContainerView::ResizeableContainerView;
};

// Records calls as short words in order of arrival. The start and end calls do not say which
// container they concern, so the tests attach a recorder to a single item.
struct RecordingContainerDelegate : ResizeableContainerViewDelegate {
    std::vector<std::string> calls;
    void startEditingResizeableContainerView() override { calls.push_back("start"); }
    void endEditingResizeableContainerView() override { calls.push_back("end"); }
    void singleTapOnResizeableContainer(ResizeableContainerView&) override { calls.push_back("single"); }
    void doubleTapOnResizeableContainer(ResizeableContainerView&) override { calls.push_back("double"); }
    void removeResizeableContainer(ResizeableContainerView&) override { calls.push_back("remove"); }
    void updateAffinityOfResizeableContainerView(ResizeableContainerView&) override {
        calls.push_back("update");
    }
};

class ContainerTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // Identifiers are expected to start at 1, so the counter has to be fresh for every test,
        // as must the active container.
        ResizeableContainerView::resetForTesting();
        canvas = ImageContainerView::create(Rect(0, 0, 375, 600));
        window->addSubview(canvas);
    }
    void TearDown() override {
        ResizeableContainerView::resetForTesting();
        WidgetTest::TearDown();
    }
    // The default centre is the middle of the 375 x 600 canvas, away from the edges where handles
    // are moved inwards. The short advance lets work queued by adding the item run before the test
    // goes on.
    std::shared_ptr<ResizeableContainerView> addItem(Size content, Point centre = {187.5, 300}) {
        auto item = ResizeableContainerView::initWithContentView(
            View::create(Rect(0, 0, content.width, content.height)));
        item->setCenter(centre);
        item->addToParentView(canvas);
        advance(0.01);
        return item;
    }
    // The canvas forwards its own recognisers to whichever container is active.
    void forwardPinch() {
        // The active container is looked up at every callback, so a change of selection redirects
        // later gestures without a new recogniser; with none active the gesture is dropped.
        canvas->addGestureRecognizer(PinchGestureRecognizer::create([](PinchGestureRecognizer& g) {
            if (auto c = ResizeableContainerView::getActiveContainerView()) c->handlePinchGesture(g);
        }));
    }
    void forwardRotation() {
        canvas->addGestureRecognizer(RotationGestureRecognizer::create([](RotationGestureRecognizer& g) {
            if (auto c = ResizeableContainerView::getActiveContainerView()) c->handleRotationGesture(g);
        }));
    }
    void forwardPan() {
        canvas->addGestureRecognizer(PanGestureRecognizer::create([](PanGestureRecognizer& g) {
            if (auto c = ResizeableContainerView::getActiveContainerView()) c->handlePanGesture(g);
        }));
    }
    // Two fingers about `c`, from radius r0 at angle a0 to radius r1 at angle a1.
    void twoFingers(Point c, double r0, double a0, double r1, double a1, int steps = 12) {
        // The second finger mirrors the first through the sign, so their midpoint stays at c. The
        // gesture therefore scales by r1 / r0 and turns by a1 - a0 without moving.
        auto at = [&](double r, double a, int sign) {
            return Point{c.x + sign * r * std::cos(a), c.y + sign * r * std::sin(a)};
        };
        window->injectTouches(
            {{1, TouchPhase::Began, at(r0, a0, 1)}, {2, TouchPhase::Began, at(r0, a0, -1)}});
        // Radius and angle move in equal steps a sixtieth of a second apart, so the recognisers
        // see a gradual movement and not one jump.
        for (int i = 1; i <= steps; ++i) {
            advance(1.0 / 60);
            const double f = double(i) / steps;
            const double r = r0 + (r1 - r0) * f, a = a0 + (a1 - a0) * f;
            window->injectTouches(
                {{1, TouchPhase::Moved, at(r, a, 1)}, {2, TouchPhase::Moved, at(r, a, -1)}});
        }
        window->injectTouches(
            {{1, TouchPhase::Ended, at(r1, a1, 1)}, {2, TouchPhase::Ended, at(r1, a1, -1)}});
        advance(0.5);
    }
    std::shared_ptr<ImageContainerView> canvas;
};

} // namespace

TEST_F(ContainerTest, GeometryLimitsAndIdentifiers) {
    auto a = addItem({100, 50});
    EXPECT_EQ(a->bounds().size, (Size{148, 98})) << "pad 5 each side, handles 38";
    // The fill is inset by half a handle, 19, so the handles sit centred near its corners: 148 -
    // 38 = 110 and 98 - 38 = 60.
    EXPECT_EQ(a->fillView->frame(), Rect(19, 19, 110, 60));
    EXPECT_EQ(a->contentView->center(), (Point{74, 49}));
    EXPECT_EQ(a->btnCross->frame(), Rect(0, 0, 38, 38));
    // The resize handle sits two points further in than its corner, at 127, 77.
    EXPECT_EQ(a->imgViewBtnResizer->center(), (Point{148 - 19 - 2, 98 - 19 - 2}));
    EXPECT_EQ(a->MIN_CONTENT_SIZE, 64);
    EXPECT_EQ(a->MAX_ZOOM_SCALE, 4);

    auto small = addItem({40, 30});
    // Content smaller than 64 on both sides gets a lower limit, so it need not start out below its
    // own minimum.
    EXPECT_EQ(small->MIN_CONTENT_SIZE, 30);
    auto wide =
        ResizeableContainerView::initWithContentView<StickerContainer>(View::create(Rect(0, 0, 200, 100)));
    // The minimum scale is the smallest content size over the larger side: 64 / 200 = 0.32, and 50
    // / 200 = 0.25 once the limit is changed.
    EXPECT_DOUBLE_EQ(wide->flMinimumScale, 0.32);
    wide->setMIN_CONTENT_SIZE(50);
    EXPECT_DOUBLE_EQ(wide->flMinimumScale, 0.25);

    EXPECT_EQ(a->uniqueIdenfier, 1);
    EXPECT_EQ(small->uniqueIdenfier, 2);
    EXPECT_EQ(wide->uniqueIdenfier, 3) << "one counter across subclasses";
    // The last one was never added to the canvas, so creating a container is enough to make it
    // active.
    EXPECT_EQ(ResizeableContainerView::getActiveContainerView(), wide);
    EXPECT_FALSE(a->isSelectedStyle);
}

TEST_F(ContainerTest, PinchClampsAtMaximumAndRespondsAtOnceOnTheWayBack) {
    forwardPinch();
    auto item = addItem({100, 50});
    const Point c = item->center();
    std::vector<double> scales;
    canvas->pinchGesture->addTarget([&](GestureRecognizer&) { scales.push_back(item->scale); });
    // Apart to 6× and, in the same gesture, back to 3×.
    window->injectTouches({{1, TouchPhase::Began, {c.x - 20, c.y}}, {2, TouchPhase::Began, {c.x + 20, c.y}}});
    // The fingers start 20 from the centre and end at 120, which asks for 6 times the size; the
    // scale has to stop at 4.
    for (double r : {30.0, 60.0, 90.0, 120.0}) {
        advance(1.0 / 60);
        window->injectTouches(
            {{1, TouchPhase::Moved, {c.x - r, c.y}}, {2, TouchPhase::Moved, {c.x + r, c.y}}});
    }
    EXPECT_DOUBLE_EQ(item->scale, 4);
    // Content and padding grow with the scale, 400 and 20 on each side, while the handles keep
    // their 38.
    EXPECT_EQ(item->bounds().width(), 400 + 2 * 20 + 38);
    advance(1.0 / 60);
    window->injectTouches({{1, TouchPhase::Moved, {c.x - 60, c.y}}, {2, TouchPhase::Moved, {c.x + 60, c.y}}});
    // Measured from the start of the gesture the scale would be 60 / 20 = 3. The result is 2
    // because each step multiplies the clamped value: 4 x 60 / 120.
    EXPECT_NEAR(item->scale, 2.0, 1e-5) << "halving the finger distance halves the clamped scale";
    window->injectTouches({{1, TouchPhase::Ended, {c.x - 60, c.y}}, {2, TouchPhase::Ended, {c.x + 60, c.y}}});
    EXPECT_EQ(item->center(), c);

    // Down to the minimum: the larger side stops at 64.
    twoFingers(c, 100, 0, 5, 0);
    // The gesture asks for 5 / 100 of the current 200, a width of 10, so the limit of 64 takes
    // over.
    EXPECT_NEAR(item->contentView->frame().width(), 64, 1e-4);
}

TEST_F(ContainerTest, RotationSnapsUprightNearZeroAndTheSumRunsOnThroughTheSnap) {
    forwardRotation();
    auto delegate = std::make_shared<RecordingContainerDelegate>();
    auto item = addItem({100, 50});
    item->setCustomDelegate(delegate);
    const Point c = item->center();

    // Two values are kept: flCurrentRotation is the angle shown, flTotalRotation the sum of all
    // turning, which goes on growing while the item is held upright.
    twoFingers(c, 80, 0, 80, 0.15);
    EXPECT_NEAR(item->transform().rotationAngle(), 0, 1e-6) << "within 0.2 rad of upright";
    EXPECT_EQ(item->flCurrentRotation, 0);
    EXPECT_NEAR(item->flTotalRotation, 0.15, 0.01) << "the sum keeps what the snap hid";
    EXPECT_EQ(delegate->calls.back(), "update");

    // A second small turn takes the sum past the band, so this one shows.
    twoFingers(c, 80, 0, 80, 0.1);
    // 0.15 + 0.1 = 0.25, which lies outside the 0.2 band.
    EXPECT_NEAR(item->flTotalRotation, 0.25, 0.02);
    EXPECT_GT(item->transform().rotationAngle(), 0.02) << "the second turn does not snap again";
    // The sum leaves the band part of the way through this turn and the item starts from upright,
    // so just the rest of the turn shows, less than 0.1 and not the full 0.25.
    EXPECT_LT(item->transform().rotationAngle(), 0.1);
    EXPECT_NEAR(item->flCurrentRotation, item->transform().rotationAngle(), 1e-6);

    // Back through the band the item stands upright again.
    twoFingers(c, 80, 0, 80, -0.2);
    EXPECT_NEAR(item->transform().rotationAngle(), 0, 1e-6);
    // 0.25 - 0.2 = 0.05 is inside the band again, so the item is upright while the sum keeps the
    // remainder.
    EXPECT_NEAR(item->flTotalRotation, 0.05, 0.02);
}

TEST_F(ContainerTest, ResizeHandleDragRotatesAndScales) {
    auto item = addItem({100, 50});
    const Point c = item->center();
    // 19, 19 is the middle of the 38-point handle; the null target asks for window coordinates,
    // which drag() works in.
    const Point handle = item->imgViewBtnResizer->convertPointTo(Point{19, 19}, nullptr);
    const Point d = handle - c;
    // A quarter turn clockwise and half as far again.
    const Point target{c.x - d.y * 1.5, c.y + d.x * 1.5};
    drag(handle, target, 16);
    advance(0.3);
    EXPECT_NEAR(item->flCurrentRotation, M_PI / 2, 1e-6);
    EXPECT_NEAR(item->scale, 1.5, 1e-6);
    EXPECT_NEAR(item->transform().rotationAngle(), M_PI / 2, 1e-6);
    EXPECT_NEAR(item->contentView->frame().width(), 150, 1e-6);
    EXPECT_NEAR(item->flTotalRotation, M_PI / 2, 1e-6) << "a finished drag sets the sum to the shown angle";
    // The flag belongs to the class and not to one item, so it has to be cleared once the drag
    // ends.
    EXPECT_FALSE(ResizeableContainerView::isResizePanActive());

    // Far out the scale stops at the maximum.
    const Point h2 = item->imgViewBtnResizer->convertPointTo(Point{19, 19}, nullptr);
    drag(h2, Point{c.x + (h2.x - c.x) * 8, c.y + (h2.y - c.y) * 8}, 16);
    // Eight times the distance on top of 1.5 would be 12; the limit is 4.
    EXPECT_DOUBLE_EQ(item->scale, 4);
}

TEST_F(ContainerTest, MoveClampsTheCentreToTheCanvas) {
    forwardPan();
    auto delegate = std::make_shared<RecordingContainerDelegate>();
    auto item = addItem({100, 50}, {300, 300});
    item->setCustomDelegate(delegate);
    // Following the finger would put the centre at 500, 640. Only the centre is held inside the
    // canvas, so part of the item may still hang over the edge.
    drag({300, 300}, {500, 640}, 10);
    advance(0.3);
    EXPECT_EQ(item->center(), (Point{375, 600}));
    EXPECT_EQ(delegate->calls.back(), "update");
}

TEST_F(ContainerTest, HandlesOfAnItemAtThePhotoEdgeStayWhollyOnTheCanvasAndWork) {
    // With clipping on, a handle outside the canvas would be neither seen nor reached.
    canvas->setClipsToBounds(true);
    struct Case {
        Point centre;
        double turn;
    };
    // Corners and edges of the 375 x 600 canvas, upright and turned.
    const Case cases[] = {{{370, 595}, 0},        {{5, 5}, 0},          {{375, 300}, 0}, {{187.5, 600}, 0},
                          {{360, 590}, M_PI / 4}, {{10, 590}, M_PI / 2}};
    for (const auto& k : cases) {
        auto item = addItem({100, 50}, k.centre);
        // The turn is written straight to the field; setScaleOfContent(1) then lays the item out
        // with it, at an unchanged scale.
        item->flCurrentRotation = k.turn;
        item->setScaleOfContent(1);
        advance(0.01);
        for (const ViewPtr& handle : {ViewPtr(item->btnCross), ViewPtr(item->imgViewBtnResizer)}) {
            // For a turned item the converted rectangle encloses all four corners of the handle,
            // so the limits below hold for the whole handle. The 1e-6 allows for rounding.
            const Rect shown = handle->convertRectTo(handle->bounds(), canvas.get());
            EXPECT_GE(shown.x(), -1e-6) << handle->accessibilityIdentifier << " at " << k.centre.x << ","
                                        << k.centre.y << " turned " << k.turn;
            EXPECT_GE(shown.y(), -1e-6) << handle->accessibilityIdentifier;
            EXPECT_LE(shown.maxX(), 375 + 1e-6) << handle->accessibilityIdentifier;
            EXPECT_LE(shown.maxY(), 600 + 1e-6) << handle->accessibilityIdentifier;
        }
        const Point grip = item->imgViewBtnResizer->convertPointTo(Point{19, 19}, nullptr);
        EXPECT_EQ(window->hitTest(grip, nullptr), item->imgViewBtnResizer) << "the handle takes the touch";
        // Removed so that the next case's hit test can't meet this item's handle.
        item->removeFromSuperview();
    }

    // Dragging the moved-in handle away from the centre enlarges the item; back in the middle of
    // the canvas the handle returns to the fill's corner.
    auto item = addItem({100, 50}, {370, 595});
    const Point grip = item->imgViewBtnResizer->convertPointTo(Point{19, 19}, nullptr);
    const Point c = item->center();
    // Doubling the distance from the centre must double the scale, measured from where the handle
    // really is and not from its usual corner.
    drag(grip, Point{c.x + (grip.x - c.x) * 2, c.y + (grip.y - c.y) * 2}, 12);
    advance(0.3);
    EXPECT_NEAR(item->scale, 2, 1e-5);
    item->adjustPositionFor({187.5, 300}, false);
    // 21 is half a handle, 19, plus the inset of 2 that the geometry test shows.
    EXPECT_EQ(item->imgViewBtnResizer->center(),
              (Point{item->bounds().width() - 21, item->bounds().height() - 21}));
    EXPECT_EQ(item->btnCross->frame(), Rect(0, 0, 38, 38));
}

TEST_F(ContainerTest, TapsActivateAndInactiveContainersIgnoreGestures) {
    forwardPan();
    auto delegate = std::make_shared<RecordingContainerDelegate>();
    auto first = addItem({100, 50}, {100, 150});
    first->setCustomDelegate(delegate);
    auto second = addItem({100, 50}, {250, 450});
    EXPECT_FALSE(first->isSelectedStyle);
    // The recorder was attached after the first item had become active, so it hears nothing but
    // the end, caused by adding the second.
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"end"});
    advance(0.01);
    EXPECT_TRUE(first->btnCross->isHidden());
    EXPECT_FALSE(second->btnCross->isHidden());

    // Gestures aimed at the inactive one change nothing.
    auto pan = std::static_pointer_cast<PanGestureRecognizer>(canvas->panGesture);
    // This direct call skips the forwarder's choice of the active container, so the container
    // itself has to refuse the gesture.
    first->handlePanGesture(*pan);
    EXPECT_EQ(first->center(), (Point{100, 150}));

    delegate->calls.clear();
    tap({100, 150});
    // Long enough that the next tap is not paired with this one as a double tap.
    advance(0.5);
    EXPECT_EQ(ResizeableContainerView::getActiveContainerView(), first);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"start", "single"}));
    EXPECT_FALSE(first->btnCross->isHidden());
    EXPECT_TRUE(second->btnCross->isHidden());
    EXPECT_EQ(canvas->subviews().back(), first) << "brought to the front";

    delegate->calls.clear();
    tap({100, 150});
    advance(0.1);
    tap({100, 150});
    advance(0.5);
    // Guards the indexed reads below. The exact number is left open; what counts is how the list
    // begins and ends.
    ASSERT_GE(delegate->calls.size(), 3u);
    // The item is active already, yet a tap still reports the start of editing.
    EXPECT_EQ(delegate->calls[0], "start");
    EXPECT_EQ(delegate->calls[1], "single");
    EXPECT_EQ(delegate->calls.back(), "double") << "single-tap calls first, then the double tap";
}

TEST_F(ContainerTest, ADeletedContainerStaysActiveUntilAnotherIsChosenAndTheDelegateIsWeak) {
    auto delegate = std::make_shared<RecordingContainerDelegate>();
    auto item = addItem({100, 50});
    item->setCustomDelegate(delegate);
    auto other = addItem({80, 80}, {100, 100});
    // Adding the other item made it active, so the first has to be chosen again before its opacity
    // and its cross are tested.
    ResizeableContainerView::setActiveContainerView(item);
    item->setOpacityValue(0.4);
    advance(0.01);
    // Has to hold before the tap below, since a hidden button would not receive it.
    ASSERT_FALSE(item->btnCross->isHidden());
    EXPECT_DOUBLE_EQ(item->contentView->alpha(), 0.4);

    tapView(*item->btnCross);
    EXPECT_EQ(item->superview(), nullptr);
    EXPECT_EQ(delegate->calls.back(), "remove");
    // Removal takes the view off the canvas but does not clear the selection, so code that asks
    // for the active container may get one without a superview.
    EXPECT_EQ(ResizeableContainerView::getActiveContainerView(), item);
    // The value goes to the active container's content, whichever container the call is made on;
    // here that is the removed item.
    other->setOpacityValue(0.1);
    EXPECT_DOUBLE_EQ(item->contentView->alpha(), 0.1) << "the removed item is still the one addressed";
    EXPECT_DOUBLE_EQ(other->contentView->alpha(), 1);

    ResizeableContainerView::setActiveContainerView(other);
    EXPECT_EQ(ResizeableContainerView::getActiveContainerView(), other);
    // The same from the other side: called on the first item, it changes the second, which is now
    // active.
    item->setOpacityValue(0.3);
    EXPECT_DOUBLE_EQ(other->contentView->alpha(), 0.3);
    EXPECT_DOUBLE_EQ(item->contentView->alpha(), 0.1);

    std::weak_ptr<RecordingContainerDelegate> weak = delegate;
    // This drops the test's own reference, so the object can live on only if the container holds a
    // strong one.
    delegate.reset();
    EXPECT_TRUE(weak.expired()) << "the container does not keep its delegate alive";
    EXPECT_EQ(item->customDelegate(), nullptr);
}
