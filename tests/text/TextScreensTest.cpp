// The entry screen's results and alignment images, and the text panel's pages and tools.

#include "tests/support/platform/UiTestFixture.h"
#include "tests/text/TextTestSupport.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Graphemes.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TextDrawing.h"
#include "platform/ui/ViewController.h"
#include "text/StyleCViewDelegateImpl.h"
#include "text/StyleCell.h"
#include "text/StyleCollectionView.h"
#include "text/StyleController.h"
#include "text/TextInputViewController.h"
#include "text/TextPanelView.h"
#include "ui/ImageEffects.h"
#include "ui/ResizeableContainerView.h"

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

// The photo editor as a text item's delegate sees it: each call in order, and the text panel
// it hands out. Switching tools turns the panel's tools off, as a tool change does.
struct RecordingStyleHost : StyleEditorHost {
    std::vector<std::string> calls;
    std::shared_ptr<TextPanelView> panel;
    void selectedEditingTool(const std::string& title) override {
        calls.push_back("tool:" + title);
        if (panel) panel->enableEditingTools(false);
    }
    void selectToolBarItemOfTitle(const std::string& title) override { calls.push_back("bar:" + title); }
    std::shared_ptr<TextPanelView> getTextPanel() const override { return panel; }
    bool isTextPanelActive() const override { return true; }
    void setTextPanelProperties() override { calls.push_back("properties"); }
    void btnKeyboardPressedOnStylePanel() override { calls.push_back("keyboard"); }
    void enableCanvasScrolling(bool enable) override { calls.push_back(enable ? "scroll" : "noScroll"); }
    void cancelGestureRecognizers() override { calls.push_back("cancel"); }
    void styleRemoved(const std::shared_ptr<StyleInfoModel>&) override { calls.push_back("removed"); }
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
    vc->textView->insertText("ab");
    EXPECT_FALSE(vc->view()->viewWithIdentifier("textLimitReached"));
    vc->textView->insertText(std::string(248, 'x'));
    EXPECT_EQ(vc->textView->text(), "ab" + std::string(198, 'x'));
    // The cut is not silent: the user is told the limit for a moment.
    auto told = std::dynamic_pointer_cast<platform::ui::ProgressHUD>(
        vc->view()->viewWithIdentifier("textLimitReached"));
    ASSERT_TRUE(told);
    EXPECT_EQ(told->label()->text(), TextInputViewController::kLimitReachedText);
    advance(TextInputViewController::kLimitReachedDuration + 1);
    EXPECT_FALSE(vc->view()->viewWithIdentifier("textLimitReached")) << "gone after a moment";
    // The cut part is gone for good: no undo step leads back to it (nor to the text before).
    EXPECT_FALSE(vc->textView->undo());
    EXPECT_FALSE(vc->textView->redo());
    EXPECT_EQ(vc->textView->text(), "ab" + std::string(198, 'x'));
    // Within the limit typing stays undoable.
    vc->textView->deleteBackward();
    EXPECT_TRUE(vc->textView->undo());
    EXPECT_EQ(platform::graphics::Graphemes::count(vc->textView->text()), 200u);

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
    EXPECT_EQ(vc->textView->textAlignment, platform::ui::TextAlignment::Right);

