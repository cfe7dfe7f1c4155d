/*
 * Runs a scripted scene of pictures: Lua functions bound to the live window add records with a
 * picture, an optional route, popup text and a command, and the records are drawn in the order
 * they were added. A periodic tick advances one clock, from which drawing derives route positions
 * and pulse phases, so a moving record stores no progress beyond a fixed phase. Mouse moves are
 * hit-tested against the records and open a popup that tracks the mouse; its test asks the port
 * again whether the pointer is still on the record. Fireworks are small state machines stepped by
 * the same tick and drawn at one layer among the records.
 */
#include "game/screens/TPort.h"

#include <cmath>
#include <cstdio>

#include "framework/core/TRandom15.h"
#include "framework/graphics/TAnimatedSprite.h"
#include "framework/graphics/TBegin2dScope.h"
#include "framework/graphics/TDrawParams.h"
#include "framework/graphics/TLuaParticleSystem.h"
#include "framework/graphics/TRenderer.h"
#include "framework/graphics/TSprite.h"
#include "framework/graphics/TTexture.h"
#include "framework/script/TLuaObjectWrapper.h"
#include "framework/script/TLuaTable.h"
#include "framework/script/TMessage.h"
#include "framework/script/TScript.h"
#include "framework/windows/GetTexture.h"
#include "framework/windows/TModalWindow.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowScript.h"
#include "framework/windows/TWindowStyle.h"
#include "game/audio/TVelmSound.h"
#include "game/program/GameUtilities.h"
#include "game/screens/TCurve.h"
#include "game/screens/TMap.h"
#include "game/screens/kesTextureRefreshListener.h"
#include "game/script/LiveBinding.h"

namespace {

const char kFireworkScript[] = "glitz/firework.lua";
const char kLabelsWindow[] = "buildinglabels";
const char kDeveloperScript[] = "dev/dev.lua";
const char kActiveBuildingGlobal[] = "gActiveBuilding";
const char kLogoImage[] = ".LOGO";
const char kAnimationFunction[] = "DoAnim";

// Label coordinates below this mean "no label position".
const int32_t kLabelUnset = -500;
// Pixel alpha a sprite's picture must reach to be hit.
const int32_t kHitAlpha = 192;
// The highlight: its period, how far it grows and its opacity.
const uint32_t kPulsePeriod = 1300;
const float kPulseGrowth = 20.0f;
const float kHighlightAlpha = 0.75f;
// Render-target mode that clears the target to transparent first.
const int kClearedTarget = 4;

const char* const kSparkTextures[] = {"firework_blue", "firework_red", "firework_yellow",
                                      "firework_green", "firework_white"};
const int kFireworkColours[][3] = {{255, 255, 255}, {200, 50, 50},  {50, 100, 220},
                                   {240, 230, 30},  {50, 225, 30}, {140, 22, 195}};
const int kFireworkSounds = 6;
// The firework's timings (ms).
const uint32_t kLaunchWaitRange = 1000;
const uint32_t kBurnTime = 1100;
const uint32_t kRestMin = 250;
const uint32_t kRestRange = 500;
const int32_t kLaunchX = 100, kLaunchXRange = 600;
const int32_t kLaunchY = 10, kLaunchYRange = 90;
const float kSparkleTime = 0.1f;

// Gives 0 to range - 1, so a table index needs the table's length as range; range must not be 0.
int Draw15(int range) {
    return Random15() % range;
}

// A non-negative count from a number (negative and non-finite give 0).
uint32_t Count(double value) {
    // The comparison is false for NaN, and the upper bound keeps the cast within uint32_t, where
    // an out-of-range conversion would be undefined. Fractions are cut: 2.9 gives 2.
    return (value > 0 && value < 4294967295.0) ? uint32_t(value) : 0;
}

// The downcast holds because the closures using it are published by TPort's constructor with its
// own token. Callers must check for null.
TPort* Bound(lua_State* L) {
    return static_cast<TPort*>(LiveWindowOfClosure(L));
}

int ScriptAddSprite(lua_State* L) {
    TPort* port = Bound(L);
    if (port == nullptr || !lua_istable(L, 1)) return 0;
    // Pushes the argument again so that the table is on top of the stack when TLuaTable is built
    // from L.
    lua_pushvalue(L, 1);
    TLuaTable table(L);
    port->AddSprite(table);
    return 0;
}

int ScriptStopPulsing(lua_State* L) {
    if (TPort* port = Bound(L)) port->StopPulsing();
    return 0;
}

int ScriptStartFireworks(lua_State* L) {
    if (TPort* port = Bound(L)) port->StartFireworks();
    return 0;
}

TDrawParams DefaultParams() {
    return TDrawParams(TVec2(0, 0), 1, 1, 0);
}

}  // namespace

