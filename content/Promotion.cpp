#include "content/Promotion.h"

namespace tintora {

const Promotion::PropertyTable& Promotion::propertyTable() const {
    static const PropertyTable t = {bind("title", &Promotion::title),
                                    bind("subtitle", &Promotion::subtitle),
                                    bind("actionTitle", &Promotion::actionTitle),
                                    bind("actionLink", &Promotion::actionLink),
                                    bind("actionType", &Promotion::actionType),
                                    bind("bgContentLink", &Promotion::bgContentLink),
                                    bind("appStoreLink", &Promotion::appStoreLink),
                                    bind("promotion_from_launch_no", &Promotion::promotion_from_launch_no),
                                    bind("titleColor", &Promotion::titleColor),
                                    bind("actionBgColor", &Promotion::actionBgColor),
                                    bind("actionTitleColor", &Promotion::actionTitleColor)};
    return t;
}

std::shared_ptr<AsynchImage> Promotion::imageLoader() {
    if (!m_imageLoader) m_imageLoader = VRObject::initWithInfo<AsynchImage>({{"imageLink", bgContentLink}});
    return m_imageLoader;
}

} // namespace tintora
