#include "framework/windows/TText.h"

#include <cstring>

#include "framework/core/files/TStringTable.h"
#include "framework/graphics/TTextBlock.h"
#include "framework/script/TLuaTable.h"
#include "framework/windows/TButton.h"
#include "framework/windows/TModalWindow.h"
#include "framework/windows/TWindowHost.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowScript.h"
#include "framework/windows/TWindowStyle.h"

namespace {
const char kDefaultFace[] = "__DEFAULT";
const int32_t kDefaultSize = 16;
// What a font size of 0 becomes.
const int32_t kZeroSizeReplacement = 12;
// Opaque green: the colour of a description without one.
const TVec4 kDefaultColour(0, 1, 0, 1);
// Labels made only of these characters are never looked up.
const char kNumberCharacters[] = "0123456789.";
// A label starting with it is shown as it stands, without it.
const char kVerbatimMark = '#';

// "rotationAlign" bits.
const int32_t kRotateHCenter = 1;
const int32_t kRotateRight = 2;
const int32_t kRotateVCenter = 4;
const int32_t kRotateBottom = 8;
// Positions in this band are centred encodings, never shifted by the bits.
const int32_t kPlainPositionLimit = 40000;
const int32_t kCentredPositionLimit = 106666;

bool UsesStringTable() {
    TWindowManager* manager = TWindowManager::Instance();
    return manager && manager->GetScript() && manager->GetScript()->GetUseStringTable();
}

bool IsNumberText(str text) {
    for (const char* c = text.CStr(); *c; ++c) {
        if (std::strchr(kNumberCharacters, *c) == nullptr) return false;
    }
    return true;
}

// One coordinate of the rotation origin: shifted by the align bits outside
// the centred band (held in the int range), then resolved against the
// parent like a position.
int32_t ResolveOrigin(int32_t position, int32_t extent, const TWindow* parent, int32_t parentExtent,
                      bool centreBit, bool farBit) {
    if (position < kPlainPositionLimit || position > kCentredPositionLimit) {
        int64_t shifted = position;
        if (centreBit)
            shifted -= extent / 2;
        else if (farBit)
            shifted -= extent;
        position = TruncateToInt32(static_cast<double>(shifted));
    }
    return parent ? ResolveWindowPosition(position, extent, parentExtent) : position;
}
}  // namespace

VELM_CLASS_IMPL_AS(TText, TWindow, "TText", &TText::Create)

TWindow* TText::Create() { return new TText(false); }

TText::TText(bool background)
    : mTranslatesLabel(true),
      mLayout(nullptr),
      mLineScale(1.0f),
      mAlpha(1.0f),
      mPadding(0),
      mScrollRounding(0.5f),
      mLabelSecret(false) {
    if (background) AddInitialFlags(kWindowBackground);
}

TText::~TText() {
    TTextBlock::Delete(mLayout);
    mLayout = nullptr;
}

str TText::TranslateLabel(str label) {
    if (label.IsEmpty() || !UsesStringTable()) return label;
    if (label.CStr()[0] == kVerbatimMark) return str(label.CStr() + 1);
    if (IsNumberText(label)) return label;
    TStringTable* table = GetWindowHost()->GetStringTable();
    return table ? table->GetString(label) : label;
}

void TText::Init(TWindowStyle* style) {
    str face(kDefaultFace);
    int32_t size = kDefaultSize;
    TVec4 colour = kDefaultColour;
    if (TLuaTable* font = style->GetTable("font")) {
        if (font->IsTable()) {
            face = font->GetString(1.0, str(kDefaultFace));
            size = TruncateToInt32(font->GetNumber(2.0, kDefaultSize));
            if (TLuaTable* c = font->GetTable(3.0)) {
                colour = TVec4(static_cast<float>(c->GetNumber(1.0, colour.x)),
                               static_cast<float>(c->GetNumber(2.0, colour.y)),
                               static_cast<float>(c->GetNumber(3.0, colour.z)),
                               static_cast<float>(c->GetNumber(4.0, colour.w)));
                delete c;
            }
        }
        delete font;
    }
    if (size == 0) size = kZeroSizeReplacement;
    const str name = style->GetString("name", str());
    const str rawLabel = style->GetString("label", str());
    const int32_t defaultFlags = style->GetInt("defflags", 0);
    const int32_t flags = style->GetInt("flags", defaultFlags);
    const int32_t padding = style->GetInt("padding", 0);
    const float rotation = static_cast<float>(style->GetNumber("rotation", 0.0));
    const int32_t originX = style->GetInt("rotationOriginX", 0);
    const int32_t originY = style->GetInt("rotationOriginY", 0);
    const int32_t rotationAlign = style->GetInt("rotationAlign", 0);

    const str label = mTranslatesLabel ? TranslateLabel(rawLabel) : rawLabel;
    TWindow::Init(style);
    if (GetWidth() == 0 || GetHeight() == 0) {
        WindowTrace("ERROR: Attempting to create text window of size(0,0): named '%s', label '%s'",
                    name.CStr(), mLabelSecret ? "***" : label.CStr());
        return;
    }
    mPadding = padding;
    CreateLayout(label, GetWidth(), GetHeight(), flags, face.CStr(), size, &colour);
    if (rotation != 0.0f) {
        const TWindow* parent = GetParent();
        const int32_t x = ResolveOrigin(
            originX, GetWidth(), parent, parent ? parent->GetWidth() : 0,
            (rotationAlign & kRotateHCenter) != 0, (rotationAlign & kRotateRight) != 0);
        const int32_t y = ResolveOrigin(
            originY, GetHeight(), parent, parent ? parent->GetHeight() : 0,
            (rotationAlign & kRotateVCenter) != 0, (rotationAlign & kRotateBottom) != 0);
        SetRotation(rotation, x, y);
    }
}

