/*
 * Runs a text entry screen: it builds its controls in code, holds the text to a character limit,
 * shrinks the font until the text fits above the keyboard, and reports the outcome to a delegate.
 * Text changes and layout passes both end in the same font fit, because either can change what
 * fits. Keyboard notifications only store a height and start such a layout pass. The initial text
 * and switch state are copied into the controls when the view loads, and Done reads them back from
 * there.
 */
#include "text/TextInputViewController.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Graphemes.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextDrawing.h"
#include "ui/ImageEffects.h"

#include <algorithm>
#include <cmath>

#include <cctype>

namespace tintora {

namespace ui = platform::ui;

// Cuts by graphemes rather than bytes, so a character built from several code points is kept or
// dropped whole.
std::string TextInputViewController::limitedText(const std::string& text) {
    return platform::graphics::Graphemes::prefix(text, kMaxCharacters);
}

// The loop variable is unsigned because isspace is undefined for negative values, which plain char
// can give for non-ASCII bytes.
bool TextInputViewController::hasContent(const std::string& text) {
    for (unsigned char c : text)
        if (!std::isspace(c)) return true;
    return false;
}

void TextInputViewController::viewDidLoad() {
    auto root = view();
    // Opaque: the editor stays behind this screen (presented over the full screen), and at
    // any transparency its buttons and panels show through as ghosts of controls that do
    // not answer here.
    root->setBackgroundColor(ui::Color(0, 0, 0, 1));
    // The callbacks below capture this weak pointer. A strong one, held by a button that the
    // controller itself holds, would form a cycle and keep both alive. shared_from_this also needs
    // the controller to be owned by a shared pointer already.
    std::weak_ptr<TextInputViewController> weak =
        std::static_pointer_cast<TextInputViewController>(shared_from_this());
    textView = ui::TextView::create();
    textView->accessibilityIdentifier = "textInputView";
    textView->setText(m_text);
    // textViewDidChange compares each change with the text shown before it, so this starts out
    // equal to what the view holds.
    m_shownText = m_text;
    textView->setBackgroundColor(ui::Color::clear());
    textView->textColor = ui::Color::white();
    textView->cursorColor = ui::Color::white();
    textView->keyboardAppearance = ui::KeyboardAppearance::Dark;
    textView->keyboardType = ui::KeyboardType::ASCIICapable;
    textView->font =
        platform::graphics::Font::systemFont(kTextFontSize, platform::graphics::FontWeight::Semibold);
    root->addSubview(textView);
    // A hidden measuring aid. It keeps the starting font while the text view's own font shrinks,
    // which lets adjustFontSize begin from full size each time and enlarge the text again after a
    // deletion. It copies the text view's font, so that has to be set first.
    lblTextFontDetector = ui::Label::create();
    lblTextFontDetector->accessibilityIdentifier = "lblTextFontDetector";
    lblTextFontDetector->setFont(textView->font);
    lblTextFontDetector->setNumberOfLines(1);
    lblTextFontDetector->adjustsFontSizeToFitWidth = true;
    lblTextFontDetector->minimumScaleFactor = kMinimumTextFontScale;
    lblTextFontDetector->setHidden(true);
    root->addSubview(lblTextFontDetector);
    auto makeButton = [&](const std::string& title, const std::string& id,
                          std::function<void(TextInputViewController&)> fn) {
        auto b = ui::Button::create(ui::ButtonType::Custom);
        b->setTitle(title);
        b->setTitleColor(ui::Color::white());
        b->setFont(platform::graphics::Font::systemFont(16, platform::graphics::FontWeight::Semibold));
        b->accessibilityIdentifier = id;
        // The handler outlives this method, so it holds copies of fn and the weak pointer instead
        // of references. The locked pointer keeps the controller alive until fn returns, even when
        // fn dismisses the screen.
        b->addTarget(
            [weak, fn](ui::Control&) {
                if (auto self = weak.lock()) fn(*self);
            },
            ui::ControlEventTouchUpInside);
        root->addSubview(b);
        return b;
    };
    btnCancel =
        makeButton("Cancel", "btnTextCancel", [](TextInputViewController& vc) { vc.btnCancelPressed(); });
    btnDone =
        makeButton("Done", "btnTextInputDone", [](TextInputViewController& vc) { vc.btnDonePressed(); });
    const char* outlets[3] = {"btnAlignmentLeft", "btnAlignmentCenter", "btnAlignmentRight"};
    // The index is both the button's place in the array and the alignment number it sets; it is
    // captured by value so that each button keeps its own.
    for (int i = 0; i < 3; ++i)
        m_alignButtons[i] = makeButton(
            "", outlets[i], [i](TextInputViewController& vc) { vc.setTextAlignmentWithAlignment(i); });
    autoLineBreakView = ui::View::create(ui::Rect(0, 0, 51, 31));
    autoLineBreakView->accessibilityIdentifier = "autoLineBreakView";
    root->addSubview(autoLineBreakView);
    autoLineBreakSwitch = ui::Switch::create();
    autoLineBreakSwitch->accessibilityIdentifier = "autoLineBreakSwitch";
    autoLineBreakSwitch->accessibilityLabel = kAutoLineBreakTitle;
    lblAutoLineBreak = ui::Label::create(kAutoLineBreakTitle);
    lblAutoLineBreak->accessibilityIdentifier = "lblAutoLineBreak";
    lblAutoLineBreak->setTextColor(ui::Color::white());
    lblAutoLineBreak->setFont(platform::graphics::Font::systemFont(14));
    lblAutoLineBreak->setTextAlignment(ui::TextAlignment::Right);
    root->addSubview(lblAutoLineBreak);
    autoLineBreakSwitch->setOn(m_autoLineBreak);
    autoLineBreakView->addSubview(autoLineBreakSwitch);
    textView->delegate = std::static_pointer_cast<ui::TextViewDelegate>(
        std::static_pointer_cast<TextInputViewController>(shared_from_this()));
    // Comes after the buttons and the text view are made: it skips whichever is null, so an
    // earlier call would leave them without image or alignment.
    setTextAlignmentWithAlignment(m_alignment);
    adjustFontSize(*textView, textView->text());

    auto& center = platform::foundation::NotificationCenter::defaultCenter();
    // Wraps a member function so that a notification arriving after the controller is gone is
    // ignored.
    auto observe = [&](const char* name,
                       void (TextInputViewController::*handler)(const platform::foundation::Notification&)) {
        return center.addObserver(name, nullptr,
                                  [weak, handler](const platform::foundation::Notification& n) {
                                      if (auto self = weak.lock()) ((*self).*handler)(n);
                                  });
    };
    m_willShow = observe(ui::KeyboardInfo::WillShowNotification,
                         &TextInputViewController::adjustKeyboardFrameWhenAppearingWithNotification);
    m_willHide = observe(ui::KeyboardInfo::WillHideNotification,
                         &TextInputViewController::keyboardHiddenFinishedWithNotification);
    m_didHide = observe(ui::KeyboardInfo::DidHideNotification,
                        &TextInputViewController::adjustKeyboardFrameWhenHidingWithNotification);
}

// The early return absorbs repeats: both hide notifications ask for a height of 0, and once the
// first has been applied the second has nothing left to animate.
void TextInputViewController::animateKeyboardSpace(double height) {
    if (constraintKeyboardHeight == height) return;
    std::weak_ptr<TextInputViewController> weak =
        std::static_pointer_cast<TextInputViewController>(shared_from_this());
    ui::View::animateWithDuration(0.3, [weak, height] {
        auto self = weak.lock();
        if (!self || !self->isViewLoaded()) return;
        // The height changes and the layout is forced inside the animation block, so the new
        // frames are part of the animation; a layout left for later would make them jump.
        self->constraintKeyboardHeight = height;
        self->view()->setNeedsLayout();
        self->view()->layoutIfNeeded();
    });
}

void TextInputViewController::adjustKeyboardFrameWhenAppearingWithNotification(
    const platform::foundation::Notification& n) {
    // Uses the frame the keyboard will have at the end of its own animation. A notification
    // without readable keyboard data leaves the height as it is.
    if (auto info = ui::KeyboardInfo::from(n)) animateKeyboardSpace(info->frameEnd.height());
}

void TextInputViewController::keyboardHiddenFinishedWithNotification(
    const platform::foundation::Notification&) {
    // The keyboard can go away without Done or Cancel being pressed, so the focus is given up here
    // as well.
    if (textView) textView->resignFirstResponder();
    animateKeyboardSpace(0);
}

void TextInputViewController::adjustKeyboardFrameWhenHidingWithNotification(
    const platform::foundation::Notification&) {
    if (textView) textView->resignFirstResponder();
    animateKeyboardSpace(0);
}

// The chosen names do not share one suffix, so they are listed instead of being built from the
// plain ones. A number outside 0 to 2 gives an empty name and does not reach the tables.
const char* TextInputViewController::alignmentImageName(std::int64_t alignment, bool chosen) {
    static const char* const plain[3] = {"text_align_left", "text_align_center", "text_align_right"};
    static const char* const picked[3] = {"text_align_left_on", "text_align_center_1", "text_align_right_1"};
    if (alignment < 0 || alignment > 2) return "";
    return chosen ? picked[alignment] : plain[alignment];
}

// Stores the number as given, even one with no button, because btnDonePressed reports it to the
// delegate. Outside 0 to 4 the text view falls back to centred text.
void TextInputViewController::setTextAlignmentWithAlignment(std::int64_t alignment) {
    m_alignment = alignment;
    for (int k = 0; k < 3; ++k) {
        if (!m_alignButtons[k]) continue;
        m_alignButtons[k]->setImage(ImageEffects::vrn_imageWithName(alignmentImageName(k, k == alignment),
                                                                    platform::foundation::Bundle::main()));
    }
    // The platform's numbering: 3 justified, 4 natural; those leave every button plain.
    static const ui::TextAlignment kAlignments[5] = {ui::TextAlignment::Left, ui::TextAlignment::Center,
                                                     ui::TextAlignment::Right, ui::TextAlignment::Justified,
                                                     ui::TextAlignment::Natural};
    if (textView)
        textView->textAlignment =
            alignment >= 0 && alignment < 5 ? kAlignments[alignment] : ui::TextAlignment::Center;
}

void TextInputViewController::textViewDidChange(ui::TextView* tv) {
    if (!tv) return;
    // Whatever arrives (typing or a paste), at most the limit stays; the cut-off part is not
    // kept anywhere it could come back from. A keyboard sends a skin tone, a joiner or a
    // keycap mark after the character it belongs to: once that character was dropped at the
    // limit, what would join it goes too, or it would hang on the last character kept (a
    // stray skin tone the count does not see).
    const std::string& now = tv->text();
    const bool over = platform::graphics::Graphemes::count(now) > kMaxCharacters;
    std::string kept = over ? limitedText(now) : now;
    // Catches what arrives at the end of an already full text. Say the text is full and a
    // thumbs-up is dropped: its skin tone then comes as a separate change, which may not raise the
    // count, so the count alone would let it through. As the new text merely extends the full one
    // after a drop, the old text is restored exactly.
    if ((over || m_droppedAtLimit) && kept.size() > m_shownText.size() && kept.starts_with(m_shownText) &&
        platform::graphics::Graphemes::count(m_shownText) == kMaxCharacters)
        kept = m_shownText;
    // Remembers the loss for the next change. The first change that is kept whole, such as a
    // deletion, resets it, and from then on marks may join the last character again.
    m_droppedAtLimit = kept != now;
    if (m_droppedAtLimit) {
        tv->setText(kept);
        tv->clearUndoHistory();
        // The user is told, or the cut text would look like a fault of the keyboard.
        if (auto root = view()) {
            // Removes a notice that is still up, so that typing on at the limit shows one fresh
            // notice instead of a growing stack.
            if (auto shown = root->viewWithIdentifier("textLimitReached")) shown->removeFromSuperview();
            auto hud = ui::ProgressHUD::create(root.get(), kLimitReachedText);
            hud->setMode(ui::ProgressHUDMode::Text);
            hud->accessibilityIdentifier = "textLimitReached";
            hud->userInteractionEnabled = false; // typing goes on underneath
            root->addSubview(hud);
            hud->showAnimated(true);
            hud->hideAnimated(true, kLimitReachedDuration);
        }
    }
    // Read back after any shortening, so the next change is compared with what the view really
    // holds.
    m_shownText = tv->text();
    adjustFontSize(*tv, tv->text());
    // The text grew or shrank: it is centred anew, or its lines would run off the bottom.
    tv->centerTextVertically();
}

// Goes down in whole points until the text fits on one line or the minimum is reached. The size is
// tested before each step, so the last step may pass a fractional minimum: from 20 with a minimum
// of 9.5, a long text ends at 9.
double TextInputViewController::adjustedFontSize(const ui::Label& label) {
    const double start = label.font().pointSize();
    if (!label.adjustsFontSizeToFitWidth) return start;
    const double minimum = label.minimumScaleFactor * start;
    const double width = label.bounds().width();
    double size = start;
    while (ui::TextDrawing::measure(label.text(), label.font().withSize(size)).width > width &&
           size > minimum)
        size -= 1;
    return size;
}

// Fits in two passes: the first shrinks by the total length of the text, the second goes on from
// that size by its wrapped height. The result depends on the current bounds, so it has to run
// again whenever the frame changes.
void TextInputViewController::adjustFontSize(ui::TextView& tv, const std::string& text) {
    if (!lblTextFontDetector) return;
    // The label stands for the whole text area laid end to end: its width is that of as
    // many lines of the starting font as the area holds.
    const auto start = lblTextFontDetector->font();
    const double lineHeight = std::max(1.0, ui::TextDrawing::measure("Ag", start).height);
    const double innerWidth = tv.bounds().width() - tv.textContainerInset.left - tv.textContainerInset.right;
    const double innerHeight =
        tv.bounds().height() - tv.textContainerInset.top - tv.textContainerInset.bottom;
    const double lines = std::max(1.0, std::floor(innerHeight / lineHeight));
    // For an inner area of 300 by 200 and a line height of 24, 8 lines fit, so the label becomes
    // 2400 wide. The lower limits of 1 keep the width positive while the view has no real frame
    // yet; the later layout pass fits the text again.
    lblTextFontDetector->setFrame(ui::Rect(0, 0, std::max(1.0, innerWidth) * lines, lineHeight));
    lblTextFontDetector->setText(text);
    double size = adjustedFontSize(*lblTextFontDetector);
    // Short lines of their own (line breaks) take room the one-line measure does not see:
    // the text wrapped as the view shows it decides as well.
    const double minimum = start.pointSize() * kMinimumTextFontScale;
    // Tests the size after the step, so this pass does not go below the minimum.
    while (size - 1 >= minimum &&
           ui::TextDrawing::measure(text, tv.font.withSize(size), std::max(1.0, innerWidth)).height >
               innerHeight)
        size -= 1;
    // This runs for every text change and layout pass, so an unchanged size skips the font change
    // and the redraw.
    if (size != tv.font.pointSize()) {
        tv.font = tv.font.withSize(size);
        tv.setNeedsDisplay();
    }
}

void TextInputViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (!textView) return;
    textView->becomeFirstResponder();
    textView->centerTextVertically();
}

void TextInputViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    if (!textView) return;
    // Asks for the focus again, in case the request made before the screen appeared came too early
    // to take effect.
    textView->becomeFirstResponder();
    textView->centerTextVertically();
}

void TextInputViewController::viewDidLayoutSubviews() {
    auto b = view()->bounds();
    const double top = safeAreaInsets().top + 8;
    btnCancel->setFrame(ui::Rect(8, top, 80, 36));
    btnDone->setFrame(ui::Rect(b.width() - 88, top, 80, 36));
    // Three buttons of 54 make 162, so starting 81 left of the middle centres the group.
    for (int i = 0; i < 3; ++i)
        m_alignButtons[i]->setFrame(ui::Rect(b.width() / 2 - 81 + i * 54, top, 54, 36));
    // The text fills what the keyboard leaves, over a row for the line-break switch.
    const double bottom = std::max(top + 48, b.height() - constraintKeyboardHeight - 40);
    // The switch is scaled into its holder, left at the origin it had.
    autoLineBreakView->setFrame(ui::Rect(b.width() - 67, bottom + 8, 51, 24));
    const ui::Size natural{ui::Switch::kWidth, ui::Switch::kHeight};
    // The smaller ratio keeps the switch's proportions. A switch of 51 by 31 in the 51 by 24
    // holder gets 24 / 31, about 0.77, and ends up roughly 39.5 by 24.
    const double k = std::min(autoLineBreakView->bounds().width() / std::max(1.0, natural.width),
                              autoLineBreakView->bounds().height() / std::max(1.0, natural.height));
    // The scale of the previous pass is removed before the natural frame is set; a frame set under
    // a scale is converted back through it, which would give the wrong base size.
    autoLineBreakSwitch->setTransform(ui::AffineTransform::identity());
    autoLineBreakSwitch->setFrame(ui::Rect(0, 0, natural.width, natural.height));
    autoLineBreakSwitch->setTransform(ui::AffineTransform::scale(k, k));
    // Scaling works around the centre and moves the corner inwards, so the scaled frame is set
    // once more to bring the corner back to the holder's origin.
    autoLineBreakSwitch->setFrame(ui::Rect(0, 0, natural.width * k, natural.height * k));
    // The label starts at 16 and is 24 narrower than the switch's left edge, so it ends 8 before
    // the switch.
    lblAutoLineBreak->setFrame(ui::Rect(16, bottom + 8, autoLineBreakView->frame().x() - 24, 24));
    // With a view height of 800, top at 52 and a keyboard of 300, bottom is 460 and the text gets
    // 360. When too little room is left, bottom stops at top + 48 and the height is 0, not
    // negative.
    textView->setFrame(ui::Rect(16, top + 48, b.width() - 32, std::max(0.0, bottom - top - 48)));
    // The room for the text changes with the keyboard: the font is fitted to it again.
    adjustFontSize(*textView, textView->text());
    textView->centerTextVertically();
}

