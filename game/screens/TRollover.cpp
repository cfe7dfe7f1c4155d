#include "game/screens/TRollover.h"

#include "framework/script/LuaBinding.h"
#include "framework/script/TLuaObjectWrapper.h"
#include "framework/script/TLuaTable.h"
#include "framework/windows/TModalWindow.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowStyle.h"
#include "game/audio/TVelmSound.h"
#include "game/screens/TPopupWindow.h"
#include "game/state/RolloverState.h"

namespace {

// Defaults of the popup's position relative to the mouse.
constexpr int32_t kDefaultXOffset = 20;
constexpr int32_t kDefaultYOffset = 0;
// An absolute coordinate below 0 means "follow the mouse".
constexpr int32_t kNoAbsolute = -1;

// Element index of the table at the stack top truncated to an integer; 0
// when missing or not a number.
int32_t AreaCoordinate(lua_State* L, int index) {
    lua_rawgeti(L, -1, index);
    int32_t value = LuaArg<int>(L, -1);
    if (!lua_isnumber(L, -1)) value = 0;
    lua_pop(L, 1);
    return value;
}

}  // namespace

VELM_CLASS_IMPL_AS(TRollover, TWindow, "TRollover", &TRollover::Create)

TWindow* TRollover::Create() {
    return new TRollover();
}

TRollover::TRollover()
    : mXOffset(kDefaultXOffset), mYOffset(kDefaultYOffset), mXAbsolute(kNoAbsolute),
      mYAbsolute(kNoAbsolute) {}

TRollover::~TRollover() {}

void TRollover::Init(TWindowStyle* style) {
    TWindow::Init(style);
    mXOffset = style->GetInt("xOffset", kDefaultXOffset);
    mYOffset = style->GetInt("yOffset", kDefaultYOffset);
    mXAbsolute = style->GetInt("xAbsolute", kNoAbsolute);
    mYAbsolute = style->GetInt("yAbsolute", kNoAbsolute);
    mRolloverSound = style->GetString("rolloverSound", "");
    TVelmSound* effects = TVelmSound::Instance();
    if (effects && !mRolloverSound.IsEmpty()) effects->LoadSound(mRolloverSound);
    mContents = style->GetString("contents", "");
    mCommand.reset(style->GetFunction("command"));
    // The areas run from index 1 to the first element that is not a table.
    if (std::unique_ptr<TLuaTable> areas{style->GetTable("area")}) {
        lua_State* L = areas->GetState();
        TLuaStackGuard guard(L);
        areas->Push();
        for (int i = 1;; ++i) {
            lua_rawgeti(L, -1, i);
            if (!lua_istable(L, -1)) break;
            mAreas.push_back(TRect(AreaCoordinate(L, 1), AreaCoordinate(L, 2), AreaCoordinate(L, 3),
                                   AreaCoordinate(L, 4)));
            lua_pop(L, 1);
        }
    }
}

void TRollover::PostInit(TWindowStyle* style) {
    TWindow::PostInit(style);
    FitToChildren();
}

bool TRollover::OnMouseMove(TPoint* point) {
    bool hot = mAreas.empty() && AreRolloversEnabled();
    for (const TRect& area : mAreas) {
        if (area.Contains(*point)) {
            hot = true;
            break;
        }
    }
    if (!hot) return false;
    TWindowManager* manager = TWindowManager::Instance();
    TModalWindow* top = manager ? manager->GetTopModal() : nullptr;
    if (top == nullptr) return false;
    // The popup stays while the mouse is anywhere on the rollover, not only
    // over the area that opened it.
    TRect whole;
    GetScreenRect(&whole);
    TPopupWindow* popup = new TPopupWindow(new TPopupTestRect(whole));
    top->AddChild(popup, false);
    popup->SetContents(mContents);
    TPoint mouse = *point;
    ClientToScreen(&mouse);
    popup->PlaceAt(mXAbsolute >= 0 ? mXAbsolute : mouse.x + mXOffset,
                   mYAbsolute >= 0 ? mYAbsolute : mouse.y + mYOffset);
    if (mCommand) popup->SetCommand(mCommand);
    manager->TrackMouse(popup);
    TVelmSound* effects = TVelmSound::Instance();
    if (effects && !mRolloverSound.IsEmpty()) effects->PlaySound(mRolloverSound);
    return true;
}
