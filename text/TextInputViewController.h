#pragma once
// The text entry screen: a text area over the dimmed editor, with Cancel and Done, the
// three alignments and the automatic line-break switch. The text's font shrinks as the text
// grows, so a long text stays whole on the screen. Done hands the text back cut to its first
// 200 user-perceived characters and then reports the dismissal; an empty (or blank) text is
// never handed back, the screen then only reports the dismissal, as a cancel does.

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TextViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tintora {

class TextInputViewControllerDelegate {
public:
    virtual ~TextInputViewControllerDelegate() = default;
    virtual void textInputDoneWithTextWithInputText(const std::string& text, std::int64_t alignment,
                                                    bool autoLineBreak) = 0;
    virtual void textEditingDismissed() = 0;
};

class TextInputViewController : public platform::ui::ViewController, public platform::ui::TextViewDelegate {
public:
    static constexpr const char* kStoryboardName = "Text";
    static constexpr const char* kSceneIdentifier = "TextInputViewController";
    static constexpr std::size_t kMaxCharacters = 200;
    // Shown for a moment when typing or a paste went past the limit and the rest was cut.
    static constexpr const char* kLimitReachedText = "A text holds at most 200 characters.";
    static constexpr double kLimitReachedDuration = 1.5;
    std::string className() const override { return "TextInputViewController"; }

    void setCustomDelegate(const std::shared_ptr<TextInputViewControllerDelegate>& d) { m_delegate = d; }
    void setTextInput(const std::string& text) { m_text = text; }
    void setIsAutoLineBreak(bool flag) { m_autoLineBreak = flag; }
    void setTextAlignment(std::int64_t alignment) { m_alignment = alignment; }
    std::int64_t textAlignment() const { return m_alignment; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void btnDonePressed();
    void btnCancelPressed();

    std::shared_ptr<platform::ui::TextView> textView;
    std::shared_ptr<platform::ui::Button> btnDone, btnCancel;
    std::shared_ptr<platform::ui::View> autoLineBreakView;
    std::shared_ptr<platform::ui::Switch> autoLineBreakSwitch;
    // The switch's title, beside it.
    std::shared_ptr<platform::ui::Label> lblAutoLineBreak;
    static constexpr const char* kAutoLineBreakTitle = "Automatic line break";
    // Never shown: measures the text in the text's font over as much width as the text area
    // holds in lines of that font, shrinking the font until the text fits it.
    std::shared_ptr<platform::ui::Label> lblTextFontDetector;
    static constexpr double kTextFontSize = 28;
    static constexpr double kMinimumTextFontScale = 0.4;
    // Gives the text view the font size at which `text` fits the measuring label.
    void adjustFontSize(platform::ui::TextView& textView, const std::string& text);
    // The size a label that shrinks to fit draws its text at: its font's size less whole
    // points while the text is wider than the label, down to its minimum scale; the font's
    // own size when the label does not shrink.
    static double adjustedFontSize(const platform::ui::Label& label);
    // Shows `alignment` (0 left, 1 centre, 2 right) on the text and the chosen button's image;
    // other values leave every button plain.
    void setTextAlignmentWithAlignment(std::int64_t alignment);
    static const char* alignmentImageName(std::int64_t alignment, bool chosen);
    void textViewDidChange(platform::ui::TextView* tv) override;

    // The space kept free at the bottom for the keyboard: its height while it shows, 0 when
    // it is hidden; the text and the switch sit above it.
    double constraintKeyboardHeight = 0;
    void adjustKeyboardFrameWhenAppearingWithNotification(const platform::foundation::Notification& n);
    void keyboardHiddenFinishedWithNotification(const platform::foundation::Notification& n);
    void adjustKeyboardFrameWhenHidingWithNotification(const platform::foundation::Notification& n);

    // The first `kMaxCharacters` graphemes of `text`.
    static std::string limitedText(const std::string& text);
    // Whether `text` holds anything but white space.
    static bool hasContent(const std::string& text);

private:
    std::weak_ptr<TextInputViewControllerDelegate> m_delegate;
    std::string m_text;
    // The text as the last change left it, and whether that change dropped characters at the
    // limit (what typing sends next to join them is dropped as well).
    std::string m_shownText;
    bool m_droppedAtLimit = false;
    bool m_autoLineBreak = true;
    std::int64_t m_alignment = 1;
    std::shared_ptr<platform::ui::Button> m_alignButtons[3];
    void animateKeyboardSpace(double height);
    platform::foundation::ObserverToken m_willShow, m_willHide, m_didHide;
};

// Registers the text screens with the storyboards.
class TextScenes {
public:
    static void registerAll();
};

} // namespace tintora