// --- fireworks ---------------------------------------------------------------

TFirework::TFirework(str script)
    : mX(0), mY(0), mTimer(uint32_t(Draw15(kLaunchWaitRange))), mSystem(new TLuaParticleSystem()),
      mColour(TVec4(1, 0, 0, 1)), mState(kWaiting) {
    // The colour and the texture name are in place before Load, so the script can already use them
    // while it loads. The texture is drawn once per firework, whereas the colour changes with each
    // launch.
    mSystem->BindParticleFunction("gSparkleColorStart", &mColour);
    mSystem->GetScript()->SetGlobal("gSparkleTexture", kSparkTextures[Draw15(5)]);
    mSystem->Load(script);
}

TFirework::~TFirework() {
    delete mSystem;
}

// One tick of the cycle waiting, launching, burning, waiting. mTimer counts down while waiting and
// up while burning, so each transition must set it for the state it enters.
void TFirework::Step() {
    switch (mState) {
        case kWaiting:
            if (mTimer <= TPort::kTick) {
                mTimer = 0;
                mState = kLaunching;
            } else {
                mTimer -= TPort::kTick;
            }
            break;
        case kLaunching: {
            const int* rgb = kFireworkColours[Draw15(6)];
            mColour.SetColor(TVec4(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1));
            char sound[32];
            // Sound names are numbered from 1, hence the + 1: firework1 to firework6.
            snprintf(sound, sizeof(sound), "firework%d", Draw15(kFireworkSounds) + 1);
            if (TVelmSound* effects = TVelmSound::Instance()) effects->PlaySound(sound);
            mTimer = 0;
            mState = kBurning;
            mX = Draw15(kLaunchXRange) + kLaunchX;
            mY = Draw15(kLaunchYRange) + kLaunchY;
            mSystem->GetScript()->SetGlobal("gSparkleTime", kSparkleTime);
            break;
        }
        case kBurning:
            if (mTimer < kBurnTime) {
                mTimer += TPort::kTick;
                mSystem->Update(int(TPort::kTick));
            } else {
                mState = kWaiting;
                // The next wait lasts 250 to 749 ms, while the first one, set in the constructor,
                // is 0 to 999 ms; the random waits keep the fireworks of a show out of step.
                mTimer = uint32_t(Draw15(kRestRange)) + kRestMin;
            }
            break;
    }
}

void TFirework::Draw() {
    if (mState == kBurning) mSystem->Draw(TVec3(float(mX), float(mY), 0));
}

// --- the port ------------------------------------------------------------------

bool TPort::TPortPopupTest::Contains(const TPoint& point) {
    // Uses the same hit test that opened the popup, so the area that keeps it open is the area
    // that opens it. For a moving sprite that area moves along.
    return mPort && mRecord && mPort->HitTest(*mRecord, point);
}

VELM_CLASS_IMPL_AS(TPort, TWindow, "TPort", &TPort::Create)

TWindow* TPort::Create() {
    return new TPort();
}

TPort::TPort()
    : mXOffset(0), mYOffset(0), mElapsed(0), mHoverElapsed(0), mHovered(nullptr), mPulsing(true),
      mFireworksLayer(-1), mToken(RegisterLiveWindow(this)) {
    SetLiveGlobal("kesAddSprite", &ScriptAddSprite, mToken);
    SetLiveGlobal("StopPulsing", &ScriptStopPulsing, mToken);
    SetLiveGlobal("StartFireworks", &ScriptStartFireworks, mToken);
    AddTextureRefreshListener(mRefreshAlive, this);
}

