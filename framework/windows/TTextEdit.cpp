#include "framework/windows/TTextEdit.h"

#include <algorithm>
#include <cstring>

#include "framework/script/TMessage.h"
#include "framework/windows/TModalWindow.h"
#include "framework/windows/TWindowHost.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowStyle.h"

namespace {
// The caret blinks with this period; it shows after kCaretHiddenPart.
const uint32_t kCaretPeriod = 800;
const uint32_t kCaretHiddenPart = 400;
// How often the caret is refreshed.
const uint32_t kRefreshPeriod = 200;
const char kCaretTag[] = "<cursor>";
const char kPasswordStar = '*';
// Characters typing and pasting take.
const uint8_t kFirstPrintable = 32;
const uint8_t kLastPlain = 127;
}  // namespace

VELM_CLASS_IMPL_AS(TTextEdit, TText, "TTextEdit", &TTextEdit::Create)

TWindow* TTextEdit::Create() { return new TTextEdit(); }

TTextEdit::TTextEdit()
    : TText(false),
      mMaxLength(kDefaultMaxLength),
      mCursor(0),
      mPassword(false) {
    // The description's label is the field's text as typed.
    mTranslatesLabel = false;
    AddInitialFlags(kWindowFocusable);
    mCaretClock.Reset();
    mCaretClock.Resume();
}

TTextEdit::~TTextEdit() {
    if (mGroup) {
        mGroup->erase(std::remove(mGroup->begin(), mGroup->end(), this), mGroup->end());
        mGroup.reset();
    }
    ReleaseAnimation();
}

void TTextEdit::Init(TWindowStyle* style) {
    JoinGroup();
    const bool password = style->GetBool("password", false);
    const int32_t length = style->GetInt("length", kDefaultMaxLength);
    const str ignore = style->GetString("ignore", str());
    if (password) SetPassword(true);
    TText::Init(style);
    mMaxLength = length;
    mIgnore = ignore;
}

std::vector<TTextEdit*> TTextEdit::GetGroup() const {
    return mGroup ? *mGroup : std::vector<TTextEdit*>();
}

void TTextEdit::JoinGroup() {
    if (mGroup) return;
    TModalWindow* root = GetModalRoot();
    if (root == nullptr) return;
    StartAnimation(kRefreshPeriod, true, true, false);
    TextSpider spider(this);
    root->ForEachChild(&spider, false);
    if (!spider.Found()) mGroup = std::make_shared<std::vector<TTextEdit*>>(1, this);
}

bool TextSpider::Visit(TWindow* window) {
    TTextEdit* edit = KindCast<TTextEdit>(window);
    // A field without a group has nothing to share.
    if (edit && edit != mSearching && edit->mGroup) {
        mSearching->mGroup = edit->mGroup;
        mSearching->mGroup->push_back(mSearching);
        mFound = true;
        return false;
    }
    return window->ForEachChild(this, false);
}

// --- shown text ---------------------------------------------------------------------

void TTextEdit::Refresh() {
    const std::string shown = mPassword ? std::string(mEditText.size(), kPasswordStar) : mEditText;
    TWindowManager* manager = TWindowManager::Instance();
    if (manager == nullptr || manager->GetFocus() != this) {
        TText::SetLabel(str(shown.c_str()));
        return;
    }
    // The caret blinks by changing the shown text, which marks the frame
    // dirty (TText::SetLabel).
    const bool visible = mCaretClock.Now() % kCaretPeriod > kCaretHiddenPart;
    if (!visible) {
        TText::SetLabel(str(shown.c_str()));
        return;
    }
    const size_t cursor = std::min(static_cast<size_t>(mCursor), shown.size());
    const std::string withCaret = shown.substr(0, cursor) + kCaretTag + shown.substr(cursor);
    TText::SetLabel(str(withCaret.c_str()));
}

void TTextEdit::SetLabel(str text) {
    mEditText = text.CStr();
    mCursor = static_cast<int32_t>(mEditText.size());
    Refresh();
}

str TTextEdit::GetLabel() { return str(mEditText.c_str()); }

