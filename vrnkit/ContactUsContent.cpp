/*
 * Maps the attachment's stored type number to a MIME type string.
 */
#include "vrnkit/ContactUsContent.h"

namespace vrnkit {

std::string ContactUsContent::mimeTypeString() const {
    return mimeType == ContactUsMimeTypeJPEG ? "image/jpeg" : "application/octet-stream";
}

} // namespace vrnkit
