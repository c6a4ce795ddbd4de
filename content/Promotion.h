#pragma once
// A promotion card published in the database (catalogue promotion sections, the home
// strip). This form holds the record's fields and its image loader; the show rules and
// actions come with the promotion strip.

#include "content/AsynchImage.h"
#include "vrnkit/VRObject.h"

#include <memory>

namespace tintora {

class Promotion : public vrnkit::VRObject {
public:
    std::string title;
    std::string subtitle;
    std::string actionTitle;
    std::string actionLink;
    long long actionType = 0;
    std::string bgContentLink;
    std::string appStoreLink;
    long long promotion_from_launch_no = 0;
    std::string titleColor;
    std::string actionBgColor;
    std::string actionTitleColor;

    // A loader for `bgContentLink`, made on first use. The link is remote data, so the
    // loader reads web links only, never a local file.
    std::shared_ptr<AsynchImage> imageLoader();

    const PropertyTable& propertyTable() const override;
    std::string className() const override { return "Promotion"; }

private:
    std::shared_ptr<AsynchImage> m_imageLoader;
};

} // namespace tintora
