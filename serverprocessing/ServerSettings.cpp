/*
 * Reads the server settings from BuildSettings at each call and derives host names, an endpoint
 * and URL checks from them. The checks reduce both the given URL and the configured host to an
 * origin through httpsOrigin and compare the two strings, so letter case, path and an explicit
 * default port make no difference.
 */
#include "serverprocessing/ServerSettings.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/URL.h"
#include "platform/services/BuildSettings.h"

#include <algorithm>
#include <cctype>

namespace tintora {

namespace {

using platform::services::BuildSettings;

std::string lowerServerText(std::string s) {
    // Taken as unsigned char because tolower is undefined for negative values other than EOF.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

} // namespace

std::string ServerSettings::processingHost() {
    return BuildSettings::shared().string(BuildSettings::kProcessingServerHost);
}

std::string ServerSettings::processingHostName() {
    auto host = processingHost();
    if (host.empty()) return {};
    // The setting may carry a port; wrapped as a URL, it is split by the parser, so "Host:8443"
    // gives "host".
    auto url = platform::foundation::URL::parse("https://" + host + "/");
    return url ? lowerServerText(url->host()) : std::string();
}

std::filesystem::path ServerSettings::processingCAFile() {
    return BuildSettings::shared().string(BuildSettings::kProcessingServerCAFile);
}

std::filesystem::path ServerSettings::clientCertificateFile() {
    auto file = BuildSettings::shared().string(BuildSettings::kClientCertificateFile);
    if (!file.empty()) return file;
    return platform::foundation::Bundle::main().pathForResource("client", "pfx");
}

std::string ServerSettings::clientCertificatePassword() {
    return BuildSettings::shared().string(BuildSettings::kClientCertificatePassword);
}

std::string ServerSettings::textToImageHost() {
    return BuildSettings::shared().string(BuildSettings::kTextToImageHost);
}

std::string ServerSettings::textToImageEndpoint() {
    const auto host = textToImageHost();
    if (host.empty()) return {};
    return "https://" + host + "/" + kTextToImagePath;
}

std::filesystem::path ServerSettings::textToImageCAFile() {
    return BuildSettings::shared().string(BuildSettings::kTextToImageCAFile);
}

std::string ServerSettings::textToImageAPIKey() {
    return BuildSettings::shared().string(BuildSettings::kTextToImageAPIKey);
}

std::string ServerSettings::httpsOrigin(const std::string& text) {
    auto url = platform::foundation::URL::parse(text);
    if (!url || lowerServerText(url->scheme()) != "https" || url->host().empty()) return {};
    std::string origin = "https://" + lowerServerText(url->host());
    // Port 443 is the https default and is left out, so a URL that spells it out equals one that
    // does not; 8443 stays as ":8443".
    if (url->port() && *url->port() != 443) origin += ":" + std::to_string(*url->port());
    return origin;
}

bool ServerSettings::isProcessingServerURL(const std::string& url) {
    auto host = processingHost();
    if (host.empty()) return false;
    auto origin = httpsOrigin(url);
    // The check for empty matters: a URL and a host setting that both fail to parse would
    // otherwise compare equal.
    return !origin.empty() && origin == httpsOrigin("https://" + host + "/");
}

bool ServerSettings::isTextToImageURL(const std::string& url) {
    auto configured = httpsOrigin(textToImageEndpoint());
    auto origin = httpsOrigin(url);
    // Without a configured host the right side is empty, which a non-empty origin cannot match, so
    // the answer is false.
    return !origin.empty() && origin == configured;
}

} // namespace tintora
