/*
 * Draws one card and keeps it in step with a picture that arrives later. The views are built once
 * in didCreate; setContent then stores the card, fills the views and starts the fetch, and
 * prepareForReuse empties everything for the next card. m_content is the shared state that ties
 * these together: a fetched picture is accepted only while the cell still holds the card it was
 * requested for. Label and button positions depend on their texts and on the cell size, so
 * adjustViews runs after both configuration and layout.
 */
#include "content/DynamicContentCollectionViewCell.h"

#include "platform/ui/DeviceProfile.h"

namespace tintora {

using namespace platform::ui;

void DynamicContentCollectionViewCell::didCreate() {
    CollectionViewCell::didCreate();
    auto content = contentView();
    imgView = ImageView::create();
    imgView->setFrame(content->bounds());
    imgView->autoresizingMask = FlexibleWidth | FlexibleHeight;
    imgView->contentMode = ContentMode::ScaleAspectFill;
    imgView->setClipsToBounds(true);
    imgView->accessibilityIdentifier = "imgView";
    content->addSubview(imgView);
    lblHeader = Label::create("", Rect());
    lblHeader->accessibilityIdentifier = "lblHeader";
    lblSubHeader = Label::create("", Rect());
    lblSubHeader->accessibilityIdentifier = "lblSubHeader";
    content->addSubview(lblHeader);
    content->addSubview(lblSubHeader);
    // The size given here lasts: adjustViews moves the button but keeps its 96 by 32.
    btnGetNow = Button::create(ButtonType::Custom, Rect(0, 0, 96, 32));
    btnGetNow->accessibilityIdentifier = "btnGetNowPressed";
    btnGetNow->addTarget([this](Control&) { btnGetNowPressed(); }, ControlEventTouchUpInside);
    btnGetNow->setHidden(true);
    content->addSubview(btnGetNow);

    auto spinner = ActivityIndicatorView::create(ActivityIndicatorStyle::Medium);
    spinner->color = Color::white();
    spinner->setFrame(bounds());
    spinner->autoresizingMask = FlexibleWidth | FlexibleHeight;
    spinner->tag = kActivityIndicatorTag;
    // With automatic hiding off, showActivityIndicator and hideActivityIndicator have to set the
    // hidden state themselves along with the animation.
    spinner->setHidesWhenStopped(false);
    // Index 0 puts the spinner behind the picture view, so it shows through only while no picture
    // is set.
    content->insertSubview(spinner, 0);
    spinner->setHidden(true);

    content->setCornerRadius(6);
    content->setClipsToBounds(true);
}

// The spinner has no member of its own and is found by its tag; the callers accept null if no such
// view is there.
std::shared_ptr<ActivityIndicatorView> DynamicContentCollectionViewCell::indicator() const {
    return std::dynamic_pointer_cast<ActivityIndicatorView>(
        contentView()->viewWithTag(kActivityIndicatorTag));
}

void DynamicContentCollectionViewCell::showActivityIndicator() {
    if (auto s = indicator()) {
        s->setHidden(false);
        s->startAnimating();
    }
}

void DynamicContentCollectionViewCell::hideActivityIndicator() {
    if (auto s = indicator()) {
        s->stopAnimating();
        s->setHidden(true);
    }
}

void DynamicContentCollectionViewCell::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    if (auto s = indicator()) s->setTransform(AffineTransform::scale(0.6, 0.6));
    adjustViews();
}

void DynamicContentCollectionViewCell::prepareForReuse() {
    CollectionViewCell::prepareForReuse();
    // Forgetting the card also turns away its pending fetch, whose callback compares against
    // m_content.
    m_content.reset();
    imgView->setImage(nullptr);
    lblHeader->setText("");
    lblSubHeader->setText("");
    btnGetNow->setHidden(true);
    hideActivityIndicator();
}

