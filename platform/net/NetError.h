#pragma once
// Why a transfer ended without a usable answer. An HTTP status outside 2xx is not a
// NetError: the response carries it and the caller decides.

#include <string>

namespace platform::net {

struct NetError {
    enum class Code {
        BadURL,                     // not a URL, or a scheme other than http/https
        CannotFindHost,             // name resolution failed
        CannotConnectToHost,        // refused, unreachable
        TimedOut,                   // no progress within the request's time limit
        Cancelled,                  // cancelled by the caller or by the session going away
        NetworkConnectionLost,      // the connection broke mid-transfer
        SecureConnectionFailed,     // TLS handshake failed (includes a server refusing our certificate)
        ServerCertificateUntrusted, // the server's certificate does not verify for the host
        ClientCertificateInvalid,   // the configured PKCS#12 could not be used (damaged, wrong password)
        ResponseTooLarge,           // the body passed the session's limit
        CannotReadFile,             // an upload source could not be read
        CannotWriteFile,            // a download could not be stored
        TooManyRedirects,
        RedirectRefused, // a redirect named a URL the request may not go to (http after https, a host off the
                         // list)
        Unknown,
    };

    Code code = Code::Unknown;
    std::string message;   // technical detail; never holds secrets
    int transportCode = 0; // the transport library's own code, 0 when the error is ours

    // A short English sentence naming the failure, followed by the detail when there is one.
    std::string description() const;
    static const char* codeName(Code code);
};

} // namespace platform::net
