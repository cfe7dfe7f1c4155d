#include "framework/windows/TWindowSpider.h"

#include "framework/windows/TWindow.h"
#include "framework/windows/TWindowManager.h"

TWindowSpider::~TWindowSpider() {}

bool GetLargest::Visit(TWindow* window) {
    const TRect rect = window->GetRect();
    if (rect.right > mWidth) mWidth = rect.right;
    if (rect.bottom > mHeight) mHeight = rect.bottom;
    return true;
}

bool ChildrenDelete::Visit(TWindow* window) {
    mParent->RemoveChild(window);
    if (mManager) {
        mManager->DeleteWindowLater(window);
    } else {
        delete window;  // no manager to defer to: nothing can still use it
    }
    return true;
}

bool TWindowClearFlags::Visit(TWindow* window) {
    window->SetFlags(window->GetFlags() & mMask);
    if (mRecurse) window->ForEachChild(this, false);
    return true;
}

bool TModalPoppedSpider::Visit(TWindow* window) {
    TModalPoppedSpider inner;
    window->ForEachChild(&inner, false);
    window->OnModalPopped();
    return true;
}

bool TShiftSpider::Visit(TWindow* window) {
    window->SetPosition(window->GetLeft() + mDx, window->GetTop() + mDy);
    return true;
}
