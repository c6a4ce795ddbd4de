/*
 * Builds a product screen that is usable at once and fills in details as they arrive. presentSheet
 * shows the screen, viewDidLoad lays out the views with the bare identifier as the name, then asks
 * the store lookup for that identifier. A matching result goes to showProduct, which replaces the
 * texts and requests the icon. The lookup and image callbacks hold weak pointers, so a late answer
 * to a closed screen is dropped.
 */
#include "platform/services/screens/StoreProductSheetViewController.h"

#include "platform/net/WebImageManager.h"
#include "platform/services/StoreLookup.h"
#include "platform/ui/DeviceProfile.h"

#include <cmath>
#include <cstdio>

namespace platform::services {

using foundation::Value;
using graphics::Color;
using graphics::Font;
using graphics::Rect;

namespace {

// Gives integer and text identifiers one spelling, so that 12345 and "12345" compare equal when
// viewDidLoad matches a result's trackId against the sheet's parameter.
std::string productIdentifierText(const Value& v) {
    if (v.isInteger()) return std::to_string(v.toInt());
    return v.toString();
}

// Returns empty text when the average is not a number, which leaves the rating label blank. An
// average of 4.5 with a count of 1 gives "4.5 out of 5 (1 Rating)"; a count of 0 takes the plural.
// snprintf cuts the text off at the buffer size instead of overrunning it.
std::string productRatingText(const Value& result) {
    if (!result["averageUserRating"].isInteger() && !result["averageUserRating"].isReal()) return {};
    char text[96];
    const long count = static_cast<long>(result["userRatingCount"].toInt());
    std::snprintf(text, sizeof text, "%.1f out of 5 (%ld %s)", result["averageUserRating"].toDouble(), count,
                  count == 1 ? "Rating" : "Ratings");
    return text;
}

} // namespace

std::shared_ptr<StoreProductSheetViewController>
StoreProductSheetViewController::presentSheet(const std::shared_ptr<StoreProductSheet>& sheet,
                                              const ui::ViewControllerPtr& host, bool animated) {
    if (!sheet || !host) return nullptr;
    auto screen = create(sheet);
    // Has to be set before the presentation starts, since the style decides how the host presents
    // the screen.
    screen->modalPresentationStyle = ui::ModalPresentationStyle::OverCurrentContext;
    host->presentViewController(screen, animated);
    sheet->present();
    return screen;
}

void StoreProductSheetViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(Color::white());
    root->accessibilityIdentifier = "storeProductSheet";
    const double w = root->bounds().size.width;
    // Vertical positions start from the top safe area inset. With an inset of 44 the bar is 94
    // high and the button spans 52 to 86, leaving 8 below it.
    const double top = ui::DeviceProfile::current().safeAreaInsets.top;

