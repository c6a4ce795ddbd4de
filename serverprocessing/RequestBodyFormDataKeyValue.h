#pragma once
// One part of a multipart upload: a text field (no blob) or a file part with its name and
// content type.

#include <optional>
#include <string>

namespace tintora {

struct RequestBodyFormDataKeyValue {
    std::string sKey;
    std::string sValue;
    std::string dBlobData;
    std::optional<std::string> fileName;
    std::optional<std::string> mimeType;
};

} // namespace tintora
