// TPopupWindow: the small window shown while the mouse rests on a hot spot
// (a rollover or a port building). The hot spot's owner makes it with a hit
// test, adds it to the top modal window, fills it from layout text, places
// it near the mouse and lets it track the mouse. It fades its contents in
// over 125 ms, closes once the mouse leaves the test's area, and when
// clicked closes and then runs its command. Main thread only.
#ifndef VELM_GAME_SCREENS_TPOPUPWINDOW_H
#define VELM_GAME_SCREENS_TPOPUPWINDOW_H

#include <cstdint>
#include <memory>

#include "framework/core/TRect.h"
#include "framework/core/str.h"
#include "framework/windows/TWindow.h"
#include "framework/windows/TWindowSpider.h"

class TLuaFunction;

// A hot spot's area; the base contains nothing.
class TPopupTest {
public:
    // point in screen coordinates.
    virtual bool Contains(const TPoint& point);
    virtual ~TPopupTest();
};

// A rectangle in screen coordinates (right and bottom exclusive).
class TPopupTestRect : public TPopupTest {
public:
    explicit TPopupTestRect(const TRect& rect) : mRect(rect) {}
    bool Contains(const TPoint& point) override;

private:
    TRect mRect;
};

class TPopupWindow : public TWindow {
    VELM_CLASS_DECL(TPopupWindow)

public:
    // Sets the opacity of every text, image, rectangle and frame window it
    // visits and of their children (rectangles to 80 % of it).
    class TFader : public TWindowSpider {
    public:
        explicit TFader(double alpha) : mAlpha(alpha) {}
        bool Visit(TWindow* window) override;

    private:
        double mAlpha;
    };

    // Milliseconds of the fade-in and period of its steps.
    static constexpr uint32_t kFadeTime = 125;
    static constexpr uint32_t kFadeStep = 50;
    // Distance kept from the screen's right and bottom edges, and how far a
    // popup pushed left of the mouse also moves down (off the cursor).
    static constexpr int32_t kScreenMargin = 4;
    static constexpr int32_t kPushedDown = 32;

    // Takes the test (may be null: then only a click closes the popup).
    explicit TPopupWindow(TPopupTest* test);
    ~TPopupWindow() override;

    // Runs the layout text with the popup as the current window, fits to
    // the children it made, makes them transparent and starts the fade.
    void SetContents(str layout);
    // Screen position of the top-left corner, kept on the screen.
    void PlaceAt(int32_t x, int32_t y);
    void SetCommand(std::shared_ptr<TLuaFunction> command) { mCommand = command; }
    // Stops tracking, leaves the tree, hides and is deleted at the start of
    // the next event.
    void Close();

    void PostInit(TWindowStyle* style) override;
    bool OnTaskAnimate() override;
    bool OnMouseDown(TPoint* point) override;
    // Closes, then hands the command to the window script.
    bool OnMouseUp(TPoint* point) override;
    // The leave test: once the test refuses, closes, hands the same move to
    // the window under the pointer when no window tracks the mouse any more
    // (the pointer's arrival there), and answers false.
    bool OnMouseMove(TPoint* point) override;

    uint32_t GetFadeTime() const { return mFadeTime; }

private:
    std::shared_ptr<TLuaFunction> mCommand;
    TPopupTest* mTest;
    uint32_t mFadeTime;
};

#endif  // VELM_GAME_SCREENS_TPOPUPWINDOW_H
