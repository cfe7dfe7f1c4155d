#include "game/screens/TMapTravel.h"

#include "framework/core/TraceLog.h"
#include "framework/graphics/TAnimatedSprite.h"
#include "framework/graphics/TBegin2dScope.h"
#include "framework/graphics/TDrawParams.h"
#include "framework/graphics/TTexture.h"
#include "framework/script/TLuaTable.h"
#include "framework/windows/GetTexture.h"
#include "framework/windows/TModalWindow.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowScript.h"
#include "framework/windows/TWindowStyle.h"
#include "game/screens/TCurve.h"
#include "game/script/LiveBinding.h"
#include "game/script/GameScriptGlobals.h"

namespace {

const char kTrailDot[] = "image/traveldot";
const char kIconPrefix[] = "image/icon_";
const char kAnimationFunction[] = "DoAnim";

struct TAmbient {
    const char* vehicle;
    const char* loop;
};
const TAmbient kAmbientLoops[] = {
    {"train", "sfx/saloon_loop.ogg"},  {"ship", "sfx/seaside_loop.ogg"},
    {"airplane", ""},                  {"raft", "sfx/seaside_loop.ogg"},
    {"hiker", "sfx/farm_loop.ogg"},    {"camel", "sfx/farm_loop.ogg"},
    {"canoe", "sfx/remote_loop.ogg"},
};

// One leg of a journey is under way; shared by every journey window.
bool gTravelling = false;

TMapTravel* Bound(lua_State* L) {
    return static_cast<TMapTravel*>(LiveWindowOfClosure(L));
}

int ScriptInitiateTravel(lua_State* L) {
    TMapTravel* window = Bound(L);
    if (window == nullptr || !lua_istable(L, 1)) return 0;
    lua_pushvalue(L, 1);
    TLuaTable table(L);
    window->InitiateTravel(table);
    return 0;
}

int ScriptTravelOneWeek(lua_State* L) {
    TMapTravel* window = Bound(L);
    if (window == nullptr) return 0;
    window->TravelOneWeek(lua_isstring(L, 1) ? str(lua_tostring(L, 1)) : str(""));
    return 0;
}

int ScriptStillTravelling(lua_State* L) {
    lua_pushboolean(L, gTravelling);
    return 1;
}

// Hands the loop to the script's SetAmbient (the sound-effect controller's,
// which accepts it); nothing when that function is missing.
void SetAmbient(str loop) {
    lua_State* L = GameScriptState();
    if (L == nullptr) return;
    lua_pushstring(L, "SetAmbient");
    lua_gettable(L, LUA_GLOBALSINDEX);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushstring(L, loop.CStr());
    if (lua_pcall(L, 1, 0, 0) != 0) {
        // A failing sound-effect script leaves the journey running; the
        // error goes to the trace log.
        TraceLog("SetAmbient: %s\n", lua_isstring(L, -1) ? lua_tostring(L, -1) : "error");
        lua_pop(L, 1);
    }
}

}  // namespace

bool StillTravelling() {
    return gTravelling;
}

VELM_CLASS_IMPL_AS(TMapTravel, TWindow, "TMapTravel", &TMapTravel::Create)

TWindow* TMapTravel::Create() {
    return new TMapTravel();
}

TMapTravel::TMapTravel()
    : mXOffset(0), mYOffset(0), mWeeksTravelled(0), mElapsed(0), mWeekEnd(0), mTotal(0),
      mToken(RegisterLiveWindow(this)) {
    SetLiveGlobal("InitiateTravel", &ScriptInitiateTravel, mToken);
    SetLiveGlobal("TravelOneWeek", &ScriptTravelOneWeek, mToken);
    SetLiveGlobal("StillTravelling", &ScriptStillTravelling, mToken);
}

TMapTravel::~TMapTravel() {
    // A leg of this journey ends with its window: nothing is under way any
    // more (a script waiting for the leg must not wait on a closed map).
    if (gTravelling && mElapsed < mWeekEnd) gTravelling = false;
    ForgetLiveWindow(mToken);
}

