/*
 * Lets scripts read and change text windows by name. The functions find their window in two ways:
 * the label and start line functions send a spider through the whole tree below the screen, while
 * the line count, scroll and append functions search only the top modal window. Without a window
 * manager or a matching window, nothing is changed and a default is returned.
 */
#include "game/TextWindowFunctions.h"

#include "framework/graphics/TTextBlock.h"
#include "framework/windows/TModalWindow.h"
#include "framework/windows/TText.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowSpider.h"

namespace {

// The text window when window is one and bears the name.
TText* MatchText(TWindow* window, const str& name) {
    // The cast gives null for windows of other kinds, so a button that shares the name is not
    // matched.
    TText* text = TText::Cast(window);
    return text != nullptr && window->GetName() == name ? text : nullptr;
}

// Runs the spider over the screen window's children (not the screen).
void WalkBelowScreen(TWindowSpider* spider) {
    TWindowManager* manager = TWindowManager::Instance();
    TWindow* screen = manager ? manager->GetScreen() : nullptr;
    if (screen != nullptr) screen->ForEachChild(spider, false);
}

TText* FindTextInTopModal(const str& name) {
    TWindowManager* manager = TWindowManager::Instance();
    TModalWindow* top = manager ? manager->GetTopModal() : nullptr;
    return top ? FindTextWindow(top, name) : nullptr;
}

void SetStartLine(TText* text, float line) {
    // A text window that has no text block yet is left as it is.
    if (TTextBlock* block = text->GetTextBlock()) block->SetScroll(line);
}

}  // namespace

void kesSetGlobalLabel(str name, str text) {
    class LabelSpider : public TWindowSpider {
    public:
        LabelSpider(str name, str text) : mName(name), mText(text) {}
        bool Visit(TWindow* window) override {
            if (TText* match = MatchText(window, mName)) match->SetLabel(mText);
            // The spider walks down by itself, below a match as well, so a match does not end the
            // search for further windows of that name.
            window->ForEachChild(this, false);
            return true;
        }

    private:
        str mName;
        str mText;
    };
    LabelSpider spider(name, text);
    WalkBelowScreen(&spider);
}

str kesGetGlobalLabel(str name) {
    class LabelSpider : public TWindowSpider {
    public:
        explicit LabelSpider(str name) : mName(name) {}
        bool Visit(TWindow* window) override {
            if (TText* match = MatchText(window, mName)) mResult = match->GetLabel();
            // Children are walked only while no label has been found. A matching window with an
            // empty label counts as not found, and the search goes on below it.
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
    class StartLineSpider : public TWindowSpider {
    public:
        StartLineSpider(str name, double line) : mName(name), mLine(line) {}
        bool Visit(TWindow* window) override {
            if (TText* match = MatchText(window, mName)) SetStartLine(match, static_cast<float>(mLine));
            window->ForEachChild(this, false);
            return true;
        }

    private:
        str mName;
        double mLine;
    };
    StartLineSpider spider(name, line);
    WalkBelowScreen(&spider);
}

uint32_t kesGetLineCount(str name) {
    TText* text = FindTextInTopModal(name);
    return text ? static_cast<uint32_t>(text->GetLineCount()) : 0;
}

int32_t kesGetMaxScroll(str name) {
    TText* text = FindTextInTopModal(name);
    // -1 tells a missing window apart from a text that has nothing to scroll, whose maximum may be
    // 0.
    return text ? text->GetMaxScroll() : -1;
}

void kesScrollToBottom(str name) {
    if (TText* text = FindTextInTopModal(name)) SetStartLine(text, static_cast<float>(text->GetMaxScroll()));
}

str kesAppendText(str name, str text) {
    TText* window = FindTextInTopModal(name);
    // Without a window the caller gets its own text back, with no line break added.
    if (window == nullptr) return text;
    // Each appended piece ends its own line: "a" and then "b" make "a\nb\n". The whole new label
    // is returned, not just the piece.
    text = window->GetLabel() + text + "\n";
    window->SetLabel(text);
    // The maximum is asked after SetLabel, because the new text may have moved the bottom.
    SetStartLine(window, static_cast<float>(window->GetMaxScroll()));
    return text;
}
