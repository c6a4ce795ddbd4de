#include "platform/photos/screens/PhotoPickerCell.h"

#include <cmath>
#include <cstdio>

namespace platform::photos {

using graphics::Color;
using graphics::Rect;

namespace {
// The grey of a cell whose thumbnail has not arrived yet.
const Color kPickerCellLoadingGrey = Color::white(0.85);
// The side of the cloud mark's round backing, in points.
constexpr double kCloudMarkSide = 20;
} // namespace

void PhotoPickerCell::didCreate() {
    ui::CollectionViewCell::didCreate();
    m_thumbnail = ui::ImageView::create();
    m_thumbnail->contentMode = ui::ContentMode::ScaleAspectFill;
    m_thumbnail->setClipsToBounds(true);
    m_thumbnail->setBackgroundColor(kPickerCellLoadingGrey);
    contentView()->addSubview(m_thumbnail);

    m_duration = ui::Label::create();
    m_duration->setFont(graphics::Font::systemFont(11, graphics::FontWeight::Bold));
    m_duration->setTextColor(Color::white());
    m_duration->setTextAlignment(ui::TextAlignment::Right);
    contentView()->addSubview(m_duration);

    // The white mark sits on a dark round backing of its own, so that it reads on a light sky
    // or a white page as well as on a dark photo.
    m_cloudMark = ui::View::create();
    m_cloudMark->setBackgroundColor(Color::black().withAlpha(0.5));
    m_cloudMark->setCornerRadius(kCloudMarkSide / 2);
    m_cloudMark->setClipsToBounds(true);
    m_cloudMark->userInteractionEnabled = false;
    m_cloud = ui::Label::create("\u2601");
    m_cloud->setFont(graphics::Font::systemFont(13));
    m_cloud->setTextColor(Color::white());
    m_cloud->setTextAlignment(ui::TextAlignment::Center);
    m_cloud->setFrame(Rect(0, 0, kCloudMarkSide, kCloudMarkSide));
    m_cloudMark->addSubview(m_cloud);
    contentView()->addSubview(m_cloudMark);

    m_badge = ui::Label::create();
    m_badge->setFont(graphics::Font::boldSystemFont(12));
    m_badge->setTextColor(Color::white());
    m_badge->setTextAlignment(ui::TextAlignment::Center);
    m_badge->setBackgroundColor(Color(0.0, 0.48, 1.0));
    m_badge->setBorderColor(Color::white());
    m_badge->setBorderWidth(1.5);
    m_badge->setCornerRadius(11);
    m_badge->setClipsToBounds(true);
    contentView()->addSubview(m_badge);
    setPickNumber(0);
}

void PhotoPickerCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const Rect b = contentView()->bounds();
    m_thumbnail->setFrame(b);
    m_duration->setFrame(Rect(4, b.height() - 18, b.width() - 8, 16));
    m_cloudMark->setFrame(Rect(3, b.height() - kCloudMarkSide - 3, kCloudMarkSide, kCloudMarkSide));
    m_badge->setFrame(Rect(b.width() - 26, 4, 22, 22));
}

void PhotoPickerCell::prepareForReuse() {
    ui::CollectionViewCell::prepareForReuse();
    m_thumbnail->setImage(nullptr);
    m_thumbnail->setBackgroundColor(kPickerCellLoadingGrey);
    m_assetIdentifier.clear();
    setPickNumber(0);
}

void PhotoPickerCell::configure(const AssetPtr& asset) {
    m_assetIdentifier = asset->localIdentifier();
    accessibilityIdentifier = asset->originalFilename();
    accessibilityLabel = asset->originalFilename();
    const bool video = asset->mediaType() == MediaType::Video;
    m_duration->setHidden(!video);
    if (video) {
        const long seconds = static_cast<long>(std::floor(asset->duration()));
        char text[32];
        std::snprintf(text, sizeof text, "%ld:%02ld", seconds / 60, seconds % 60);
        m_duration->setText(text);
    }
    m_cloudMark->setHidden(!asset->isCloudOnly());
}

void PhotoPickerCell::setPickNumber(int number) {
    m_badge->setHidden(number == 0);
    m_badge->setText(number > 0 ? std::to_string(number) : std::string("\u2713"));
}

void PhotoPickerCell::setThumbnail(graphics::ImagePtr image) {
    // Transparent parts of a photo show over white, as they do once the photo is imported.
    m_thumbnail->setBackgroundColor(image ? Color::white() : kPickerCellLoadingGrey);
    m_thumbnail->setImage(std::move(image));
}

} // namespace platform::photos