    // Justified (3) reaches the text view and leaves every button plain.
    vc->setTextAlignmentWithAlignment(3);
    EXPECT_EQ(vc->textView->textAlignment, platform::ui::TextAlignment::Justified);
    EXPECT_TRUE(same(right->imageForState(platform::ui::ControlStateNormal), named("text_align_right")));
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
    // The tabs are the toolkit's light tab bar, whose pill moves under the chosen tab.
    ASSERT_TRUE(panel->tabToolBar);
    EXPECT_EQ(panel->tabToolBar->superview(), panel->viewToolBar.get());
    EXPECT_EQ(panel->tabToolBar->className(), "QuenbyTabToolbar");
    for (const auto& c : cases) {
        auto tab = panel->tabToolBar->viewWithIdentifier(c.tab);
        ASSERT_TRUE(tab) << c.tab;
        tapView(*tab);
        advance(1.0);
        EXPECT_DOUBLE_EQ(panel->scrollPages->contentOffset().x, c.offset) << c.tab;
        auto pill = panel->tabToolBar->viewSelector;
        ASSERT_TRUE(pill);
        EXPECT_FALSE(pill->isHidden());
        EXPECT_DOUBLE_EQ(pill->center().x, tab->center().x) << c.tab;
    }
    // The opacity page: the slider with the editor's seek-bar thumb, and its label.
    auto thumb = ImageEffects::vrn_imageWithName("PE_seekbar_control", platform::foundation::Bundle::main());
    ASSERT_TRUE(thumb);
    for (unsigned state : {platform::ui::ControlStateNormal, platform::ui::ControlStateHighlighted})
        EXPECT_EQ(panel->sliderOpacity->thumbImage(state), thumb);
    ASSERT_TRUE(panel->lblOpacity);
    EXPECT_EQ(panel->lblOpacity->superview(), panel->scrollPages.get());
    EXPECT_DOUBLE_EQ(panel->lblOpacity->alpha(), 0.5) << "dimmed with the disabled tools";
    EXPECT_LE(panel->lblOpacity->frame().maxX(), panel->sliderOpacity->frame().minX());
    // Font cells carry their font file's name.
    ASSERT_TRUE(panel->viewWithIdentifier("DancingScript-Bold"));
    EXPECT_DOUBLE_EQ(panel->viewColStyle->alpha(), 0.5);
    tapView(*panel->viewWithIdentifier("DancingScript-Bold"));
    advance(0.3);
    EXPECT_TRUE(rec->calls.empty()) << "disabled tools ignore touches";
    EXPECT_FALSE(panel->btnKeyboard->isEnabled()) << "the keyboard button is disabled with the tools";

    panel->enableEditingTools(true);
    EXPECT_DOUBLE_EQ(panel->lblOpacity->alpha(), 1);
    EXPECT_TRUE(panel->btnKeyboard->isEnabled());
    tapView(*panel->viewWithIdentifier("DancingScript-Bold"));
    advance(0.3);
    EXPECT_EQ(rec->calls, std::vector<std::string>{"style2"});
    EXPECT_EQ(panel->viewColStyle->getSelectedFontIndex(), 2);
    panel->setUsedStyleIdentifier(7);
    panel->clearSelection();
    EXPECT_EQ(panel->getSelectedStyleIdentifer(), -1);
    EXPECT_EQ(panel->viewColStyle->getSelectedFontIndex(), 2) << "the chosen row stays shown";
}

// A single tap on a text item cancels the canvas's gestures, switches to the text tool, marks
// "Text" in the tool bar and then turns the panel's tools on, whatever the tool switch left.
TEST_F(TextScreensTest, ATapOnATextItemSelectsTheTextToolAndTurnsItsToolsOn) {
    auto host = std::make_shared<RecordingStyleHost>();
    host->panel = TextPanelView::create(Rect(0, 400, 375, 115));
    host->panel->initialize();
    auto delegate = StyleCViewDelegateImpl::initWithViewController(host);
    auto item = ResizeableContainerView::initWithContentView(platform::ui::View::create(Rect(0, 0, 100, 50)));

    delegate->singleTapOnResizeableContainer(*item);
    EXPECT_EQ(host->calls, (std::vector<std::string>{"cancel", "tool:Text_Manual", "bar:Text"}));
    EXPECT_TRUE(host->panel->areEditingToolsEnabled());

    host->calls.clear();
    host->panel->enableEditingTools(false);
    delegate->startEditingResizeableContainerView();
    EXPECT_EQ(host->calls, (std::vector<std::string>{"noScroll", "properties"}));
    EXPECT_TRUE(host->panel->areEditingToolsEnabled());

    // A double tap only opens the entry screen: the tap before it already chose the item.
    host->calls.clear();
    delegate->doubleTapOnResizeableContainer(*item);
    EXPECT_EQ(host->calls, (std::vector<std::string>{"keyboard"}));
}

