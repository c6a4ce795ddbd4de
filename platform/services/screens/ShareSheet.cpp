/*
 * Offers activities for a set of images, or for a text source with a link, and carries out the one
 * that is chosen. availableActivities decides the choices, and loadView turns them into rows with
 * a cancel row last. A tapped row calls performActivity, which accepts one choice, dismisses the
 * sheet and then runs perform and the completion handler. layoutCard places the card as a popover
 * or at the bottom of the screen. The files folder is shared by all sheets and guarded by a mutex.
 */
#include "platform/services/screens/ShareSheet.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UUID.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/services/Pasteboard.h"
#include "platform/services/SocialKit.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/VisualEffectView.h"

#include <algorithm>
#include <mutex>

namespace platform::services {

namespace log = foundation::log;
using foundation::Sandbox;
using graphics::Color;
using graphics::Rect;

namespace {
constexpr double kRowHeight = 52;
constexpr double kMargin = 8;
constexpr double kPopoverWidth = 320;
constexpr double kPreviewHeight = 72;

// Guards g_filesFolder. Both accessors lock it, and filesFolder returns a copy, so no reference to
// the path is used outside the lock.
std::mutex g_folderMutex;
std::filesystem::path g_filesFolder;

// On a pad the sheet is a popover at its anchor, as the platform's is; on a phone a card over
// the whole screen.
ui::ModalPresentationStyle defaultPresentationStyle() {
    return ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad
               ? ui::ModalPresentationStyle::Popover
               : ui::ModalPresentationStyle::OverFullScreen;
}
} // namespace

ShareSheet::ShareSheet(std::vector<graphics::ImagePtr> items) : m_items(std::move(items)) {
    modalPresentationStyle = defaultPresentationStyle();
    modalTransitionStyle = ui::ModalTransitionStyle::CoverVertical;
}

// Leaves m_items empty. A source or a non-empty url makes availableActivities and perform take
// their text and link branch; with neither, the sheet has only its cancel row.
ShareSheet::ShareSheet(std::shared_ptr<ActivityItemProvider> source, std::string url)
    : m_source(std::move(source)), m_url(std::move(url)) {
    modalPresentationStyle = defaultPresentationStyle();
    modalTransitionStyle = ui::ModalTransitionStyle::CoverVertical;
}

std::shared_ptr<ShareSheet> ShareSheet::create(std::vector<graphics::ImagePtr> items) {
    return ui::make<ShareSheet>(std::move(items));
}

std::shared_ptr<ShareSheet> ShareSheet::create(std::shared_ptr<ActivityItemProvider> source,
                                               std::string url) {
    return ui::make<ShareSheet>(std::move(source), std::move(url));
}

void ShareSheet::setFilesFolder(const std::filesystem::path& folder) {
    std::lock_guard lock(g_folderMutex);
    g_filesFolder = folder;
}

std::filesystem::path ShareSheet::filesFolder() {
    std::lock_guard lock(g_folderMutex);
    // An empty path means that no folder is set, so passing one to setFilesFolder brings back the
    // sandbox's documents folder.
    return g_filesFolder.empty() ? Sandbox::documents() : g_filesFolder;
}

// A source or a link can only be copied. For images one non-null item is enough, and with none the
// list is empty. The social entry depends on canCompose at the moment of the call, so two calls
// can differ.
std::vector<std::string> ShareSheet::availableActivities() const {
    std::vector<std::string> activities;
    if (m_source || !m_url.empty()) {
        activities.push_back(kActivityCopy);
        return activities;
    }
    bool hasImage = false;
    for (auto& item : m_items)
        hasImage = hasImage || item != nullptr;
    if (!hasImage) return activities;
    activities.push_back(kActivitySaveToFiles);
    activities.push_back(kActivityCopy);
    if (SocialKit::sharedInstance().canCompose()) activities.push_back(kActivitySocial);
    return activities;
}

// True means that the choice was accepted, not that the activity succeeded; the completion handler
// is told that. An activity that is not on offer answers false and leaves the sheet open for
// another choice.
bool ShareSheet::performActivity(const std::string& activity) {
    if (m_done) return false;
    auto offered = availableActivities();
    bool isCancel = activity == kCancel;
    if (!isCancel && std::find(offered.begin(), offered.end(), activity) == offered.end()) return false;
    // Set before the dismissal starts, so that a second tap while the sheet is leaving is refused.
    m_done = true;
    // The closure below holds this strongly, because the sheet must outlive its own dismissal for
    // perform and the handler to run.
    auto self = std::static_pointer_cast<ShareSheet>(shared_from_this());
    // The activity runs once the sheet is gone, as the platform's sheet does, so a failure
    // alert of the caller can be presented by the same screen.
    auto run = [self, activity, isCancel] {
        // Cancel performs nothing and reports an empty name with false. A failed activity reports
        // its own name with false, so the handler can tell the two apart.
        bool completed = !isCancel && self->perform(activity);
        if (self->completionWithItemsHandler)
            self->completionWithItemsHandler(isCancel ? "" : activity, completed);
    };
    // A sheet that nobody presents has no dismissal to wait for, so the activity runs before this
    // method returns.
    if (presentingViewController())
        dismissViewController(true, run);
    else
        run();
    return true;
}

// Does the work for a choice that performActivity has already checked. Its answer becomes the
// completed flag of the handler.
bool ShareSheet::perform(const std::string& activity) {
    if (m_source || !m_url.empty()) {
        if (activity != kActivityCopy) return false;
        // The text and the link as two items, as the platform's copy puts them.
        std::vector<foundation::Dictionary> items;
        if (m_source) items.push_back({{Pasteboard::kTypeText, m_source->itemForActivityType(activity)}});
        // One item in two forms, so that the link can be pasted as a URL or as plain text.
        if (!m_url.empty()) items.push_back({{kPasteboardTypeURL, m_url}, {Pasteboard::kTypeText, m_url}});
        Pasteboard::general().setItems(std::move(items));
        return true;
    }
    graphics::ImagePtr image;
    // Only the first non-null image is used: from null, A and B that is A.
    for (auto& item : m_items)
        if (item) {
            image = item;
            break;
        }
    if (!image) return false;
    // Encoded once here for all the image activities below; an empty result counts as failure for
    // each of them.
    auto png = graphics::ImageCodec::pngData(image);
    if (png.empty()) {
        log::error("Share sheet: the image could not be encoded");
        return false;
    }
    if (activity == kActivitySaveToFiles) {
        auto folder = filesFolder();
        foundation::Sandbox::createFolder(folder);
        // A fresh name each time: the copy never replaces a file the user already has.
        auto path = folder / ("Image-" + foundation::UUID::uuidString().substr(0, 8) + ".png");
        std::string error;
        if (!Sandbox::writeFileAtomically(path, foundation::Data(png.begin(), png.end()), &error)) {
            log::error("Share sheet: could not save to files: " + error);
            return false;
        }
        // Set only after the write has succeeded, so a failed save leaves it unchanged.
        m_savedFile = path;
        return true;
    }
    if (activity == kActivityCopy) {
        Pasteboard::general().setImageData(foundation::Data(png.begin(), png.end()), Pasteboard::kTypePNG);
        return true;
    }
    if (activity == kActivitySocial) {
        SocialComposition composition;
        composition.imageData = foundation::Data(png.begin(), png.end());
        return SocialKit::sharedInstance().compose(composition);
    }
    return false;
}

void ShareSheet::loadView() {
    auto root = ui::View::create(Rect({0, 0}, screenSize()));
    root->autoresizingMask = ui::FlexibleWidth | ui::FlexibleHeight;
    root->setBackgroundColor(Color::white(0, 0.4));
    root->accessibilityIdentifier = "shareSheet";
    // The screen below is dimmed and blurred: its words must not read through the sheet.
    auto backdrop = ui::VisualEffectView::create(ui::BlurEffectStyle::Dark, root->bounds());
    backdrop->autoresizingMask = ui::FlexibleWidth | ui::FlexibleHeight;
    backdrop->accessibilityIdentifier = "shareSheetBackdrop";
    root->addSubview(backdrop);
    m_card = ui::View::create();
    m_card->setBackgroundColor(Color::white(0.97, 1));
    m_card->setCornerRadius(13);
    m_card->setClipsToBounds(true);
    m_card->accessibilityIdentifier = "shareSheetCard";
    root->addSubview(m_card);

    if (m_source) {
        // The preview: the source's icon and its text, as the platform's sheet heads itself.
        auto meta = m_source->linkMetadata();
        m_preview = ui::View::create();
        m_preview->setBackgroundColor(Color::white(1, 1));
        m_preview->accessibilityIdentifier = "shareSheetPreview";
        auto icon = std::make_shared<ui::ImageView>(Rect(12, 10, 52, 52));
        icon->contentMode = ui::ContentMode::ScaleAspectFill;
        icon->setClipsToBounds(true);
        icon->setCornerRadius(10);
        if (meta.icon) icon->setImage(meta.icon);
        m_preview->addSubview(icon);
        // The width of 10 is provisional: layoutCard widens the preview's subviews that start
        // beyond x 70, so the x of 76 must stay above that limit.
        auto text = ui::Label::create(m_source->placeholderItem(), Rect(76, 8, 10, 40));
        text->setFont(graphics::Font::systemFont(14));
        text->setNumberOfLines(2);
        text->autoresizingMask = ui::FlexibleWidth;
        m_preview->addSubview(text);
        auto link = ui::Label::create(m_url, Rect(76, 48, 10, 18));
        link->setFont(graphics::Font::systemFont(12));
        link->setTextColor(Color::white(0.45));
        // A long address shrinks to the row rather than running out of it.
        link->adjustsFontSizeToFitWidth = true;
        link->minimumScaleFactor = 0.7;
        link->autoresizingMask = ui::FlexibleWidth;
        m_preview->addSubview(link);
        m_card->addSubview(m_preview);
    }
    // The rows are held by this sheet, so their actions keep only a weak pointer to it.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    auto rows = availableActivities();
    // availableActivities does not list cancel; performActivity accepts it by a test of its own.
    rows.push_back(kCancel);
    for (auto& title : rows) {
        auto b = ui::Button::create(ui::ButtonType::System);
        b->setTitle(title);
        b->accessibilityIdentifier = title;
        b->setTitleColor(Color(0, 0.48, 1));
        b->addTarget(
            [weakSelf, title](ui::Control&) {
                if (auto self = std::static_pointer_cast<ShareSheet>(weakSelf.lock()))
                    self->performActivity(title);
            },
            ui::ControlEventTouchUpInside);
        m_card->addSubview(b);
        // layoutCard stacks the rows in this order and takes the card's height from their number.
        m_rows.push_back(b);
    }
    setView(root);
}

void ShareSheet::viewWillLayoutSubviews() {
    layoutCard();
}

void ShareSheet::layoutCard() {
    auto root = viewIfLoaded();
    if (!root || !m_card) return;
    auto bounds = root->bounds();
    const double previewHeight = m_preview ? kPreviewHeight : 0;
    // Copy and cancel under a preview give 2 * 52 + 72 = 176; three activities and cancel without
    // one give 208.
    double height = kRowHeight * static_cast<double>(m_rows.size()) + previewHeight;
    Rect card;
    bool pad = ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
    // A pad whose popover has no source view gets the bottom card, like a phone.
    if (pad && popoverPresentation.sourceView) {
        // Point at the anchor: the card sits just below it, or just above it where there is no
        // room below, centred on it and kept on screen; the anchor itself stays in sight.
        auto anchor =
            popoverPresentation.sourceView->convertRectTo(popoverPresentation.sourceRect, root.get());
        double x = anchor.origin.x + anchor.size.width / 2 - kPopoverWidth / 2;
        double y = anchor.origin.y + anchor.size.height + kMargin;
        // With bounds 768 high, a card of 208 and an anchor from 660 to 700, the card would need
        // 708 + 208 + 8 = 924, so it moves above the anchor, to 660 - 8 - 208 = 444.
        if (y + height + kMargin > bounds.size.height) y = anchor.origin.y - kMargin - height;
        // The inner max keeps the upper limit from falling below the lower one, which std::clamp
        // does not allow. In bounds narrower than 336 the card therefore starts at 8.
        x = std::clamp(x, kMargin, std::max(kMargin, bounds.size.width - kPopoverWidth - kMargin));
        y = std::clamp(y, kMargin, std::max(kMargin, bounds.size.height - height - kMargin));
        card = Rect{x, y, kPopoverWidth, height};
    } else {
        // Rests 8 above the bottom safe area: bounds 844 high, an inset of 34 and a card of 208
        // put it at y 594.
        card = Rect{kMargin, bounds.size.height - height - kMargin - safeAreaInsets().bottom,
                    bounds.size.width - 2 * kMargin, height};
    }
    m_card->setFrame(card);
    if (m_preview) {
        m_preview->setFrame(Rect{0, 0, card.size.width, previewHeight});
        for (auto& sub : m_preview->subviews())
            if (sub->frame().origin.x > 70) {
                // The text and the link start at 76 and are stretched to end 12 before the card's
                // edge: 286 wide on a card of 374. The icon, at 12, keeps its size.
                auto f = sub->frame();
                sub->setFrame(Rect{f.origin.x, f.origin.y, card.size.width - f.origin.x - 12, f.size.height});
            }
    }
    // Rows are placed relative to the card, from below the preview or from 0 when there is none,
    // and together they fill its height exactly.
    double y = previewHeight;
    for (auto& row : m_rows) {
        row->setFrame(Rect{0, y, card.size.width, kRowHeight});
        y += kRowHeight;
    }
}

} // namespace platform::services
