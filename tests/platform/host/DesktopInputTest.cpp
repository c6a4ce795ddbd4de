// The desktop's wheel and keys reach the app as the phone's own events would: the wheel
// scrolls the scroll view under the pointer, Ctrl + wheel pinches, Esc taps the top screen's
// back control (or an alert's cancel button), Ctrl+Z / Ctrl+Shift+Z tap Undo / Redo, Ctrl+Q
// quits, and the clipboard keys work in the field being edited.

#include "platform/host/DesktopInput.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/Pasteboard.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/platform/UiTestFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace hosttest {

using namespace platform::ui;
using platform::host::DesktopInput;
using platform::host::DesktopKey;
using platform::host::KeyModifiers;

namespace {

// A screen with a vertical list, a paging strip, a sideways strip, a pinch area, a text field, a text view
// and the controls desktop keys reach, each counting its presses.
class DesktopScreen : public ViewController {
public:
    std::map<std::string, int> presses;
    std::shared_ptr<ScrollView> list, pages, strip;
    std::shared_ptr<View> pinchArea;
    std::optional<double> pinchScale;
    std::shared_ptr<TextField> field;
    std::shared_ptr<TextView> textView;
    std::shared_ptr<Button> undo, redo;

    void viewDidLoad() override {
        auto root = view();
        list = ScrollView::create(Rect(0, 0, 390, 300));
        list->setContentSize({390, 2000});
        root->addSubview(list);
        pages = ScrollView::create(Rect(0, 300, 390, 100));
        pages->pagingEnabled = true;
        pages->setContentSize({390 * 3, 100});
        root->addSubview(pages);
        pinchArea = View::create(Rect(0, 400, 390, 150));
        auto pinch = PinchGestureRecognizer::create([this](PinchGestureRecognizer& g) {
            if (g.state() == GestureState::Ended) pinchScale = g.scale();
        });
        pinchArea->addGestureRecognizer(pinch);
        root->addSubview(pinchArea);
        field = TextField::create(Rect(20, 560, 300, 40));
        root->addSubview(field);
        textView = TextView::create(Rect(20, 610, 300, 80));
        root->addSubview(textView);
        addButton("btnBackPressed", Rect(0, 700, 60, 44));
        undo = addButton("undoButton", Rect(100, 700, 60, 44));
        redo = addButton("redoButton", Rect(200, 700, 60, 44));
        strip = ScrollView::create(Rect(0, 760, 390, 80));
        strip->setContentSize({1000, 80});
        root->addSubview(strip);
    }

private:
    std::shared_ptr<Button> addButton(const std::string& name, const Rect& frame) {
        auto button = Button::create(ButtonType::System, frame);
        button->setTitle(name);
        button->accessibilityIdentifier = name;
        button->addTarget([this, name](Control&) { ++presses[name]; }, ControlEventTouchUpInside);
        view()->addSubview(button);
        return button;
    }
};

class DesktopInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::foundation::RunLoop::main().reset();
        platform::foundation::RunLoop::main().useVirtualClock();
    }
    void TearDown() override {
        if (auto* r = Responder::currentFirstResponder()) r->resignFirstResponder();
        platform::foundation::RunLoop::main().reset();
    }
};

} // namespace

