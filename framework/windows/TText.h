// TText: a window that shows marked-up text through one text layout
// (TTextBlock) that fills the window's rectangle. It reads its font, colour,
// alignment, padding and rotation from its description, translates its label
// through the string table while the window manager's use-string-table flag
// is set, scrolls by a start line and presses the button that a clicked
// mark-up link names (a button of the same modal layer, often hidden).
//
// A window whose width or height is 0 at initialisation gets no text layout:
// it draws nothing, ignores the mouse and label changes, and reads "".
// Layout scripts create it by the type name "Text"; the edit field derives
// from it. Main thread only.
#ifndef VELM_FRAMEWORK_WINDOWS_TTEXT_H
#define VELM_FRAMEWORK_WINDOWS_TTEXT_H

#include <cstdint>

#include "framework/core/TRect.h"
#include "framework/core/TVec.h"
#include "framework/core/str.h"
#include "framework/windows/TWindow.h"

class TTextBlock;

class TText : public TWindow {
    VELM_CLASS_DECL(TText)

public:
    // The creation function of the window type "Text"; its address is the
    // class id.
    static TWindow* Create();
    // The window as a text window, or null.
    static TText* Cast(TWindow* window) { return KindCast<TText>(window); }

    // background: the window belongs to the static background.
    explicit TText(bool background = false);
    ~TText() override;

    // Reads "font", "label", "flags"/"defflags", "padding" and the rotation
    // keys, translates the label, places the window, then lays the label out.
    void Init(TWindowStyle* style) override;
    void Draw() override;
    // Start line = (0.5 + GetMaxScroll()) x position; second is not used.
    void SetScroll(float position, float second) override;
    bool OnMouseDown(TPoint* point) override;
    bool OnMouseUp(TPoint* point) override;
    bool OnMouseMove(TPoint* point) override;
    bool OnMouseLeave() override;

    // --- appended operations ------------------------------------------------
    // Replaces the shown text; marks the frame dirty on every real change.
    virtual void SetLabel(str text);
    // The layout's text; "" without a text layout.
    virtual str GetLabel();

    // A text layout of the text in width x height (an empty face: the
    // built-in font); sizes the window to it and hands the text to the
    // virtual SetLabel. False (nothing made) when width or height is 0.
    bool CreateLayout(str text, int32_t width, int32_t height, int32_t flags, const char* face,
                      int32_t size, const TVec4* colour);
    // Laid-out lines; 0 without a text layout.
    int32_t GetLineCount() const;
    // Lines to scroll away until the last line shows; 0 when all fit.
    int32_t GetMaxScroll() const;
    // Null without a text layout.
    TTextBlock* GetTextBlock() const { return mLayout; }
    // The tight rectangle of the laid-out glyphs; out unchanged without a
    // text layout.
    void GetTextExtent(TRect* out) const;
    // Opacity of the next drawing; a change marks the frame dirty.
    void SetAlpha(float alpha);
    float GetAlpha() const { return mAlpha; }
    // Turns the text about (originX, originY) and marks the frame dirty;
    // nothing without a text layout.
    void SetRotation(float degrees, int32_t originX, int32_t originY);
    int32_t GetPadding() const { return mPadding; }

protected:
    // The label written to the size error line is "***" (password fields).
    void SetLabelSecret(bool secret) { mLabelSecret = secret; }

    // Init shows the description's label through the string table (while
    // the window manager uses it); a derived window that shows its label as
    // typed (the edit field) clears this first.
    bool mTranslatesLabel;

private:
    // The label as shown: "#" dropped, numbers kept, else the string table's
    // text, while the window manager uses the string table.
    static str TranslateLabel(str label);

    TTextBlock* mLayout;  // owned
    float mLineScale;
    float mAlpha;
    int32_t mPadding;
    float mScrollRounding;
    str mPressedLink;
    bool mLabelSecret;
};

#endif  // VELM_FRAMEWORK_WINDOWS_TTEXT_H
