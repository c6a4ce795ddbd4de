/*
 * Builds and combines 4 x 4 matrices as plain values, with no GL calls and no shared state.
 * Translating or scaling a matrix builds the step as a matrix of its own and multiplies it in from
 * the right, so the step reaches a vector first.
 */
#include "platform/gl/GLMatrix.h"

namespace platform::gl {

GLMatrix4 GLMatrix::identity() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

GLMatrix4 GLMatrix::ortho(float left, float right, float bottom, float top, float nearZ, float farZ) {
    const float rl = right - left, tb = top - bottom, fn = farZ - nearZ;
    GLMatrix4 m{};
    // For left 0 and right 200, m[0] is 0.01 and m[12] is -1, so x = 50 lands on -0.5.
    m[0] = 2.0f / rl;
    m[5] = 2.0f / tb;
    m[10] = -2.0f / fn;
    m[12] = -(right + left) / rl;
    m[13] = -(top + bottom) / tb;
    m[14] = -(farZ + nearZ) / fn;
    m[15] = 1.0f;
    return m;
}

GLMatrix4 GLMatrix::multiply(const GLMatrix4& a, const GLMatrix4& b) {
    GLMatrix4 m{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            // Row r of a times column c of b; the sums go into a separate array, so the inputs
            // stay intact throughout.
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[k * 4 + r] * b[c * 4 + k];
            m[c * 4 + r] = sum;
        }
    return m;
}

GLMatrix4 GLMatrix::makeTranslation(float tx, float ty, float tz) {
    GLMatrix4 m = identity();
    // Elements 12 to 14 form the last column, which transform multiplies by v[3]: a vector with w
    // = 0 is not moved.
    m[12] = tx;
    m[13] = ty;
    m[14] = tz;
    return m;
}

GLMatrix4 GLMatrix::makeScale(float sx, float sy, float sz) {
    GLMatrix4 m = identity();
    m[0] = sx;
    m[5] = sy;
    m[10] = sz;
    return m;
}

GLMatrix4 GLMatrix::translate(const GLMatrix4& m, float tx, float ty, float tz) {
    // If m scales by 2, a tx of 3 moves the result by 6.
    return multiply(m, makeTranslation(tx, ty, tz));
}

GLMatrix4 GLMatrix::scale(const GLMatrix4& m, float sx, float sy, float sz) {
    return multiply(m, makeScale(sx, sy, sz));
}

GLVector4 GLMatrix::transform(const GLMatrix4& m, const GLVector4& v) {
    GLVector4 out{};
    for (int r = 0; r < 4; ++r)
        out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r] * v[3];
    return out;
}

} // namespace platform::gl
