#pragma once
// One request of a DownloadQueue: the URL as given and a payload that travels with it,
// across relaunches too.

#include "vrnkit/VRObject.h"

#include <memory>
#include <string>

namespace vrnkit {

class HttpWebRequest {
public:
    static std::shared_ptr<HttpWebRequest> initWithBaseUrl(const std::string& url);

    // Exactly the text given at creation.
    const std::string& baseUrl() const { return m_baseUrl; }
    void setPayLoad(VRObjectPtr payload) { m_payload = std::move(payload); }
    // Never null: an empty object when none was set.
    VRObjectPtr payLoad() const;
    // The queue's name for the transfer, set when queued (or resumed).
    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }

private:
    std::string m_baseUrl;
    std::string m_identifier;
    VRObjectPtr m_payload;
};

using HttpWebRequestPtr = std::shared_ptr<HttpWebRequest>;

} // namespace vrnkit
