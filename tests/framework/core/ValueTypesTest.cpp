/*
 * Pins down the arithmetic, layout and edge cases of small value types: vectors, a packed 32-bit
 * colour, rectangles, and 3x3 and 4x4 matrices. ExpectVec2 and ExpectMatrix3 compare floats within
 * kEps, which absorbs rounding from trigonometry and division. The 3x3 matrix tests fix one
 * convention that code using these types depends on: a point is a row vector on the left of the
 * matrix, and translation sits in the third row. The tests share no mutable state, so their order
 * does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "framework/core/TMatrix3.h"
#include "framework/core/TMatrix4.h"
#include "framework/core/TPackedColor.h"
#include "framework/core/TRect.h"
#include "framework/core/TVec.h"

namespace {

const float kPi = 3.14159265358979f;
const float kEps = 1e-5f;

void ExpectVec2(float x, float y, const TVec2& v) {
    EXPECT_NEAR(x, v.x, kEps);
    EXPECT_NEAR(y, v.y, kEps);
}

// Taking the array by reference to [3][3] makes the compiler reject a table of another size. The
// trace names the failing element, so "m21" means row 2, column 1.
void ExpectMatrix3(const float (&expected)[3][3], const TMatrix3& m) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(::testing::Message() << "m" << r << c);
            EXPECT_NEAR(expected[r][c], m.m[r][c], kEps);
        }
}

TEST(ValueTypesTest, Vec2Arithmetic) {
    TVec2 v(3, 4);
    EXPECT_FLOAT_EQ(25, v.LengthSquared());
    EXPECT_FLOAT_EQ(5, v.Length());
    v.Normalize();
    ExpectVec2(0.6f, 0.8f, v);
    // Normalising a zero vector must leave it zero. A plain division by its length would give NaN,
    // which fails both comparisons below.
    TVec2 zero;
    zero.Normalize();
    EXPECT_EQ(0, zero.x);
    EXPECT_EQ(0, zero.y);

    TVec2 a(1, 2), b(3, -5);
    ExpectVec2(4, -3, a + b);
    ExpectVec2(-2, 7, a - b);
    ExpectVec2(2, 4, a * 2);
    ExpectVec2(-3, -6, -3 * a);
    ExpectVec2(-1, -2, -a);
    EXPECT_FLOAT_EQ(-7, Dot(a, b));
    TVec2 c = a;
    c += b;
    ExpectVec2(4, -3, c);
    c -= a;
    ExpectVec2(3, -5, c);
    c *= 2;
    ExpectVec2(6, -10, c);
    c /= 4;
    ExpectVec2(1.5f, -2.5f, c);
}

TEST(ValueTypesTest, Vec3AndVec4) {
    TVec3 v(TVec2(1, 2), 3);
    EXPECT_EQ(1, v.x);
    EXPECT_EQ(2, v.y);
    EXPECT_EQ(3, v.z);
    // v becomes (0.5, 1, -1), so (1, 1, 1) - v is (0.5, 0, 2).
    v -= TVec3(0.5f, 1, 4);
    TVec3 d = TVec3(1, 1, 1) - v;
    EXPECT_FLOAT_EQ(0.5f, d.x);
    EXPECT_FLOAT_EQ(0, d.y);
    EXPECT_FLOAT_EQ(2, d.z);
    TVec4 z;
    EXPECT_EQ(0, z.x + z.y + z.z + z.w);
    TVec4 c(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_FLOAT_EQ(0.4f, c.w);
}

// Each row pairs a way of building a colour with the word it must give, alpha in the top byte,
// then red, green and blue. A vec4 is read as (r, g, b, a), and each part is scaled by 255 and
// truncated: 0.999 gives 254 (0xFE), 0.004 gives 1, 0.0039 gives 0 and 0.5 gives 127 (0x7F), hence
// 0x7FFE0100. NaN counts as 0.
TEST(ValueTypesTest, PackedColorBytes) {
    struct Case {
        const char* what;
        TPackedColor color;
        uint32_t argb;
    } cases[] = {
        {"default", TPackedColor(), 0u},
        {"word", TPackedColor(0x12345678u), 0x12345678u},
        {"bytes r g b a", TPackedColor(128, 64, 32, 16), 0x10804020u},
        {"from vec4, 0.5 truncates to 127", TPackedColor(TVec4(1, 0.5f, 0, 1)), 0xFFFF7F00u},
        {"from vec4, just below 1", TPackedColor(TVec4(0.999f, 0.004f, 0.0039f, 0.5f)),
         0x7FFE0100u},
        // Out of range (and not a number) is clamped, never an undefined
        // conversion.
        {"clamped", TPackedColor(TVec4(-0.5f, 1.5f, std::nanf(""), 2)), 0xFF00FF00u},
        {"infinities",
         TPackedColor(TVec4(std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 1e30f, -1e30f)),
         0x00FF00FFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.argb, c.color.GetARGB());
        EXPECT_EQ(c.argb >> 24, c.color.GetA());
        EXPECT_EQ((c.argb >> 16) & 0xFF, c.color.GetR());
        EXPECT_EQ((c.argb >> 8) & 0xFF, c.color.GetG());
        EXPECT_EQ(c.argb & 0xFF, c.color.GetB());
    }
}

TEST(ValueTypesTest, PackedColorSettersChangeOneByte) {
    // The starting word is 0x10804020. The changes add up, so each expected word also shows that
    // the bytes set earlier were kept.
    TPackedColor c(128, 64, 32, 16);
    c.SetA(255);
    EXPECT_EQ(0xFF804020u, c.GetARGB());
    c.SetR(1);
    EXPECT_EQ(0xFF014020u, c.GetARGB());
    c.SetG(2);
    EXPECT_EQ(0xFF010220u, c.GetARGB());
    c.SetB(3);
    EXPECT_EQ(0xFF010203u, c.GetARGB());
    c.SetA(0);
    EXPECT_EQ(0x00010203u, c.GetARGB());
}

// The left and top edges belong to the rectangle, the right and bottom edges do not: with 0..10,
// the point (9, 9) is inside while x = 10 or y = 10 is outside.
TEST(ValueTypesTest, RectContains) {
    TRect r(0, 0, 10, 10);
    struct Case {
        TPoint p;
        bool inside;
    } cases[] = {
        {TPoint(0, 0), true},  {TPoint(9, 9), true},   {TPoint(10, 5), false},
        {TPoint(5, 10), false}, {TPoint(-1, 5), false}, {TPoint(5, -1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.p.x << "," << c.p.y);
        EXPECT_EQ(c.inside, r.Contains(c.p));
    }
    EXPECT_FALSE(TRect(5, 5, 5, 9).Contains(TPoint(5, 6)));  // empty: holds nothing
}

TEST(ValueTypesTest, RectUnionAndIntersect) {
    TRect a(0, 0, 10, 10), b(20, 20, 30, 30), c(5, -5, 15, 8);
    // Intersect takes the larger left and top and the smaller right and bottom, and does not reset
    // a result that is inside out. For the separate a and b that gives (20, 20, 10, 10), which
    // callers must recognise through IsEmpty.
    EXPECT_EQ(TRect(20, 20, 10, 10), TRect::Intersect(a, b));
    EXPECT_TRUE(TRect::Intersect(a, b).IsEmpty());
    EXPECT_EQ(TRect(5, 0, 10, 8), TRect::Intersect(a, c));
    EXPECT_FALSE(TRect::Intersect(a, c).IsEmpty());
    EXPECT_EQ(TRect(0, 0, 30, 30), TRect::Union(a, b));
    EXPECT_EQ(TRect(0, -5, 15, 10), TRect::Union(a, c));
    // An empty rectangle takes part like any other.
    EXPECT_EQ(TRect(0, 0, 30, 30), TRect::Union(TRect(), b));
    TRect stored(9, 8, 1, 2);  // not normalised
    EXPECT_EQ(9, stored.left);
    EXPECT_EQ(2, stored.bottom);
    EXPECT_TRUE(stored.IsEmpty());
}

TEST(ValueTypesTest, Matrix3ConstructionAndRotation) {
    TMatrix3 identity;
    const float id[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    ExpectMatrix3(id, identity);
    TMatrix3 rowOrder(1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_EQ(2, rowOrder.m[0][1]);
    EXPECT_EQ(4, rowOrder.m[1][0]);
    EXPECT_EQ(8, rowOrder.m[2][1]);

    // A positive angle turns the x axis towards the y axis: (1, 0) becomes (0, 1). With row
    // vectors this puts +sin in m[0][1] and -sin in m[1][0]; a transposed matrix would turn the
    // other way.
    TMatrix3 quarter = TMatrix3::MakeRotation(kPi / 2);
    ExpectVec2(0, 1, TMatrix3::TransformPoint(TVec2(1, 0), quarter));
    const float rot[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    ExpectMatrix3(rot, quarter);
}

TEST(ValueTypesTest, Matrix3Transforms) {
    // The third row (5, 7, 1) holds the translation, so (1, 2) moves to (6, 9).
    TMatrix3 moved(1, 0, 0, 0, 1, 0, 5, 7, 1);
    ExpectVec2(6, 9, TMatrix3::TransformPoint(TVec2(1, 2), moved));
    // The vector multiplies the columns: x = 1*1 + 2*4 + 3*7 = 30. Using rows instead would give
    // 14.
    TVec3 v = TMatrix3::TransformVector(TVec3(1, 2, 3), TMatrix3(1, 2, 3, 4, 5, 6, 7, 8, 9));
    EXPECT_FLOAT_EQ(30, v.x);
    EXPECT_FLOAT_EQ(36, v.y);
    EXPECT_FLOAT_EQ(42, v.z);
}

TEST(ValueTypesTest, Matrix3Products) {
    TMatrix3 a(1, 2, 0, 3, 4, 0, 5, 6, 1);
    TMatrix3 b(0, 1, 0, 1, 0, 0, 10, 20, 1);
    const float ab[3][3] = {{2, 1, 0}, {4, 3, 0}, {16, 25, 1}};
    ExpectMatrix3(ab, TMatrix3::Multiply(a, b));
    // a's transform first, then b's.
    TVec2 p(1, 1);
    // a takes (1, 1) to (9, 12), and b then swaps the coordinates and adds (10, 20), giving (22,
    // 29). The single product must agree.
    TVec2 stepwise = TMatrix3::TransformPoint(TMatrix3::TransformPoint(p, a), b);
    ExpectVec2(22, 29, stepwise);
    ExpectVec2(22, 29, TMatrix3::TransformPoint(p, TMatrix3::Multiply(a, b)));

    // MultiplyLinear multiplies just the upper left 2x2 parts. The third row comes unchanged from
    // the first matrix, and the third column of the upper two rows is set to 0. The 9s and 8s, and
    // the third row of b2, are there to show up if they leak into the result.
    TMatrix3 a2(1, 2, 9, 3, 4, 9, 5, 6, 7);
    TMatrix3 b2(0, 1, 8, 1, 0, 8, 10, 20, 3);
    const float linear[3][3] = {{2, 1, 0}, {4, 3, 0}, {5, 6, 7}};
    ExpectMatrix3(linear, TMatrix3::MultiplyLinear(a2, b2));
}

TEST(ValueTypesTest, Matrix3RotateAndScaleKeepTranslation) {
    TMatrix3 m(2, 0, 0, 0, 2, 0, 5, 7, 1);
    // Rotate and Scale change the 2x2 part and leave the third row alone. A full product with the
    // rotation would also turn the translation (5, 7) into (-7, 5).
    m.Rotate(kPi / 2);
    const float rotated[3][3] = {{0, 2, 0}, {-2, 0, 0}, {5, 7, 1}};
    ExpectMatrix3(rotated, m);
    m.Scale(0.5f);
    const float scaled[3][3] = {{0, 1, 0}, {-1, 0, 0}, {5, 7, 1}};
    ExpectMatrix3(scaled, m);
    ExpectVec2(5, 8, TMatrix3::TransformPoint(TVec2(1, 0), m));
}

TEST(ValueTypesTest, Matrix4Perspective) {
    TMatrix4 identity;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(r == c ? 1.0f : 0.0f, identity.m[r][c]);

    // fov = 2 atan(0.5): cot(fov / 2) = 2. near 1, far 101.
    const float fov = 2 * std::atan(0.5f);
    struct Case {
        TVec2 offset;
        float m20, m21;
    } cases[] = {
        {TVec2(0, 0), 0, 0},
        {TVec2(0.5f, -0.5f), -1, -1},
        {TVec2(-0.5f, 0.75f), 1, 3},
        {TVec2(1, -1), -10000, -10000},
        {TVec2(-1, 1), -10000, -10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.offset.x << "," << c.offset.y);
        TMatrix4 p;
        for (auto& row : p.m)
            for (float& e : row) e = 99;  // every element must be written
        // The expected table follows from the arguments: m00 = 2 * 0.75 = 1.5, m22 = 101 / (101 -
        // 1) = 1.01 and m32 = -1 * 1.01. After division by w, which is the view z, depth runs from
        // 0 at z = 1 to 1 at z = 101. The offsets inside the range fit x / (1 - |x|), negated for
        // m20: 0.5 gives -1 there, and 0.75 gives 3 in m21. At 1 or -1 that divisor is zero, and
        // the expected entry is -10000 for either sign.
        p.SetPerspective(1, 101, fov, 0.75f, c.offset);
        const float expected[4][4] = {
            {1.5f, 0, 0, 0},
            {0, 2, 0, 0},
            {c.m20, c.m21, 1.01f, 1},
            {0, 0, -1.01f, 0},
        };
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) {
                SCOPED_TRACE(::testing::Message() << "m" << r << k);
                EXPECT_NEAR(expected[r][k], p.m[r][k], 1e-4f);
            }
    }
}

}  // namespace