TEST_F(DesktopInputTest, WheelKeysAndClipboardReachTheScreen) {
    auto window = Window::create(Rect(0, 0, 390, 844));
    auto screen = std::make_shared<DesktopScreen>();
    auto nav = NavigationController::create(screen);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    std::string clipboard = "pasted";
    int quits = 0;
    DesktopInput input;
    input.readClipboard = [&] { return std::optional(clipboard); };
    input.writeClipboard = [&](const std::string& t) { clipboard = t; };
    input.quit = [&] { ++quits; };
    auto settle = [] { platform::foundation::RunLoop::main().advance(0.5); };
    const KeyModifiers ctrl{true, false}, ctrlShift{true, true}, shift{false, true}, none{};

    struct Case {
        const char* name;
        std::function<bool()> event;
        bool handled;
        std::function<void()> check;
    };
    const std::vector<Case> cases{
        {"wheel towards the user scrolls the list down",
         [&] {
             return input.wheel(*window, {100, 100}, 0, -2, none);
         },
         true, [&] { EXPECT_DOUBLE_EQ(screen->list->contentOffset().y, 2 * DesktopInput::kWheelStep); }},
        {"wheel away scrolls back, no further than the top",
         [&] {
             return input.wheel(*window, {100, 100}, 0, 10, none);
         },
         true, [&] { EXPECT_DOUBLE_EQ(screen->list->contentOffset().y, 0); }},
        {"at the top, wheel away has nothing to scroll",
         [&] {
             return input.wheel(*window, {100, 100}, 0, 1, none);
         },
         false, [] {}},
        {"a sideways scroll right over the paging strip turns one page on",
         [&] {
             return input.wheel(*window, {100, 350}, 0.3, 0, none);
         },
         true, [&] { EXPECT_DOUBLE_EQ(screen->pages->contentOffset().x, 390); }},
        {"a sideways scroll left turns it back",
         [&] {
             return input.wheel(*window, {100, 350}, -0.3, 0, none);
         },
         true, [&] { EXPECT_DOUBLE_EQ(screen->pages->contentOffset().x, 0); }},
        {"Shift + wheel towards the user over the list scrolls nothing (it only scrolls down)",
         [&] {
             return input.wheel(*window, {100, 100}, 0, -1, shift);
         },
         false, [&] { EXPECT_DOUBLE_EQ(screen->list->contentOffset().y, 0); }},
        {"Shift + wheel towards the user turns the strip a page to the right",
         [&] {
             return input.wheel(*window, {100, 350}, 0, -1, shift);
         },
         true, [&] { EXPECT_DOUBLE_EQ(screen->pages->contentOffset().x, 390); }},
        {"the plain wheel over a strip that only scrolls sideways scrolls it: towards the user, right",
         [&] {
             return input.wheel(*window, {100, 800}, 0, -2, none);
         },
         true, [&] { EXPECT_DOUBLE_EQ(screen->strip->contentOffset().x, 2 * DesktopInput::kWheelStep); }},
        {"and away from the user, back to the left",
         [&] {
             return input.wheel(*window, {100, 800}, 0, 1, none);
         },
         true, [&] { EXPECT_DOUBLE_EQ(screen->strip->contentOffset().x, DesktopInput::kWheelStep); }},
        {"a sideways scroll left over it scrolls it left, no further than its start",
         [&] {
             return input.wheel(*window, {100, 800}, -3, 0, none);
         },
         true, [&] { EXPECT_DOUBLE_EQ(screen->strip->contentOffset().x, 0); }},
        {"wheel over a view that does not scroll",
         [&] {
             return input.wheel(*window, {100, 450}, 0, -1, none);
         },
         false, [] {}},
        {"Ctrl + wheel away pinches open where the pointer is",
         [&] {
             return input.wheel(*window, {195, 475}, 0, 1, ctrl);
         },
         true,
         [&] {
             ASSERT_TRUE(screen->pinchScale);
             EXPECT_NEAR(*screen->pinchScale, DesktopInput::kPinchStep, 0.01);
         }},
        {"Esc taps the back control", [&] { return input.key(*window, DesktopKey::Escape, none); }, true,
         [&] { EXPECT_EQ(screen->presses["btnBackPressed"], 1); }},
        {"Ctrl+Z taps Undo", [&] { return input.key(*window, DesktopKey::Z, ctrl); }, true,
         [&] { EXPECT_EQ(screen->presses["undoButton"], 1); }},
        {"Ctrl+Shift+Z taps Redo", [&] { return input.key(*window, DesktopKey::Z, ctrlShift); }, true,
         [&] { EXPECT_EQ(screen->presses["redoButton"], 1); }},
        {"a disabled Undo is not pressed",
         [&] {
             screen->undo->setEnabled(false);
             return input.key(*window, DesktopKey::Z, ctrl);
         },
         false, [&] { EXPECT_EQ(screen->presses["undoButton"], 1); }},
        {"Z alone is typing, not undo", [&] { return input.key(*window, DesktopKey::Z, none); }, false,
         [] {}},
        {"Ctrl+V pastes into the field being edited",
         [&] {
             screen->field->becomeFirstResponder();
             screen->field->insertText("a ");
             return input.key(*window, DesktopKey::V, ctrl);
         },
         true, [&] { EXPECT_EQ(screen->field->text(), "a pasted"); }},
        {"Shift+Left twice selects the last two characters",
         [&] {
             input.key(*window, DesktopKey::Left, {false, true});
             return input.key(*window, DesktopKey::Left, {false, true});
         },
         true, [&] { EXPECT_EQ(screen->field->selectedText(), "ed"); }},
        {"Ctrl+C copies the selection",
         [&] {
             clipboard.clear();
             return input.key(*window, DesktopKey::C, ctrl);
         },
         true, [&] { EXPECT_EQ(clipboard, "ed"); }},
        {"typing replaces the selection",
         [&] {
             screen->field->insertText("ing");
             return true;
         },
         true, [&] { EXPECT_EQ(screen->field->text(), "a pasting"); }},
        {"Home, then Delete deletes the first character",
         [&] {
             input.key(*window, DesktopKey::Home, none);
             return input.key(*window, DesktopKey::Delete, none);
         },
         true, [&] { EXPECT_EQ(screen->field->text(), " pasting"); }},
        {"Right, Shift+End, and Ctrl+X cuts to the end",
         [&] {
             input.key(*window, DesktopKey::Right, none);
             input.key(*window, DesktopKey::End, {false, true});
             return input.key(*window, DesktopKey::X, ctrl);
         },
         true,
         [&] {
             EXPECT_EQ(clipboard, "pasting");
             EXPECT_EQ(screen->field->text(), " ");
         }},
        {"Ctrl+A selects all, Ctrl+X cuts it",
         [&] {
             input.key(*window, DesktopKey::A, ctrl);
             return input.key(*window, DesktopKey::X, ctrl);
         },
         true,
         [&] {
             EXPECT_EQ(clipboard, " ");
             EXPECT_EQ(screen->field->text(), "");
         }},
        {"a password never leaves its field: Ctrl+C and Ctrl+X leave the clipboard and the field",
         [&] {
             screen->field->secureTextEntry = true;
             screen->field->insertText("hunter2");
             input.key(*window, DesktopKey::A, ctrl);
             const bool copied = input.key(*window, DesktopKey::C, ctrl);
             const bool cut = input.key(*window, DesktopKey::X, ctrl);
             screen->field->secureTextEntry = false;
             return copied && cut;
         },
         true,
         [&] {
             EXPECT_EQ(clipboard, " ");
             EXPECT_EQ(screen->field->text(), "hunter2");
         }},
        {"in a text view, Up goes to the line above at the same column",
         [&] {
             screen->textView->becomeFirstResponder();
             screen->textView->insertText("first\nsecond");
             input.key(*window, DesktopKey::Left, none);
             input.key(*window, DesktopKey::Left, none);
             input.key(*window, DesktopKey::Up, none);
             screen->textView->insertText("|");
             return true;
         },
         true, [&] { EXPECT_EQ(screen->textView->text(), "firs|t\nsecond"); }},
        {"Ctrl+A, Ctrl+X in a text view cuts its text",
         [&] {
             input.key(*window, DesktopKey::A, ctrl);
             return input.key(*window, DesktopKey::X, ctrl);
         },
         true,
         [&] {
             EXPECT_EQ(clipboard, "firs|t\nsecond");
             EXPECT_EQ(screen->textView->text(), "");
         }},
        {"arrows outside a field mean nothing",
         [&] {
             screen->textView->resignFirstResponder();
             return input.key(*window, DesktopKey::Left, none);
         },
         false, [] {}},
        {"Ctrl+Q quits as the window's close does", [&] { return input.key(*window, DesktopKey::Q, ctrl); },
         true, [&] { EXPECT_EQ(quits, 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.event(), c.handled);
        settle();
        c.check();
    }
}

// A strip of rows inside a list, as the shop lays out its catalogue: the wheel scrolls the
// innermost scroll view that can still move along it, and the one around it once that one is at
// its end, so the page never sticks under the pointer.
TEST_F(DesktopInputTest, TheWheelPassesToTheScrollViewAroundOnceTheInnerOneIsAtItsEnd) {
    auto window = Window::create(Rect(0, 0, 390, 844));
    auto screen = std::make_shared<ViewController>();
    window->setRootViewController(NavigationController::create(screen));
    window->makeKeyAndVisible();
    auto list = ScrollView::create(Rect(0, 0, 390, 844));
    list->setContentSize({390, 3000});
    screen->view()->addSubview(list);
    auto shelf = ScrollView::create(Rect(0, 100, 390, 120)); // scrolls sideways only
    shelf->setContentSize({600, 120});
    list->addSubview(shelf);
    auto inner = ScrollView::create(Rect(0, 300, 390, 200)); // scrolls down, like its list
    inner->setContentSize({390, 500});
    list->addSubview(inner);
    window->layoutIfNeeded();
    DesktopInput input;
    const double step = DesktopInput::kWheelStep;

    // Towards the user over the shelf: the shelf goes right while it can, then the list down.
    ASSERT_TRUE(input.wheel(*window, {100, 150}, 0, -1, {}));
    EXPECT_DOUBLE_EQ(shelf->contentOffset().x, step);
    EXPECT_DOUBLE_EQ(list->contentOffset().y, 0);
    shelf->setContentOffset(shelf->maximumContentOffset());
    ASSERT_TRUE(input.wheel(*window, {100, 150}, 0, -1, {}));
    EXPECT_DOUBLE_EQ(list->contentOffset().y, step) << "the shelf at its end passes the wheel on";
    list->setContentOffset({0, 0});

    // The inner list at its bottom: the wheel scrolls the list around it.
    inner->setContentOffset(inner->maximumContentOffset());
    ASSERT_TRUE(input.wheel(*window, {100, 400}, 0, -2, {}));
    EXPECT_DOUBLE_EQ(list->contentOffset().y, 2 * step);
    EXPECT_DOUBLE_EQ(inner->contentOffset().y, inner->maximumContentOffset().y);
}

// Esc and Ctrl+Z reach a control under a transparent view of its own screen by sending its
// action, but never a control another screen lies over: a screen laid over it as a child, or
// a container's overlay above the whole screen.
TEST_F(DesktopInputTest, KeysReachAControlUnderItsOwnScreensViewButNotUnderAnotherScreen) {
    enum class Cover { OwnTransparentView, ChildScreen, ContainerOverlay };
    const struct {
        const char* name;
        Cover cover;
        bool reached;
    } cases[] = {
        {"a transparent view of its own screen", Cover::OwnTransparentView, true},
        {"another screen laid over it as a child", Cover::ChildScreen, false},
        {"an overlay of the navigation controller", Cover::ContainerOverlay, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = Window::create(Rect(0, 0, 390, 844));
        auto screen = std::make_shared<DesktopScreen>();
        auto nav = NavigationController::create(screen);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        // Each cover takes touches over the whole window, as a sheet or a catcher does.
        auto cover = View::create(window->bounds());
        std::shared_ptr<ViewController> overlayScreen;
        switch (c.cover) {
        case Cover::OwnTransparentView:
            screen->view()->addSubview(cover);
            break;
        case Cover::ChildScreen:
            overlayScreen = std::make_shared<ViewController>();
            screen->addChildViewController(overlayScreen);
            overlayScreen->view()->setFrame(window->bounds());
            screen->view()->addSubview(overlayScreen->view());
            overlayScreen->didMoveToParentViewController(screen.get());
            break;
        case Cover::ContainerOverlay:
            nav->view()->addSubview(cover);
            break;
        }
        window->layoutIfNeeded();
        DesktopInput input;
        EXPECT_EQ(input.key(*window, DesktopKey::Escape, {}), c.reached);
        EXPECT_EQ(input.key(*window, DesktopKey::Z, {true, false}), c.reached);
        platform::foundation::RunLoop::main().advance(0.5);
        EXPECT_EQ(screen->presses["btnBackPressed"], c.reached ? 1 : 0);
        EXPECT_EQ(screen->presses["undoButton"], c.reached ? 1 : 0);
    }
}

// Esc finds a screen's close under the names screens give it, in its own view or as an item of
// the bar of the stack it is on.
TEST_F(DesktopInputTest, EscFindsACloseInTheScreensViewOrItsStacksBar) {
    const struct {
        const char* name;
        const char* identifier;
        bool inBar;
    } cases[] = {
        {"a cross named with two decorations", "crossBtnPressed", false},
        {"a done named with two decorations", "doneBtnPressed", false},
        {"a close among the bar's items", "btnCrossPressed", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = Window::create(Rect(0, 0, 390, 844));
        auto screen = std::make_shared<ViewController>();
        auto nav = NavigationController::create(screen);
        int presses = 0;
        auto button = Button::create(ButtonType::System, Rect(20, 100, 80, 30));
        button->setTitle("Close");
        button->accessibilityIdentifier = c.identifier;
        button->addTarget([&](Control&) { ++presses; }, ControlEventTouchUpInside);
        if (c.inBar)
            screen->navigationItem().rightBarButtonItems = {button};
        else
            screen->view()->addSubview(button);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        nav->setNavigationBarHidden(false);
        window->layoutIfNeeded();
        const bool isDone = std::string(c.identifier).rfind("done", 0) == 0;
        EXPECT_EQ(DesktopInput::actionControl(*window, {isDone ? "done" : "cross"}), button);
        if (!isDone) {
            EXPECT_TRUE(DesktopInput().key(*window, DesktopKey::Escape, {}));
            EXPECT_EQ(presses, 1);
        }
    }
}

// Esc answers an alert with its cancel button (or a plain one that says Cancel, beside a destructive
// one), Return with its preferred one; an alert with one button takes either key on it; Esc closes
// a notice without buttons; the screen under the alert is never reached.
TEST_F(DesktopInputTest, EscAndReturnAnswerAnAlertWithItsCancelPreferredOrOnlyButton) {
    enum Actions { None, OkOnly, OkAndCancel, OkPreferredAndCancel, TwoPlain, PlainCancelAndDiscard };
    const struct {
        const char* name;
        Actions actions;
        DesktopKey key;
        const char* pressed; // nullptr: the key means nothing here; "": it closes, choosing nothing
    } cases[] = {
        {"Esc on Ok and Cancel", OkAndCancel, DesktopKey::Escape, "Cancel"},
        {"Esc on Ok alone", OkOnly, DesktopKey::Escape, "Ok"},
        {"Esc on two buttons, none a cancel", TwoPlain, DesktopKey::Escape, nullptr},
        {"Esc on a plain Cancel beside Discard", PlainCancelAndDiscard, DesktopKey::Escape, "Cancel"},
        {"Esc on a notice without buttons", None, DesktopKey::Escape, ""},
        {"Return on a notice without buttons", None, DesktopKey::Return, nullptr},
        {"Return on Ok alone", OkOnly, DesktopKey::Return, "Ok"},
        {"Return on a preferred Ok and Cancel", OkPreferredAndCancel, DesktopKey::Return, "Ok"},
        {"Return on Ok and Cancel, none preferred", OkAndCancel, DesktopKey::Return, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = Window::create(Rect(0, 0, 390, 844));
        auto screen = std::make_shared<DesktopScreen>();
        window->setRootViewController(NavigationController::create(screen));
        window->makeKeyAndVisible();
        std::vector<std::string> chosen;
        auto alert = AlertController::create("Title", "Message");
        auto add = [&](const char* title, AlertActionStyle style) {
            auto action = AlertAction::create(title, style,
                                              [&chosen, title](AlertAction&) { chosen.push_back(title); });
            alert->addAction(action);
            return action;
        };
        auto ok = c.actions == None ? nullptr : add("Ok", AlertActionStyle::Default);
        if (c.actions == OkAndCancel || c.actions == OkPreferredAndCancel)
            add("Cancel", AlertActionStyle::Cancel);
        if (c.actions == TwoPlain) add("Later", AlertActionStyle::Default);
        if (c.actions == PlainCancelAndDiscard) {
            add("Cancel", AlertActionStyle::Default);
            add("Discard", AlertActionStyle::Destructive);
        }
        if (c.actions == OkPreferredAndCancel) alert->preferredAction = ok;
        screen->presentViewController(alert, false);
        platform::foundation::RunLoop::main().advance(0.5);
        window->layoutIfNeeded();
        DesktopInput input;
        EXPECT_EQ(input.key(*window, c.key, {}), c.pressed != nullptr);
        platform::foundation::RunLoop::main().advance(0.5);
        EXPECT_EQ(chosen,
                  c.pressed && *c.pressed ? std::vector<std::string>{c.pressed} : std::vector<std::string>{});
        EXPECT_EQ(screen->presses["btnBackPressed"], 0);
        EXPECT_EQ(window->rootViewController()->presentedViewController() == nullptr, c.pressed != nullptr);
    }
}

// With a desktop clipboard attached, text copied in the app reaches it and text another
// program put there is what the app pastes; pictures stay in the app.
TEST_F(DesktopInputTest, PasteboardTextGoesThroughTheDesktopClipboard) {
    using platform::services::Pasteboard;
    Pasteboard board;
    std::optional<std::string> desktop;
    int writes = 0;
    board.setDesktopClipboard({[&] { return desktop; },
                               [&](const std::string& t) {
                                   desktop = t;
                                   ++writes;
                               }});
    board.setString("from the app");
    EXPECT_EQ(desktop, "from the app");
    EXPECT_EQ(board.string(), "from the app");
    desktop = "from another program";
    EXPECT_EQ(board.string(), "from another program");
    board.setImageData(platform::foundation::Data{1, 2, 3});
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(board.hasImages());
    board.setDesktopClipboard({});
    board.setString("in memory");
    EXPECT_EQ(desktop, "from another program");
    EXPECT_EQ(board.string(), "in memory");
}

namespace {

// What a rendered band of a window shows, column by column: the text's ink (dark), the
// insertion point (pure red, the tint), and a selection (the red wash over white).
struct Band {
    std::vector<std::pair<int, int>> ink; // runs of columns with ink: the separate glyphs
    std::set<int> caret, highlight;
};

Band readBand(const platform::graphics::ImagePtr& img, const Rect& area) {
    Band band;
    int inkStart = -1;
    for (int x = int(area.minX()); x < int(area.maxX()); ++x) {
        bool ink = false;
        for (int y = int(area.minY()); y < int(area.maxY()); ++y) {
            const uitest::Pixel p = uitest::pixelAt(img, x, y);
            ink |= p.r < 90 && p.g < 90 && p.b < 90;
            if (p.r > 200 && p.g < 60 && p.b < 60) band.caret.insert(x);
            if (p.r > 240 && p.g > 150 && p.g < 205 && std::abs(p.g - p.b) < 10) band.highlight.insert(x);
        }
        if (ink && inkStart < 0) inkStart = x;
        if (!ink && inkStart >= 0) {
            band.ink.emplace_back(inkStart, x - 1);
            inkStart = -1;
        }
    }
    return band;
}

// Which glyphs (runs of ink) have the highlight in their columns.
std::vector<bool> highlightedGlyphs(const Band& band, const std::vector<std::pair<int, int>>& glyphs) {
    std::vector<bool> out;
    for (const auto& [from, to] : glyphs) {
        bool any = false;
        for (int x = from; x <= to; ++x)
            any |= band.highlight.count(x) > 0;
        out.push_back(any);
    }
    return out;
}

} // namespace

// The keys move the field's insertion point and select; the rendered window shows the bar
// where typing would go and a highlight over the selected glyphs only, in the field and in
// the multi-line view.
TEST_F(DesktopInputTest, InsertionPointAndSelectionAreDrawnWhereTheKeysPutThem) {
    auto window = Window::create(Rect(0, 0, 390, 300));
    window->setScreenScale(1);
    window->setBackgroundColor(Color::white());
    window->tintColor = Color(1, 0, 0, 1);
    auto field = TextField::create(Rect(20, 20, 300, 40));
    field->font = Font::systemFont(24);
    field->setText("x x x x");
    auto view = TextView::create(Rect(20, 100, 300, 100));
    view->font = Font::systemFont(24);
    window->addSubview(field);
    window->addSubview(view);
    window->makeKeyAndVisible();
    DesktopInput input;
    const KeyModifiers none{}, shift{false, true}, ctrl{true, false};

    // The glyphs as drawn before editing: four separate runs of ink, no bar, no highlight.
    const Rect fieldBand(20, 20, 300, 40);
    const Band before = readBand(window->renderImage(), fieldBand);
    ASSERT_EQ(before.ink.size(), 4u);
    EXPECT_TRUE(before.caret.empty());
    const auto& glyphs = before.ink;
    ASSERT_TRUE(field->becomeFirstResponder());

    struct Case {
        const char* name;
        std::vector<std::pair<DesktopKey, KeyModifiers>> keys;
        // Columns the whole bar lies within (it may touch a glyph's faint edge).
        std::optional<std::pair<int, int>> caretBetween;
        std::vector<bool> highlighted; // per glyph; empty: no highlight at all
    };
    const int last = glyphs[3].second;
    const std::vector<Case> cases{
        {"editing starts at the end", {}, std::pair(last, last + 8), {}},
        {"Home puts it before the first glyph",
         {{DesktopKey::Home, none}},
         std::pair(glyphs[0].first - 6, glyphs[0].first + 1),
         {}},
        {"two Rights: between the first and second glyphs",
         {{DesktopKey::Right, none}, {DesktopKey::Right, none}},
         std::pair(glyphs[0].second, glyphs[1].first),
         {}},
        {"End: after the last glyph", {{DesktopKey::End, none}}, std::pair(last, last + 8), {}},
        {"Left: between the third and fourth",
         {{DesktopKey::Left, none}},
         std::pair(glyphs[2].second, glyphs[3].first),
         {}},
        {"End, Shift+Left selects the last glyph, the bar gives way",
         {{DesktopKey::End, none}, {DesktopKey::Left, shift}},
         std::nullopt,
         {false, false, false, true}},
        {"Shift+Left twice more reaches over the third",
         {{DesktopKey::Left, shift}, {DesktopKey::Left, shift}},
         std::nullopt,
         {false, false, true, true}},
        {"Ctrl+A selects them all", {{DesktopKey::A, ctrl}}, std::nullopt, {true, true, true, true}},
        {"Home drops the selection",
         {{DesktopKey::Home, none}},
         std::pair(glyphs[0].first - 6, glyphs[0].first + 1),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [key, modifiers] : c.keys)
            EXPECT_TRUE(input.key(*window, key, modifiers));
        const Band band = readBand(window->renderImage(), fieldBand);
        if (c.caretBetween) {
            ASSERT_FALSE(band.caret.empty());
            EXPECT_GE(*band.caret.begin(), c.caretBetween->first);
            EXPECT_LE(*band.caret.rbegin(), c.caretBetween->second);
            // No selection shows: the only washed columns are the bar's soft edges.
            for (int x : band.highlight)
                EXPECT_TRUE(band.caret.count(x - 1) || band.caret.count(x + 1)) << "washed column " << x;
            continue;
        }
        EXPECT_TRUE(band.caret.empty());
        EXPECT_EQ(band.ink, glyphs) << "the text stays where it was";
        EXPECT_EQ(highlightedGlyphs(band, glyphs), c.highlighted);
        // The highlight spans the selected glyphs and stops short of the next unselected one.
        const auto first =
            std::find(c.highlighted.begin(), c.highlighted.end(), true) - c.highlighted.begin();
        ASSERT_FALSE(band.highlight.empty());
        EXPECT_LE(*band.highlight.begin(), glyphs[first].first);
        EXPECT_GE(*band.highlight.rbegin(), last);
        if (first > 0) {
            EXPECT_GT(*band.highlight.begin(), glyphs[first - 1].second);
        }
    }

    // The view: two lines; the selection from the middle of the first line to the end covers
    // the first line's second glyph and both of the second line's.
    ASSERT_TRUE(view->becomeFirstResponder());
    view->insertText("x x\nx x");
    const Rect viewBand(20, 100, 300, 100);
    auto img = window->renderImage();
    const Band unselected = readBand(img, viewBand);
    EXPECT_EQ(highlightedGlyphs(unselected, unselected.ink), std::vector<bool>(unselected.ink.size(), false));
    EXPECT_TRUE(input.key(*window, DesktopKey::Left, shift));
    EXPECT_TRUE(input.key(*window, DesktopKey::Left, shift));
    EXPECT_TRUE(input.key(*window, DesktopKey::Up, shift));
    EXPECT_EQ(view->selectedText(), " x\nx x");
    img = window->renderImage();
    // The lines' bands: the rows with ink, split where a blank row parts them.
    std::vector<std::pair<int, int>> rows;
    for (int y = 100; y < 200; ++y) {
        bool ink = false;
        for (int x = 20; x < 320 && !ink; ++x) {
            const uitest::Pixel p = uitest::pixelAt(img, x, y);
            ink = p.r < 90 && p.g < 90 && p.b < 90;
        }
        if (ink && (rows.empty() || rows.back().second != y - 1))
            rows.emplace_back(y, y);
        else if (ink)
            rows.back().second = y;
    }
    ASSERT_EQ(rows.size(), 2u);
    const Band line1 = readBand(img, Rect(20, rows[0].first, 300, rows[0].second - rows[0].first + 1));
    const Band line2 = readBand(img, Rect(20, rows[1].first, 300, rows[1].second - rows[1].first + 1));
    ASSERT_EQ(line1.ink.size(), 2u);
    ASSERT_EQ(line2.ink.size(), 2u);
    EXPECT_EQ(highlightedGlyphs(line1, line1.ink), (std::vector<bool>{false, true}));
    EXPECT_EQ(highlightedGlyphs(line2, line2.ink), (std::vector<bool>{true, true}));
    EXPECT_TRUE(line1.caret.empty() && line2.caret.empty());

    // A secure field draws a dot for each character, multi-byte ones too: one Left puts the
    // bar between the second and the last dot.
    auto secure = TextField::create(Rect(20, 220, 300, 40));
    secure->font = Font::systemFont(24);
    secure->secureTextEntry = true;
    secure->setText("a\xC3\xA9\xE2\x82\xAC"); // "aé€"
    window->addSubview(secure);
    const Rect secureBand(20, 220, 300, 40);
    ASSERT_TRUE(secure->becomeFirstResponder());
    const Band dots = readBand(window->renderImage(), secureBand);
    ASSERT_EQ(dots.ink.size(), 3u);
    EXPECT_TRUE(input.key(*window, DesktopKey::Left, none));
    const Band moved = readBand(window->renderImage(), secureBand);
    ASSERT_FALSE(moved.caret.empty());
    EXPECT_GE(*moved.caret.begin(), dots.ink[1].second);
    EXPECT_LE(*moved.caret.rbegin(), dots.ink[2].first);
    ASSERT_TRUE(secure->resignFirstResponder());

    // A text too long for its field scrolls while edited: Home brings its first glyph into
    // sight with the bar before it, End its last with the bar after it; never an ellipsis.
    auto narrow = TextField::create(Rect(20, 260, 100, 40));
    narrow->font = Font::systemFont(24);
    narrow->setText("x x x x x x x x x x");
    window->addSubview(narrow);
    const Rect narrowBand(20, 260, 100, 40);
    ASSERT_TRUE(narrow->becomeFirstResponder());
    auto xWidth = [](const std::pair<int, int>& run) { return run.second - run.first + 1; };
    for (const auto& [key, atStart] :
         {std::pair(DesktopKey::Home, true), std::pair(DesktopKey::End, false)}) {
        SCOPED_TRACE(atStart ? "Home" : "End");
        EXPECT_TRUE(input.key(*window, key, none));
        const Band band = readBand(window->renderImage(), narrowBand);
        ASSERT_GE(band.ink.size(), 4u);
        ASSERT_FALSE(band.caret.empty());
        // Every whole glyph in sight is an "x" as wide as the field's first one was.
        for (std::size_t i = 1; i + 1 < band.ink.size(); ++i)
            EXPECT_NEAR(xWidth(band.ink[i]), xWidth(glyphs[0]), 1) << "glyph " << i;
        if (atStart) {
            EXPECT_LE(*band.caret.rbegin(), band.ink.front().first + 1);
            EXPECT_NEAR(xWidth(band.ink.front()), xWidth(glyphs[0]), 1) << "the first glyph whole";
        } else {
            EXPECT_GE(*band.caret.begin(), band.ink.back().second);
            EXPECT_NEAR(xWidth(band.ink.back()), xWidth(glyphs[0]), 1) << "the last glyph whole";
        }
    }
}

} // namespace hosttest
