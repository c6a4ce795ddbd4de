#pragma once
// The error value of the media layer: a code the caller can branch on and a message meant
// for a developer log. Messages never contain file paths or other user data.

#include "platform/foundation/Error.h"

#include <string>

namespace platform::media {

struct MediaError {
    enum class Code {
        FileNotFound,   // nothing at the path
        UnsupportedURL, // not a local file (only file paths and file URLs are played)
        Unreadable,     // the container could not be opened or understood
        NoVideo,        // a still or a frame was asked of a file without a video track
        DecodeFailed,   // reading or decoding the pictures failed
        InvalidArgument,
    };

    static constexpr const char* domain = "NTMediaErrorDomain";

    Code code = Code::Unreadable;
    std::string message;

    // The app's error value: this domain, the code's number and the message.
    foundation::Error error() const { return {domain, static_cast<int>(code), message}; }

    bool operator==(const MediaError&) const = default;
};

} // namespace platform::media
