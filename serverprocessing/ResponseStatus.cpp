/*
 * Turns a network error into a cause, and the cause into either a coarse status or the text of an
 * alert. fromNetError takes the first step; statusFor and message each work from the cause alone,
 * apart from the HTTP number that message prints. No state is kept between the calls.
 */
#include "serverprocessing/ResponseStatus.h"

#include "platform/foundation/Log.h"

namespace tintora {

using platform::net::NetError;

std::string ResponseDetail::message() const {
    switch (cause) {
    case ResponseCause::Offline:
        return "Check your internet connection and try again later.";
    case ResponseCause::TimedOut:
        return "The server did not answer in time.";
    case ResponseCause::Cancelled:
        return "The request was cancelled.";
    case ResponseCause::ServerCertificateUntrusted:
        return "The server's certificate is not trusted.";
    case ResponseCause::ClientCertificateUnusable:
        return "The client certificate could not be opened.";
    case ResponseCause::SecureConnectionFailed:
        return "The server refused the secure connection.";
    case ResponseCause::HTTPStatus:
        // With httpStatus 503 the text ends in "(HTTP 503)."; a failure recorded without any
        // response carries 0.
        return platform::foundation::log::format("The server answered with an error (HTTP %d).", httpStatus);
    case ResponseCause::ServerUnhealthy:
        return "The server is not ready. Please try again later.";
    case ResponseCause::NoImage:
        return "The server sent no image.";
    case ResponseCause::PhotoNotEncoded:
        return "The photo could not be prepared for sending.";
    case ResponseCause::Transfer:
    case ResponseCause::None:
        // These two causes share the general text after the switch, as would a cause added to the
        // enum without a case here.
        break;
    }
    return "The connection to the server failed. Please try again later.";
}

ResponseDetail ResponseDetail::fromNetError(const NetError& error, bool connected) {
    switch (error.code) {
    case NetError::Code::Cancelled:
        return {ResponseCause::Cancelled};
    case NetError::Code::TimedOut:
        return {ResponseCause::TimedOut};
    case NetError::Code::ServerCertificateUntrusted:
        return {ResponseCause::ServerCertificateUntrusted};
    case NetError::Code::ClientCertificateInvalid:
        return {ResponseCause::ClientCertificateUnusable};
    case NetError::Code::SecureConnectionFailed:
        return {ResponseCause::SecureConnectionFailed};
    case NetError::Code::CannotFindHost:
    case NetError::Code::CannotConnectToHost:
    case NetError::Code::NetworkConnectionLost:
        // The same code reads differently by connection: CannotConnectToHost gives Transfer when
        // connected, which statusFor maps to failed, and Offline when not, which maps to
        // noInternet.
        return {connected ? ResponseCause::Transfer : ResponseCause::Offline};
    default:
        return {ResponseCause::Transfer};
    }
}

ResponseStatus ResponseDetail::statusFor(const ResponseDetail& detail) {
    switch (detail.cause) {
    case ResponseCause::Cancelled:
        return ResponseStatus::canceled;
    case ResponseCause::TimedOut:
        return ResponseStatus::requestTimeout;
    case ResponseCause::Offline:
        return ResponseStatus::noInternet;
    default:
        // Certificate, HTTP and content failures all end here, and so does None, so call this only
        // for a request that did fail.
        return ResponseStatus::failed;
    }
}

} // namespace tintora
