#include "serverprocessing/ImageProcessingServerModule.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/MimeType.h"
#include "platform/foundation/UUID.h"
#include "platform/graphics/ImageCodec.h"

namespace tintora {

namespace log = platform::foundation::log;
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

std::vector<RequestBodyFormDataKeyValue>
ImageProcessingServerModule::makeFormData(const platform::graphics::ImagePtr& image) {
    const std::string fileName = platform::foundation::UUID::uuidString() + ".jpeg";
    auto jpeg = image ? ImageCodec::jpegData(image, 1.0) : std::vector<std::uint8_t>();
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
    auto formData = makeFormData(model ? model->bwInputImage : nullptr);
    if (formData.empty() || !model || !model->url) {
        log::warning("Event: ModelManager:: Request body is empty");
        if (completion) completion(nullptr, ResponseStatus::failed, {ResponseCause::PhotoNotEncoded});
        return;
    }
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
    auto decoded = ImageCodec::decode(reinterpret_cast<const std::uint8_t*>(data->data()), data->size());
    if (!decoded) {
        log::info("Event: ModelManager:: No image could be made from the data");
        completion(nullptr, ResponseStatus::failed, {ResponseCause::NoImage});
        return;
    }
    log::info("Event: ModelManager:: Colorization succeeded");
    completion(decoded.image, ResponseStatus::success, {});
}

} // namespace tintora
