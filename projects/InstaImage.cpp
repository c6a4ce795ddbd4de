/*
 * Binds the keys of one photo rendition to its fields, in a table built once.
 */
#include "projects/InstaImage.h"

namespace tintora {

const InstaImage::PropertyTable& InstaImage::propertyTable() const {
    static const PropertyTable t = {bind("width", &InstaImage::width), bind("height", &InstaImage::height),
                                    bind("url", &InstaImage::url)};
    return t;
}

} // namespace tintora
