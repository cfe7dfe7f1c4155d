// Layouts and window scripts: the input is turned into a layout text (a
// MakeDialog of nested windows of every built-in type and frames, whose keys take
// numbers at the ends of their ranges, infinities, mark-up text, fonts and
// colours), which the built-in layout script runs as a modal dialog against
// a window host that draws nowhere; the rest of the input is played as
// mouse and key events with a frame drawn between them. The layout text is
// made of table constructors only, so every input ends.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/core/AppClock.h"
#include "framework/core/TEvent.h"
#include "framework/core/TTaskList.h"
#include "framework/core/files/TMemoryFile.h"
#include "framework/graphics/TQvMiniVecDraw.h"
#include "framework/graphics/TTexture.h"
#include "framework/windows/TFrame.h"
#include "framework/windows/TScreen.h"
#include "framework/windows/TWindowHost.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowScript.h"
#include "tests/framework/graphics/TextTestSupport.h"

namespace {

uint32_t gNow = 1000;
uint32_t FuzzClock() { return gNow; }

// A running application with a ready device that draws nowhere.
class QuietHost : public TWindowHost {
public:
    bool BeginDraw() override { return true; }
    bool Begin2d() override { return true; }
    // The draw walk's viewports and clips, as a device keeps them.
    void PushViewport(const TRect& rect) override { viewports.push_back(rect); }
    void PopViewport() override {
        if (viewports.size() > 1) viewports.pop_back();
    }
    TRect GetViewport() override { return viewports.back(); }
    void PushClipRect(const TRect& rect) override { clips.push_back(rect); }
    void PopClipRect() override {
        if (clips.size() > 1) clips.pop_back();
    }
    TRect GetClipRect() override { return clips.back(); }
    bool IsDeviceReady() override { return true; }
    // Every named image is a small picture (a missing one would be the
    // error picture), so frames and bitmaps have sizes to lay out.
    std::shared_ptr<TTexture> GetTexture(str name, uint32_t) override {
        return name.IsEmpty() ? nullptr : textfix::MemoryTextures::Make(16, 12, 0xFFFFFFFFu);
    }
    TPoint GetTextureSize(const std::shared_ptr<TTexture>& texture) override {
        return texture ? TPoint(texture->GetWidth(), texture->GetHeight()) : TPoint(0, 0);
    }
    bool HasApplication() override { return true; }
    bool IsForeground() override { return true; }
    TWindowManager* GetWindowManager() override { return manager; }
    TTaskList* GetAppTaskList() override { return &tasks; }
    void Trace(const char*) override {}

    TWindowManager* manager = nullptr;
    TTaskList tasks;
    std::vector<TRect> viewports{TRect(0, 0, 480, 360)};
    std::vector<TRect> clips{TRect(0, 0, 480, 360)};
};

// Reads the input byte by byte; zeros once it is used up.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    uint8_t Next() { return mAt < mSize ? mData[mAt++] : 0; }
    bool Left() const { return mAt < mSize; }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mAt = 0;
};

// Entries are picked by a byte modulo the table's size: when a table grows,
// new names go at its end and the stored inputs get their type and key
// bytes written anew, so that each still makes the layout it was kept for.
const char* const kTypes[] = {"Window", "Bitmap", "Button", "Text", "TextEdit", "Frame"};
const char* const kKeys[] = {
    "x", "y", "w", "h", "align", "alpha", "label", "font", "color", "image", "mask", "scale",
    "rotation", "rotationAlign", "rotationOriginX", "rotationOriginY", "padding", "flags",
    "defflags", "length", "password", "fit", "fps", "hflip", "vflip", "close", "default",
    "ignore", "contents", "ontext", "sound", "rolloversound", "ticktime", "sendToParent",
    "beginGroup", "mipmap", "empty", "rotate", "type", "on", "init", "script", "corner", "top",
    "left", "ornament"};
const char* const kNumbers[] = {"0",     "1",           "-1",          "40",  "480",   "1e12",
                                "-1e12", "1e20",        "2147483647",  "-2147483648",
                                "0.5",   "kCenter",     "kMax",        "kDefault", "(1/0)",
                                "(-1/0)", "(0/0)",      "4294967296",  "-0.75", "360"};
const char* const kTexts[] = {"'#Label'", "'<font size=\"2147483647\">W'",
                              "'<right><outline size=\"-2147483648\">W'", "'a<br pad=\"-5\">b'",
                              "'<center>x<br pad=\"99999999\">y</center>'", "'image/none'", "''",
                              "'WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW'",
                              "'fonts/test.mvec'", "'<b><i><u>bold</u></i></b><cursor>'"};

