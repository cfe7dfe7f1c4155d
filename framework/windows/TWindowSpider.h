// TWindowSpider: the base of visitors over a window's children
// (TWindow::ForEachChild), and the general visitors of the window system.
#ifndef VELM_FRAMEWORK_WINDOWS_TWINDOWSPIDER_H
#define VELM_FRAMEWORK_WINDOWS_TWINDOWSPIDER_H

#include <cstdint>

class TWindow;
class TWindowManager;

class TWindowSpider {
public:
    virtual ~TWindowSpider();
    // false stops the walk.
    virtual bool Visit(TWindow* window) = 0;
};

// The extent that holds every child: starts at the walked window's own size
// and grows to each child's right and bottom.
class GetLargest : public TWindowSpider {
public:
    GetLargest(int32_t width, int32_t height) : mWidth(width), mHeight(height) {}
    bool Visit(TWindow* window) override;
    int32_t GetWidth() const { return mWidth; }
    int32_t GetHeight() const { return mHeight; }

private:
    int32_t mWidth;
    int32_t mHeight;
};

// Removes each child from the parent and queues it for deferred deletion
// (deleted at once when there is no window manager).
class ChildrenDelete : public TWindowSpider {
public:
    ChildrenDelete(TWindow* parent, TWindowManager* manager)
        : mParent(parent), mManager(manager) {}
    bool Visit(TWindow* window) override;

private:
    TWindow* mParent;
    TWindowManager* mManager;
};

// SetFlags(flags AND mask) on each window; with recurse, walks its children
// with itself first.
class TWindowClearFlags : public TWindowSpider {
public:
    TWindowClearFlags(uint32_t mask, bool recurse) : mMask(mask), mRecurse(recurse) {}
    bool Visit(TWindow* window) override;

private:
    uint32_t mMask;
    bool mRecurse;
};

// Children first, then the window: OnModalPopped.
class TModalPoppedSpider : public TWindowSpider {
public:
    bool Visit(TWindow* window) override;
};

// Moves each window by (dx, dy); does not recurse.
class TShiftSpider : public TWindowSpider {
public:
    TShiftSpider(int32_t dx, int32_t dy) : mDx(dx), mDy(dy) {}
    bool Visit(TWindow* window) override;

private:
    int32_t mDx;
    int32_t mDy;
};

#endif  // VELM_FRAMEWORK_WINDOWS_TWINDOWSPIDER_H
