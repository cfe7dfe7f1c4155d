#include "framework/graphics/TAnimatedSprite.h"

#include <algorithm>

#include "framework/core/TTaskList.h"
#include "framework/core/TraceLog.h"
#include "framework/graphics/AnimatedSpriteFunctions.h"
#include "framework/graphics/TAnimatedTexture.h"
#include "framework/graphics/TSpriteHost.h"
#include "framework/script/TScript.h"

VELM_CLASS_IMPL(TAnimatedSprite, TSprite)

namespace {

// The script state's global through which a thread's globals come back.
const char kTempGlobalEnv[] = "_tempGlobalEnv";
const char kReturnGlobals[] = "setfenv(0, _tempGlobalEnv)";
// A paused thread resumes this many milliseconds after Pause(false).
const uint32_t kResumeDelay = 1;

// Scripts and threads of sprites destroyed while they were running; deleted
// by the next stop of any animated sprite.
std::vector<TScript*>& OrphanThreads() {
    static std::vector<TScript*> threads;
    return threads;
}

std::vector<TScript*>& OrphanScripts() {
    static std::vector<TScript*> scripts;
    return scripts;
}

// Deletes what is not running: threads first, then scripts that no
// remaining thread belongs to.
void DeleteStopped(std::vector<TScript*>& threads, std::vector<TScript*>& scripts) {
    for (size_t i = 0; i < threads.size();) {
        if (threads[i]->IsRunning()) {
            ++i;
            continue;
        }
        delete threads[i];
        threads.erase(threads.begin() + static_cast<long>(i));
    }
    for (size_t i = 0; i < scripts.size();) {
        TScript* script = scripts[i];
        bool hasThread = std::any_of(threads.begin(), threads.end(), [script](TScript* t) {
            return t->GetRootScript() == script;
        });
        if (script->IsRunning() || hasThread) {
            ++i;
            continue;
        }
        delete script;
        scripts.erase(scripts.begin() + static_cast<long>(i));
    }
}

TTaskList* TaskList() { return GetSpriteHost()->GetTaskList(); }

// Takes task out of the application task list and stops it; false when it
// was not there (then it is not ours to delete).
bool TakeOut(TScript* task) {
    TTaskList* list = TaskList();
    if (!list || !list->Remove(task)) return false;
    task->Stop();
    return true;
}

}  // namespace

TAnimatedSprite::TAnimatedSprite(int32_t layer)
    : TSprite(layer), mFrame(0), mClock(nullptr), mScript(nullptr), mThread(nullptr) {}

TAnimatedSprite::~TAnimatedSprite() {
    StopThread();
    StopThread();
    RetireScript();
    DeleteRetired();
    // What still runs is the caller's code: it is deleted later, and the
    // functions bound to this sprite are taken from it.
    for (TScript* script : mRetiredScripts) {
        UnbindAnimatedSpriteFunctions(script->GetState());
        OrphanScripts().push_back(script);
    }
    for (TScript* thread : mRetiredThreads) OrphanThreads().push_back(thread);
}

std::shared_ptr<TAnimatedSprite> TAnimatedSprite::Create(int32_t layer) {
    return std::make_shared<TAnimatedSprite>(layer);
}

size_t TAnimatedSprite::GetOrphanCount() {
    return OrphanThreads().size() + OrphanScripts().size();
}

void TAnimatedSprite::SetImage(std::shared_ptr<TTexture> image) {
    TSprite::SetImage(image);
    mAnimation = KindCast<TAnimatedTexture>(image);
}

void TAnimatedSprite::SetClock(TClock* clock) {
    mClock = clock;
    if (mThread) mThread->SetClock(clock);
}

void TAnimatedSprite::Draw(const TDrawParams& parent, int32_t depth) {
    if (mAnimation) mAnimation->SetFrame(mFrame);
    TSprite::Draw(parent, depth);
}

TRect& TAnimatedSprite::GetBounds(TRect& out, const TDrawParams& parent, int32_t depth) {
    TDrawParams& p = GetParams();
    if ((p.flags & TDrawParams::kUseOrigin) || !mAnimation) return TSprite::GetBounds(out, parent, depth);
    // Measure the frame this sprite draws, around its registration point,
    // mirrored the way the animation mirrors it.
    mAnimation->SetFrame(mFrame);
    TPoint reg = mAnimation->GetFrameRegistration(mFrame);
    const uint32_t mirror = p.Combine(parent).flags;
    TVec2 origin(static_cast<float>(reg.x), static_cast<float>(reg.y));
    if (mirror & TDrawParams::kMirrorHorizontal)
        origin.x = static_cast<float>(mAnimation->GetWidth() - reg.x);
    if (mirror & TDrawParams::kMirrorVertical)
        origin.y = static_cast<float>(mAnimation->GetHeight() - reg.y);
    p.origin = origin;
    p.flags |= TDrawParams::kUseOrigin;
    TSprite::GetBounds(out, parent, depth);
    p.flags &= ~TDrawParams::kUseOrigin;
    return out;
}

// --- script state and thread ------------------------------------------------------

void TAnimatedSprite::DeleteRetired() {
    DeleteStopped(mRetiredThreads, mRetiredScripts);
    DeleteStopped(OrphanThreads(), OrphanScripts());
}