    auto bar = ui::View::create(Rect{0, 0, w, top + 50});
    bar->setBackgroundColor(Color::fromBytes(0xF7, 0xF7, 0xF7));
    bar->autoresizingMask = ui::FlexibleWidth;
    root->addSubview(bar);
    auto done = ui::Button::create(ui::ButtonType::System, Rect{w - 86, top + 8, 70, 34});
    done->setTitle("Done");
    done->setTitleColor(Color::fromBytes(0x00, 0x7A, 0xFF));
    done->setFont(Font::boldSystemFont(17));
    done->accessibilityIdentifier = "btnDonePressed";
    done->autoresizingMask = ui::FlexibleLeftMargin;
    // The view tree holds the button and the button holds this handler, so a strong pointer to the
    // controller would form a cycle and keep the screen alive.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    done->addTarget(
        [weak](ui::Control&) {
            if (auto self = std::static_pointer_cast<StoreProductSheetViewController>(weak.lock()))
                self->btnDonePressed();
        },
        ui::ControlEventTouchUpInside);
    bar->addSubview(done);

    imgProductIcon = ui::ImageView::create(nullptr);
    imgProductIcon->setFrame(Rect{20, top + 74, 100, 100});
    imgProductIcon->setCornerRadius(22);
    imgProductIcon->setClipsToBounds(true);
    imgProductIcon->setBackgroundColor(Color::fromBytes(0xE5, 0xE5, 0xEA));
    imgProductIcon->accessibilityIdentifier = "imgProductIcon";
    root->addSubview(imgProductIcon);

    // The count test matters because at() throws for a missing key; without a sheet the identifier
    // is simply empty.
    const std::string identifier =
        m_sheet ? productIdentifierText(m_sheet->parameters().count(StoreProductSheet::kItemIdentifier)
                                            ? m_sheet->parameters().at(StoreProductSheet::kItemIdentifier)
                                            : Value())
                : std::string();
    // The text column starts 16 to the right of the icon, which ends at 120, and keeps 20 free at
    // the right edge: at a width of 320 it is 164 wide.
    lblProductName = ui::Label::create(identifier, Rect{136, top + 80, w - 156, 48});
    lblProductName->setFont(Font::boldSystemFont(20));
    lblProductName->setNumberOfLines(2);
    lblProductName->accessibilityIdentifier = "lblProductName";
    lblProductName->autoresizingMask = ui::FlexibleWidth;
    root->addSubview(lblProductName);
    lblProductRating = ui::Label::create("", Rect{136, top + 132, w - 156, 22});
    lblProductRating->setFont(Font::systemFont(14));
    lblProductRating->setTextColor(Color::fromBytes(0x8E, 0x8E, 0x93));
    lblProductRating->accessibilityIdentifier = "lblProductRating";
    lblProductRating->autoresizingMask = ui::FlexibleWidth;
    root->addSubview(lblProductRating);

    // Comes after the layout, so even a sheet without an identifier gets its bar and a working
    // "Done".
    if (identifier.empty()) return;
    StoreLookup::shared().lookup(
        "lookup?id=" + identifier + "&entity=software&country=US",
        [weak, identifier](std::optional<foundation::Array> results, std::optional<ServiceError>) {
            auto self = std::static_pointer_cast<StoreProductSheetViewController>(weak.lock());
            // A failed lookup changes nothing: the identifier stays as the name and the rating
            // stays blank.
            if (!self || !results) return;
            for (const Value& r : *results)
                if (productIdentifierText(r["trackId"]) == identifier) {
                    self->showProduct(r);
                    return;
                }
        });
}

// Needs the labels and the image view that viewDidLoad creates. An empty name keeps the identifier
// already on screen, while the rating is overwritten even with empty text.
void StoreProductSheetViewController::showProduct(const Value& result) {
    const std::string name = result["trackName"].toString();
    if (!name.empty()) lblProductName->setText(name);
    lblProductRating->setText(productRatingText(result));
    std::string icon = result["artworkUrl100"].toString();
    if (icon.empty()) icon = result["artworkUrl512"].toString();
    if (icon.empty()) return;
    // The callback needs just the image view, not the controller. If no image comes, the grey
    // background set in viewDidLoad remains as the placeholder.
    std::weak_ptr<ui::ImageView> weakIcon = imgProductIcon;
    net::WebImageManager::shared().loadImageWithURL(
        icon, 0, [weakIcon](const graphics::ImagePtr& image, const std::string&, const std::string&) {
            auto view = weakIcon.lock();
            if (view && image) view->setImage(image);
        });
}

void StoreProductSheetViewController::btnDonePressed() {
    // Runs before the check below because the delegate may start a dismissal here;
    // isBeingDismissed then prevents a second one.
    if (m_sheet) m_sheet->finish();
    // The delegate dismisses the screen; one that left it up (it could not find what it had
    // presented) must not keep the user here: Done always closes the sheet.
    if (presentingViewController() && !isBeingDismissed()) dismissViewController(true);
}

} // namespace platform::services
