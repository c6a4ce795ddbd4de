/*
 * Sends a photo's grey copy to the colourisation server and turns the answer into an image.
 * sendColorizationRequest encodes the form, derives the answer's limits from the photo's longer
 * side and starts the upload; handleColorizationResponse sorts out the errors and decodes on the
 * global queue. The side is kept in m_requestedSide between the two steps, so one instance serves
 * one request at a time. An unhealthy server or a photo that cannot be encoded is reported before
 * sendColorizationRequest returns.
 */
#include "serverprocessing/ImageProcessingServerModule.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MimeType.h"
#include "platform/foundation/UUID.h"
#include "platform/graphics/ImageCodec.h"

#include <algorithm>

namespace tintora {

namespace log = platform::foundation::log;
namespace dispatch = platform::foundation::dispatch;
using platform::graphics::DecodeResult;
using platform::graphics::ImageCodec;

std::shared_ptr<ImageProcessingServerModule>
ImageProcessingServerModule::create(std::shared_ptr<NetworkClient> client) {
    return std::make_shared<ImageProcessingServerModule>(std::move(client));
}

ImageProcessingServerModule::ImageProcessingServerModule(std::shared_ptr<NetworkClient> client)
    : serverComm(ServerCommunicator::create(std::move(client))) {}

std::optional<std::string> ImageProcessingServerModule::mimeType(const std::string& fileExtension) {
    return platform::foundation::MimeType::forExtension(fileExtension);
}

int ImageProcessingServerModule::answerSideLimit(int requestedSide) {
    // Servers that work in tiles round sizes up; nothing needs more than the next tile.
    constexpr int kTile = 64;
    // Clamping first keeps the addition below from overflowing and makes 64 the smallest result,
    // even for 0 or a negative side. 1000 gives 1024, and 1024 stays 1024.
    const int side = std::clamp(requestedSide, 1, 1 << 16);
    return (side + kTile - 1) / kTile * kTile;
}

std::size_t ImageProcessingServerModule::answerByteLimit(int requestedSide) {
    // Widened before multiplying, because eight bytes a pixel already pass the int range at a side
    // of 16,384.
    const auto side = static_cast<std::size_t>(answerSideLimit(requestedSide));
    // Eight bytes a pixel plus one filter byte for each row, then a 64th of the pixel count and 1
    // MiB as room for the rest. A side of 1024 allows 9,454,592 bytes.
    return side * (side * 8 + 1) + side * side / 64 + (1u << 20);
}

DecodeResult ImageProcessingServerModule::decodeAnswer(const std::vector<std::uint8_t>& data, int maxSide) {
    // Both header checks come before the decode, so a small body that declares a huge picture is
    // refused before memory is spent on its pixels.
    if (!ImageCodec::headerSize(data.data(), data.size()))
        return {nullptr, "the answer is not a picture whose size can be read"};
    if (ImageCodec::headerExceedsSide(data, maxSide))
        return {nullptr, "the picture is larger than the request asked for"};
    return ImageCodec::decode(data);
}

std::vector<RequestBodyFormDataKeyValue>
ImageProcessingServerModule::makeFormData(const platform::graphics::ImagePtr& image) {
    const std::string fileName = platform::foundation::UUID::uuidString() + ".jpeg";
    auto jpeg = image ? ImageCodec::jpegData(image, 1.0) : std::vector<std::uint8_t>();
    // A null image and a failed encode both end here; the empty list is how the caller learns of
    // either.
    if (jpeg.empty()) {
        log::warning(
            "Event: ModelDataTransfer:: Image jpeg compression failure during request body creation");
        return {};
    }
    RequestBodyFormDataKeyValue part;
    part.sKey = "data";
    part.sValue = fileName;
    part.dBlobData.assign(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
    part.fileName = fileName;
    part.mimeType = mimeType("jpeg");
    return {std::move(part)};
}

void ImageProcessingServerModule::sendColorizationRequest(const ImageRequestModelPtr& model,
                                                          bool isServerHealthy,
                                                          ServerCommunicator::Progress uploadProgress,
                                                          ServerCommunicator::Progress downloadProgress,
                                                          Completion completion) {
    if (!isServerHealthy) {
        log::info("Event: ModelManager:: Server is unhealthy or disconnected explicitly by an issue");
        if (completion) completion(nullptr, ResponseStatus::serverError, serverComm->lastPingFailure);
        return;
    }
    log::info("Event: ModelManager:: Colorization request started");
    // A null model passes a null image and so yields an empty form. Once the next check is passed,
    // the model, its address and its grey image are all present and can be dereferenced.
    auto formData = makeFormData(model ? model->bwInputImage : nullptr);
    if (formData.empty() || !model || !model->url) {
        log::warning("Event: ModelManager:: Request body is empty");
        if (completion) completion(nullptr, ResponseStatus::failed, {ResponseCause::PhotoNotEncoded});
        return;
    }
    const auto& sent = model->bwInputImage;
    m_requestedSide = std::max(sent->pixelWidth(), sent->pixelHeight());
    // Set before the upload starts, so the limit belongs to this photo and not to the one sent
    // before.
    serverComm->maxAnswerBytes = answerByteLimit(m_requestedSide);
    // The callback holds this reference, which keeps the module alive until the answer arrives
    // even if the caller lets go of it.
    auto self = shared_from_this();
    serverComm->upload(
        *model->url, formData, 1, std::move(uploadProgress), std::move(downloadProgress),
        [self, completion](std::optional<std::string> data, std::optional<ResponseDetail> error) {
            self->handleColorizationResponse(std::move(data), error, completion);
        });
}

void ImageProcessingServerModule::handleColorizationResponse(std::optional<std::string> data,
                                                             std::optional<ResponseDetail> error,
                                                             const Completion& completion) {
    if (!completion) return;
    if (error) {
        log::info("Event: ModelManager:: Request failed: " + error->message());
        // An HTTP status error is reported as failed whatever its code; for other causes statusFor
        // picks the status.
        if (error->cause == ResponseCause::HTTPStatus) {
            completion(nullptr, ResponseStatus::failed, *error);
            return;
        }
        completion(nullptr, ResponseDetail::statusFor(*error), *error);
        return;
    }
    if (!data) {
        log::info("Event: ModelManager:: No data came back");
        completion(nullptr, ResponseStatus::failed, {ResponseCause::NoImage});
        return;
    }
    // A photo-sized decode takes long enough to freeze the screen: it runs on the pool.
    const int maxSide = answerSideLimit(m_requestedSide);
    dispatch::global().async([maxSide, data = std::move(*data), completion] {
        auto decoded = decodeAnswer(std::vector<std::uint8_t>(data.begin(), data.end()), maxSide);
        dispatch::main().async([decoded = std::move(decoded), completion] {
            // Covers a refused header as well as a failed decode. The exact reason goes only to
            // the log; the caller gets NoImage for both.
            if (!decoded) {
                log::info("Event: ModelManager:: No image could be made from the data: " + decoded.error);
                completion(nullptr, ResponseStatus::failed, {ResponseCause::NoImage});
                return;
            }
            log::info("Event: ModelManager:: Colorization succeeded");
            completion(decoded.image, ResponseStatus::success, {});
        });
    });
}

} // namespace tintora
