#pragma once
// One colourisation request: the health flag decides whether to upload; the grey copy of the
// photo goes up as one JPEG form part "data"; the answer is decoded as an image. The
// completion (main queue) gets the image or the status with its cause.

#include "serverprocessing/ImageRequestModel.h"
#include "serverprocessing/ServerCommunicator.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tintora {

class ImageProcessingServerModule : public std::enable_shared_from_this<ImageProcessingServerModule> {
public:
    using Completion =
        std::function<void(platform::graphics::ImagePtr image, ResponseStatus status, ResponseDetail detail)>;

    static std::shared_ptr<ImageProcessingServerModule>
    create(std::shared_ptr<NetworkClient> client = nullptr);
    explicit ImageProcessingServerModule(std::shared_ptr<NetworkClient> client);

    std::shared_ptr<ServerCommunicator> serverComm;

    void sendColorizationRequest(const ImageRequestModelPtr& model, bool isServerHealthy,
                                 ServerCommunicator::Progress uploadProgress,
                                 ServerCommunicator::Progress downloadProgress, Completion completion);
    // The one form part: "data", "<UUID>.jpeg", the JPEG MIME type, the image at quality 1.0;
    // empty when the image cannot be encoded.
    static std::vector<RequestBodyFormDataKeyValue> makeFormData(const platform::graphics::ImagePtr& image);
    static std::optional<std::string> mimeType(const std::string& fileExtension);
    void handleColorizationResponse(std::optional<std::string> data, std::optional<ResponseDetail> error,
                                    const Completion& completion);
};

} // namespace tintora