std::string Number(Bytes& in) { return kNumbers[in.Next() % (sizeof kNumbers / sizeof kNumbers[0])]; }

std::string Value(Bytes& in) {
    const uint8_t kind = in.Next();
    switch (kind % 6) {
        case 0:
        case 1: return Number(in);
        case 2: return kTexts[in.Next() % (sizeof kTexts / sizeof kTexts[0])];
        case 3: return "{ " + std::string(kind & 8 ? "'fonts/test.mvec'" : "'fonts/none.mvec'") + ", " +
                       Number(in) + ", { 1, 1, 1, 1 } }";
        case 4: return "{ " + Number(in) + ", " + Number(in) + ", " + Number(in) + ", " + Number(in) + " }";
        default: return kind & 8 ? "true" : "false";
    }
}

std::string Window(Bytes& in, int depth, int& count) {
    const uint8_t head = in.Next();
    std::string text = kTypes[head % (sizeof kTypes / sizeof kTypes[0])];
    text += "{ name = 'w" + std::to_string(count++) + "'";
    for (int k = 0; k < (head >> 3) % 8; ++k) {
        text += ", ";
        text += kKeys[in.Next() % (sizeof kKeys / sizeof kKeys[0])];
        text += " = " + Value(in);
    }
    const int children = depth < 4 ? (head >> 6) : 0;
    for (int k = 0; k < children && count < 64; ++k) text += ",\n " + Window(in, depth + 1, count);
    return text + " }";
}

void Send(TWindowManager& manager, int32_t type, int32_t x, int32_t y, int32_t param) {
    TEvent event;
    MakeEvent(event, type, x, y, param, 0);
    manager.HandleEvent(&event);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    static textfix::MemoryFiles* files = new textfix::MemoryFiles();  // kept to the end
    static textfix::MemoryTextures* textures = new textfix::MemoryTextures();
    static bool ready = false;
    if (!ready) {
        files->Add("fonts/test.mvec", textfix::TestFontBytes());
        SetAppClockSource(&FuzzClock);
        ready = true;
    }
    (void)textures;
    Bytes in(data, size);
    int count = 0;
    const std::string layout = "MakeDialog{ " + Window(in, 0, count) + " }\n";
    RegisterMemoryFile("assets/fuzz/layout.lua", layout.data(), static_cast<int32_t>(layout.size()));
    {
        QuietHost host;
        TWindowHost* previous = SetWindowHost(&host);
        textfix::TestTextHost text;
        TQvMiniVecDraw drawer;
        text.drawer = &drawer;
        text.viewport = TRect(0, 0, 480, 360);
        TWindowManager* manager = new TWindowManager();
        host.manager = manager;
        TScreen* screen = new TScreen();
        screen->SetName("screen");
        manager->SetScreen(screen);
        TWindowScript* script = new TWindowScript(nullptr);
        manager->SetScript(script);
        script->AddWindowType("Frame", &TFrame::Create);
        script->DoLuaString("return function() DoModal('fuzz/layout.lua') end");
        for (int turn = 0; turn < 64; ++turn) {
            gNow += 17;
            host.tasks.RunAll(0);
            Send(*manager, kEventIdle, 0, 0, 0);
            if (!in.Left()) {
                if (turn >= 3) break;
                continue;
            }
            const uint8_t what = in.Next();
            const int32_t x = static_cast<int32_t>(in.Next()) * 2 - 16;
            const int32_t y = static_cast<int32_t>(in.Next()) * 3 / 2 - 16;
            switch (what % 6) {
                case 0: Send(*manager, kEventMouseMove, x, y, 0); break;
                case 1: Send(*manager, kEventLeftDown, x, y, 0); break;
                case 2: Send(*manager, kEventLeftUp, x, y, 0); break;
                case 3: Send(*manager, kEventKeyDown, 0, 0, what >> 3); break;
                case 4: Send(*manager, kEventChar, 0, 0, 32 + (what >> 2)); break;
                default: manager->DrawFrame(); break;
            }
        }
        manager->DrawFrame();
        delete manager;
        host.tasks.Remove(script);
        delete script;
        SetWindowHost(previous);
    }
    RegisterMemoryFile("assets/fuzz/layout.lua", nullptr, 0);
    return 0;
}