void TAnimatedSprite::ReturnThreadGlobals() {
    lua_State* thread = mThread->GetState();
    lua_State* root = mScript->GetState();
    if (!thread || !root) return;
    lua_pushstring(thread, "_G");
    lua_gettable(thread, LUA_GLOBALSINDEX);
    if (!lua_istable(thread, -1)) {
        lua_pop(thread, 1);
        return;
    }
    lua_xmove(thread, root, 1);
    // The old globals stay on the stack so the temporary name leaves them
    // too, not only the new ones.
    lua_pushvalue(root, LUA_GLOBALSINDEX);
    lua_insert(root, -2);
    lua_pushstring(root, kTempGlobalEnv);
    lua_insert(root, -2);
    lua_settable(root, LUA_GLOBALSINDEX);
    mScript->DoLuaString(kReturnGlobals);
    lua_pushstring(root, kTempGlobalEnv);
    lua_pushnil(root);
    lua_rawset(root, -3);
    lua_pop(root, 1);
    lua_pushstring(root, kTempGlobalEnv);
    lua_pushnil(root);
    lua_settable(root, LUA_GLOBALSINDEX);
}

void TAnimatedSprite::StopThread() {
    DeleteRetired();
    if (!mThread) return;
    if (mScript) ReturnThreadGlobals();
    if (TakeOut(mThread)) mRetiredThreads.push_back(mThread);
    mThread = nullptr;
}

void TAnimatedSprite::RetireScript() {
    DeleteRetired();
    if (!mScript) return;
    if (TakeOut(mScript)) mRetiredScripts.push_back(mScript);
    mScript = nullptr;
}

void TAnimatedSprite::Die() {
    StopThread();
    RetireScript();
}

void TAnimatedSprite::CreateScript() {
    Die();
    TTaskList* list = TaskList();
    if (!list) return;
    TScript* script = new TScript();
    script->SetClock(mClock);
    list->Add(script);
    mScript = script;
    lua_State* L = script->GetState();
    if (!L) return;
    RunBuiltinChunk(L, kBuiltinChunk_AnimationScript);
    RegisterAnimatedSpriteFunctions(L, this);
    if (mAnimation) script->DoLuaString(mAnimation->GetScript());
}

void TAnimatedSprite::Play(str function) {
    if (!mScript) {
        if (!mAnimation) return;
        CreateScript();
        // The animation's script may have ended the state already ("die").
        if (!mScript) return;
    }
    StopThread();
    TTaskList* list = TaskList();
    if (!list) return;
    TScript* thread = mScript->NewThread();
    if (!thread) return;
    if (mClock) thread->SetClock(mClock);
    list->Add(thread);
    mThread = thread;
    if (function.IsEmpty()) return;
    // thread stays valid through its own first run: a stop from inside
    // ("die") only retires it.
    lua_State* L = thread->GetState();
    lua_pushstring(L, function.CStr());
    lua_gettable(L, LUA_GLOBALSINDEX);
    if (thread->ResumeUnlogged(0) != 0) {
        const char* message = lua_tostring(L, -1);
        TraceLog("lua_resume error: %s", message ? message : "");
        lua_pop(L, 1);
    }
}

// --- what the script functions do ---------------------------------------------------

void TAnimatedSprite::SetCurrentFrame(int32_t n) {
    if (n < -1) return;
    const bool changed = n != mFrame;
    mFrame = n;
    if (mAnimation && n < mAnimation->GetFrameCount()) mAnimation->SetFrame(n);
    if (changed) NotifyChanged();
}

void TAnimatedSprite::ScheduleNextFrame(bool hasPeriod, int32_t ms) {
    if (!mThread) return;
    if (hasPeriod)
        mThread->Schedule(static_cast<uint32_t>(ms), true, true, false);
    else
        mThread->Stop();
}

void TAnimatedSprite::Pause(bool pause, int32_t depth) {
    if (!mThread) return;
    if (mScript) {
        if (pause)
            mThread->Stop();
        else
            mThread->Schedule(kResumeDelay, true, true, false);
    }
    if (depth == 0) return;
    for (const std::shared_ptr<TSprite>& child : GetChildren()) {
        if (TAnimatedSprite* animated = KindCast<TAnimatedSprite>(child.get()))
            animated->Pause(pause, depth - 1);
    }
}

bool TAnimatedSprite::IsPlaying(int32_t depth) {
    if (mThread && mThread->IsYielded()) return true;
    if (depth == 0) return false;
    for (const std::shared_ptr<TSprite>& child : GetChildren()) {
        TAnimatedSprite* animated = KindCast<TAnimatedSprite>(child.get());
        if (animated && animated->IsPlaying(depth - 1)) return true;
    }
    return false;
}

bool TAnimatedSprite::Load(str name, str image, str mask) {
    mAnimation = TAnimatedTexture::Get(name, image, mask);
    NotifyChanged();
    return mAnimation != nullptr;
}

str TAnimatedSprite::GetAnimationScript() const {
    return mAnimation ? mAnimation->GetScript() : str();
}

void TAnimatedSprite::SetAlpha(float alpha) {
    if (alpha == GetParams().alpha) return;
    GetParams().alpha = alpha;
    NotifyChanged();
}

void TAnimatedSprite::RemoveSprite() {
    if (TSprite* parent = GetParent()) parent->RemoveChild(shared_from_this());
}

uint32_t TAnimatedSprite::Random(int32_t lo, int32_t hi) {
    if (hi <= lo) return static_cast<uint32_t>(lo);
    uint32_t range = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo);
    return static_cast<uint32_t>(lo) + GetSpriteHost()->Random() % range;
}
