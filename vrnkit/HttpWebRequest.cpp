/*
 * Builds requests from a URL text and supplies an empty payload object where none was set.
 */
#include "vrnkit/HttpWebRequest.h"

namespace vrnkit {

std::shared_ptr<HttpWebRequest> HttpWebRequest::initWithBaseUrl(const std::string& url) {
    auto r = std::make_shared<HttpWebRequest>();
    r->m_baseUrl = url;
    return r;
}

VRObjectPtr HttpWebRequest::payLoad() const {
    return m_payload ? m_payload : VRObject::create();
}

} // namespace vrnkit
