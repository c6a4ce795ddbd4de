// The entry screen's results and alignment images, and the text panel's pages and tools.

#include "tests/support/platform/UiTestFixture.h"
#include "tests/text/TextTestSupport.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/ViewController.h"
#include "text/TextInputViewController.h"
#include "text/TextPanelView.h"
#include "ui/ImageEffects.h"

using namespace tintora;
using namespace uitest;
using platform::graphics::Rect;

namespace {

struct EntryRecorder : TextInputViewControllerDelegate {
    std::vector<std::string> calls;
    void textInputDoneWithTextWithInputText(const std::string& text, std::int64_t alignment, bool) override {
        calls.push_back("done:" + text + ":" + std::to_string(alignment));
    }
    void textEditingDismissed() override { calls.push_back("dismissed"); }
};

struct PanelRecorder : TextPanelViewDelegate {
    std::vector<std::string> calls;
    void didSelectStyleAtIndex(std::int64_t i) override { calls.push_back("style" + std::to_string(i)); }
    void didSelectColorWithColorProperty(const std::shared_ptr<ColorProperty>& p) override {
        calls.push_back("colour:" + p->strColorImageName);
    }
    void updateTextStyleOpacityValue(double) override { calls.push_back("opacity"); }
    void btnNewTextPressedOnStylePanel() override { calls.push_back("new"); }
    void btnKeyboardPressedOnStylePanel() override { calls.push_back("keyboard"); }
    void btnDonePressedOnStylePanel() override { calls.push_back("done"); }
};

class TextScreensTest : public WidgetTest {
protected:
    static void SetUpTestSuite() { text_test::registerShippedFonts(); }
    // Presents a fresh entry screen over a plain root screen.
    std::shared_ptr<TextInputViewController> presentEntry(const std::shared_ptr<EntryRecorder>& rec,
                                                          const std::string& text) {
        root = platform::ui::make<platform::ui::ViewController>();
        window->setRootViewController(root);
        auto vc = platform::ui::make<TextInputViewController>();
        vc->setCustomDelegate(rec);
        vc->setTextInput(text);
        root->presentViewController(vc, false);
        advance(0.5);
        return vc;
    }
    std::shared_ptr<platform::ui::ViewController> root;
};

} // namespace

TEST_F(TextScreensTest, DoneSendsTheResultThenTheDismissalAndEmptyOnlyTheDismissal) {
    struct Case {
        std::string text;
        std::vector<std::string> calls;
    } cases[] = {
        {"HELLO", {"done:HELLO:1", "dismissed"}},
        {"", {"dismissed"}},
        {"  \n", {"dismissed"}},
    };
    for (const auto& c : cases) {
        auto rec = std::make_shared<EntryRecorder>();
        auto vc = presentEntry(rec, c.text);
        vc->btnDonePressed();
        advance(1.0);
        EXPECT_EQ(rec->calls, c.calls) << "text \"" << c.text << "\"";
    }
}

TEST_F(TextScreensTest, PastingPastTheLimitKeepsTwoHundredAndTheRightButtonShowsItsChosenImage) {
    auto rec = std::make_shared<EntryRecorder>();
    auto vc = presentEntry(rec, "");
    vc->textView->insertText(std::string(250, 'x'));
    EXPECT_EQ(vc->textView->text(), std::string(200, 'x'));

    auto named = [](const char* name) {
        return ImageEffects::vrn_imageWithName(name, platform::foundation::Bundle::main());
    };
    auto right =
        std::dynamic_pointer_cast<platform::ui::Button>(vc->view()->viewWithIdentifier("btnAlignmentRight"));
    ASSERT_TRUE(right);
    right->sendActionsForControlEvents(platform::ui::ControlEventTouchUpInside);
    EXPECT_EQ(vc->textAlignment(), 2);
    ASSERT_TRUE(named("text_align_right_1"));
    auto same = [](const platform::graphics::ImagePtr& a, const platform::graphics::ImagePtr& b) {
        return a && b && a->pixelWidth() == b->pixelWidth() && a->pixelHeight() == b->pixelHeight() &&
               a->pixels() == b->pixels();
    };
    EXPECT_TRUE(same(right->imageForState(platform::ui::ControlStateNormal), named("text_align_right_1")));
    auto left =
        std::dynamic_pointer_cast<platform::ui::Button>(vc->view()->viewWithIdentifier("btnAlignmentLeft"));
    ASSERT_TRUE(left);
    EXPECT_TRUE(same(left->imageForState(platform::ui::ControlStateNormal), named("text_align_left")));
}

TEST_F(TextScreensTest, PanelTabsScrollByPagesAndDisabledToolsIgnoreTouches) {
    auto panel = TextPanelView::create(Rect(0, 400, 375, 115));
    panel->initialize();
    auto rec = std::make_shared<PanelRecorder>();
    panel->setTextPanelViewDelegate(rec);
    window->addSubview(panel);
    window->layoutIfNeededRecursive();
    struct Case {
        const char* tab;
        double offset;
    } cases[] = {{"Colors", 375}, {"Opacity", 750}, {"Fonts", 0}};
    for (const auto& c : cases) {
        tapView(*panel->viewWithIdentifier(c.tab));
        advance(1.0);
        EXPECT_DOUBLE_EQ(panel->scrollPages->contentOffset().x, c.offset) << c.tab;
    }
    // Font cells carry their font file's name.
    ASSERT_TRUE(panel->viewWithIdentifier("DancingScript-Bold"));
    EXPECT_DOUBLE_EQ(panel->viewColStyle->alpha(), 0.5);
    tapView(*panel->viewWithIdentifier("DancingScript-Bold"));
    advance(0.3);
    EXPECT_TRUE(rec->calls.empty()) << "disabled tools ignore touches";

    panel->enableEditingTools(true);
    tapView(*panel->viewWithIdentifier("DancingScript-Bold"));
    advance(0.3);
    EXPECT_EQ(rec->calls, std::vector<std::string>{"style2"});
    panel->setFont("DancingScript-Bold.otf");
    EXPECT_EQ(panel->viewColStyle->getSelectedFontIndex(), 2);
    panel->clearSelection();
    EXPECT_EQ(panel->viewColStyle->getSelectedFontIndex(), -1);
    EXPECT_EQ(panel->getSelectedStyleIdentifer(), -1);
}
