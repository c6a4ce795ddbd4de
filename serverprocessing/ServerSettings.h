#pragma once
// The build settings of the two server features, read at each use so that a settings file
// given at launch (or changed by a test) takes effect. Values that are secrets (the client
// certificate's password, the API key) are handed to the network layer only; this class
// logs key names, never values.

#include <filesystem>
#include <optional>
#include <string>

namespace tintora {

class ServerSettings {
public:
    ServerSettings() = delete;

    // "ProcessingServerHost": a host name, optionally with ":port". Empty when unset.
    static std::string processingHost();
    // The host name alone (lower case, no port), what URLs and the certificate compare with.
    static std::string processingHostName();
    static std::filesystem::path processingCAFile();
    // The client certificate file: the setting, else the bundle's "client.pfx" (empty when
    // neither exists).
    static std::filesystem::path clientCertificateFile();
    static std::string clientCertificatePassword();

    // The path of the text-to-image endpoint on its API host.
    static constexpr const char* kTextToImagePath = "v1/generation/stable-diffusion-512-v2-1/text-to-image";
    // "TextToImageHost": a host name, optionally with ":port". Empty when unset.
    static std::string textToImageHost();
    // The built-in endpoint: https on the API host with kTextToImagePath; empty without a host.
    static std::string textToImageEndpoint();
    static std::filesystem::path textToImageCAFile();
    static std::string textToImageAPIKey();

    // True when `url` is https and names the processing host (and its port, when one is set).
    static bool isProcessingServerURL(const std::string& url);
    // True when `url` is https on the host (and port) of the text-to-image endpoint setting.
    static bool isTextToImageURL(const std::string& url);
    // https://<host>:<port?> of a URL, lower case; empty when it does not parse.
    static std::string httpsOrigin(const std::string& url);
};

} // namespace tintora
