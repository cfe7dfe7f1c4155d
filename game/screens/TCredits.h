// TCredits ("Credits"): the credits screen. Reads a text file of credit
// lines and shows it a page at a time as centred text windows: each page
// fades in, stays, fades out, and the next page follows, from the first
// again after the last, for as long as the window exists. Main thread only.
//
// File: single-byte text, lines ended by LF (a CR before it stays in the
// line). "---" at the start ends a page; a line with "|" is a row of cells
// ("*" marks a title cell); "+" starts a header line, "*" a title line;
// anything else is a name line. Spaces around a line or cell are dropped.
#ifndef VELM_GAME_SCREENS_TCREDITS_H
#define VELM_GAME_SCREENS_TCREDITS_H

#include <cstdint>
#include <vector>

#include "framework/core/TVec.h"
#include "framework/core/str.h"
#include "framework/windows/TWindow.h"

class TCredits : public TWindow {
    VELM_CLASS_DECL(TCredits)

public:
    static constexpr uint32_t kTick = 50;

    // The creation function of "Credits"; its address is the class id.
    static TWindow* Create();

    TCredits();
    ~TCredits() override;

    // Reads the timings, the file, the font and the sizes and colours, shows
    // the first page and starts the endless 50 ms tick.
    void PostInit(TWindowStyle* style) override;
    // Fades the page in and out; the next page once its time is up.
    bool OnTaskAnimate() override;

    const std::vector<str>& GetLines() const { return mLines; }
    uint32_t GetNextLine() const { return mNextLine; }
    uint32_t GetElapsed() const { return mElapsed; }

protected:
    // Replaces the children with the next page of credits.
    void PrepareScreen();

private:
    // A new transparent text window of the page at (x, y).
    void AddText(str text, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t size,
                 const TVec4& colour);

    std::vector<str> mLines;
    float mAlpha;
    uint32_t mNextLine;
    uint32_t mElapsed;
    uint32_t mFadeUp;
    uint32_t mFadeDown;
    uint32_t mShowTime;
    str mFont;
    uint32_t mHeaderSize;
    TVec4 mHeaderColour;
    uint32_t mTitleSize;
    TVec4 mTitleColour;
    uint32_t mNameSize;
    TVec4 mNameColour;
};

#endif  // VELM_GAME_SCREENS_TCREDITS_H
