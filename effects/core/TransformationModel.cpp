/*
 * Builds an overlay's placement matrix; the factor multiplied in last acts on the quad first.
 */
#include "effects/core/TransformationModel.h"

#include <cmath>

namespace tintora {

Matrix4 TransformationModel::transformMatrix(float baseAspect, float overlayAspect) const {
    const float a = baseAspect, b = overlayAspect;
    const float c = std::cos(static_cast<float>(rotation)), s = std::sin(static_cast<float>(rotation));
    const Matrix4 rz = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Matrix4 m = matrixIdentity();
    m = matrixMultiply(m, matrixTranslation(static_cast<float>(translation.width),
                                            static_cast<float>(translation.height), 0));
    m = matrixMultiply(m, matrixScale(static_cast<float>(scale.width), static_cast<float>(scale.height), 1));
    m = matrixMultiply(m, matrixScale(1, a, 1));
    m = matrixMultiply(m, rz);
    m = matrixMultiply(m, matrixScale(1, 1 / a, 1));
    // Aspect fill enlarges one axis only: base 2 and overlay 1 stretch y by 2, base 1 and overlay
    // 2 stretch x by 2, so the canvas is covered either way.
    m = matrixMultiply(m, a / b >= b / a ? matrixScale(1, a / b, 1) : matrixScale(b / a, 1, 1));
    return m;
}

} // namespace tintora