void TextInputViewController::btnDonePressed() {
    if (textView) textView->resignFirstResponder();
    // The limit is applied here too, because the initial text is put into the view without passing
    // through textViewDidChange.
    const std::string text = limitedText(textView ? textView->text() : m_text);
    // Locked now and captured strongly, so the delegate lives until the dismissal ends. The other
    // results are copied for the same reason: the completion then needs nothing from the
    // controller.
    auto delegate = m_delegate.lock();
    // Text of white space alone counts as nothing entered: the delegate hears only of the
    // dismissal, just as after Cancel.
    const bool changed = hasContent(text);
    auto alignment = m_alignment;
    auto autoLineBreak = autoLineBreakSwitch ? autoLineBreakSwitch->isOn() : m_autoLineBreak;
    // With text the host first gets the result, then, like every close, the dismissal.
    dismissViewController(true, [delegate, changed, text, alignment, autoLineBreak] {
        if (!delegate) return;
        if (changed) delegate->textInputDoneWithTextWithInputText(text, alignment, autoLineBreak);
        delegate->textEditingDismissed();
    });
}

// Leaves the edited text unreported; the delegate learns only that the screen has closed.
void TextInputViewController::btnCancelPressed() {
    if (textView) textView->resignFirstResponder();
    auto delegate = m_delegate.lock();
    dismissViewController(true, [delegate] {
        if (delegate) delegate->textEditingDismissed();
    });
}

// Registers a factory, not an instance, so each call of it makes a new controller. It has to run
// before the scene is first requested by name.
void TextScenes::registerAll() {
    ui::Storyboard::registerScene(TextInputViewController::kStoryboardName,
                                  TextInputViewController::kSceneIdentifier,
                                  [] { return ui::make<TextInputViewController>(); });
}

} // namespace tintora
