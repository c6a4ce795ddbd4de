#pragma once
// 4 x 4 matrices for shader uniforms: column-major float[16], the layout glUniformMatrix4fv
// takes with transpose GL_FALSE. Element (row r, column c) is m[c * 4 + r]; vectors are
// columns, multiplied from the right (M x v).

#include <array>

namespace platform::gl {

using GLMatrix4 = std::array<float, 16>;
using GLVector4 = std::array<float, 4>;

class GLMatrix {
public:
    static GLMatrix4 identity();
    // Maps left..right, bottom..top, near..far onto -1..1 (z: near to -1, far to 1). Equal
    // bounds on an axis give non-finite entries, as the division implies.
    static GLMatrix4 ortho(float left, float right, float bottom, float top, float nearZ, float farZ);
    // a x b: b applies first.
    static GLMatrix4 multiply(const GLMatrix4& a, const GLMatrix4& b);
    static GLMatrix4 makeTranslation(float tx, float ty, float tz);
    static GLMatrix4 makeScale(float sx, float sy, float sz);
    // m x translation / m x scale: the translation or scale applies before m.
    static GLMatrix4 translate(const GLMatrix4& m, float tx, float ty, float tz);
    static GLMatrix4 scale(const GLMatrix4& m, float sx, float sy, float sz);
    // m x v.
    static GLVector4 transform(const GLMatrix4& m, const GLVector4& v);
};

} // namespace platform::gl
