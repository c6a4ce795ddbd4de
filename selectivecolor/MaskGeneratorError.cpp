/*
 * Turns a mask generator error into its text, its number and the error value that joins both; a
 * value outside the enum gets an empty text.
 */
#include "selectivecolor/MaskGeneratorError.h"

namespace tintora {

std::string errorDescription(MaskGeneratorError error) {
    switch (error) {
    case MaskGeneratorError::unsupportedImage:
        return "Unsupoorted Image";
    case MaskGeneratorError::noFace:
        return "No Face Detected";
    }
    return {};
}

int errorCode(MaskGeneratorError error) {
    return static_cast<int>(error);
}

platform::foundation::Error toError(MaskGeneratorError error) {
    return {"MaskGeneratorError", errorCode(error), errorDescription(error)};
}

} // namespace tintora
