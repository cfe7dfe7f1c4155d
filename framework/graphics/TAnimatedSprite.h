// TAnimatedSprite: a sprite whose image is an animated texture played by the
// texture's own Lua animation script. On its first play the sprite gets a
// script state of its own (a root TScript in the application task list, on
// the sprite's clock), prepared with the chunk "ganimationscript" and eleven
// functions bound to the sprite (AnimatedSpriteFunctions.h); the texture's
// script runs in it, and each play starts the named function (normally
// "DoAnim") as a coroutine on a thread script of that state. Every wait of
// the coroutine schedules the thread's task, so the animation runs in the
// time of the sprite's clock and stands still with it.
//
// A stopped thread or a script state that goes is "retired": taken out of
// the task list at once, deleted at the next stop, never while a run on its
// state is in progress (the coroutine may be the caller, as with "die").
// Main thread only.
#ifndef VELM_FRAMEWORK_GRAPHICS_TANIMATEDSPRITE_H
#define VELM_FRAMEWORK_GRAPHICS_TANIMATEDSPRITE_H

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/core/str.h"
#include "framework/graphics/TSprite.h"

class TAnimatedTexture;
class TClock;
class TScript;

class TAnimatedSprite : public TSprite {
    VELM_CLASS_DECL(TAnimatedSprite)
public:
    explicit TAnimatedSprite(int32_t layer);
    // Stops the thread, retires and deletes the script state (what is still
    // running is deleted by a later stop of any animated sprite).
    ~TAnimatedSprite() override;

    static std::shared_ptr<TAnimatedSprite> Create(int32_t layer);

    // Sets this sprite's frame on the animation, then draws as a sprite.
    void Draw(const TDrawParams& parent, int32_t depth) override;
    // Measured around the registration point of this sprite's frame (mirrored
    // with the parameters' mirror bits), as the animation draws it; (0, 0)
    // when the frame is -1 or not a frame of the animation.
    TRect& GetBounds(TRect& out, const TDrawParams& parent, int32_t depth) override;
    // The image; it is the animation when it is an animated texture.
    void SetImage(std::shared_ptr<TTexture> image) override;

    // The clock of the animation (null: the application clock); a running
    // thread moves to it.
    void SetClock(TClock* clock);
    // Makes the script state on the first play (nothing without an
    // animation or an application task list), then starts function as a new
    // coroutine; a play while playing restarts. A function that does not
    // exist or fails in its first run is logged "lua_resume error: %s".
    void Play(str function);

    // --- what the script functions do (bound in AnimatedSpriteFunctions) --
    // Each change of what the sprite shows (frame, opacity, animation, its
    // place in the tree) tells the watchers (TSprite::NotifyChanged).
    // n >= -1: this sprite's frame, and the animation's when n is a frame.
    void SetCurrentFrame(int32_t n);
    // The thread's next run after ms (repeating, from now, no catch-up), or
    // no next run at all without ms.
    void ScheduleNextFrame(bool hasPeriod, int32_t ms);
    // Stops the thread and retires the script state.
    void Die();
    // Stops (pause) or restarts 1 ms from now the thread's task, then the
    // same for animated children down to depth. Nothing without a thread.
    void Pause(bool pause, int32_t depth);
    // The thread is suspended in a wait, or an animated child down to depth
    // is playing.
    bool IsPlaying(int32_t depth);
    // The animation becomes TAnimatedTexture::Get(name, image, mask); the
    // image is left as it is. false (and no animation) when it cannot be had.
    bool Load(str name, str image, str mask);
    // The animation's script text; "" without an animation.
    str GetAnimationScript() const;
    void SetAlpha(float alpha);
    // The parent lets go of this sprite.
    void RemoveSprite();
    // lo + (next generator number mod (hi - lo)) in unsigned 32-bit
    // arithmetic; lo when hi <= lo.
    static uint32_t Random(int32_t lo, int32_t hi);

    int32_t GetFrame() const { return mFrame; }
    std::shared_ptr<TAnimatedTexture> GetAnimation() const { return mAnimation; }
    TClock* GetClock() const { return mClock; }
    // The script state and the running thread (null when none).
    TScript* GetScriptState() const { return mScript; }
    TScript* GetThread() const { return mThread; }
    // Retired objects not yet deleted (for tests).
    size_t GetRetiredCount() const { return mRetiredThreads.size() + mRetiredScripts.size(); }
    // Objects of destroyed sprites that were running when their sprite went.
    static size_t GetOrphanCount();

private:
    void StopThread();
    void CreateScript();
    // Retires the script state (Die without the thread).
    void RetireScript();
    // Deletes the retired objects that are not running, threads first.
    void DeleteRetired();
    // Gives the thread's globals back to the script state.
    void ReturnThreadGlobals();

    int32_t mFrame;
    std::shared_ptr<TAnimatedTexture> mAnimation;
    TClock* mClock;
    TScript* mScript;
    TScript* mThread;
    std::vector<TScript*> mRetiredThreads;
    std::vector<TScript*> mRetiredScripts;
};

typedef std::shared_ptr<TAnimatedSprite> TAnimatedSpritePtr;

#endif  // VELM_FRAMEWORK_GRAPHICS_TANIMATEDSPRITE_H
