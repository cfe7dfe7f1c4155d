// TWindowScript: the window manager's script, the one script task of the
// window system. Its state holds the window-script functions
// (WindowScriptFunctions.h), the built-in layout script (chunk
// "gScreenInit"), every layout file that builds a screen and the game's main
// script, which runs in it as a coroutine waiting for window messages.
//
// The host bridges the window system and that coroutine: it hands window
// messages and button commands to the coroutine while it waits in
// HandleGetMessage, or queues them in the script tables gMessageQueue and
// gCommandQueue while it is busy; it turns script text run by native code
// into commands the coroutine runs (DeliverCommand); it creates windows from
// layout tables by type name under a stack of current windows; and it owns
// the one movie window scripts may start.
//
// The coroutine is resumed only through TScript::Resume, so IsYielded stays
// right. Main thread only.
//
// <windows.h> defines PostMessage as a macro. This header removes it, so
// Windows code that includes <windows.h> must include it first and call the
// Win32 function as PostMessageA.
#ifndef VELM_FRAMEWORK_WINDOWS_TWINDOWSCRIPT_H
#define VELM_FRAMEWORK_WINDOWS_TWINDOWSCRIPT_H

#include <cstdint>
#include <map>
#include <vector>

#include "framework/core/str.h"
#include "framework/script/BuiltinChunk.h"
#include "framework/script/TScript.h"
#include "framework/windows/TWindow.h"

#ifdef PostMessage
#undef PostMessage
#endif

struct lua_State;
class TLuaObjectWrapper;
class TLuaTable;
class TMessage;
class TModalWindow;
class TMovieWindow;

// The layout script, run by the constructor under the chunk name
// "gScreenInit".
extern const TBuiltinChunk kBuiltinChunk_ScreenInit;

class TWindowScript : public TScript {
public:
    // The wait state of the coroutine.
    enum : int32_t {
        kWaitFailed = 0,    // resuming the waiting coroutine failed
        kWaitStarting = 1,  // it has not waited for a message yet
        kWaitWaiting = 3    // it waits inside HandleGetMessage
    };

    // state null: the script makes its own state. Registers the window-script
    // functions and the built-in window types, creates the registry entry
    // "qvMessageMetatable", then runs the layout script.
    explicit TWindowScript(lua_State* state);
    // Stops and destroys the movie window, then closes the script.
    ~TWindowScript() override;

    // Resumes the suspended coroutine with (nil, closure); true when that
    // resume succeeds. Does not look at the wait state.
    bool DeliverCommand() override;

    // Hands a message (taken over; may be null) and an optional command (not
    // taken) to the script: queued while the coroutine is not suspended;
    // the command run at once and the message destroyed while it is
    // suspended but not waiting; resumed with (message[, command]) while it
    // waits. Callers ignore the result.
    bool DeliverMessage(TMessage* message, TLuaObjectWrapper* command);
    // Registers a window type that scripts create by name: defines the
    // global script function of that name and keeps the creation function.
    void AddWindowType(str name, TWindowCreateFunction create);
    // Attaches a new window made from the description table at the top of
    // the stack (popped in every case) to the current window, initialises
    // it and makes it current; false (and the window deleted) when there is
    // no current window or the parent refuses it.
    bool AttachNewWindow(TWindow* window);

    // The current-window stack: push, pop (never the last), reset to one
    // window (which may be null).
    void PushWindow(TWindow* window);
    void PopWindow();
    void ResetWindowStack(TWindow* window);
    // Takes a window that is being deleted off the stack, wherever it stands
    // (the current window too).
    void ForgetWindow(TWindow* window);
    // The last window of the stack; null when the stack is empty.
    TWindow* GetCurrentWindow() const;
    size_t GetWindowStackSize() const { return mWindowStack.size(); }

    // Labels of text windows are string-table keys; returns the previous
    // value.
    bool SetUseStringTable(bool on);
    bool GetUseStringTable() const { return mUseStringTable; }
    int32_t GetWaitState() const { return mWaitState; }
    TMovieWindow* GetMovieWindow() const { return mMovie; }

    // --- operations of the window-script functions --------------------------
    // Messages (raw: they read the script stack themselves).
    int HandleGetMessage(lua_State* L);
    TMessage* CreateCloseMessage();
    int PostMessage(lua_State* L);
    int PostMessageToParent(lua_State* L);
    // Modal windows.
    str PushModal(str name);
    void ClearModalChildren();
    int32_t GetWindowDepth();
    // Window creation and the current window.
    int GenericCreate(lua_State* L);
    void PostCreate(TLuaTable* table, str typeName);
    void SetWindowName(str name);
    void DoSelectLayer(int32_t layer);
    void DoFitToChildren();
    void RealSetFocus(str name);
    void DestroyWindow(str name);
    // Windows by name.
    str GetLabel(str name);
    void SetLabel(str name, str text);
    void SetBitmap(str name, str image, float scale);
    bool ImageLoaded(str name);
    void SetPosition(str name, int32_t x, int32_t y);
    int SetCommand(lua_State* L);
    bool EnableWindow(str name, bool on);
    bool GetButtonToggleState(str name);
    void SetButtonToggleState(str name, bool on);
    // Drawing.
    void FillRect(TLuaTable* rect, TLuaTable* colour);
    void UpdateWindow();
    // Movie.
    bool StartMovie(str file, bool translate, bool allowInput);
    bool IsMoviePlaying();
    void StopMovie();
    // Framework services reached through the window script.
    str GetString(str label, str a1, str a2, str a3, str a4, str a5);

private:
    // Pushes the script value of a message (never null) and hands the
    // message over: a TLuaMessageWrapper's own script value (the wrapper
    // destroyed), else a new message userdata that owns it, without its
    // target.
    void PushMessageValue(TMessage* message);
    // Appends the value at the top (popped) to the queue table through the
    // global that carries it.
    void AppendToQueue(const char* carrier, const char* insertText);
    // Makes a TLuaMessageWrapper of the message userdata at index 1; null
    // (and a trace line naming the function) for any other value.
    TMessage* WrapMessageArgument(lua_State* L, const char* function);
    // The top modal window; null without a manager or modal window.
    TModalWindow* GetTopModal() const;
    // The first window named name under the top modal window / the current
    // window; null when none.
    TWindow* FindUnderTopModal(str name) const;
    TWindow* FindUnderCurrent(str name) const;

    std::vector<TWindow*> mWindowStack;                 // not owned
    std::map<str, TWindowCreateFunction> mWindowTypes;
    int32_t mWaitState;
    bool mUseStringTable;
    TMovieWindow* mMovie;                               // owned
};

#endif  // VELM_FRAMEWORK_WINDOWS_TWINDOWSCRIPT_H
