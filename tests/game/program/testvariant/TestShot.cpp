// The one file of the program's test variant: the script functions
// TestShot(name), which writes the screen as "<name>.bmp" (24-bit) into the
// user folder once the next frame has been presented (names are letters,
// digits, '_' and '-' only; TestShot answers false for any other name), and
// TestFrameCount().
//
// TestFrameCount() answers the frames presented so far (-1 before the
// display exists); TestRepaintCount() the repaint requests (WM_PAINT) the
// system has sent the game's window so far, each of which may bring a frame.
//
// The probe serves tests that play the program from outside without calling
// its scripts: a test writes a name into "probe-request.txt" in the user
// folder; once the game has handled every input and message queued when it
// took the request, and a frame has been drawn after that, the program
// writes "<name>.bmp" (the screen, as TestShot) and then "<name>.txt", the window tree as the player
// meets it, and removes the request. The tree's first line is "top", a tab
// and the path of the top modal layer; then "pointer", a tab, and where the
// program reads the pointer now (screen pixels, x and y separated by a tab;
// the position a click would take); then one line per window, fields
// separated by tabs:
//   path  class  left top right bottom  shown  topmost  state  toggled  fits  label
// path: the names from the screen down ("/" between them, "?" for a window
// without a name); the rectangle in screen pixels; shown: the window and
// all its parents are visible; topmost: the path of the window a click at
// the rectangle's centre reaches in the top modal layer ("-" when none);
// state and toggled: a button's visual state and toggle state ("-" for other
// windows); fits: for a text window with a layout, 1 when its laid-out text
// lies inside its rectangle and inside every parent's (0 otherwise, "-" for
// other windows); label: the text window's or button's label, tabs and line
// breaks as spaces.
//
// The probe also says what became of the mouse's presses, from the input
// observer the test variant installs: after "pointer", the lines
//   press    count  x  y  path   left-button presses given to a window
//   release  count  x  y  path   left-button releases given to a window
//   click    count  path         buttons pressed (their action ran)
//   dropped  count  path         presses and releases dropped because they
//                                were made before the top screen was shown
// each with the last one's position (play-area pixels) and the path of the
// window that took it (its screen for "dropped"; "-" before the first).
// Every step of the mouse's way is written to "inputtrace.txt" in the user
// folder, one line each: the events the pump made (and where their
// positions came from), the windows that took them, the buttons' state
// changes and presses.
//
// TestShotsPending() answers how many TestShot pictures are asked for and
// not yet written.
//
// The screen's clock, for tests that shoot moments of a screen's animations
// whatever the machine's speed: TestClockHold(true) stops the clock of the
// top modal layer (every window animation, sprite, fade and particle effect
// of that screen stands still; frames, the probe and the scripts' own waits
// go on). TestClockRun(ms) then lets the held clock run on by ms, 10 ms for
// each pass of the layer's task list, so that each animation takes every
// one of its ticks as on an idle machine (the screens' ticks are multiples
// of 10 ms); no frame is drawn meanwhile (the ticks make the state, a frame
// only shows it, and drawing one for each step would take most of the time
// on a busy machine). A run waits while a TestShot picture or a probe
// answer is pending, so a picture shows the moment it was asked at.
// TestClockBusy() is true until the run is over.
// TestClockHold(false) lets the clock go. The hold ends with its layer;
// a covering layer pauses it as usual, and once uncovered it stands still
// again at the held time. TestClockHold and TestClockRun answer false when
// there is no layer, or nothing held to run.
//
// For the page tests of the browser control, the test variant also reports
// what the host bridge made of each page command: every WM_USER its window
// receives appends "command <code> paused <0|1>" (the host pause after the
// bridge acted) to "hostreport.txt" in the user folder.
#include "framework/core/win32/NoClassNameMacro.h"
#include <ddraw.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/app/win32/TWin32App.h"
#include "framework/core/TFramework.h"
#include "framework/core/TTask.h"
#include "framework/core/TraceLog.h"
#include "framework/graphics/TPlatform.h"
#include "framework/graphics/win32/TDXContext.h"
#include "framework/graphics/win32/TPlatformData.h"
#include "framework/script/LuaBinding.h"
#include "framework/graphics/TTextBlock.h"
#include "framework/core/TEvent.h"
#include "framework/windows/TButton.h"
#include "framework/windows/TInputObserver.h"
#include "framework/windows/TModalWindow.h"
#include "framework/windows/TText.h"
#include "framework/windows/TWindowManager.h"
#include "game/program/GameMain.h"
#include "game/script/GameScriptGlobals.h"
#include "web/HostBridge.h"