TEST_F(TextScreensTest, TheKeyboardConstraintFollowsTheFrame) {
    const auto saved = platform::ui::DeviceProfile::current();
    for (const auto& profile : {platform::ui::DeviceProfile::phone(), platform::ui::DeviceProfile::notch()}) {
        platform::ui::DeviceProfile::setCurrent(profile);
        auto rec = std::make_shared<EntryRecorder>();
        auto vc = presentEntry(rec, "HELLO");
        ASSERT_TRUE(vc->textView->isFirstResponder());
        EXPECT_DOUBLE_EQ(vc->constraintKeyboardHeight, profile.keyboardHeight) << profile.name;
        const double keyboardTop = vc->view()->bounds().height() - profile.keyboardHeight;
        EXPECT_LE(vc->textView->frame().maxY(), keyboardTop) << "the text stays above the keyboard";
        EXPECT_LE(vc->autoLineBreakView->frame().maxY(), keyboardTop);

        // The keyboard closing (for whatever reason) gives the space back.
        vc->textView->resignFirstResponder();
        advance(0.5);
        EXPECT_DOUBLE_EQ(vc->constraintKeyboardHeight, 0);
        EXPECT_GT(vc->textView->frame().maxY(), keyboardTop);
        vc->btnCancelPressed();
        advance(1.0);
    }
    platform::ui::DeviceProfile::setCurrent(saved);
}

TEST(StyleStrip, CellWidthsFollowTheDeviceAndTheStripWidth) {
    struct Case {
        bool pad;
        double screenHeight, stripWidth, perPage, gap, width;
    } cases[] = {
        {false, 667, 375, 4.5, 10, 72},   // (375 - 5 x 10) / 4.5 = 72.2
        {true, 1024, 1024, 8.5, 20, 99},  // (1024 - 9 x 20) / 8.5 = 99.3
        {true, 1366, 1024, 10.5, 20, 77}, // (1024 - 11 x 20) / 10.5 = 76.6
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StyleCollectionView::cellsPerPage(c.pad, c.screenHeight), c.perPage);
        EXPECT_EQ(StyleCollectionView::gapFor(c.pad), c.gap);
        EXPECT_EQ(StyleCollectionView::cellWidth(c.stripWidth, c.perPage, c.gap), c.width) << c.stripWidth;
    }
}

struct StyleTaps : StyleCollectionViewDelegate {
    std::vector<std::int64_t> rows;
    void finishStyleSelectionWithIndex(std::int64_t index) override { rows.push_back(index); }
};

TEST_F(TextScreensTest, TheFontStripReportsNewFontsOnlyAndKeepsItsItemWhileScrolling) {
    auto strip = StyleCollectionView::initWithFrame(Rect(0, 300, 375, 48));
    auto taps = std::make_shared<StyleTaps>();
    strip->setStyleCollectionViewDelegate(taps);
    window->addSubview(strip);
    window->layoutIfNeededRecursive();
    const auto& styles = StyleController::sharedInstance().dataModel->arrMuStyleProperties;
    ASSERT_EQ(strip->collectionViewModel.size(), styles.size()) << "a row is its style's index";
    auto cell = std::dynamic_pointer_cast<StyleCell>(strip->viewWithIdentifier("LobsterTwo-BoldItalic"));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->lblName->text(), "Lobster Two");
    EXPECT_EQ(cell->lblName->font().familyName(), "Lobster Two");
    EXPECT_DOUBLE_EQ(cell->frame().width(), 72);

    strip->setSelectedStyleIdentifer(12);
    tapView(*strip->viewWithIdentifier("LeagueSpartan-Bold")); // the chosen row already
    tapView(*cell);
    advance(0.5);
    EXPECT_EQ(taps->rows, std::vector<std::int64_t>{1});
    EXPECT_EQ(strip->getSelectedFontIndex(), 1);
    EXPECT_EQ(strip->getSelectedStyleIdentifer(), -1) << "the old row's cell was on screen";
    EXPECT_DOUBLE_EQ(cell->lblName->alpha(), 1);

    // Names are file names without extension; anything else changes nothing.
    for (const char* name : {"DancingScript-Bold.otf", "", "NoSuchFont"}) {
        strip->setSelectedFont(name);
        EXPECT_EQ(strip->getSelectedFontIndex(), 1) << name;
    }
    strip->setSelectedFont("Roboto-Black");
    EXPECT_EQ(strip->getSelectedFontIndex(), 9);

    // Scrolling sets cells of other fonts up: the strip no longer stands for the item.
    strip->setSelectedStyleIdentifer(12);
    strip->setContentOffset({0, 0}, false);
    window->layoutIfNeededRecursive();
    strip->setContentOffset({strip->contentSize().width - 375, 0}, false);
    window->layoutIfNeededRecursive();
    EXPECT_EQ(strip->getSelectedStyleIdentifer(), -1);
    strip->setSelectedStyleIdentifer(12);
    strip->deselectCell();
    EXPECT_EQ(strip->getSelectedStyleIdentifer(), -1);
    EXPECT_EQ(strip->getSelectedFontIndex(), 9);
}

