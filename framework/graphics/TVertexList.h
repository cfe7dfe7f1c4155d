// Vertex layouts of the renderer and TVertexList, the handle on a vertex
// array with its format and count that TRenderer::DrawVertices takes.
//
// Every vertex is 32 bytes and laid out exactly as the Direct3D 7 vertex
// structure named with its format, so arrays go to the device unchanged.
#ifndef VELM_FRAMEWORK_GRAPHICS_TVERTEXLIST_H
#define VELM_FRAMEWORK_GRAPHICS_TVERTEXLIST_H

#include <cstddef>
#include <cstdint>

// Vertex format codes carried by a TVertexList.
enum TVertexFormat : uint32_t {
    kVertexUnlit = 0,       // TUnlitVertex, device lighting on
    kVertexLitAlt = 1,      // TLitVertex (same as kVertexLit)
    kVertexLit = 2,         // TLitVertex: textures, sprites, particles
    kVertexTransformed = 3  // TTransformedVertex: screen pixels
};

// Position, normal, one texture coordinate pair (D3DVERTEX).
struct TUnlitVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

// Position, reserved word, diffuse and specular colours (TPackedColor words),
// one texture coordinate pair (D3DLVERTEX).
struct TLitVertex {
    float x, y, z;
    uint32_t reserved;
    uint32_t diffuse;
    uint32_t specular;
    float u, v;
};

// Screen position and reciprocal w, diffuse, specular, one texture
// coordinate pair (D3DTLVERTEX).
struct TTransformedVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    uint32_t specular;
    float u, v;
};

static_assert(sizeof(TUnlitVertex) == 32, "vertex layout");
static_assert(sizeof(TLitVertex) == 32, "vertex layout");
static_assert(sizeof(TTransformedVertex) == 32, "vertex layout");
static_assert(offsetof(TLitVertex, diffuse) == 16 && offsetof(TLitVertex, u) == 24,
              "vertex layout");
static_assert(offsetof(TTransformedVertex, diffuse) == 16, "vertex layout");

// A handle (one pointer) on a heap record {format, vertices, count}. The
// vertex array belongs to the caller; destroying the handle frees only the
// record. Handles move but do not copy.
class TVertexList {
public:
    static TVertexList MakeUnlit(void* vertices, uint32_t count);
    static TVertexList MakeLit(void* vertices, uint32_t count);
    static TVertexList MakeTransformed(void* vertices, uint32_t count);

    TVertexList(TVertexList&& other) noexcept : mRecord(other.mRecord) { other.mRecord = nullptr; }
    TVertexList& operator=(TVertexList&& other) noexcept;
    ~TVertexList();

    // Lets one handle be reused for each flush of a growing array.
    void SetCount(uint32_t count);

    uint32_t GetFormat() const;
    void* GetVertices() const;
    uint32_t GetCount() const;

private:
    struct Record {
        uint32_t format;
        void* vertices;
        uint32_t count;
    };

    explicit TVertexList(Record* record) : mRecord(record) {}
    TVertexList(const TVertexList&) = delete;
    TVertexList& operator=(const TVertexList&) = delete;

    static TVertexList Make(uint32_t format, void* vertices, uint32_t count);

    Record* mRecord;
};

#endif  // VELM_FRAMEWORK_GRAPHICS_TVERTEXLIST_H
