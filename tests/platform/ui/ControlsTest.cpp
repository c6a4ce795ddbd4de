/*
 * Puts buttons, sliders, switches, text inputs, labels and image views through touches, typed text
 * and direct calls, then checks the events they send and the state they end in. Finger input
 * enters through the fixture's window, so hit testing and tracking take part, and time passes on a
 * virtual clock. An EventLog attached before the input notes the event codes in order, and the
 * checks count them afterwards. The first responder, the run loop and the current device profile
 * are shared by the whole process, so they are put back after use.
 */
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace platform::ui;
using platform::foundation::RunLoop;

namespace {

class ControlsTest : public ::testing::Test {
protected:
    // The virtual clock is switched on before the window is made, so that time moves only through
    // advance() for whatever the window may schedule.
    void SetUp() override {
        RunLoop::main().reset();
        RunLoop::main().useVirtualClock();
        window = Window::create(Rect(0, 0, 375, 667));
        window->makeKeyAndVisible();
    }
    // The first responder is found through a static call, not through the window, so a field left
    // focused would carry over into the next test. It is null when nothing took the focus.
    void TearDown() override {
        if (auto* r = Responder::currentFirstResponder()) r->resignFirstResponder();
        RunLoop::main().reset();
    }
    // Touch id 1 serves every phase, so successive calls read as one finger. The 10 ms step gives
    // the events rising times; in tap() the lift comes 10 ms after the press.
    void touch(TouchPhase phase, Point p) {
        window->injectTouch(1, phase, p);
        RunLoop::main().advance(0.01);
    }
    void tap(Point p) {
        touch(TouchPhase::Began, p);
        touch(TouchPhase::Ended, p);
    }
    WindowPtr window;
};

// Records a control's events in the order they are sent. The callbacks hold a pointer to the log,
// so it must stay at one address and outlive the last event its control sends.
struct EventLog {
    std::vector<unsigned> events;
    void attach(Control& c) {
        // A callback is handed the control but not the event that fired it, so each code gets its
        // own registration with e captured by value.
        for (unsigned e : {ControlEventTouchDown, ControlEventTouchUpInside, ControlEventTouchUpOutside,
                           ControlEventTouchDragExit, ControlEventTouchDragEnter, ControlEventValueChanged,
                           ControlEventTouchCancel, ControlEventEditingChanged, ControlEventEditingDidBegin,
                           ControlEventEditingDidEnd, ControlEventEditingDidEndOnExit})
            c.addTarget([this, e](Control&) { events.push_back(e); }, e);
    }
    int count(unsigned e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
};

} // namespace

// The button covers x from 100 to 180. The lifts at x = 140, 240 and 270 are in its middle, 60 pt
// and 90 pt past its right edge, so the margin must end between 60 and 90 pt.
TEST_F(ControlsTest, ButtonReleaseInsideTheExpandedRectIsATapAndFartherOutIsNot) {
    auto b = Button::create(ButtonType::System, Rect(100, 100, 80, 40));
    window->addSubview(b);
    EventLog log;
    log.attach(*b);

    struct Case {
        Point release;
        unsigned expected;
    } cases[] = {
        {{140, 120}, ControlEventTouchUpInside},
        {{140 + 40 + 60, 120}, ControlEventTouchUpInside}, // 60 pt right of the edge: inside the margin
        {{140 + 40 + 90, 120}, ControlEventTouchUpOutside},
    };
    for (auto& c : cases) {
        log.events.clear();
        touch(TouchPhase::Began, {140, 120});
        EXPECT_TRUE(b->isHighlighted());
        touch(TouchPhase::Moved, c.release);
        touch(TouchPhase::Ended, c.release);
        EXPECT_FALSE(b->isHighlighted());
        EXPECT_EQ(log.count(ControlEventTouchDown), 1);
        EXPECT_EQ(log.count(c.expected), 1) << c.release.x;
        EXPECT_EQ(log.count(ControlEventTouchUpInside) + log.count(ControlEventTouchUpOutside), 1);
    }
}

// The log listens for eleven codes, so an empty list rules out the touch-down as well as the tap.
TEST_F(ControlsTest, DisabledButtonSendsNothing) {
    auto b = Button::create(ButtonType::Custom, Rect(0, 0, 100, 100));
    window->addSubview(b);
    EventLog log;
    log.attach(*b);
    b->setEnabled(false);
    tap({50, 50});
    EXPECT_TRUE(log.events.empty());
}

// Only normal and selected have titles here, so highlighted alone has to show "Save".
TEST_F(ControlsTest, ButtonTitleFallsBackToNormalAndIsItsDisplayedText) {
    auto b = Button::create();
    b->setTitle("Save");
    b->setTitle("Saved", ControlStateSelected);
    EXPECT_EQ(b->displayedText(), "Save");
    b->setHighlighted(true);
    EXPECT_EQ(b->currentTitle(), "Save");
    b->setSelected(true); // selected + highlighted falls back to selected
    EXPECT_EQ(b->displayedText(), "Saved");
    EXPECT_EQ(b->titleLabel()->text(), "Saved");
}

TEST_F(ControlsTest, ButtonLaysImageAndTitleOutAsACentredGroup) {
    auto b = Button::create(ButtonType::Custom, Rect(0, 0, 200, 50));
    b->setImage(platform::graphics::Image::blank(20, 20));
    b->setTitle("Go");
    // The last inset is the image's right one. It takes 4 pt off the 20 pt width, leaving 16, and
    // those 4 pt become the gap before the title.
    b->setImageEdgeInsets({0, 0, 0, 4});
    // The frames are read right below without a turn of the run loop, so layout has to be forced
    // here.
    b->layoutIfNeeded();
    Rect img = b->imageView()->frame(), title = b->titleLabel()->frame();
    EXPECT_DOUBLE_EQ(img.width(), 16);
    EXPECT_DOUBLE_EQ(img.maxX() + 4, title.minX());
    EXPECT_NEAR(img.minX() - 0, 200 - title.maxX(), 1.0); // group centred
}

TEST_F(ControlsTest, SliderFollowsTheThumbDrag) {
    auto s = Slider::create(Rect(20, 300, 228, 31)); // travel = 228 - 28 = 200 pt
    window->addSubview(s);
    s->setMinimumValue(0);
    s->setMaximumValue(100);
    s->setValue(0);
    EventLog log;
    log.attach(*s);
    // The thumb centre is at x = 20 + 14; drag it 50 pt right.
    touch(TouchPhase::Began, {34, 315});
    touch(TouchPhase::Moved, {84, 315});
    EXPECT_NEAR(s->value(), 25, 1e-9);
    // x = 1000 lies far outside the slider. The drag is still followed, and the value stops at the
    // maximum.
    touch(TouchPhase::Moved, {1000, 315});
    EXPECT_DOUBLE_EQ(s->value(), 100);
    touch(TouchPhase::Ended, {1000, 315});
    EXPECT_GE(log.count(ControlEventValueChanged), 2);

    // A touch on the track away from the thumb moves nothing.
    s->setValue(0);
    // Cleared after setValue(), so only the touch below can add to the count. It starts 166 pt
    // from the thumb centre, which is back at x = 34.
    log.events.clear();
    touch(TouchPhase::Began, {200, 315});
    touch(TouchPhase::Moved, {210, 315});
    touch(TouchPhase::Ended, {210, 315});
    EXPECT_DOUBLE_EQ(s->value(), 0);
    EXPECT_EQ(log.count(ControlEventValueChanged), 0);
}

TEST_F(ControlsTest, NonContinuousSliderReportsOnceAtTheLift) {
    auto s = Slider::create(Rect(0, 0, 228, 31));
    window->addSubview(s);
    s->continuous = false;
    EventLog log;
    log.attach(*s);
    touch(TouchPhase::Began, {14, 15});
    touch(TouchPhase::Moved, {64, 15});
    touch(TouchPhase::Moved, {114, 15});
    EXPECT_EQ(log.count(ControlEventValueChanged), 0);
    touch(TouchPhase::Ended, {114, 15});
    EXPECT_EQ(log.count(ControlEventValueChanged), 1);
    // The thumb centre went from 14 to 114, half of the 200 pt travel. No range was set, so this
    // rests on a default range whose middle is 0.5.
    EXPECT_NEAR(s->value(), 0.5, 1e-9);
}

TEST_F(ControlsTest, SwitchFlipsOnTap) {
    auto sw = Switch::create();
    window->addSubview(sw);
    EventLog log;
    log.attach(*sw);
    // The switch keeps the frame create() gives it, so (20, 15) has to lie inside that default.
    tap({20, 15});
    EXPECT_TRUE(sw->isOn());
    tap({20, 15});
    EXPECT_FALSE(sw->isOn());
    EXPECT_EQ(log.count(ControlEventValueChanged), 2);
}

namespace {
struct LimitingDelegate : TextFieldDelegate {
    int returns = 0;
    bool textFieldShouldChangeCharactersInRange(TextField* tf, TextRange range,
                                                const std::string& s) override {
        // The size after the change is the old size, less the replaced range, plus the new text.
        // It counts bytes, not letters: with 5 bytes in the field, inserting "?" gives 5 - 0 + 1 =
        // 6 and is refused.
        return tf->text().size() - range.length + s.size() <= 5;
    }
    bool textFieldShouldReturn(TextField* tf) override {
        ++returns;
        tf->resignFirstResponder();
        return true;
    }
};
} // namespace

TEST_F(ControlsTest, TextFieldTypingGoesThroughTheDelegate) {
    auto tf = TextField::create(Rect(10, 10, 200, 30));
    tf->placeholder = "Name";
    window->addSubview(tf);
    auto d = std::make_shared<LimitingDelegate>();
    tf->delegate = d;
    EventLog log;
    log.attach(*tf);
    EXPECT_EQ(tf->displayedText(), "Name");

    tf->insertText("x"); // not editing yet: ignored
    EXPECT_EQ(tf->text(), "");
    tap({50, 20});
    ASSERT_TRUE(tf->isFirstResponder());
    EXPECT_EQ(log.count(ControlEventEditingDidBegin), 1);
    // Sent to whatever holds the focus, as a keyboard would do. A hex escape takes in any hex
    // digit that follows it, so \xA9 may stand before l but not directly before a letter from a to
    // f.
    Responder::currentFirstResponder()->insertText("h\xC3\xA9llo"); // 6 bytes: refused
    EXPECT_EQ(tf->text(), "");
    tf->insertText("h\xC3\xA9l");
    tf->insertText("!");
    EXPECT_EQ(tf->text(), "h\xC3\xA9l!");
    tf->insertText("?"); // would be 6 bytes
    EXPECT_EQ(tf->text(), "h\xC3\xA9l!");
    tf->deleteBackward();
    tf->deleteBackward();
    tf->deleteBackward(); // removes the two-byte character whole
    EXPECT_EQ(tf->text(), "h");
    // Two accepted inserts and three deletions make 5; the refused inserts send nothing.
    EXPECT_EQ(log.count(ControlEventEditingChanged), 5);

    // A newline goes to textFieldShouldReturn() and is not stored, even though the delegate
    // returns true. Resigning there ends the editing within this call.
    tf->insertText("\n");
    EXPECT_EQ(d->returns, 1);
    EXPECT_FALSE(tf->isFirstResponder());
    EXPECT_EQ(log.count(ControlEventEditingDidEnd), 1);
    EXPECT_EQ(tf->text(), "h");
}

TEST_F(ControlsTest, TheKeyboardOpensForTextInputsOnlyAndAnnouncesItsFinalFrame) {
    // Held as a copy, because a reference might follow setCurrent() and leave nothing to restore.
    const DeviceProfile saved = DeviceProfile::current();
    for (const DeviceProfile& profile :
         {DeviceProfile::phone(), DeviceProfile::notch(), DeviceProfile::pad()}) {
        DeviceProfile::setCurrent(profile);
        std::vector<std::string> seen;
        std::vector<Rect> frames;
        auto& center = platform::foundation::NotificationCenter::defaultCenter();
        // Declared after seen and frames, and so destroyed before them, because the callbacks
        // write to both by reference.
        std::vector<platform::foundation::ObserverToken> tokens;
        for (const char* name : {KeyboardInfo::WillShowNotification, KeyboardInfo::DidShowNotification,
                                 KeyboardInfo::WillHideNotification, KeyboardInfo::DidHideNotification})
            tokens.push_back(
                center.addObserver(name, nullptr, [&](const platform::foundation::Notification& n) {
                    seen.push_back(n.name);
                    auto info = KeyboardInfo::from(n);
                    // ASSERT_TRUE needs a function that returns void, as this lambda does. A
                    // failure leaves only the callback, so frames then ends up shorter than seen.
                    ASSERT_TRUE(info);
                    frames.push_back(info->frameEnd);
                }));
        auto field = TextField::create(Rect(10, 10, 200, 30));
        auto text = TextView::create(Rect(10, 50, 200, 100));
        auto readOnly = TextView::create(Rect(10, 160, 200, 100));
        readOnly->editable = false;
        window->addSubview(field);
        window->addSubview(text);
        window->addSubview(readOnly);

        EXPECT_FALSE(readOnly->becomeFirstResponder());
        EXPECT_TRUE(seen.empty());
        ASSERT_TRUE(field->becomeFirstResponder());
        // Moving from one text input to another keeps the keyboard up: nothing more is said.
        ASSERT_TRUE(text->becomeFirstResponder());
        ASSERT_TRUE(text->resignFirstResponder());
        // One show and one hide, although two inputs took the focus in turn. Nothing here advances
        // the clock, so the Did notifications must arrive within the calls themselves.
        const std::vector<std::string> expected{
            KeyboardInfo::WillShowNotification, KeyboardInfo::DidShowNotification,
            KeyboardInfo::WillHideNotification, KeyboardInfo::DidHideNotification};
        EXPECT_EQ(seen, expected) << profile.name;
        const double h = profile.keyboardHeight, W = profile.screenSize.width, H = profile.screenSize.height;
        // Both rectangles have the keyboard's full size. A screen 667 high with a keyboard of 200
        // would put the top at 467 when shown and at 667, just below the screen, when hidden.
        const Rect shown(0, H - h, W, h), hidden(0, H, W, h);
        EXPECT_EQ(frames, (std::vector<Rect>{shown, shown, hidden, hidden})) << profile.name;
        EXPECT_FALSE(Application::shared().isKeyboardShown());
        field->removeFromSuperview();
        text->removeFromSuperview();
        readOnly->removeFromSuperview();
    }
    EXPECT_GT(DeviceProfile::notch().keyboardHeight, DeviceProfile::phone().keyboardHeight);
    DeviceProfile::setCurrent(saved);
}

// The text runs through "ab", "abc", "ab" and "replaced". Each insert, the deletion and setText()
// count as one step, so two undos lead back to "abc" and one redo to "ab".
TEST_F(ControlsTest, TextViewUndoesAndRedoesEachChangeUntilItsHistoryIsCleared) {
    auto tv = TextView::create(Rect(10, 10, 200, 100));
    window->addSubview(tv);
    ASSERT_TRUE(tv->becomeFirstResponder());
    tv->insertText("ab");
    tv->insertText("c");
    tv->deleteBackward();
    tv->setText("replaced");
    EXPECT_TRUE(tv->undo());
    EXPECT_EQ(tv->text(), "ab");
    EXPECT_TRUE(tv->undo());
    EXPECT_EQ(tv->text(), "abc");
    EXPECT_TRUE(tv->redo());
    EXPECT_EQ(tv->text(), "ab");
    tv->insertText("!"); // a new change drops what could be redone
    EXPECT_FALSE(tv->canRedo());
    EXPECT_EQ(tv->text(), "ab!");

    tv->clearUndoHistory();
    EXPECT_FALSE(tv->undo());
    EXPECT_FALSE(tv->redo());
    EXPECT_EQ(tv->text(), "ab!");
}

// While it takes typing, a text view shows its insertion point after the text in its cursor
// colour: at the middle of an empty centred view, after the last letter once there is text,
// and none once it lets the keyboard go.
TEST_F(ControlsTest, TextViewShowsItsInsertionPointWhileEditing) {
    auto tv = TextView::create(Rect(0, 0, 200, 60));
    tv->setBackgroundColor(Color::black());
    tv->textColor = Color::white();
    tv->cursorColor = Color(1, 0, 0, 1);
    tv->textAlignment = TextAlignment::Center;
    tv->font = Font::systemFont(20);
    window->addSubview(tv);
    // Lists, from left to right, the columns holding a cursor-coloured pixel, so front() is the
    // left edge of the insertion point and an empty list means none is drawn. At scale 1 a column
    // number equals a position in points.
    auto redColumns = [&] {
        auto shot = tv->snapshotImage(1);
        std::vector<int> xs;
        for (int x = 0; x < shot->pixelWidth(); ++x)
            for (int y = 0; y < shot->pixelHeight(); ++y) {
                const auto* p = shot->pixelAt(x, y);
                // Bytes 0, 1 and 2 are blue, green and red. White letters are high in all three
                // and the black ground in none, so neither passes.
                if (p[2] > 200 && p[1] < 60 && p[0] < 60) {
                    xs.push_back(x);
                    break;
                }
            }
        return xs;
    };
    EXPECT_TRUE(redColumns().empty()) << "no insertion point before editing";
    ASSERT_TRUE(tv->becomeFirstResponder());
    auto empty = redColumns();
    ASSERT_FALSE(empty.empty());
    EXPECT_NEAR(empty.front(), 100, 3) << "in the middle of an empty centred view";
    tv->insertText("HELLO");
    auto typed = redColumns();
    ASSERT_FALSE(typed.empty());
    EXPECT_GT(typed.front(), 110) << "after the last letter";
    // Moved back by the keys, it stands between the letters: two letters back is left of the
    // end by about two letters' width, and at the start it is where "H" begins.
    tv->moveCaret(CaretMotion::Left, false);
    tv->moveCaret(CaretMotion::Left, false);
    auto between = redColumns();
    ASSERT_FALSE(between.empty());
    EXPECT_LT(between.front(), typed.front() - 15);
    EXPECT_GT(between.front(), 100);
    tv->moveCaret(CaretMotion::Start, false);
    auto start = redColumns();
    ASSERT_FALSE(start.empty());
    EXPECT_LT(start.front(), between.front() - 15);
    EXPECT_LT(start.front(), 100) << "the centred word starts left of the middle";
    ASSERT_TRUE(tv->resignFirstResponder());
    EXPECT_TRUE(redColumns().empty());
}

TEST_F(ControlsTest, TextViewCentresShortTextVerticallyAndShowsTallTextFromItsTop) {
    auto tv = TextView::create(Rect(0, 0, 200, 300));
    tv->font = platform::graphics::Font::systemFont(20);
    tv->setText("one line");
    const double needed = tv->sizeThatFits({200, 0}).height;
    tv->centerTextVertically();
    // A negative offset pushes the text down. If 24 pt were needed, it would be -(300 - 24) / 2 =
    // -138.
    EXPECT_DOUBLE_EQ(tv->contentOffset.y, -(300 - needed) / 2);
    // Text taller than the view starts at its top.
    tv->setFrame(Rect(0, 0, 200, needed / 2));
    tv->centerTextVertically();
    // The formula above would give needed / 4 here and cut off the top of the text, so the offset
    // has to stop at 0.
    EXPECT_DOUBLE_EQ(tv->contentOffset.y, 0);
}

TEST_F(ControlsTest, LabelShrinksToFitItsWidth) {
    auto l = Label::create("A rather long line of text", Rect(0, 0, 120, 20));
    l->setFont(Font::systemFont(20));
    EXPECT_EQ(l->effectiveFont().pointSize(), 20);
    l->adjustsFontSizeToFitWidth = true;
    l->minimumScaleFactor = 0.25;
    Font f = l->effectiveFont();
    EXPECT_LT(f.pointSize(), 20);
    // The floor is 20 * 0.25 = 5 points; the text must fit before the font gets smaller than that.
    EXPECT_GE(f.pointSize(), 5);
    EXPECT_LE(TextDrawing::measure(l->text(), f).width, 120);
    EXPECT_EQ(l->displayedText(), "A rather long line of text");
}

TEST_F(ControlsTest, MultiLineLabelWrapsAndOneLineLabelDoesNot) {
    auto l = Label::create("one two three four five six seven eight");
    Size one = l->sizeThatFits({100, 0});
    l->setNumberOfLines(0);
    Size many = l->sizeThatFits({100, 0});
    EXPECT_GT(one.width, 100);
    EXPECT_LE(many.width, 100);
    EXPECT_GT(many.height, 2 * one.height);
}

TEST_F(ControlsTest, ImageContentModesPlaceTheImage) {
    Rect b(0, 0, 200, 100);
    Size img{50, 100};
    // Filling the view would take a scale of 4 across and 1 down. Fit uses the smaller, so 50 pt
    // are centred at x = (200 - 50) / 2 = 75. Fill uses the larger, which gives 200 by 400 at y =
    // (100 - 400) / 2 = -150. The unscaled modes share y = 0 because the image is as tall as the
    // view.
    struct Case {
        ContentMode mode;
        Rect expected;
    } cases[] = {
        {ContentMode::ScaleToFill, Rect(0, 0, 200, 100)},
        {ContentMode::ScaleAspectFit, Rect(75, 0, 50, 100)},
        {ContentMode::ScaleAspectFill, Rect(0, -150, 200, 400)},
        {ContentMode::Center, Rect(75, 0, 50, 100)},
        {ContentMode::BottomRight, Rect(150, 0, 50, 100)},
        {ContentMode::Left, Rect(0, 0, 50, 100)},
    };
    for (auto& c : cases)
        EXPECT_EQ(ImageView::rectForContentMode(c.mode, img, b), c.expected) << int(c.mode);
}

TEST_F(ControlsTest, ImageViewFlipsThroughAnimationImagesOnTheClock) {
    auto a = platform::graphics::Image::blank(2, 2), b = platform::graphics::Image::blank(2, 2);
    auto iv = ImageView::create(a);
    iv->animationImages = {a, b};
    // Two images share the 1.0 s, so each shows for 0.5 s and 0.6 s falls within the second.
    iv->animationDuration = 1.0;
    iv->animationRepeatCount = 1;
    iv->startAnimating();
    EXPECT_EQ(iv->displayedImage(), a);
    RunLoop::main().advance(0.6);
    EXPECT_EQ(iv->displayedImage(), b);
    RunLoop::main().advance(0.5);
    EXPECT_FALSE(iv->isAnimating());
    EXPECT_EQ(iv->displayedImage(), a); // back to the still image
}
