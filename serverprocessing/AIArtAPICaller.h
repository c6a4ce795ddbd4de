#pragma once
// Sends one text-to-image request and hands the answer's body back unread, whatever its
// HTTP status (the service's refusals come as JSON bodies). The endpoint is the one the
// "AiArt" node names only when it is https on the configured service host, else the
// configured endpoint; the API key of the settings wins over the node's. Without a key
// nothing is sent and the completion says so. The key is never logged.

#include "platform/net/NetError.h"
#include "platform/net/URLRequest.h"
#include "platform/net/URLSession.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tintora {

class AIArtAPICaller {
public:
    static constexpr double kRequestTimeout = 120;

    struct Answer {
        std::optional<std::string> body;
        int statusCode = 0;
        std::optional<platform::net::NetError> error;
        bool notConfigured = false; // no API key: nothing was sent
    };
    using Completion = std::function<void(const Answer&)>;

    static AIArtAPICaller& shared();

    // Waits for the first delivery of "AiArt" when no style has arrived yet, then sends once.
    void generateImage(const std::string& prompt, int width, int height,
                       const std::optional<std::string>& style, Completion completion);
    void sendTextToImageRequest(const std::string& prompt, int width, int height,
                                const std::optional<std::string>& style, Completion completion);

    // The endpoint and key at sending time.
    static std::string endpoint();
    static std::optional<std::string> apiKey();
    // The request as sent (headers: Content-Type, Accept, Authorization, in that order).
    static platform::net::URLRequest makeRequest(const std::string& prompt, int width, int height,
                                                 const std::optional<std::string>& style,
                                                 const std::string& key);

    // The most bytes an answer for a picture of `width` × `height` may take: such a picture
    // at the most its header may state, in Base64, and room for the JSON around it.
    static std::size_t answerByteLimit(int width, int height);

    // Seconds without progress before a request fails (tests shorten it).
    double timeoutInterval = kRequestTimeout;
    // Drops the session (a changed authority file is read at the next request).
    void reset();

private:
    platform::net::URLSession& session();
    std::mutex m_mutex;
    std::unique_ptr<platform::net::URLSession> m_session;
    std::filesystem::path m_sessionCAFile;
};

} // namespace tintora
