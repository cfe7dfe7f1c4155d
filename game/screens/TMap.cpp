/*
 * Connects the world-map screen to the program around it. Init passes the visited ports of the
 * description to the shared map state and takes the keyboard focus, and PostInit sets the colour
 * mask and starts a steady redraw tick. After that the window reacts to messages: the tick stops
 * on deactivation and restarts on activation, and a texture refresh sets the mask again. Escape
 * and a deactivation during travel both end in OpenPauseDialog.
 */
#include "game/screens/TMap.h"

#include <memory>
#include <vector>

#include "framework/script/TLuaTable.h"
#include "framework/script/TMessage.h"
#include "framework/script/lua/lua.h"
#include "framework/windows/TImage.h"
#include "framework/windows/TModalWindow.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowStyle.h"
#include "game/program/GameUtilities.h"
#include "game/screens/TMapTravel.h"
#include "game/screens/kesTextureRefreshListener.h"
#include "game/state/MapState.h"

namespace {

// The demo's OpenDialog answers Escape in the dialog (its Resume button), as
// DoModal does not.
const char kPauseDialogScript[] = "OpenDialog('ui/pausedialog.lua')";
const char kColorMaskWindow[] = "colormask";
const char kDeveloperScript[] = "dev/dev.lua";

// The boolean field of the table at the stack top (false when not true).
bool FieldIsTrue(lua_State* L, const char* key) {
    lua_pushstring(L, key);
    lua_gettable(L, -2);
    // Only a real boolean counts: lua_toboolean alone would also accept numbers and strings. The
    // pop below leaves the table on top again for the next field.
    bool on = lua_isboolean(L, -1) && lua_toboolean(L, -1);
    lua_pop(L, 1);
    return on;
}

}  // namespace

VELM_CLASS_IMPL_AS(TMap, TWindow, "TMap", &TMap::Create)

TWindow* TMap::Create() {
    return new TMap();
}

TMap::TMap() {
    AddTextureRefreshListener(mRefreshAlive, this);
}

TMap::~TMap() {
    // The flag is shared, so it outlives the window and can still tell its other holders that the
    // window is gone.
    if (mRefreshAlive) *mRefreshAlive = false;
}

void TMap::Init(TWindowStyle* style) {
    TWindow::Init(style);
    // Without a "ports" table the stored list stays as it is; an empty table replaces it with an
    // empty list.
    if (std::unique_ptr<TLuaTable> ports{style->GetTable("ports")}) {
        std::vector<str> visited;
        lua_State* L = ports->GetState();
        TLuaObjectWrapper* key = nullptr;
        while (TLuaObjectWrapper* value = ports->Next(key)) {
            value->Push();
            // The table test must come first, since the field reads would raise a Lua error on a
            // value that cannot be indexed.
            bool listed = lua_istable(L, -1) && FieldIsTrue(L, "available") && FieldIsTrue(L, "visited");
            lua_pop(L, 1);
            if (listed) {
                key->Push();
                // A number key is listed as its text.
                lua_pushvalue(L, -1);
                // lua_tostring converts a number in its stack slot, so it is given a copy of the
                // key. The str is made before the pop, while the text is still held by the stack.
                const char* name = lua_tostring(L, -1);
                visited.push_back(name ? str(name) : str(""));
                lua_pop(L, 2);
            }
            delete value;
        }
        SetVisitedPorts(visited);
    }
    // OnKeyDown depends on this focus to see Escape.
    if (TModalWindow* root = GetModalRoot()) root->SetFocusWindow(this);
}

void TMap::PostInit(TWindowStyle* style) {
    TWindow::PostInit(style);
    ShowColorMask();
    if (kesCheckConfig("dev")) {
        if (TWindowManager* manager = TWindowManager::Instance())
            manager->RunScriptFile(this, kDeveloperScript);
    }
    StartAnimation(kTick, true, true, false);
}

void TMap::ShowColorMask() {
    std::shared_ptr<TTexture> mask = GetColorMask();
    TImage* image = TImage::Cast(FindChild(kColorMaskWindow, -1));
    // A layout without the image, or a mask not yet there, leaves the picture unchanged; a later
    // refresh message tries again.
    if (image && mask) image->SetTexture(mask, 1.0f);
}

void OpenPauseDialog(TWindow* window) {
    if (TWindowManager* manager = TWindowManager::Instance())
        manager->DoLuaString(window, kPauseDialogScript);
}

bool TMap::OnMessage(TMessage* message) {
    switch (message->GetKind()) {
        case kRefreshMessage:
            ShowColorMask();
            return true;
        case kDeactivateMessage:
            // No redraws are asked for while the program is in the background; the activate case
            // starts the same tick again.
            ReleaseAnimation();
            if (StillTravelling()) OpenPauseDialog(this);
            return true;
        case kActivateMessage:
            StartAnimation(kTick, true, true, false);
            return true;
        default:
            return false;
    }
}

bool TMap::OnTaskAnimate() {
    // Every tick asks for a frame, whether or not something on the map has changed.
    if (TWindowManager* manager = TWindowManager::Instance()) manager->SetDirty();
    return true;
}

bool TMap::OnMouseDown(TPoint*) {
    // The click is reported as not handled, and the point is not looked at.
    return false;
}

bool TMap::OnMouseMove(TPoint*) {
    return false;
}

bool TMap::OnKeyDown(uint8_t key, uint32_t) {
    if (int8_t(key) == kPauseKey) OpenPauseDialog(this);
    // Keys other than Escape are swallowed too, without effect.
    return true;
}
