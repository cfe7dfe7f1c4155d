// Test support of the window core: a recording window host, a probe window
// that journals what reaches it, and a fixture with a window manager, a
// 480 x 360 screen and a fake application clock.
#ifndef VELM_TESTS_FRAMEWORK_WINDOWS_WINDOWTESTSUPPORT_H
#define VELM_TESTS_FRAMEWORK_WINDOWS_WINDOWTESTSUPPORT_H

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "framework/core/TEvent.h"
#include "framework/core/TTaskList.h"
#include "framework/script/TMessage.h"
#include "framework/windows/TModalWindow.h"
#include "framework/windows/TScreen.h"
#include "framework/windows/TWindowHost.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowScript.h"
#include "tests/framework/core/FakeAppClock.h"
#include "tests/framework/windows/doubles/WindowDoubles.h"

inline std::string RectText(const TRect& r) {
    char text[64];
    snprintf(text, sizeof(text), "%d,%d,%d,%d", r.left, r.top, r.right, r.bottom);
    return text;
}

// Answers as a running application with a ready device; records the
// renderer calls and keeps real viewport and clip stacks.
class RecordingHost : public TWindowHost {
public:
    RecordingHost() : mPrevious(SetWindowHost(this)) {}
    ~RecordingHost() override { SetWindowHost(mPrevious); }

    bool BeginDraw() override {
        calls.push_back("BeginDraw");
        return beginDrawSucceeds;
    }
    void EndDraw(bool present) override { calls.push_back(present ? "EndDraw present" : "EndDraw"); }
    void PushViewport(const TRect& rect) override { viewports.push_back(rect); }
    void PopViewport() override {
        if (viewports.size() > 1) viewports.pop_back();
    }
    TRect GetViewport() override { return viewports.back(); }
    void PushClipRect(const TRect& rect) override { clips.push_back(rect); }
    void PopClipRect() override {
        if (clips.size() > 1) clips.pop_back();
    }
    TRect GetClipRect() override { return clips.empty() ? TRect() : clips.back(); }
    void FillRect(const TRect& rect, const TVec4& colour, std::shared_ptr<TTexture>) override {
        char text[128];
        snprintf(text, sizeof(text), "FillRect %s in %s colour %g,%g,%g,%g", RectText(rect).c_str(),
                 RectText(viewports.back()).c_str(), colour.x, colour.y, colour.z, colour.w);
        calls.push_back(text);
    }
    bool IsDeviceReady() override { return deviceReady; }
    bool HasApplication() override { return hasApplication; }
    TWindowManager* GetWindowManager() override { return manager; }
    bool IsForeground() override { return foreground; }
    bool IsFullscreen() override { return fullscreen; }
    bool IsFlipDone() override { return flipDone; }
    bool IsHostedOrEmbedded() override { return hosted; }
    int32_t GetMouseMode() override { return mouseMode; }
    void PostQuit(int32_t code) override { quits.push_back(code); }
    TTaskList* GetAppTaskList() override { return appTasks; }
    void Trace(const char* text) override { traces.push_back(text); }

    // Frames opened so far.
    int CountCalls(const std::string& call) const {
        int n = 0;
        for (const std::string& c : calls) n += c == call ? 1 : 0;
        return n;
    }

    TWindowManager* manager = nullptr;
    TTaskList* appTasks = nullptr;
    bool beginDrawSucceeds = true;
    bool deviceReady = true;
    bool hasApplication = true;
    bool foreground = true;
    bool fullscreen = false;
    bool flipDone = true;
    bool hosted = false;
    int32_t mouseMode = 0;
    std::vector<std::string> calls;
    std::vector<int32_t> quits;
    std::vector<std::string> traces;
    std::vector<TRect> viewports{TRect(0, 0, 480, 360)};
    std::vector<TRect> clips{TRect(0, 0, 480, 360)};

private:
    TWindowHost* mPrevious;
};

// One shared journal of what reached probe windows.
inline std::vector<std::string>& ProbeJournal() {
    static std::vector<std::string> journal;
    return journal;
}

// A window that journals its handlers ("<name> <what>") and answers as told.
template <class Base>
class TProbe : public Base {
public:
    explicit TProbe(const char* name) { this->SetName(name); }

    bool handleMouse = false;    // down, up, move, button
    bool handleKeys = false;
    bool consumeMessages = false;
    bool tracks = false;         // tracks the mouse while hovered, leaves untrack
    int animateRuns = 0;
    int animateLimit = -1;       // -1: forever
    std::function<void()> onDraw;