// A name too long for its cell ("League Spartan" in its own font) shrinks until it fits, and
// every name is drawn inside its cell's outline.
TEST_F(TextScreensTest, EveryFontNameFitsInsideItsCell) {
    auto strip = StyleCollectionView::initWithFrame(Rect(0, 300, 375, 48));
    window->addSubview(strip);
    window->layoutIfNeededRecursive();
    std::set<std::string> seen, shrunk;
    for (double x = 0; x < strip->contentSize().width; x += 300) {
        strip->setContentOffset({x, 0}, false);
        window->layoutIfNeededRecursive();
        for (auto& v : strip->subviews()) {
            auto cell = std::dynamic_pointer_cast<StyleCell>(v);
            if (!cell || !seen.insert(cell->lblName->text()).second) continue;
            const auto& label = *cell->lblName;
            // The name is drawn centred in its label at the size it shrank to.
            const Rect inCell = label.convertRectTo(label.bounds(), cell.get());
            const auto font = label.effectiveFont();
            const double drawn = platform::ui::TextDrawing::measure(label.text(), font).width;
            EXPECT_LE(drawn, label.bounds().width()) << label.text();
            EXPECT_GE(inCell.midX() - drawn / 2, 0) << label.text();
            EXPECT_LE(inCell.midX() + drawn / 2, cell->bounds().width()) << label.text();
            if (font.pointSize() < label.font().pointSize()) shrunk.insert(label.text());
        }
    }
    EXPECT_EQ(seen.size(), StyleController::sharedInstance().dataModel->arrMuStyleProperties.size());
    EXPECT_TRUE(shrunk.count("League Spartan"));
}

TEST_F(TextScreensTest, DownloadedFontsFollowTheShippedOnesOnceEachInTheStrip) {
    auto& model = *StyleController::sharedInstance().dataModel;
    const std::size_t shipped = model.arrMuStyleProperties.size();
    using platform::foundation::Dictionary;
    const platform::foundation::Array downloaded{
        Dictionary{{"fontName", "Roboto-Bold.ttf"}, {"fontShowName", "Roboto Bold"}},
        Dictionary{{"fontName", "LeagueSpartan-Bold.otf"}}, Dictionary{{"fontShowName", "no file"}},
        Dictionary{{"fontName", "Quicksand-Medium.ttf"}}};
    model.loadDownloadedFontStyleProperties(downloaded);
    model.loadDownloadedFontStyleProperties(downloaded); // offered again when the editor reopens
    ASSERT_EQ(model.arrMuStyleProperties.size(), shipped + 2);
    EXPECT_EQ(model.arrMuStyleProperties[shipped]->fontNames().front(), "Roboto-Bold");
    EXPECT_EQ(model.arrMuStyleProperties[shipped + 1]->fontNames().front(), "Quicksand-Medium");

    auto strip = StyleCollectionView::initWithFrame(Rect(0, 300, 375, 48));
    window->addSubview(strip);
    strip->setSelectedFont("Roboto-Bold");
    window->layoutIfNeededRecursive();
    EXPECT_EQ(strip->getSelectedFontIndex(), std::int64_t(shipped));
    auto cell = std::dynamic_pointer_cast<StyleCell>(strip->viewWithIdentifier("Roboto-Bold"));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->lblName->text(), "Roboto Bold");
    model.loadInitialStyleProperties();
}

TEST_F(TextScreensTest, NewTextOpensTheEntryScreenAsTheKeyboardButtonDoes) {
    auto panel = TextPanelView::create(Rect(0, 400, 375, 115));
    panel->initialize();
    auto rec = std::make_shared<PanelRecorder>();
    panel->setTextPanelViewDelegate(rec);
    window->addSubview(panel);
    window->layoutIfNeededRecursive();
    tapView(*panel->btnNewText);
    advance(0.3);
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"new", "keyboard"}));
}

