/*
 * Builds an authorised JSON request for a picture and sends it over a session kept between calls.
 * generateImage may first wait for the delivered settings; sendTextToImageRequest then reads key
 * and endpoint, so values that arrived meanwhile count. The outcome reaches the caller as one
 * Answer, whether nothing was sent, no body came or a body is there to be read.
 */
#include "serverprocessing/AIArtAPICaller.h"

#include "platform/foundation/Log.h"
#include "serverprocessing/DataDownloader.h"
#include "serverprocessing/ImageProcessingServerModule.h"
#include "serverprocessing/PostData.h"
#include "serverprocessing/ServerSettings.h"

#include <algorithm>

namespace tintora {

namespace log = platform::foundation::log;

AIArtAPICaller& AIArtAPICaller::shared() {
    static AIArtAPICaller instance;
    return instance;
}

std::string AIArtAPICaller::endpoint() {
    // The key travels in the request's headers, so a delivered address is used only if
    // isTextToImageURL accepts it.
    const auto& node = DataDownloader::shared().baseURL;
    if (node && ServerSettings::isTextToImageURL(*node)) return *node;
    if (node)
        log::warning("AiArt BaseURL is not https on the text-to-image host; the configured endpoint is used");
    return ServerSettings::textToImageEndpoint();
}

std::optional<std::string> AIArtAPICaller::apiKey() {
    auto configured = ServerSettings::textToImageAPIKey();
    if (!configured.empty()) return configured;
    const auto& node = DataDownloader::shared().api;
    if (node && !node->empty()) return node;
    return std::nullopt;
}

// The longer side sets the limit. Base64 turns 3 bytes into 4 characters, so a picture limit of
// 3,000,000 bytes gives 4,000,000, plus 65,536 for the JSON.
std::size_t AIArtAPICaller::answerByteLimit(int width, int height) {
    return ImageProcessingServerModule::answerByteLimit(std::max(width, height)) / 3 * 4 + (64u << 10);
}

platform::net::URLRequest AIArtAPICaller::makeRequest(const std::string& prompt, int width, int height,
                                                      const std::optional<std::string>& style,
                                                      const std::string& key) {
    PostData body;
    body.height = height;
    body.width = width;
    body.text_prompts = {Prompt{prompt, 0.5}};
    body.style_preset = style;
    platform::net::URLRequest request(endpoint());
    request.httpMethod = "POST";
    request.setValue("application/json", "Content-Type");
    request.setValue("application/json", "Accept");
    request.setValue(key, "Authorization");
    request.httpBody = body.json();
    request.maxResponseBodyBytes = answerByteLimit(width, height);
    return request;
}

platform::net::URLSession& AIArtAPICaller::session() {
    std::lock_guard lock(m_mutex);
    auto ca = ServerSettings::textToImageCAFile();
    // The timeout and authority file are read only when a session is built. As reset() also
    // restores the default timeout, another value has to be set after it and before the next
    // request.
    if (!m_session || ca != m_sessionCAFile) {
        auto configuration = platform::net::URLSessionConfiguration::defaultConfiguration();
        configuration.timeoutIntervalForRequest = timeoutInterval;
        configuration.trustedCertificateAuthorityFile = ca;
        m_session = std::make_unique<platform::net::URLSession>(configuration);
        m_sessionCAFile = ca;
    }
    return *m_session;
}

void AIArtAPICaller::reset() {
    std::lock_guard lock(m_mutex);
    m_session.reset();
    timeoutInterval = kRequestTimeout;
}

void AIArtAPICaller::generateImage(const std::string& prompt, int width, int height,
                                   const std::optional<std::string>& style, Completion completion) {
    auto& settings = DataDownloader::shared();
    if (!settings.promptSyleModels.empty() || settings.hasDelivery()) {
        sendTextToImageRequest(prompt, width, height, style, std::move(completion));
        return;
    }
    // The wait may outlast this call, so the callback keeps copies of the arguments.
    settings.waitForDelivery([this, prompt, width, height, style, completion] {
        sendTextToImageRequest(prompt, width, height, style, completion);
    });
}

void AIArtAPICaller::sendTextToImageRequest(const std::string& prompt, int width, int height,
                                            const std::optional<std::string>& style, Completion completion) {
    auto key = apiKey();
    if (!key) {
        log::warning("Text to image: no API key is configured; nothing was sent");
        Answer answer;
        answer.notConfigured = true;
        // Without a key the completion runs at once, before this method returns.
        if (completion) completion(answer);
        return;
    }
    auto request = makeRequest(prompt, width, height, style, *key);
    auto task = session().dataTask(request, [completion](std::optional<platform::net::HTTPResponse> response,
                                                         std::optional<platform::net::NetError> error) {
        Answer answer;
        if (response) {
            answer.statusCode = response->statusCode;
            // An empty body counts as none: a bare status 500 leaves the body unset and the status
            // at 500.
            if (!response->body.empty()) answer.body = response->body;
        }
        if (!answer.body) {
            // The error is passed on only when there is no body to read.
            answer.error = error;
            log::debug("Text to image: no answer" + (error ? ": " + error->description() : std::string()));
        }
        if (completion) completion(answer);
    });
    // A data task does nothing until it is resumed.
    task->resume();
}

} // namespace tintora
