#include "framework/graphics/TVertexList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace {

TEST(VertexListTest, MakersSetFormatPointerAndCount) {
    TLitVertex lit[3];
    TUnlitVertex unlit[2];
    TTransformedVertex screen[5];
    TVertexList a = TVertexList::MakeLit(lit, 3);
    TVertexList b = TVertexList::MakeUnlit(unlit, 2);
    TVertexList c = TVertexList::MakeTransformed(screen, 5);
    EXPECT_EQ(2u, a.GetFormat());
    EXPECT_EQ(0u, b.GetFormat());
    EXPECT_EQ(3u, c.GetFormat());
    EXPECT_EQ(lit, a.GetVertices());
    EXPECT_EQ(unlit, b.GetVertices());
    EXPECT_EQ(screen, c.GetVertices());
    EXPECT_EQ(3u, a.GetCount());
    c.SetCount(4);
    EXPECT_EQ(4u, c.GetCount());
}

TEST(VertexListTest, DestroyingTheHandleLeavesTheArray) {
    TLitVertex vertices[2];
    std::memset(vertices, 0x5A, sizeof(vertices));
    { TVertexList list = TVertexList::MakeLit(vertices, 2); }
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(vertices);
    for (size_t i = 0; i < sizeof(vertices); ++i) ASSERT_EQ(0x5A, bytes[i]) << i;
}

TEST(VertexListTest, MovedHandleOwnsTheRecord) {
    TLitVertex vertices[1];
    TVertexList a = TVertexList::MakeLit(vertices, 1);
    TVertexList b = std::move(a);
    EXPECT_EQ(vertices, b.GetVertices());
    EXPECT_EQ(nullptr, a.GetVertices());
    EXPECT_EQ(0u, a.GetCount());
}

}  // namespace