bool TText::CreateLayout(str text, int32_t width, int32_t height, int32_t flags, const char* face,
                         int32_t size, const TVec4* colour) {
    if (width == 0 || height == 0) return false;
    TTextBlock::Delete(mLayout);
    mLayout = TTextBlock::Create(text, width, height, flags, str(face ? face : ""), size,
                                 colour ? *colour : kDefaultColour);
    SetSize(width, height);
    SetLabel(text);
    return true;
}

void TText::SetLabel(str text) {
    if (mLayout == nullptr || text == mLayout->GetText()) return;
    MarkFrameDirty();
    mLayout->SetText(text);
}

str TText::GetLabel() { return mLayout ? mLayout->GetText() : str(); }

void TText::Draw() {
    if (mLayout == nullptr) return;
    TWindowHost* host = GetWindowHost();
    const bool opened = host->Begin2d();
    mLayout->Draw(TRect(0, 0, GetWidth(), GetHeight()), mLineScale, mPadding, mAlpha,
                  std::shared_ptr<TTexture>());
    if (opened) host->End2d();
}

void TText::SetScroll(float position, float) {
    if (mLayout == nullptr) return;
    mLayout->SetScroll((mScrollRounding + static_cast<float>(GetMaxScroll())) * position);
    MarkFrameDirty();
}

int32_t TText::GetLineCount() const { return mLayout ? mLayout->GetLineCount() : 0; }

int32_t TText::GetMaxScroll() const {
    return mLayout ? mLayout->GetLinesInHeight(mLineScale, mPadding) : 0;
}

void TText::GetTextExtent(TRect* out) const {
    if (mLayout) mLayout->GetTightBounds(*out);
}

void TText::SetRotation(float degrees, int32_t originX, int32_t originY) {
    if (mLayout == nullptr) return;
    mLayout->SetRotation(degrees, originX, originY);
    MarkFrameDirty();
}

void TText::SetAlpha(float alpha) {
    if (alpha == mAlpha) return;
    mAlpha = alpha;
    MarkFrameDirty();
}

bool TText::OnMouseDown(TPoint* point) {
    if (mLayout == nullptr) return false;
    mPressedLink = mLayout->GetLinkAt(*point, mPadding);
    return !mPressedLink.IsEmpty();
}

bool TText::OnMouseMove(TPoint* point) {
    if (mLayout == nullptr) return false;
    if (!mLayout->SetHoverLink(point, mPadding)) return false;
    MarkFrameDirty();
    if (TWindowManager* manager = TWindowManager::Instance()) manager->TrackMouse(this);
    return true;
}

bool TText::OnMouseLeave() {
    if (mLayout) {
        mLayout->SetHoverLink(nullptr, mPadding);
        MarkFrameDirty();
    }
    if (TWindowManager* manager = TWindowManager::Instance()) manager->UntrackMouse(this);
    return true;
}

bool TText::OnMouseUp(TPoint* point) {
    if (mPressedLink.IsEmpty()) return false;
    const str pressed = mPressedLink;
    mPressedLink = str();
    if (mLayout == nullptr || mLayout->GetLinkAt(*point, mPadding) != pressed) return true;
    TModalWindow* root = GetModalRoot();
    TWindow* target = root ? root->FindChild(pressed, -1) : nullptr;
    if (target == nullptr) {
        WindowTrace("ERROR: Command window %s not found", pressed.CStr());
    } else if (TButton* button = TButton::Cast(target)) {
        button->Press();
    } else {
        WindowTrace("ERROR: Command window %s not a derived class of TButton", pressed.CStr());
    }
    return true;
}