TPort::~TPort() {
    // Clears the flag that was registered with the refresh listener, which also holds a plain
    // pointer to this port.
    if (mRefreshAlive) *mRefreshAlive = false;
    ForgetLiveWindow(mToken);
    for (TFirework* firework : mFireworks) delete firework;
}

void TPort::Init(TWindowStyle* style) {
    TWindow::Init(style);
    mXOffset = float(style->GetNumber("xOffset", 0));
    mYOffset = float(style->GetNumber("yOffset", 0));
    if (TModalWindow* root = GetModalRoot()) root->SetFocusWindow(this);
}

void TPort::PostInit(TWindowStyle* style) {
    TWindow::PostInit(style);
    FitToChildren();
    if (kesCheckConfig("dev")) {
        if (TWindowManager* manager = TWindowManager::Instance())
            manager->RunScriptFile(this, kDeveloperScript);
    }
    StartAnimation(kTick, true, true, false);
    // The clock starts here, so the label time tested in OnTaskAnimate counts from the end of the
    // window's setup.
    mElapsed = 0;
}

// Turns a script table into a record, with defaults for absent keys. The port's offsets are added
// to the position and the route, but not to the label position, which PlaceAt takes as screen
// coordinates, nor to near and far, which DrawRecord corrects itself.
void TPort::AddSprite(const TLuaTable& table) {
    TPortSprite record;
    const str image = table.GetString("image", "");
    record.x = float(table.GetNumber("x", 0)) + mXOffset;
    record.y = float(table.GetNumber("y", 0)) + mYOffset;
    record.w = Count(table.GetNumber("w", 0));
    record.h = Count(table.GetNumber("h", 0));
    if (std::unique_ptr<TLuaTable> path{table.GetTable("path")}) {
        record.path = std::make_shared<TCurve>();
        record.path->Build(*path);
        record.path->Offset(mXOffset, mYOffset);
    }
    record.time = Count(table.GetNumber("time", 10000));
    record.hold = Count(table.GetNumber("hold", 0));
    // A record without a cycle keeps phase 0 (no modulo by zero).
    const uint32_t cycle = record.time + record.hold;
    // A random start within the cycle keeps records that share a route and timing from moving as
    // one.
    record.phase = cycle ? uint32_t(Random15()) % cycle : 0;
    record.bounce = table.GetBool("bounce", false);
    const float scale = float(table.GetNumber("scale", 1.0));
    // Both default to the plain scale, and equal values make DrawRecord skip the scaling by
    // height.
    record.nearscale = float(table.GetNumber("nearscale", scale));
    record.farscale = float(table.GetNumber("farscale", scale));
    record.nearY = int32_t(table.GetNumber("near", 400));
    record.farY = int32_t(table.GetNumber("far", 0));
    record.alpha = float(table.GetNumber("alpha", 1.0));
    record.htile = table.GetBool("htile", false);
    record.hflip = table.GetBool("hflip", false);
    // The default lies below kLabelUnset, so a record without a label position opens its popup at
    // the mouse.
    record.labelx = int32_t(table.GetNumber("labelx", -1000));
    record.labely = int32_t(table.GetNumber("labely", -1000));
    record.contents = table.GetString("contents", "");
    record.command.reset(table.GetFunction("command"));

    // Without a picture, or with the logo name, the record has no sprite: it draws nothing, and
    // its w by h rectangle serves as the hit area.
    if (!image.IsEmpty() && image != str(kLogoImage)) {
        record.sprite = TAnimatedSprite::Create(0);
        if (TModalWindow* root = GetModalRoot()) record.sprite->SetClock(&root->GetClock());
        record.sprite->SetImage(GetTexture(image, kErrorTextureName));
        TDrawParams& params = record.sprite->GetParams();
        params.transform.m[2][0] = record.x;
        params.transform.m[2][1] = record.y;
        record.sprite->Play(kAnimationFunction);
    }
    if (record.sprite && record.command) BuildHighlight(record);
    mSprites.push_back(record);
}

