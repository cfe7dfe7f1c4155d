// TTextEdit: the one-line text entry, a text window whose shown text is
// built from an edit text, a cursor and a blinking caret (the mark-up tag
// "<cursor>", shown in the second half of every 800 ms of the field's caret
// clock while it has the focus). It takes characters up to a maximum length,
// drops its ignored characters, shows stars in a password field, pastes from
// the clipboard, and on Tab moves the focus to the next field of its edit
// group: the edit fields of one modal layer, in the order they joined.
// Every character it takes (ignored ones included) posts a kDynamicUpdate
// message named after the field.
//
// Its label is never a string-table label. Layout scripts create it by the
// type name "TextEdit". Main thread only.
#ifndef VELM_FRAMEWORK_WINDOWS_TTEXTEDIT_H
#define VELM_FRAMEWORK_WINDOWS_TTEXTEDIT_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/TClock.h"
#include "framework/windows/TText.h"
#include "framework/windows/TWindowSpider.h"

class TTextEdit : public TText {
    VELM_CLASS_DECL(TTextEdit)

public:
    // Events of AllowEdit.
    enum : int32_t {
        kEditInsert = 0,  // a character to insert
        kEditMove = 1,    // Backspace, Left, Right with room to act
        kEditEnter = 2,
        kEditTab = 3,
        kEditPaste = 4,
        kEditRefused = 5  // over the maximum, or at either end
    };
    // Characters and keys the field handles.
    enum : uint8_t {
        kBackspace = 8,
        kTab = 9,
        kEnter = 13,
        kKeyInsert = 45,
        kKeyLeft = 37,
        kKeyRight = 39,
        kKeyDelete = 46,
        kKeyV = 86
    };
    // The Ctrl bit of the key modifiers.
    static const uint32_t kControlModifier = 2;
    static const int32_t kDefaultMaxLength = 10;

    // The creation function of the window type "TextEdit"; its address is
    // the class id.
    static TWindow* Create();

    // Focusable; the caret clock starts at 0 and runs.
    TTextEdit();
    // Leaves its group (freed with its last field) and its animation.
    ~TTextEdit() override;

    // Joins the edit group, reads "password", "length" and "ignore", then
    // initialises the text window (its label untranslated).
    void Init(TWindowStyle* style) override;
    // Joins the edit group when it has none, then draws the text.
    void Draw() override;
    // Refreshes the caret; keeps running.
    bool OnTaskAnimate() override;
    bool OnChar(uint8_t character) override;
    bool OnKeyDown(uint8_t key, uint32_t modifiers) override;
    // Replaces the edit text; the cursor goes to its end.
    void SetLabel(str text) override;
    // The edit text (no stars, no caret).
    str GetLabel() override;

    // --- appended operation ---------------------------------------------------
    // Whether an edit may happen (see the events above). Inserting answers
    // whether there is room (and raises kEditRefused when not); moving and
    // pasting answer true; Enter, Tab and refusals answer false.
    virtual bool AllowEdit(int32_t event, uint8_t character);

    void SetPassword(bool password);
    void SetIgnore(str characters) { mIgnore = characters; }
    int32_t GetMaxLength() const { return mMaxLength; }
    int32_t GetCursor() const { return mCursor; }
    // The fields of this field's group in order; empty without a group.
    std::vector<TTextEdit*> GetGroup() const;

private:
    friend class TextSpider;

    // Joins the group of the first other edit field under the modal root
    // (pre-order), or starts one; starts the caret animation. Nothing with a
    // group already or without a modal root.
    void JoinGroup();
    // Hands the shown text (stars, caret) to the text layout.
    void Refresh();
    bool IsIgnored(uint8_t character) const;
    // Moves the focus to the next field of the group (the first after the
    // last).
    void FocusNext();
    void Paste(const std::string& text);

    int32_t mMaxLength;
    std::shared_ptr<std::vector<TTextEdit*>> mGroup;
    std::string mEditText;
    int32_t mCursor;
    bool mPassword;
    str mIgnore;
    TClock mCaretClock;
};

// Looks for another edit field of the searching field's modal layer, depth
// first, and makes the searching field join its group.
class TextSpider : public TWindowSpider {
public:
    explicit TextSpider(TTextEdit* searching) : mSearching(searching), mFound(false) {}
    bool Visit(TWindow* window) override;
    bool Found() const { return mFound; }

private:
    TTextEdit* mSearching;
    bool mFound;
};

#endif  // VELM_FRAMEWORK_WINDOWS_TTEXTEDIT_H