TEST_F(TextScreensTest, TheLineBreakSwitchIsTitledAndStartsOn) {
    auto vc = presentEntry(std::make_shared<EntryRecorder>(), "HELLO");
    EXPECT_TRUE(vc->autoLineBreakSwitch->isOn()) << "on unless the editor says otherwise";
    ASSERT_TRUE(vc->lblAutoLineBreak);
    EXPECT_EQ(vc->lblAutoLineBreak->text(), "Automatic line break");
    const auto title = vc->lblAutoLineBreak->convertRectTo(vc->lblAutoLineBreak->bounds(), nullptr);
    const auto holder = vc->autoLineBreakView->convertRectTo(vc->autoLineBreakView->bounds(), nullptr);
    EXPECT_LE(title.maxX(), holder.x()) << "the title sits beside the switch, not under it";
    EXPECT_LT(std::abs(title.midY() - holder.midY()), 1.0);
    EXPECT_LE(
        platform::ui::TextDrawing::measure(vc->lblAutoLineBreak->text(), vc->lblAutoLineBreak->font()).width,
        title.width())
        << "the whole title fits";

    vc->btnCancelPressed();
    advance(1.0);
    auto off = platform::ui::make<TextInputViewController>();
    off->setIsAutoLineBreak(false);
    root->presentViewController(off, false);
    advance(0.5);
    EXPECT_FALSE(off->autoLineBreakSwitch->isOn());
}

// A keyboard sends an emoji with a skin tone, a family or a keycap one code point at a time.
// Past the limit, the part that would join a character already dropped goes with it: the text
// typed is the first 200 characters of what was typed, as a paste of it would be.
TEST_F(TextScreensTest, TypingPastTheLimitDropsModifiersAndJoinersWithTheirCharacter) {
    const std::string clusters[] = {
        "a",
        "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",                                         // thumbs up, skin tone
        "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", // family (joiners)
        "e\xCC\x81",                                                                // e + combining acute
        "1\xEF\xB8\x8F\xE2\x83\xA3",                                                // keycap one
        "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", // a flag: two regional letters
    };
    std::string typed;
    for (std::size_t i = 0; i < 207; ++i)
        typed += clusters[i % std::size(clusters)];
    const std::string expected = TextInputViewController::limitedText(typed);
    ASSERT_EQ(platform::graphics::Graphemes::count(expected), 200u);
    // Pasted up to near the limit, then typed on: the 200th character (a thumbs up and its
    // skin tone) and every kind of cluster past it.
    auto rec = std::make_shared<EntryRecorder>();
    auto vc = presentEntry(rec, "");
    const std::string pasted = platform::graphics::Graphemes::prefix(typed, 198);
    vc->textView->insertText(pasted);
    for (std::size_t at = pasted.size(); at < typed.size();) {
        std::size_t next = at + 1;
        while (next < typed.size() && (static_cast<unsigned char>(typed[next]) & 0xC0) == 0x80)
            ++next;
        vc->textView->insertText(typed.substr(at, next - at));
        at = next;
    }
    const std::string& kept = vc->textView->text();
    EXPECT_TRUE(kept == expected) << "kept " << kept.size() << " bytes ("
                                  << kept.size() - std::min(kept.size(), expected.size())
                                  << " stray) for the " << expected.size() << " of the first 200 characters";
    vc->btnDonePressed();
    advance(1.0);
    ASSERT_FALSE(rec->calls.empty());
    EXPECT_TRUE(rec->calls.front() == "done:" + expected + ":1") << "the text handed back is the one shown";
}

