#pragma once
// One colourisation request: the health flag decides whether to upload; the grey copy of the
// photo goes up as one JPEG form part "data"; the answer is decoded as an image off the
// main queue, and only when its header states no side beyond what the request can need
// (the sent photo's, rounded up to a multiple of 64); its body may be no larger than such a
// picture stored uncompressed. The completion (main queue) gets the image or the status
// with its cause.

#include "platform/graphics/ImageCodec.h"
#include "serverprocessing/ImageRequestModel.h"
#include "serverprocessing/ServerCommunicator.h"

#include <cstddef>
#include <cstdint>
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
    // The longest side an answer to a request for `requestedSide` pixels may have, and the
    // most bytes its body may take (an uncompressed 16-bit RGBA PNG of that square, and room
    // for its chunks).
    static int answerSideLimit(int requestedSide);
    static std::size_t answerByteLimit(int requestedSide);
    // A server's picture, decoded only when its header can be read and states no side above
    // `maxSide` (the check the web images get); an error otherwise. Run it off the main queue.
    static platform::graphics::DecodeResult decodeAnswer(const std::vector<std::uint8_t>& bytes, int maxSide);
    void handleColorizationResponse(std::optional<std::string> data, std::optional<ResponseDetail> error,
                                    const Completion& completion);

private:
    int m_requestedSide = 0; // of the photo last sent
};

} // namespace tintora
