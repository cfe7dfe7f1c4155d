/*
 * Plays a credits file as a loop of fading pages. PostInit splits the file into lines, which stay
 * unchanged afterwards, and builds the first page. PrepareScreen turns the lines from mNextLine up
 * to the next page break into child text windows and moves mNextLine on. The tick works out the
 * opacity from mElapsed alone and asks for a new page when fade in, show time and fade out have
 * passed.
 */
#include "game/screens/TCredits.h"

#include <string>

#include "framework/core/files/TFile.h"
#include "framework/core/files/TFileData.h"
#include "framework/windows/TText.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowSpider.h"
#include "framework/windows/TWindowStyle.h"

namespace {

const char kPageBreak[] = "---";
const char kCellBar = '|';
const char kHeaderMark = '+';
const char kTitleMark = '*';
// Text layout flags: centred horizontally (1) and vertically (4).
const int32_t kCentred = 5;

// Drops the space characters (only those) at both ends.
std::string TrimSpaces(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// A number key truncated to an unsigned count; negatives and non-finite
// values give the default.
uint32_t Count(TWindowStyle* style, const char* key, uint32_t defaultValue) {
    // NaN fails both comparisons and so takes the default as well, which keeps the cast in range.
    double value = style->GetNumber(key, defaultValue);
    return (value >= 0 && value < 4294967295.0) ? uint32_t(value) : defaultValue;
}

// Sets the opacity of each visited text window (not its children).
class AlphaSpider : public TWindowSpider {
public:
    explicit AlphaSpider(float alpha) : mAlpha(alpha) {}
    bool Visit(TWindow* window) override {
        // Children that are not text windows are passed over.
        if (TText* text = TText::Cast(window)) text->SetAlpha(mAlpha);
        return true;
    }

private:
    float mAlpha;
};

}  // namespace

VELM_CLASS_IMPL_AS(TCredits, TWindow, "TCredits", &TCredits::Create)

TWindow* TCredits::Create() {
    return new TCredits();
}

TCredits::TCredits()
    : mAlpha(1), mNextLine(0), mElapsed(0), mFadeUp(300), mFadeDown(500), mShowTime(4000),
      mHeaderSize(40), mTitleSize(30), mNameSize(20) {}

TCredits::~TCredits() {}

void TCredits::PostInit(TWindowStyle* style) {
    TWindow::PostInit(style);
    mFadeUp = Count(style, "fadeUp", 300);
    mFadeDown = Count(style, "fadeDown", 500);
    mShowTime = Count(style, "showTime", 4000);

    TFile file;
    if (file.Open(style->GetString("file", "credits.txt"), kFileReadBinary)) {
        std::string text;
        char buffer[4096];
        int32_t got;
        while ((got = file.Read(buffer, sizeof buffer)) > 0) text.append(buffer, size_t(got));
        file.Close();
        size_t start = 0;
        for (;;) {
            size_t end = text.find('\n', start);
            // The rest after the last LF is stored too, even if empty, so a file that was opened
            // gives at least one line. If it could not be opened, mLines stays empty and no page
            // is built.
            if (end == std::string::npos) {
                mLines.push_back(str(text.substr(start).c_str()));
                break;
            }
            mLines.push_back(str(text.substr(start, end - start).c_str()));
            start = end + 1;
        }
    }

    mFont = style->GetString("font", "fonts/parisian.mvec");
    mNameSize = Count(style, "sizeName", 20);
    mNameColour = style->GetRect("colorName", TVec4(0, 0, 0, 1));
    mHeaderSize = Count(style, "sizeHeader", 40);
    mHeaderColour = style->GetRect("colorHeader", TVec4(0, 0, 0, 1));
    mTitleSize = Count(style, "sizeTitle", 30);
    // The title colour falls back to the name colour, which therefore has to be read first.
    mTitleColour = style->GetRect("colorTitle", mNameColour);

    // The page is built with the font, sizes and colours read above, so this call must follow
    // them.
    PrepareScreen();
    StartAnimation(kTick, true, true, false);
}

void TCredits::AddText(str text, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t size,
                       const TVec4& colour) {
    TText* window = new TText(true);
    window->CreateLayout(text, width, height, kCentred, mFont.CStr(), int32_t(size), &colour);
    AddChild(window, true);
    window->SetPosition(x, y);
    // A new page starts invisible, and the fade in OnTaskAnimate brings it up.
    window->SetAlpha(0);
}

void TCredits::PrepareScreen() {
    if (mLines.empty()) return;
    DeleteChildren();
    int32_t y = 0, pageHeight = 0;
    uint32_t i = mNextLine;
    while (i < mLines.size()) {
        const std::string line = mLines[i].CStr();
        // The untrimmed line is tested, so a space before the dashes makes it an ordinary line,
        // while text after them is ignored. The break itself is stepped over, so the next page
        // starts on the line behind it.
        if (line.compare(0, 3, kPageBreak) == 0) {
            i += 1;
            break;
        }
        int32_t lineHeight;
        if (line.find(kCellBar) == std::string::npos) {
            const std::string text = TrimSpaces(line);
            uint32_t size = mNameSize;
            const TVec4* colour = &mNameColour;
            std::string shown = text;
            if (!text.empty() && text[0] == kHeaderMark) {
                size = mHeaderSize;
                colour = &mHeaderColour;
                shown = TrimSpaces(text.substr(1));
            } else if (!text.empty() && text[0] == kTitleMark) {
                size = mTitleSize;
                colour = &mTitleColour;
                shown = TrimSpaces(text.substr(1));
            }
            AddText(str(shown.c_str()), 0, y, GetWidth(), int32_t(size), size, *colour);
            lineHeight = int32_t(size);
        } else {
            std::vector<std::string> cells;
            size_t start = 0;
            for (;;) {
                size_t bar = line.find(kCellBar, start);
                // Empty cells are kept, so they hold their column open: "a||b" makes three columns
                // with a blank middle one.
                cells.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
                if (bar == std::string::npos) break;
                start = bar + 1;
            }
            // The line has at least one bar, so there are two cells or more and the division is
            // sound. Three cells in a window 600 wide start at 0, 200 and 400.
            const int32_t columnWidth = GetWidth() / int32_t(cells.size());
            int32_t rowHeight = int32_t(mNameSize);
            for (size_t k = 0; k < cells.size(); ++k) {
                std::string cell = TrimSpaces(cells[k]);
                uint32_t size = mNameSize;
                const TVec4* colour = &mNameColour;
                // Only the title mark counts inside a row; a leading "+" is shown as text.
                if (!cell.empty() && cell[0] == kTitleMark) {
                    cell = TrimSpaces(cell.substr(1));
                    size = mTitleSize;
                    colour = &mTitleColour;
                    // One title cell raises the whole row: with sizes 20 and 30, the next line
                    // starts 30 lower.
                    if (int32_t(mTitleSize) > rowHeight) rowHeight = int32_t(mTitleSize);
                }
                AddText(str(cell.c_str()), int32_t(k) * columnWidth, y, columnWidth, rowHeight, size,
                        *colour);
            }
            lineHeight = rowHeight;
        }
        y += lineHeight;
        pageHeight += lineHeight;
        i += 1;
    }
    // The lines were stacked from y = 0, and the page height is known only now. A page 200 high in
    // a window of 600 moves down by 200; one taller than the window moves up and overhangs both
    // ends.
    TShiftSpider centre(0, (GetHeight() - pageHeight) / 2);
    ForEachChild(&centre, false);
    // Wraps to the first line after the last: with 12 lines, i = 12 gives 0. This also covers a
    // page break on the last line.
    mNextLine = i % uint32_t(mLines.size());
    mElapsed = 0;
}

bool TCredits::OnTaskAnimate() {
    mElapsed += kTick;
    // A new page resets mElapsed to 0, so the code below gives it its first opacity in this same
    // tick.
    if (mElapsed >= mFadeUp + mShowTime + mFadeDown) PrepareScreen();
    // While the page stands still there is nothing to set or redraw. With the default times, alpha
    // reaches 1 at 300 ms, ticks 350 to 4300 return here, and 4350 starts the fade out at 0.9.
    if (mElapsed > mFadeUp && mElapsed <= mFadeUp + mShowTime) return true;
    // A fade of 0 ms is done at once (no division by zero).
    if (mElapsed <= mFadeUp)
        mAlpha = mFadeUp ? float(mElapsed) / float(mFadeUp) : 1.0f;
    else
        mAlpha = mFadeDown ? 1.0f - float(mElapsed - mFadeUp - mShowTime) / float(mFadeDown) : 0.0f;
    // Needed when there are no lines: PrepareScreen then returns without resetting mElapsed, and
    // at 4850 ms the formula would give -0.1.
    if (mAlpha < 0) mAlpha = 0;
    AlphaSpider fade(mAlpha);
    ForEachChild(&fade, false);
    if (TWindowManager* manager = TWindowManager::Instance()) manager->SetDirty();
    return true;
}