    void Draw() override {
        Note("draw");
        Base::Draw();
        if (onDraw) onDraw();
    }
    bool OnMouseDown(TPoint* p) override { return NoteMouse("down", p); }
    bool OnMouseUp(TPoint* p) override { return NoteMouse("up", p); }
    bool OnMouseButton(TPoint* p, int32_t code) override {
        return NoteMouse(("button " + std::to_string(code)).c_str(), p);
    }
    bool OnMouseMove(TPoint* p) override {
        if (tracks) {
            if (TWindowManager* m = TWindowManager::Instance()) m->TrackMouse(this);
        }
        return NoteMouse("move", p);
    }
    bool OnMouseLeave() override {
        Note("leave");
        if (tracks) {
            if (TWindowManager* m = TWindowManager::Instance()) m->UntrackMouse(this);
        }
        return true;
    }
    bool OnKeyDown(uint8_t key, uint32_t) override {
        Note("key " + std::to_string(key));
        return handleKeys;
    }
    bool OnMessage(TMessage* message) override {
        Note("message " + std::to_string(message->GetKind()) + " " + message->GetName().CStr());
        return consumeMessages || Base::OnMessage(message);
    }
    void OnFocus(TWindow* previous) override {
        Note("focus");
        Base::OnFocus(previous);
    }
    bool OnTaskAnimate() override {
        ++animateRuns;
        return animateLimit < 0 || animateRuns < animateLimit;
    }
    void OnModalPopped() override { Note("popped"); }
    ~TProbe() override { Note("deleted"); }

private:
    void Note(const std::string& what) {
        ProbeJournal().push_back(std::string(this->GetName().CStr()) + " " + what);
    }
    bool NoteMouse(const char* what, const TPoint* p) {
        Note(std::string(what) + " " + std::to_string(p->x) + "," + std::to_string(p->y));
        return handleMouse;
    }
};

typedef TProbe<TWindow> ProbeWindow;
typedef TProbe<TModalWindow> ProbeModal;

inline TEvent MakeTestEvent(int32_t type, int32_t x = 0, int32_t y = 0, int32_t param = 0,
                            int32_t extra = 0) {
    TEvent event;
    MakeEvent(event, type, x, y, param, extra);
    return event;
}

// A manager with a 480 x 360 screen named "screen" on a recording host and a
// fake clock at 1000 ms; no window script unless the test makes one.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProbeJournal().clear();
        ScriptDoubleLog().Clear();
        SoundDoubleLog().Clear();
        host.appTasks = &appTasks;
        manager = new TWindowManager();
        host.manager = manager;
        screen = new TProbe<TScreen>("screen");
        manager->SetScreen(screen);
        ProbeJournal().clear();
    }
    void TearDown() override { DeleteManager(); }

    void DeleteManager() {
        delete manager;
        manager = nullptr;
        host.manager = nullptr;
        delete script;
        script = nullptr;
    }

    // Gives the manager a window script double (the fixture deletes it after
    // the manager, as the application task list does).
    void UseScript() {
        script = new TWindowScript(nullptr);
        manager->SetScript(script);
        appTasks.Remove(script);
    }

    // Pumps one event through the manager.
    void Pump(int32_t type, int32_t x = 0, int32_t y = 0, int32_t param = 0, int32_t extra = 0) {
        TEvent event = MakeTestEvent(type, x, y, param, extra);
        manager->HandleEvent(&event);
    }

    // A probe child of parent at (x, y) with the given size.
    ProbeWindow* AddProbe(TWindow* parent, const char* name, int x, int y, int w, int h) {
        ProbeWindow* window = new ProbeWindow(name);
        window->SetPosition(x, y);
        window->SetSize(w, h);
        parent->AddChild(window, true);
        return window;
    }

    // A dialog pushed on the stack.
    ProbeModal* PushDialog(const char* name, int x, int y, int w, int h) {
        ProbeModal* dialog = new ProbeModal(name);
        dialog->SetPosition(x, y);
        dialog->SetSize(w, h);
        manager->PushModal(dialog);
        return dialog;
    }

    const std::vector<std::string>& Journal() const { return ProbeJournal(); }

    FakeAppClock clock{1000};
    RecordingHost host;
    TTaskList appTasks;
    TWindowManager* manager = nullptr;
    TScreen* screen = nullptr;
    TWindowScript* script = nullptr;
};

#endif  // VELM_TESTS_FRAMEWORK_WINDOWS_WINDOWTESTSUPPORT_H