// Draws the sprite's picture into a texture of the same size for the pulsing glow. It runs when a
// record is added and again on a refresh message; the second time the existing highlight sprite
// stays and only its texture is replaced.
void TPort::BuildHighlight(TPortSprite& record) {
    std::shared_ptr<TTexture> image = record.sprite ? record.sprite->GetImage() : nullptr;
    if (!image) return;
    const int32_t w = image->GetWidth(), h = image->GetHeight();
    std::shared_ptr<TTexture> target = TTexture::Create(w, h, true);
    if (!target) return;
    TRenderer* renderer = TRenderer::Instance();
    if (renderer->BeginDrawToTexture(target, kClearedTarget)) {
        {
            // Textures draw only inside a 2D scene.
            TBegin2dScope scope;
            // DrawAt takes the picture's centre, so half the size fills the target exactly.
            image->DrawAt(float(w) / 2, float(h) / 2, 1, 1, 0, 0);
        }
        // The inner block has already closed the 2D scope, while the target was still the one
        // being drawn to.
        renderer->EndDrawToTexture();
    }
    if (record.highlight)
        record.highlight->SetImage(target);
    else
        record.highlight = TSprite::Create(0, target);
}

// Reached from the script or from the tick that passes kLabelTime. It ends the pulse shared by the
// records with a command; a record hovered later still pulses, because DrawRecord tests mHovered
// separately.
void TPort::StopPulsing() {
    mPulsing = false;
    WindowHide(FindChild(kLabelsWindow, -1));
    mHovered = nullptr;
}

void TPort::StartFireworks() {
    // The layer is the index of the next record to be added. With 5 records present it is 5: those
    // five lie under the fireworks, and a sixth added later lies over them. A further call adds
    // more fireworks and moves the whole set to the new layer.
    mFireworksLayer = int32_t(mSprites.size());
    for (int i = 0; i < kFireworksPerShow; ++i) mFireworks.push_back(new TFirework(kFireworkScript));
}

// A record without popup text is never hit. A sprite is tested with the parameters its last
// drawing left in it, so a moving one is hit where it was last seen.
bool TPort::HitTest(const TPortSprite& record, const TPoint& screenPoint) {
    if (record.contents.IsEmpty()) return false;
    TPoint q = screenPoint;
    ScreenToClient(&q);
    if (record.sprite) return record.sprite->HitTestPixel(q, DefaultParams(), kHitAlpha, -1);
    const int32_t left = int32_t(record.x), top = int32_t(record.y);
    // Right and bottom are exclusive: x 10 with w 5 covers 10 to 14. The 64-bit sum keeps a large
    // w or h from overflowing.
    return q.x >= left && q.x < left + int64_t(record.w) && q.y >= top && q.y < top + int64_t(record.h);
}

bool TPort::OnMouseMove(TPoint* point) {
    TWindowManager* manager = TWindowManager::Instance();
    TWindowScript* script = manager ? manager->GetScript() : nullptr;
    if (script) {
        lua_State* L = script->GetState();
        lua_pushstring(L, kActiveBuildingGlobal);
        lua_gettable(L, LUA_GLOBALSINDEX);
        const bool buildingOpen = lua_istable(L, -1);
        lua_pop(L, 1);
        // While the script's global holds a table no popup opens, and the hover ends.
        if (buildingOpen) {
            mHovered = nullptr;
            return false;
        }
    }
    // The hit test takes screen points (as the popup's test does).
    TPoint screenPoint = *point;
    ClientToScreen(&screenPoint);
    // The first match wins, so where records overlap the earlier one answers, although the later
    // one is drawn above it.
    for (TPortSprite& record : mSprites) {
        if (HitTest(record, screenPoint)) {
            OpenPopup(record, screenPoint);
            return true;
        }
    }
    mHovered = nullptr;
    return false;
}