void TTextEdit::SetPassword(bool password) {
    mPassword = password;
    SetLabelSecret(password);
    Refresh();
}

void TTextEdit::Draw() {
    JoinGroup();
    TText::Draw();
}

bool TTextEdit::OnTaskAnimate() {
    Refresh();
    return true;
}

// --- editing ----------------------------------------------------------------------------

bool TTextEdit::AllowEdit(int32_t event, uint8_t character) {
    switch (event) {
        case kEditInsert:
            if (static_cast<int32_t>(mEditText.size()) < mMaxLength) return true;
            AllowEdit(kEditRefused, character);
            return false;
        case kEditMove:
        case kEditPaste:
            return true;
        default:
            return false;
    }
}

bool TTextEdit::IsIgnored(uint8_t character) const {
    return character != 0 && std::strchr(mIgnore.CStr(), static_cast<char>(character)) != nullptr;
}

void TTextEdit::FocusNext() {
    TWindowManager* manager = TWindowManager::Instance();
    if (!mGroup || manager == nullptr) return;
    std::vector<TTextEdit*>& group = *mGroup;
    auto self = std::find(group.begin(), group.end(), this);
    if (self == group.end()) return;
    ++self;
    manager->SetFocus(self == group.end() ? group.front() : *self);
}

bool TTextEdit::OnChar(uint8_t c) {
    bool result = false;
    if (c == kBackspace) {
        if (mCursor == 0) {
            result = AllowEdit(kEditRefused, c);
        } else if (AllowEdit(kEditMove, c)) {
            mEditText.erase(static_cast<size_t>(mCursor - 1), 1);
            --mCursor;
            Refresh();
            result = true;
        }
    } else if (c == kTab) {
        result = AllowEdit(kEditTab, c);
        if (!result) FocusNext();
    } else if (c == kEnter) {
        result = AllowEdit(kEditEnter, c);
    } else if (c < kFirstPrintable || (c > kLastPlain && !mPassword)) {
        return false;
    } else if (IsIgnored(c)) {
        result = true;
    } else if (AllowEdit(kEditInsert, c)) {
        mEditText.insert(static_cast<size_t>(mCursor), 1, static_cast<char>(c));
        ++mCursor;
        Refresh();
        result = true;
    }
    if (result) {
        if (TWindowManager* manager = TWindowManager::Instance())
            manager->PostMessage(new TMessage(kDynamicUpdate, GetName(), nullptr));
    }
    return result;
}

bool TTextEdit::OnKeyDown(uint8_t key, uint32_t modifiers) {
    JoinGroup();
    const int32_t length = static_cast<int32_t>(mEditText.size());
    if (key == kKeyLeft || key == kKeyRight) {
        const bool atEnd = key == kKeyLeft ? mCursor == 0 : mCursor >= length;
        if (atEnd) {
            AllowEdit(kEditRefused, key);
            return true;
        }
        const bool allowed = AllowEdit(kEditMove, key);
        if (allowed) {
            mCursor += key == kKeyLeft ? -1 : 1;
            Refresh();
        }
        return allowed;
    }
    if (key == kKeyDelete) {
        if (mCursor < length) {
            mEditText.erase(static_cast<size_t>(mCursor), 1);
            Refresh();
        } else {
            AllowEdit(kEditRefused, key);
        }
        return true;
    }
    if ((key == kKeyV && (modifiers & kControlModifier)) || key == kKeyInsert) {
        if (!AllowEdit(kEditPaste, 0)) return false;
        const std::string text = GetWindowHost()->GetClipboardText().CStr();
        if (text.empty()) return false;
        Paste(text);
        return true;
    }
    return false;
}

void TTextEdit::Paste(const std::string& text) {
    std::string kept;
    const std::string cut = text.substr(0, static_cast<size_t>(std::max<int32_t>(mMaxLength, 0)));
    for (char ch : cut) {
        const uint8_t c = static_cast<uint8_t>(ch);
        if (IsIgnored(c) || c < kFirstPrintable || c > kLastPlain) continue;
        kept += ch;
    }
    SetLabel(str(kept.c_str()));
}
