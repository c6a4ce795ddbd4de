#pragma once
// What a DownloadQueue tells its owner. Called on the queue's own serial queue.

#include "vrnkit/HttpWebRequest.h"
#include "vrnkit/ProgressListener.h"

#include <filesystem>
#include <memory>
#include <string>

namespace vrnkit {

class RequestQueueDelegate {
public:
    virtual ~RequestQueueDelegate() = default;
    virtual void requestDidSucceed(const HttpWebRequestPtr& request, const std::string& incomming) = 0;
    virtual void requestDidFailed(const HttpWebRequestPtr& request, const std::string& error) = 0;
    // The downloaded file; valid during the call only.
    virtual void downloadSucceed(const HttpWebRequestPtr& /*request*/,
                                 const std::filesystem::path& /*saveUrl*/) {}
    // The listener of a request the queue resumed after a relaunch.
    virtual std::shared_ptr<ProgressListener> progressListener(const HttpWebRequestPtr& /*request*/) {
        return nullptr;
    }
};

} // namespace vrnkit
