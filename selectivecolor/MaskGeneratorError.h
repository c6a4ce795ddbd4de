#pragma once
// Errors the automatic mask generator reports to its callers (code = case number).

#include "platform/foundation/Error.h"

#include <string>

namespace tintora {

enum class MaskGeneratorError { unsupportedImage = 0, noFace = 1 };

// The text shown to the user: "Unsupoorted Image" or "No Face Detected".
std::string errorDescription(MaskGeneratorError error);
int errorCode(MaskGeneratorError error);
// The app's error value the editors show: domain "MaskGeneratorError", the code and the text.
platform::foundation::Error toError(MaskGeneratorError error);

} // namespace tintora