namespace {

bool IsSafeName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// The frames presented since the program started (the renderer's count of
// successful presents). A frame the window manager began but could not draw
// (the device busy or lost) leaves it unchanged, and the back buffer may then
// hold anything drawn off the screen since (text and highlight pictures are
// drawn through it): a picture is taken only after a frame counted here.
uint64_t PresentedFrames() {
    TPlatform* platform = TPlatform::Instance();
    TPlatformData* data = platform ? platform->GetData() : nullptr;
    return data ? data->mStateCache.GetCounts().frames : 0;
}

// The back buffer holds the frame last presented (windowed presents copy it).
// The picture is written under a temporary name and renamed when whole, so a
// reader that waits for the name never copies half a file.
bool WriteScreen(const std::string& path) {
    TPlatform* platform = TPlatform::Instance();
    TPlatformData* data = platform ? platform->GetData() : nullptr;
    IDirectDrawSurface7* surface =
        data && data->mContext ? data->mContext->GetBackBuffer() : nullptr;
    if (surface == nullptr) return false;
    DDSURFACEDESC2 d;
    ZeroMemory(&d, sizeof(d));
    d.dwSize = sizeof(d);
    if (FAILED(surface->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) return false;
    const DWORD width = d.dwWidth, height = d.dwHeight;
    const DWORD bits = d.ddpfPixelFormat.dwRGBBitCount;
    std::vector<DWORD> pixels(width * height, 0);
    for (DWORD y = 0; y < height; ++y) {
        const BYTE* row = static_cast<const BYTE*>(d.lpSurface) + y * d.lPitch;
        for (DWORD x = 0; x < width; ++x) {
            DWORD px = 0;
            if (bits == 32) {
                px = reinterpret_cast<const DWORD*>(row)[x];
            } else if (bits == 16) {  // 5-6-5
                const WORD w = reinterpret_cast<const WORD*>(row)[x];
                px = ((w >> 11) & 0x1F) * 255 / 31 << 16 | ((w >> 5) & 0x3F) * 255 / 63 << 8 |
                     (w & 0x1F) * 255 / 31;
            }
            pixels[y * width + x] = px;
        }
    }
    surface->Unlock(nullptr);

    const DWORD rowBytes = (width * 3 + 3) & ~3u;
    BITMAPFILEHEADER file;
    BITMAPINFOHEADER info;
    ZeroMemory(&file, sizeof(file));
    ZeroMemory(&info, sizeof(info));
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + rowBytes * height;
    info.biSize = sizeof(info);
    info.biWidth = static_cast<LONG>(width);
    info.biHeight = static_cast<LONG>(height);
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    const std::string temporary = path + ".part";
    FILE* out = std::fopen(temporary.c_str(), "wb");
    if (out == nullptr) return false;
    bool ok = std::fwrite(&file, sizeof(file), 1, out) == 1 && std::fwrite(&info, sizeof(info), 1, out) == 1;
    std::vector<BYTE> row(rowBytes, 0);
    for (DWORD y = height; ok && y-- > 0;) {
        for (DWORD x = 0; x < width; ++x) {
            const DWORD px = pixels[y * width + x];
            row[x * 3] = static_cast<BYTE>(px & 0xFF);
            row[x * 3 + 1] = static_cast<BYTE>((px >> 8) & 0xFF);
            row[x * 3 + 2] = static_cast<BYTE>((px >> 16) & 0xFF);
        }
        ok = std::fwrite(row.data(), rowBytes, 1, out) == 1;
    }
    if (std::fclose(out) != 0 || !ok) return false;
    return MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

// TestShot pictures asked for and not written yet, and whether the probe
// has taken a request it has not answered yet.
int gShotsPending = 0;
bool gProbePending = false;

// Waits in the application task list for a frame presented after the
// request, then writes the shot and ends.
class TTestShotTask : public TTask {
public:
    TTestShotTask(std::string path, uint64_t framesAtRequest)
        : mPath(std::move(path)), mFramesAtRequest(framesAtRequest) {
        ++gShotsPending;
    }
    ~TTestShotTask() override { --gShotsPending; }
    bool Ready(int32_t mode) override { return mode == 0; }
    bool Run() override {
        TWindowManager* manager = TWindowManager::Instance();
        if (manager == nullptr) return false;
        if (PresentedFrames() == mFramesAtRequest) {
            manager->SetDirty();
            return true;
        }
        const bool ok = WriteScreen(mPath);
        TraceLog("TestShot %s: %s", mPath.c_str(), ok ? "written" : "failed");
        return false;
    }

private:
    std::string mPath;
    uint64_t mFramesAtRequest;
};

std::string UserFolderPath() {
    TFramework* framework = TFramework::Instance();
    if (framework == nullptr || framework->GetApplication() == nullptr) return std::string();
    std::string folder = framework->GetApplication()->GetUserFolder();
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder;
}

std::string OneLine(str text) {
    std::string out(text.CStr());
    for (char& c : out) {
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    }
    return out;
}

std::string PathOf(TWindow* window) {
    std::string path;
    for (TWindow* w = window; w && w->GetParent(); w = w->GetParent()) {
        const std::string name = w->GetName().IsEmpty() ? std::string("?") : std::string(w->GetName().CStr());
        path = path.empty() ? name : name + "/" + path;
    }
    return path.empty() ? std::string("/") : path;
}

// One kind of mouse step as the probe reports it: how many, and the last.
struct TInputCount {
    int count = 0;
    TPoint at = TPoint(-1, -1);
    std::string path = "-";

    void Note(const TPoint& point, const std::string& where) {
        ++count;
        at = point;
        path = where;
    }
    std::string Line(const char* what, bool withPoint) const {
        std::string line = std::string(what) + "\t" + std::to_string(count);
        if (withPoint) line += "\t" + std::to_string(at.x) + "\t" + std::to_string(at.y);
        return line + "\t" + path + "\r\n";
    }
};

const char* EventName(const TEvent& event) {
    switch (event.type) {
        case kEventLeftDown: return "LeftDown";
        case kEventLeftUp: return "LeftUp";
        case kEventMouseMove: return "Move";
        case kEventMouseHover: return "Hover";
        case kEventMouseButton: return "Button";
        default: return "Other";
    }
}

const char* const kButtonStateNames[] = {"normal", "pressed", "hover", "clicked"};

std::string ButtonStateName(int32_t state) {
    return state >= 0 && state < 4 ? kButtonStateNames[state] : std::to_string(state);
}

// Counts the presses, releases and clicks for the probe and writes each
// step into the trace file.
class TInputTrace : public TInputObserver {
public:
    void Start(const std::string& folder) {
        mPath = folder + kTraceFile;
        DeleteFileA(mPath.c_str());
    }

    void OnPumpEvent(const TEvent& event, TPumpNote note, TPoint message, TPoint system,
                     uint32_t age) override {
        static const char* const kNotes[] = {"from the message", "from the display's cursor",
                                             "dropped: taken before a mouse message already handled"};
        Write("pump %s %d,%d param %d %s (message %d,%d; system cursor %d,%d; %u ms old)", EventName(event),
              event.x, event.y, event.param, kNotes[note], message.x, message.y, system.x, system.y,
              static_cast<unsigned>(age));
    }
    void OnMouseTarget(const TEvent& event, TWindow* window) override {
        const std::string path = PathOf(window);
        const TPoint at(event.x, event.y);
        if (event.type == kEventLeftDown) mPresses.Note(at, path);
        if (event.type == kEventLeftUp) mReleases.Note(at, path);
        Write("to %s %d,%d -> %s", EventName(event), event.x, event.y, path.c_str());
    }
    void OnMouseDropped(const TEvent& event, TWindow* screen) override {
        const std::string path = PathOf(screen);
        mDropped.Note(TPoint(event.x, event.y), path);
        Write("dropped %s %d,%d: made before %s was shown", EventName(event), event.x, event.y,
              path.c_str());
    }
    void OnButtonState(TButton* button, int32_t from, int32_t to) override {
        Write("button %s %s -> %s", PathOf(button).c_str(), ButtonStateName(from).c_str(),
              ButtonStateName(to).c_str());
    }
    void OnButtonPress(TButton* button) override {
        const std::string path = PathOf(button);
        mClicks.Note(TPoint(-1, -1), path);
        Write("click %s", path.c_str());
    }

    std::string ProbeLines() const {
        return mPresses.Line("press", true) + mReleases.Line("release", true) + mClicks.Line("click", false) +
               mDropped.Line("dropped", true);
    }

    static constexpr const char* kTraceFile = "inputtrace.txt";

private:
    void Write(const char* format, ...) VELM_PRINTF_FORMAT(2, 3) {
        if (mPath.empty()) return;
        char text[512];
        va_list arguments;
        va_start(arguments, format);
        vsnprintf(text, sizeof(text), format, arguments);
        va_end(arguments);
        TFramework* framework = TFramework::Instance();
        const unsigned now = framework ? static_cast<unsigned>(framework->GetTime()) : 0;
        FILE* out = std::fopen(mPath.c_str(), "ab");
        if (out == nullptr) return;
        std::fprintf(out, "%8u %s\r\n", now, text);
        std::fclose(out);
    }

    std::string mPath;
    TInputCount mPresses, mReleases, mClicks, mDropped;
};

TInputTrace gInputTrace;

bool IsShownOnScreen(TWindow* window) {
    for (TWindow* w = window; w; w = w->GetParent()) {
        if (!w->HasFlags(kWindowVisible)) return false;
    }
    return true;
}

// Whether the text's laid-out glyphs lie inside the window and inside every
// parent (a window shows only what lies inside it).
bool TextFits(TText* text) {
    TTextBlock* block = text->GetTextBlock();
    if (block == nullptr) return true;
    if (text->GetMaxScroll() > 0) return false;
    if (text->GetLabel().IsEmpty()) return true;
    TRect extent;
    text->GetTextExtent(&extent);
    if (extent.left < 0 || extent.top < 0 || extent.right > text->GetWidth() || extent.bottom > text->GetHeight()) {
        return false;
    }
    TRect own;
    text->GetScreenRect(&own);
    const TRect glyphs(own.left + extent.left, own.top + extent.top, own.left + extent.right,
                       own.top + extent.bottom);
    for (TWindow* w = text->GetParent(); w && w->GetParent(); w = w->GetParent()) {
        TRect clip;
        w->GetScreenRect(&clip);
        if (glyphs.left < clip.left || glyphs.top < clip.top || glyphs.right > clip.right ||
            glyphs.bottom > clip.bottom) {
            return false;
        }
    }
    return true;
}

void WriteWindow(TWindow* window, TModalWindow* top, std::string& out) {
    TRect rect;
    window->GetScreenRect(&rect);
    std::string topmost = "-";
    if (top) {
        TPoint point((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        top->ScreenToClient(&point);
        if (TWindow* hit = top->WindowAtPoint(&point, -1)) topmost = PathOf(hit);
    }
    std::string state = "-", toggled = "-", fits = "-", label;
    if (TButton* button = TButton::Cast(window)) {
        state = std::to_string(button->GetVisualState());
        toggled = button->GetToggleState() ? "1" : "0";
        label = OneLine(button->GetLabel());
    } else if (TText* text = TText::Cast(window)) {
        if (text->GetTextBlock()) fits = TextFits(text) ? "1" : "0";
        label = OneLine(text->GetLabel());
    }
    char numbers[96];
    snprintf(numbers, sizeof(numbers), "%d\t%d\t%d\t%d\t%d", static_cast<int>(rect.left),
             static_cast<int>(rect.top), static_cast<int>(rect.right), static_cast<int>(rect.bottom),
             IsShownOnScreen(window) ? 1 : 0);
    out += PathOf(window) + "\t" + window->GetClassName() + "\t" + numbers + "\t" + topmost + "\t" + state +
           "\t" + toggled + "\t" + fits + "\t" + label + "\r\n";
    for (TWindow* child : window->GetChildren()) WriteWindow(child, top, out);
}

// The tree into path, through a temporary file, so that a reader never sees
// half of it.
bool WriteWindowTree(const std::string& path) {
    TWindowManager* manager = TWindowManager::Instance();
    TWindow* screen = manager ? manager->GetScreen() : nullptr;
    if (screen == nullptr) return false;
    TModalWindow* top = manager->GetTopModal();
    std::string text = std::string("top\t") + (top ? PathOf(top) : std::string("-")) + "\r\n";
    if (TPlatform* platform = TPlatform::Instance()) {
        const TPoint pointer = platform->GetMousePosition();
        text += "pointer\t" + std::to_string(pointer.x) + "\t" + std::to_string(pointer.y) + "\r\n";
    }
    text += gInputTrace.ProbeLines();
    WriteWindow(screen, top, text);
    const std::string temporary = path + ".part";
    FILE* out = std::fopen(temporary.c_str(), "wb");
    if (out == nullptr) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (std::fclose(out) != 0 || !ok) return false;
    return MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

// Runs in every pass of the application's task list for the program's life:
// takes a probe request, waits until the game has handled every input and
// posted message that was queued when it took the request (the main loop
// runs this list between two events too, so a message posted before the
// request may still wait), then for a frame drawn after that, then answers.
class TTestProbeTask : public TTask {
public:
    bool Ready(int32_t mode) override { return mode == 0; }
    bool Run() override {
        TWindowManager* manager = TWindowManager::Instance();
        const std::string folder = UserFolderPath();
        if (manager == nullptr || folder.empty()) return true;
        switch (mStage) {
            case kIdle: {
                const std::string request = folder + kRequestFile;
                FILE* in = std::fopen(request.c_str(), "rb");
                if (in == nullptr) return true;
                char name[80] = "";
                const size_t n = std::fread(name, 1, sizeof(name) - 1, in);
                std::fclose(in);
                std::string text(name, n);
                while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
                    text.pop_back();
                }
                if (!IsSafeName(text)) return true;  // written only partly yet, or not for us
                DeleteFileA(request.c_str());
                mPending = text;
                gProbePending = true;
                mStage = kWaitInput;
                return true;
            }
            case kWaitInput:
                if (HIWORD(GetQueueStatus(QS_INPUT | QS_POSTMESSAGE | QS_SENDMESSAGE)) != 0) return true;
                mFramesAtRequest = PresentedFrames();
                manager->SetDirty();
                mStage = kWaitFrame;
                return true;
            case kWaitFrame:
                break;
        }
        if (PresentedFrames() == mFramesAtRequest) {
            manager->SetDirty();
            return true;
        }
        const bool shot = WriteScreen(folder + mPending + ".bmp");
        const bool tree = WriteWindowTree(folder + mPending + ".txt");
        TraceLog("Probe %s: %s", mPending.c_str(), shot && tree ? "written" : "failed");
        mPending.clear();
        mStage = kIdle;
        gProbePending = false;
        return true;
    }

    static constexpr const char* kRequestFile = "probe-request.txt";

private:
    enum TStage { kIdle, kWaitInput, kWaitFrame };
    TStage mStage = kIdle;
    std::string mPending;
    uint64_t mFramesAtRequest = 0;
};

bool TestShot(str name) {
    const std::string text(name.CStr());
    TFramework* framework = TFramework::Instance();
    TWindowManager* manager = TWindowManager::Instance();
    if (!IsSafeName(text) || framework == nullptr || manager == nullptr) return false;
    std::string folder = framework->GetApplication()->GetUserFolder();
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    manager->SetDirty();
    framework->AddTask(new TTestShotTask(folder + text + ".bmp", PresentedFrames()));
    return true;
}

double TestShotsPending() { return gShotsPending; }

// --- the screen's clock ---------------------------------------------------------------

// Lives in the task list of the layer whose clock it holds, so it ends with
// the layer, and runs only while that layer is on top. One step for each
// pass of the list: a task before it in the list sees the step in the next
// pass, a task after it in this one, so every task of the layer sees every
// step once.
class TTestClockHold : public TTask {
public:
    static const uint32_t kStep = 10;

    explicit TTestClockHold(TModalWindow* layer) : mLayer(layer) {
        TClock& clock = layer->GetClock();
        clock.Pause();
        mHeld = clock.Now();
        gHold = this;
    }
    ~TTestClockHold() override {
        SuspendDrawing(false);
        if (gHold == this) gHold = nullptr;
    }

    static TTestClockHold* Current() { return gHold; }
    TModalWindow* GetLayer() const { return mLayer; }
    bool IsRunning() const { return mToRun > 0; }
    void RunOn(uint32_t milliseconds) { mToRun += milliseconds; }
    // Lets the clock go at the next pass; the hold then ends.
    void Release() {
        mReleased = true;
        if (gHold == this) gHold = nullptr;
    }

    bool Ready(int32_t mode) override { return mode == 0; }
    bool Run() override {
        TClock& clock = mLayer->GetClock();
        if (mReleased) {
            SuspendDrawing(false);
            clock.Set(mHeld);
            clock.Resume();
            return false;
        }
        // A picture asked for shows the moment it was asked at: the run
        // waits, and frames are drawn, until it is written.
        if (mToRun > 0 && gShotsPending == 0 && !gProbePending) {
            SuspendDrawing(true);
            const uint32_t step = mToRun < kStep ? mToRun : kStep;
            mHeld += step;
            mToRun -= step;
            if (mToRun == 0) SuspendDrawing(false);
        } else {
            SuspendDrawing(false);
        }
        // The layer was uncovered or reactivated meanwhile: it stands still again.
        clock.Pause();
        if (clock.Now() != mHeld) clock.Set(mHeld);
        return true;
    }

private:
    // Drawing stops for a run and comes back as it was (a movie may have
    // stopped it too); the frame after the run shows the state it made.
    void SuspendDrawing(bool on) {
        TWindowManager* manager = TWindowManager::Instance();
        if (manager == nullptr || on == mSuspended) return;
        if (on) {
            mWasSuspended = manager->IsDrawingSuspended();
            manager->SetDrawingSuspended(true);
        } else {
            manager->SetDrawingSuspended(mWasSuspended);
            manager->SetDirty();
        }
        mSuspended = on;
    }

    static TTestClockHold* gHold;
    TModalWindow* mLayer;
    uint32_t mHeld = 0;
    uint32_t mToRun = 0;
    bool mReleased = false;
    bool mSuspended = false;
    bool mWasSuspended = false;
};

TTestClockHold* TTestClockHold::gHold = nullptr;

bool TestClockHold(bool hold) {
    TWindowManager* manager = TWindowManager::Instance();
    TModalWindow* top = manager ? manager->GetTopModal() : nullptr;
    TTestClockHold* current = TTestClockHold::Current();
    if (!hold) {
        if (current) current->Release();
        return current != nullptr;
    }
    if (top == nullptr) return false;
    if (current && current->GetLayer() == top) return true;
    if (current) current->Release();
    top->AddTask(new TTestClockHold(top));
    return true;
}

bool TestClockRun(double milliseconds) {
    TTestClockHold* current = TTestClockHold::Current();
    if (current == nullptr || !(milliseconds > 0)) return false;
    current->RunOn(static_cast<uint32_t>(milliseconds));
    return true;
}

bool TestClockBusy() {
    TTestClockHold* current = TTestClockHold::Current();
    return current != nullptr && current->IsRunning();
}

// The frames presented since the program started (the renderer's count of
// successful presents): a still screen must leave it unchanged.
double TestFrameCount() {
    TPlatform* platform = TPlatform::Instance();
    return platform && platform->GetData() ? static_cast<double>(PresentedFrames()) : -1.0;
}

// Repaint requests the game's window has had (counted by the window
// procedure the test variant puts before the game's).
int gRepaints = 0;

double TestRepaintCount() { return gRepaints; }

const TGameGlobal kFunctions[] = {
    {"TestShot", [](lua_State* L, void*) { PushLuaFunction(L, &TestShot); }},
    {"TestFrameCount", [](lua_State* L, void*) { PushLuaFunction(L, &TestFrameCount); }},
    {"TestShotsPending", [](lua_State* L, void*) { PushLuaFunction(L, &TestShotsPending); }},
    {"TestRepaintCount", [](lua_State* L, void*) { PushLuaFunction(L, &TestRepaintCount); }},
    {"TestClockHold", [](lua_State* L, void*) { PushLuaFunction(L, &TestClockHold); }},
    {"TestClockRun", [](lua_State* L, void*) { PushLuaFunction(L, &TestClockRun); }},
    {"TestClockBusy", [](lua_State* L, void*) { PushLuaFunction(L, &TestClockBusy); }},
};

const char kHostReportName[] = "hostreport.txt";
WNDPROC gGameWindowProc = nullptr;

void AppendHostReport(unsigned code) {
    TFramework* framework = TFramework::Instance();
    if (framework == nullptr || framework->GetApplication() == nullptr) return;
    std::string path = framework->GetApplication()->GetUserFolder();
    if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
    path += kHostReportName;
    FILE* file = std::fopen(path.c_str(), "ab");
    if (file == nullptr) return;
    std::fprintf(file, "command %u paused %d\n", code, IsHostPaused() ? 1 : 0);
    std::fclose(file);
}

// The game's window procedure first, then the report of a page command.
LRESULT CALLBACK ReportingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) ++gRepaints;
    const LRESULT result = CallWindowProcA(gGameWindowProc, window, message, wParam, lParam);
    if (message == WM_USER) AppendHostReport(static_cast<unsigned>(wParam));
    return result;
}

void ReportHostCommands() {
    TFramework* framework = TFramework::Instance();
    HWND window = framework && framework->GetApplication() ? framework->GetApplication()->GetWindow()
                                                           : nullptr;
    if (window == nullptr || gGameWindowProc != nullptr) return;
    gGameWindowProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
        window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ReportingWindowProc)));
}

void RegisterTestFunctions() {
    SetGameGlobals(kFunctions, nullptr);
    const std::string folder = UserFolderPath();
    if (!folder.empty()) {
        gInputTrace.Start(folder);
        SetInputObserver(&gInputTrace);
    }
    if (TFramework* framework = TFramework::Instance()) framework->AddTask(new TTestProbeTask());
    ReportHostCommands();
}

const bool kRegistered = (SetGameStartHook(&RegisterTestFunctions), true);

}  // namespace
