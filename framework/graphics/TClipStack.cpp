#include "framework/graphics/TClipStack.h"

const TRect& TClipStack::Push(const TRect& r) {
    mRects.push_back(r);
    return mRects.back();
}

const TRect& TClipStack::Set(const TRect& r) {
    if (mRects.empty())
        mRects.push_back(r);
    else
        mRects.back() = r;
    return mRects.back();
}

bool TClipStack::Pop(TRect* apply) {
    if (mRects.size() <= 1) return false;
    mRects.pop_back();
    *apply = mRects.back();
    return true;
}

TRect TClipStack::GetTop() const { return mRects.empty() ? TRect(0, 0, 0, 0) : mRects.back(); }
