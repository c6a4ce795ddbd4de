#pragma once
// The outcome of a server request, and why it failed, so the alert can say what went wrong.
// Outcomes come from the network layer's error codes, never from English error texts.

#include "platform/net/NetError.h"

#include <optional>
#include <string>

namespace tintora {

enum class ResponseStatus {
    success = 0,
    failed = 1,
    serverError = 2,
    noInternet = 3,
    canceled = 4,
    requestTimeout = 5,
};

// What the user is told about a failed request.
enum class ResponseCause {
    None,
    Offline,
    TimedOut,
    Cancelled,
    ServerCertificateUntrusted,
    ClientCertificateUnusable,
    SecureConnectionFailed,
    HTTPStatus,
    ServerUnhealthy,
    NoImage,
    PhotoNotEncoded,
    Transfer,
};

struct ResponseDetail {
    ResponseCause cause = ResponseCause::None;
    int httpStatus = 0; // for HTTPStatus

    // The message of the network-error alert for this cause.
    std::string message() const;

    // A transfer error: Cancelled, TimedOut, certificate problems by their codes; a failed
    // connection is Offline when the connection monitor says there is no connection.
    static ResponseDetail fromNetError(const platform::net::NetError& error, bool connected);
    // The status a transfer error maps to (canceled, requestTimeout, noInternet, failed).
    static ResponseStatus statusFor(const ResponseDetail& detail);
};

} // namespace tintora
