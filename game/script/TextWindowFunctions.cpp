/*
 * Finds text windows by name and reads or changes their label and scroll position. Labels by
 * global name and kesSetStartLine go through a spider that walks everything below the screen,
 * while the other functions look only inside the top modal window. Changes of the scroll position
 * all pass through SetStartLine.
 */
#include "game/script/TextWindowFunctions.h"

#include <functional>

#include "framework/graphics/TTextBlock.h"
#include "framework/windows/TModalWindow.h"
#include "framework/windows/TText.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowSpider.h"

namespace {

// The text window when window is one and bears the name.
TText* MatchText(TWindow* window, const str& name) {
    TText* text = TText::Cast(window);
    return text != nullptr && window->GetName() == name ? text : nullptr;
}

// Runs the spider over the screen window's children (not the screen).
void WalkBelowScreen(TWindowSpider* spider) {
    TWindowManager* manager = TWindowManager::Instance();
    TWindow* screen = manager ? manager->GetScreen() : nullptr;
    if (screen != nullptr) screen->ForEachChild(spider, false);
}

// Runs action on every text window of the name below the screen, at any
// depth.
void ForEachTextBelowScreen(const str& name, const std::function<void(TText*)>& action) {
    // The spider keeps references to the name and the action, which is enough because it lives
    // only as long as this call.
    class NamedTextSpider : public TWindowSpider {
    public:
        NamedTextSpider(const str& name, const std::function<void(TText*)>& action)
            : mName(name), mAction(action) {}
        bool Visit(TWindow* window) override {
            if (TText* match = MatchText(window, mName)) mAction(match);
            // Visit enters the children itself, after the action has run, also below a match, so a
            // text window nested in another of the same name is reached too.
            window->ForEachChild(this, false);
            return true;
        }

    private:
        const str& mName;
        const std::function<void(TText*)>& mAction;
    };
    NamedTextSpider spider(name, action);
    WalkBelowScreen(&spider);
}

TText* FindTextInTopModal(const str& name) {
    TWindowManager* manager = TWindowManager::Instance();
    TModalWindow* top = manager ? manager->GetTopModal() : nullptr;
    return top ? FindTextWindow(top, name) : nullptr;
}

// A new start line moves the text: the frame is marked dirty (a still
// screen draws only when something marks it).
void SetStartLine(TText* text, float line) {
    TTextBlock* block = text->GetTextBlock();
    // Setting the line already shown stops here, so a script may repeat the call without causing a
    // redraw.
    if (block == nullptr || block->GetScroll() == line) return;
    block->SetScroll(line);
    MarkFrameDirty();
}

}  // namespace

void kesSetGlobalLabel(str name, str text) {
    ForEachTextBelowScreen(name, [&](TText* match) { match->SetLabel(text); });
}

str kesGetGlobalLabel(str name) {
    class LabelSpider : public TWindowSpider {
    public:
        explicit LabelSpider(str name) : mName(name) {}
        bool Visit(TWindow* window) override {
            // A later match replaces an earlier one: siblings labelled "A" and "B" give "B", and a
            // third with an empty label sets the result back to empty, after which its children
            // are searched.
            if (TText* match = MatchText(window, mName)) mResult = match->GetLabel();
            if (mResult.IsEmpty()) window->ForEachChild(this, false);
            return true;
        }
        str GetResult() const { return mResult; }

    private:
        str mName;
        str mResult;
    };
    LabelSpider spider(name);
    WalkBelowScreen(&spider);
    return spider.GetResult();
}

void kesSetStartLine(str name, double line) {
    ForEachTextBelowScreen(name, [&](TText* match) { SetStartLine(match, static_cast<float>(line)); });
}

uint32_t kesGetLineCount(str name) {
    TText* text = FindTextInTopModal(name);
    return text ? static_cast<uint32_t>(text->GetLineCount()) : 0;
}

int32_t kesGetMaxScroll(str name) {
    TText* text = FindTextInTopModal(name);
    return text ? text->GetMaxScroll() : -1;
}

void kesScrollToBottom(str name) {
    if (TText* text = FindTextInTopModal(name)) SetStartLine(text, static_cast<float>(text->GetMaxScroll()));
}

str kesAppendText(str name, str text) {
    TText* window = FindTextInTopModal(name);
    if (window == nullptr) return text;
    // With the label "a\n" and the text "b", the window and the caller both get "a\nb\n".
    text = window->GetLabel() + text + "\n";
    window->SetLabel(text);
    // The maximum scroll is read after SetLabel, since it depends on the new text; read earlier,
    // it would stop short of the added lines.
    SetStartLine(window, static_cast<float>(window->GetMaxScroll()));
    return text;
}