// The order matters: the popup joins the tree before its layout runs, gets its size from
// SetContents, and only then can PlaceAt keep it within the screen. Tracking comes last and lets
// the popup notice the pointer leaving. The popup owns and deletes the test.
void TPort::OpenPopup(TPortSprite& record, const TPoint& screenPoint) {
    TPopupWindow* popup = new TPopupWindow(new TPortPopupTest(this, &record));
    AddChild(popup, false);
    popup->SetContents(record.contents);
    if (record.command) {
        popup->SetCommand(record.command);
        // Reopening on the same record keeps the pulse time, so the glow does not jump back to its
        // start.
        if (mHovered != &record) {
            mHovered = &record;
            mHoverElapsed = 0;
        }
    }
    // A record's own label position; a record without a command is never
    // the hovered one and opens at the mouse.
    if (mHovered == &record && record.labelx >= kLabelUnset && record.labely >= kLabelUnset)
        popup->PlaceAt(record.labelx, record.labely);
    else
        popup->PlaceAt(screenPoint.x, screenPoint.y);
    if (TWindowManager* manager = TWindowManager::Instance()) manager->TrackMouse(popup);
}

bool TPort::OnTaskAnimate() {
    const uint32_t previous = mElapsed;
    mElapsed += kTick;
    // True only on the tick that crosses the label time, so the labels are hidden once and not on
    // each later tick.
    if (previous < kLabelTime && mElapsed >= kLabelTime) StopPulsing();
    for (TFirework* firework : mFireworks) firework->Step();
    mHoverElapsed += kTick;
    if (TWindowManager* manager = TWindowManager::Instance()) manager->SetDirty();
    return true;
}

bool TPort::OnMessage(TMessage* message) {
    if (message->GetKind() != kRefreshMessage) return false;
    // Highlights are drawn at run time rather than loaded, so they are made again from their
    // pictures.
    for (TPortSprite& record : mSprites) {
        if (record.highlight) BuildHighlight(record);
    }
    return true;
}

bool TPort::OnKeyDown(uint8_t key, uint32_t) {
    // The cast makes key codes above 127 negative before the comparison. The key is reported as
    // unhandled even when the dialog opens.
    if (int8_t(key) == kPauseKey) OpenPauseDialog(this);
    return false;
}

void TPort::DrawFireworks() {
    for (TFirework* firework : mFireworks) firework->Draw();
}

void TPort::Draw() {
    // With no records nothing is drawn, fireworks included.
    if (mSprites.empty()) return;
    TBegin2dScope scope;
    TRenderer::Instance()->SetFilterMode(1);
    int32_t i = 0;
    for (TPortSprite& record : mSprites) {
        if (i == mFireworksLayer) DrawFireworks();
        DrawRecord(record);
        ++i;
    }
    // Fireworks started after the last record are drawn over all records.
    if (mFireworksLayer == i) DrawFireworks();
}

