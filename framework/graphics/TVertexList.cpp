/*
 * Wraps a caller's vertex array, its format code and its count in a heap record that a movable
 * handle owns. The named factories differ only in the format they pass to Make. A moved-from
 * handle has no record: its getters then answer kVertexUnlit, null and 0, and SetCount does
 * nothing.
 */
#include "framework/graphics/TVertexList.h"

TVertexList TVertexList::Make(uint32_t format, void* vertices, uint32_t count) {
    return TVertexList(new Record{format, vertices, count});
}

TVertexList TVertexList::MakeUnlit(void* vertices, uint32_t count) {
    return Make(kVertexUnlit, vertices, count);
}

TVertexList TVertexList::MakeLit(void* vertices, uint32_t count) {
    return Make(kVertexLit, vertices, count);
}

TVertexList TVertexList::MakeTransformed(void* vertices, uint32_t count) {
    return Make(kVertexTransformed, vertices, count);
}

TVertexList& TVertexList::operator=(TVertexList&& other) noexcept {
    if (this != &other) {
        // The old record goes before the other's is taken over; without the self-test above, a
        // self-move would delete the record it is about to keep.
        delete mRecord;
        mRecord = other.mRecord;
        other.mRecord = nullptr;
    }
    return *this;
}

TVertexList::~TVertexList() { delete mRecord; }

void TVertexList::SetCount(uint32_t count) {
    if (mRecord) mRecord->count = count;
}

uint32_t TVertexList::GetFormat() const { return mRecord ? mRecord->format : kVertexUnlit; }

void* TVertexList::GetVertices() const { return mRecord ? mRecord->vertices : nullptr; }

uint32_t TVertexList::GetCount() const { return mRecord ? mRecord->count : 0; }