// The way to give a cell its card. m_content is stored first because the fetch callback started by
// configureCellWithContent checks against it; calling that method directly with another card would
// fill the texts but drop its picture.
void DynamicContentCollectionViewCell::setContent(DynamicContentPtr content) {
    m_content = std::move(content);
    configureCellWithContent(m_content);
}

void DynamicContentCollectionViewCell::configureCellWithContent(const DynamicContentPtr& content) {
    // Null leaves the views as they are, which after prepareForReuse means empty texts and no
    // button.
    if (!content) return;
    contentView()->setBackgroundColor(content->cellColor().value_or(Color::clear()));
    btnGetNow->setHidden(!content->actionLink());
    // The old picture is cleared and the spinner started before the fetch, so a callback that came
    // at once would not have its result undone.
    imgView->setImage(nullptr);
    showActivityIndicator();
    if (auto promotion = content->promotion()) {
        std::weak_ptr<DynamicContentCollectionViewCell> weakSelf =
            std::static_pointer_cast<DynamicContentCollectionViewCell>(
                std::static_pointer_cast<View>(shared_from_this()));
        // The callback holds the cell weakly and the card strongly. Since the card stays alive,
        // its address cannot be taken by a new card, and the pointer comparison below is reliable.
        promotion->asynchFetch([weakSelf, content](platform::graphics::ImagePtr image) {
            auto self = weakSelf.lock();
            // A reused cell shows another card by now; a card without a picture keeps turning.
            if (!self || self->m_content != content || !image) return;
            self->hideActivityIndicator();
            self->imgView->setImage(image);
        });
    }
    lblHeader->setText(content->title());
    lblHeader->setTextColor(content->colorTitle());
    lblHeader->setFont(content->fontTitle());
    lblSubHeader->setText(content->subTitle());
    lblSubHeader->setTextColor(content->colorSubTitle());
    lblSubHeader->setFont(content->fontSubTitle());
    btnGetNow->setBackgroundColor(content->colorButtonBackground());
    btnGetNow->setFont(content->fontButton());
    btnGetNow->setTitleColor(content->colorButtonFont());
    btnGetNow->setTitle(content->titleButton());
    // Comes after texts and fonts are set, because the label sizes are measured from them.
    adjustViews();
}

// Places the labels upward from the bottom edge and the button in the bottom right corner. It only
// reads current sizes, so it can be repeated at will.
void DynamicContentCollectionViewCell::adjustViews() {
    const double w = contentView()->bounds().width(), h = contentView()->bounds().height();
    lblHeader->sizeToFit();
    lblSubHeader->sizeToFit();
    const double subH = lblSubHeader->frame().height(), headH = lblHeader->frame().height();
    lblSubHeader->setFrame(Rect(10, h - subH - 10, lblSubHeader->frame().width(), subH));
    // In the same example the headline starts at 150 - 20 - 24 - 12 = 94 and ends at 118, leaving
    // 2 points between the lines.
    lblHeader->setFrame(Rect(10, h - subH - headH - 12, lblHeader->frame().width(), headH));
    const Rect b = btnGetNow->frame();
    btnGetNow->setFrame(Rect(w - b.width() - 15, h - b.height() - 15, b.width(), b.height()));
    // Half the height gives fully round ends: 16 for the height of 32.
    btnGetNow->setCornerRadius(b.height() / 2);
    addShadowToLabel(*lblHeader, 0.6);
    addShadowToLabel(*lblSubHeader, 0.6);
}

void DynamicContentCollectionViewCell::addShadowToLabel(Label& label, double opacity) {
    label.shadow.color = Color::black();
    label.shadow.offset = {0.5, 1};
    label.shadow.radius = 4;
    label.shadow.opacity = opacity;
    label.contentScaleFactor = DeviceProfile::current().scale;
}

// Runs the same promotion action as a tap on the card, but reaches it through the cell's own card,
// so no index is involved.
void DynamicContentCollectionViewCell::btnGetNowPressed() {
    if (m_content && m_content->promotion()) m_content->promotion()->performAction();
}

} // namespace tintora
