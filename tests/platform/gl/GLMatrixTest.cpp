/*
 * Checks the projection, translation and scale matrices both by their elements and by where they
 * send points. The elementwise comparison pins the storage layout, while the transformed points
 * pin the order in which combined matrices act.
 */
#include "platform/gl/GLMatrix.h"

#include <gtest/gtest.h>

namespace {

using platform::gl::GLMatrix;
using platform::gl::GLMatrix4;
using platform::gl::GLVector4;

// Storage is column by column, so element 12 is row 0, column 3, where an x translation sits.
void expectNear(const GLMatrix4& got, const GLMatrix4& want) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-6f)
            << "element " << i << " (row " << i % 4 << ", column " << i / 4 << ")";
}

TEST(GLMatrixTest, OrthoMatchesHandComputedValues) {
    // A canvas of 320 x 480 points, as the painting canvas projects its stamps.
    expectNear(GLMatrix::ortho(0, 320, 0, 480, -1, 1),
               {2.0f / 320, 0, 0, 0, 0, 2.0f / 480, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1});
    // Off-centre bounds and depth: 2/8, 2/4, -2/10; translations -(6-2)/8, -(5+1)/4, -(10.5+0.5)/10.
    expectNear(GLMatrix::ortho(-2, 6, 1, 5, 0.5f, 10.5f),
               {0.25f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, -0.2f, 0, -0.5f, -1.5f, -1.1f, 1});

    // The w of 1 brings in the translation column: x = 320 * 2/320 - 1 = 1 at the right edge, and
    // -1 at x = 0.
    const GLMatrix4 canvas = GLMatrix::ortho(0, 320, 0, 480, -1, 1);
    const GLVector4 bottomLeft = GLMatrix::transform(canvas, {0, 0, 0, 1});
    const GLVector4 topRight = GLMatrix::transform(canvas, {320, 480, 0, 1});
    EXPECT_FLOAT_EQ(bottomLeft[0], -1);
    EXPECT_FLOAT_EQ(bottomLeft[1], -1);
    EXPECT_FLOAT_EQ(topRight[0], 1);
    EXPECT_FLOAT_EQ(topRight[1], 1);
}

TEST(GLMatrixTest, MultiplyAppliesTheRightHandMatrixFirst) {
    const GLMatrix4 t = GLMatrix::makeTranslation(10, 0, 0);
    const GLMatrix4 s = GLMatrix::makeScale(2, 3, 1);
    // Scale then translate: (1, 1) -> (2, 3) -> (12, 3).
    const GLVector4 a = GLMatrix::transform(GLMatrix::multiply(t, s), {1, 1, 0, 1});
    EXPECT_FLOAT_EQ(a[0], 12);
    EXPECT_FLOAT_EQ(a[1], 3);
    // Translate then scale: (1, 1) -> (11, 1) -> (22, 3).
    const GLVector4 b = GLMatrix::transform(GLMatrix::multiply(s, t), {1, 1, 0, 1});
    EXPECT_FLOAT_EQ(b[0], 22);
    EXPECT_FLOAT_EQ(b[1], 3);

    // Both helpers multiply on the right, so the added step reaches a point before the matrix
    // passed in does.
    expectNear(GLMatrix::translate(s, 10, 0, 0), GLMatrix::multiply(s, t));
    expectNear(GLMatrix::scale(t, 2, 3, 1), GLMatrix::multiply(t, s));
    const GLMatrix4 o = GLMatrix::ortho(0, 7, 0, 5, -1, 1);
    // The projection is not symmetric, so a transposed product would fail here.
    expectNear(GLMatrix::multiply(GLMatrix::identity(), o), o);
    expectNear(GLMatrix::multiply(o, GLMatrix::identity()), o);
}

} // namespace
