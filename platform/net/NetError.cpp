/*
 * Turns a transfer failure into a readable sentence: codeName gives the fixed text for a code, and
 * description adds the technical detail in parentheses when there is one. The transport library's
 * own code does not appear in the text.
 */
#include "platform/net/NetError.h"

namespace platform::net {

const char* NetError::codeName(Code code) {
    switch (code) {
    case Code::BadURL:
        return "The URL is not supported.";
    case Code::CannotFindHost:
        return "A server with the specified hostname could not be found.";
    case Code::CannotConnectToHost:
        return "Could not connect to the server.";
    case Code::TimedOut:
        return "The request timed out.";
    case Code::Cancelled:
        return "cancelled";
    case Code::NetworkConnectionLost:
        return "The network connection was lost.";
    case Code::SecureConnectionFailed:
        return "A TLS error occurred and a secure connection to the server cannot be made.";
    case Code::ServerCertificateUntrusted:
        return "The certificate for this server is invalid.";
    case Code::ClientCertificateInvalid:
        return "The client certificate could not be used.";
    case Code::ResponseTooLarge:
        return "The response is larger than allowed.";
    case Code::CannotReadFile:
        return "The upload file could not be read.";
    case Code::CannotWriteFile:
        return "The downloaded file could not be written.";
    case Code::TooManyRedirects:
        return "There were too many redirects.";
    case Code::RedirectRefused:
        return "The server redirected the request to a place it may not go.";
    // Unknown leaves the switch for the shared fallback, as would a value outside the enumeration,
    // so the result is never null.
    case Code::Unknown:
        break;
    }
    return "An unknown network error occurred.";
}

std::string NetError::description() const {
    // TimedOut with the message "30 s" gives "The request timed out. (30 s)"; an empty message
    // adds no parentheses.
    std::string text = codeName(code);
    if (!message.empty()) text += " (" + message + ")";
    return text;
}

} // namespace platform::net