void TMapTravel::Init(TWindowStyle* style) {
    TWindow::Init(style);
    mDot = GetTexture(kTrailDot, kErrorTextureName);
    mXOffset = float(style->GetNumber("xOffset", 0));
    mYOffset = float(style->GetNumber("yOffset", 0));
    gTravelling = false;
}

bool TMapTravel::AmbientLoopFor(str vehicle, str* loop) {
    for (const TAmbient& entry : kAmbientLoops) {
        if (vehicle == str(entry.vehicle)) {
            *loop = entry.loop;
            return true;
        }
    }
    return false;
}

void TMapTravel::InitiateTravel(const TLuaTable& table) {
    // A new journey keeps the trail and the traveller of the last one: the
    // trail shows every journey made on this window. A clean map is a new
    // travel window.
    mWeeksTravelled = 0;
    mElapsed = 0;
    const double weeks = table.GetNumber("weeks", 0);
    // A negative or non-finite count of weeks is no journey.
    mTotal = (weeks > 0 && weeks < 1e6) ? uint32_t(weeks * kWeekTime) : 0;
    mWeekEnd = 0;
    mRoute = std::make_shared<TCurve>();
    mRoute->Build(table);
    mRoute->Offset(mXOffset, mYOffset);
}

float TMapTravel::Progress() const {
    if (mTotal == 0) return 1;
    float u = float(mElapsed) / float(mTotal);
    return u > 1 ? 1 : u;
}

TVec2 TMapTravel::PlaceTraveller(float u) {
    TVec2 direction;
    TVec2 point = mRoute ? mRoute->Evaluate(u, &direction) : TVec2();
    if (mTraveller) {
        TDrawParams& params = mTraveller->GetParams();
        params.transform.m[2][0] = point.x;
        params.transform.m[2][1] = point.y;
        if (IsHeadingMirrored(direction, false))
            params.flags |= TDrawParams::kMirrorHorizontal;
        else
            params.flags &= ~uint32_t(TDrawParams::kMirrorHorizontal);
    }
    return point;
}

void TMapTravel::TravelOneWeek(str vehicle) {
    if (!mTraveller) {
        mTraveller = TAnimatedSprite::Create(0);
        if (TModalWindow* root = GetModalRoot()) mTraveller->SetClock(&root->GetClock());
    }
    mTraveller->SetImage(GetTexture(str(kIconPrefix) + vehicle, kErrorTextureName));
    str loop;
    if (AmbientLoopFor(vehicle, &loop)) SetAmbient(loop);
    mTraveller->Play(kAnimationFunction);
    if (mVehicle != vehicle) mVehicle = vehicle;
    // Without a route nothing moves: the traveller stays at the origin.
    PlaceTraveller(Progress());
    mWeekEnd = (mWeeksTravelled + 1) * kWeekTime;
    gTravelling = true;
    StartAnimation(kTick, true, false, true);
}

bool TMapTravel::OnTaskAnimate() {
    // A tick with no leg under way (the task ran once more after the end)
    // must not resume the script again.
    if (!gTravelling) return false;
    mElapsed += kTick;
    TVec2 point = PlaceTraveller(Progress());
    if (mElapsed % kTrailSpacing == 0) mTrail.push_back(point);
    TWindowManager* manager = TWindowManager::Instance();
    if (manager) manager->SetDirty();
    if (mWeekEnd <= mElapsed) {
        ++mWeeksTravelled;
        gTravelling = false;
        TWindowScript* script = manager ? manager->GetScript() : nullptr;
        if (script) script->Resume(0);
    }
    return gTravelling;
}

void TMapTravel::Draw() {
    TBegin2dScope scope;
    if (mDot) {
        for (const TVec2& point : mTrail) mDot->DrawAt(point.x, point.y, 1, 1, 0, 0);
    }
    if (gTravelling && mTraveller) mTraveller->Draw(TDrawParams(TVec2(0, 0), 1, 1, 0), -1);
}
