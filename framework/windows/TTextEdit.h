// TTextEdit: the one-line text entry, a text window whose label is its edit
// text. Declared here with what the window script host uses (its window
// type); the edit-field code defines it.
#ifndef VELM_FRAMEWORK_WINDOWS_TTEXTEDIT_H
#define VELM_FRAMEWORK_WINDOWS_TTEXTEDIT_H

#include "framework/windows/TText.h"

class TTextEdit : public TText {
    VELM_CLASS_DECL(TTextEdit)

public:
    // The creation function of the window type "TextEdit"; its address is
    // the class id.
    static TWindow* Create();

    TTextEdit();
    ~TTextEdit() override;

    // The edit text itself (no stars, no caret).
    void SetLabel(str text) override;
    str GetLabel() override;
};

#endif  // VELM_FRAMEWORK_WINDOWS_TTEXTEDIT_H