// Works out position, scale and mirroring for the current clock, writes them into the sprite's own
// parameters, then draws the glow and the sprite over it. HitTest relies on the parameters left
// here.
void TPort::DrawRecord(TPortSprite& record) {
    if (!record.sprite) return;
    TDrawParams& own = record.sprite->GetParams();
    // A record without a route keeps the position stored in its sprite; a route replaces it below.
    TVec2 position(own.transform.m[2][0], own.transform.m[2][1]);
    uint32_t flags = 0;
    if (record.path) {
        const uint32_t cycle = record.time + record.hold;
        uint32_t t = cycle ? (record.phase + mElapsed) % cycle : 0;
        // The hold comes first in the cycle, at the route's start. With time 10000 and hold 2000,
        // a cycle position of 7000 gives t = 5000 and u = 0.5.
        t = t < record.hold ? 0 : t - record.hold;
        bool returnLeg = false;
        // A bounce fits both ways into time, at double speed. With time 10000, t = 2500 becomes
        // 5000 going out, t = 5000 reaches the far end (u = 1), and t = 7500 becomes 2500, then
        // 5000, coming back.
        if (record.bounce) {
            if (t >= record.time / 2) {
                returnLeg = true;
                t = record.time - t;
            }
            t = 2 * t;
        }
        const float u = record.time ? float(t) / float(record.time) : 0.0f;
        TVec2 direction;
        position = record.path->Evaluate(u, &direction);
        // Evaluate sees only u and cannot know the leg, so returnLeg tells that the sprite moves
        // against the route's direction.
        if (IsHeadingMirrored(direction, returnLeg)) flags |= TDrawParams::kMirrorHorizontal;
    }
    float scale = record.nearscale;
    if (record.nearscale != record.farscale && record.nearY != record.farY) {
        // position includes the port's offset but near and far do not, so it is subtracted. With
        // near 400, far 0, scales 1 and 0.5 and no offset, y = 200 gives k = 0.5 and scale 0.75.
        // Beyond near or far the scale goes on changing, stopped only at 0.
        const float k = (position.y - float(record.farY) - mYOffset) / float(record.nearY - record.farY);
        scale = record.farscale + (record.nearscale - record.farscale) * k;
        if (scale < 0) scale = 0;
    }
    // Sets the flag rather than toggling it, so a sprite already mirrored by its heading stays
    // mirrored.
    if (record.hflip) flags |= TDrawParams::kMirrorHorizontal;
    own = TDrawParams(position, record.alpha, scale, flags);

    std::shared_ptr<TTexture> image = record.sprite->GetImage();
    const bool hovered = mHovered == &record;
    // A hovered record pulses from the moment of hovering; the others share the port's clock and
    // pulse in step.
    const uint32_t pulseTime = hovered ? mHoverElapsed % kPulsePeriod : mElapsed;
    const bool pulseOn = hovered || mPulsing;
    // The scale must be above 0 because the growth below divides by it.
    if (pulseOn && record.command && record.highlight && image && scale > 0) {
        // A triangle wave: p is 0 at the period's start, 1 at 650 ms and back to 0 at 1300 ms. At
        // 325 ms f is -0.5 and p is 0.5.
        const float f = float(pulseTime % kPulsePeriod) / (kPulsePeriod / 2) - 1;
        const float p = 1 - std::fabs(f);
        TDrawParams glow(TVec2(record.x, record.y), kHighlightAlpha, scale, 0);
        // Dividing by the drawn size makes the growth a number of pixels, the same for small and
        // large pictures: at p = 0.5 a picture 100 wide at scale 1 gets the factor 1.1, 10 pixels
        // more.
        glow.transform.m[0][0] *= 1 + kPulseGrowth * p / (float(image->GetWidth()) * scale);
        glow.transform.m[1][1] *= 1 + kPulseGrowth * p / (float(image->GetHeight()) * scale);
        record.highlight->GetParams() = glow;
        record.highlight->Draw(DefaultParams(), -1);
    }

    if (record.htile && image && image->GetWidth() > 0) {
        // Copies lie whole image widths apart from the sprite's position. The
        // walk starts at the first copy that can be visible, found by a
        // remainder rather than by stepping from the position: a far or
        // infinite x must not take a step per image width (or never end).
        const double width = double(image->GetWidth());
        const double end = double(GetWidth()) + width / 2;
        double x = double(position.x);
        if (!std::isfinite(x)) x = end;  // no copy of an infinite strip shows
        else if (x > width / 2) {
            // Down by whole widths until at most half a width.
            const double r = std::fmod(x - width / 2, width);
            // With width 100, x = 730 leaves r = 80 and starts at 30, seven widths to the left.
            x = r == 0 ? width / 2 : width / 2 + r - width;
        } else if (x < -width) {
            // Up by whole widths to the first copy at or right of -width.
            const double r = std::fmod(x + width, width);
            // fmod keeps the sign of its first argument, so r is 0 or negative here: with width
            // 100, x = -250 gives r = -50, and the walk starts at -50.
            x = r == 0 ? -width : r;
        }
        for (; x < end; x += width) {
            // own refers to the sprite's live parameters, so the next Draw uses the new x.
            own.transform.m[2][0] = float(x);
            record.sprite->Draw(DefaultParams(), -1);
        }
        // The sprite keeps its own position for the next frame and hit tests.
        own.transform.m[2][0] = position.x;
    } else {
        record.sprite->Draw(DefaultParams(), -1);
    }
}