TEST_F(TextScreensTest, TheFontShrinksAsTheTextGrowsSoTheWholeTextShows) {
    auto vc = presentEntry(std::make_shared<EntryRecorder>(), "");
    auto& tv = *vc->textView;
    EXPECT_DOUBLE_EQ(tv.font.pointSize(), 28);
    // Typed a piece at a time (capitals up to the limit, then eighteen short lines of their
    // own): the font never grows back, it ends smaller, and the text always fits the view.
    struct Case {
        const char* name;
        std::string piece;
        int pieces;
    } cases[] = {{"capitals", "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG. ", 5},
                 {"short lines", "SUMMER\nIN\nLISBON\n", 6}};
    for (const auto& c : cases) {
        tv.setText("");
        vc->textViewDidChange(&tv);
        EXPECT_DOUBLE_EQ(tv.font.pointSize(), 28) << c.name;
        double last = 28;
        for (int i = 0; i < c.pieces; ++i) {
            tv.insertText(c.piece);
            window->layoutIfNeededRecursive();
            const double size = tv.font.pointSize();
            EXPECT_LE(size, last) << c.name << " at " << tv.text().size();
            EXPECT_EQ(size, std::floor(size)) << "whole points";
            last = size;
            // Drawn from minus the offset down: the last line ends inside the view.
            const auto needed = tv.sizeThatFits({tv.bounds().width(), 0});
            EXPECT_LE(needed.height - tv.contentOffset.y, tv.bounds().height() + 0.5)
                << c.name << " cut off at " << size << " pt";
            EXPECT_LE(tv.contentOffset.y, 0) << "never scrolled past its top";
        }
        EXPECT_LT(last, 28) << c.name;
    }
    // Deleting back to a short word gives the full size back.
    tv.setText("Hi");
    vc->textViewDidChange(&tv);
    EXPECT_DOUBLE_EQ(tv.font.pointSize(), 28);
}

TEST(TextEntryFontFit, ALabelShrinksByWholePointsDownToItsMinimumScale) {
    auto label = platform::ui::Label::create(std::string(40, 'W'));
    label->setFont(platform::graphics::Font::systemFont(30));
    const double full = platform::ui::TextDrawing::measure(label->text(), label->font()).width;
    struct Case {
        bool shrinks;
        double width, minimumScale;
        double expected; // < 0: the largest whole size at which the text fits
    } cases[] = {
        {false, full / 4, 0.1, 30}, // a label that does not shrink keeps its size
        {true, full + 1, 0.1, 30},  // fits already
        {true, full / 2, 0.1, -1},  // shrinks until it fits
        {true, full / 10, 0.5, 15}, // stops at the minimum scale
    };
    for (const auto& c : cases) {
        label->adjustsFontSizeToFitWidth = c.shrinks;
        label->minimumScaleFactor = c.minimumScale;
        label->setFrame(Rect(0, 0, c.width, 40));
        const double got = TextInputViewController::adjustedFontSize(*label);
        if (c.expected >= 0) {
            EXPECT_DOUBLE_EQ(got, c.expected) << c.width;
            continue;
        }
        EXPECT_EQ(got, std::floor(got));
        EXPECT_LE(platform::ui::TextDrawing::measure(label->text(), label->font().withSize(got)).width,
                  c.width);
        EXPECT_GT(platform::ui::TextDrawing::measure(label->text(), label->font().withSize(got + 1)).width,
                  c.width);
    }
}

// Opened over the editor for an untouched item, the screen shows an empty text with the white
// insertion point in the middle of the text area, so the user sees where typing goes.
TEST_F(TextScreensTest, TheEntryScreenOpensWithItsInsertionPointShowing) {
    auto rec = std::make_shared<EntryRecorder>();
    root = platform::ui::make<platform::ui::ViewController>();
    window->setRootViewController(root);
    auto vc = platform::ui::make<TextInputViewController>();
    vc->setCustomDelegate(rec);
    vc->setTextInput("");
    vc->modalPresentationStyle = platform::ui::ModalPresentationStyle::OverFullScreen;
    root->presentViewController(vc, true);
    advance(1.0);
    ASSERT_TRUE(vc->textView->isFirstResponder());
    auto shot = window->renderImage();
    ASSERT_TRUE(shot);
    const auto f = vc->textView->convertRectTo(vc->textView->bounds(), nullptr);
    int white = 0;
    double top = f.maxY(), bottom = f.minY();
    for (double y = f.minY() + 1; y < f.maxY() - 1; y += 0.5)
        for (double x = f.minX() + 1; x < f.maxX() - 1; x += 0.5) {
            const auto p = pixelAt(shot, x, y);
            if (p.r > 200 && p.g > 200 && p.b > 200) {
                ++white;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    EXPECT_GT(white, 0) << "no insertion point";
    EXPECT_LT(top, f.midY());
    EXPECT_GT(bottom, f.midY()) << "the insertion point stands in the middle of the text area";
}
