#include "framework/windows/TXSellWindow.h"

#include <memory>

#include "framework/core/files/TXmlNode.h"
#include "framework/windows/TText.h"
#include "framework/windows/TWindowHost.h"
#include "framework/windows/XSellWindowFunctions.h"

VELM_CLASS_IMPL_AS(TXSellWindow, TWindow, "TXSellWindow", &TXSellWindow::Create)

namespace {
const char kDataFile[] = "xsell/xsell.xml";
const char kDescriptionFormat[] = "descrip%d";
const char kButtonFormat[] = "xsellbutton%d";
// Windows hidden past the last entry run up to this number.
const int32_t kLastHiddenEntry = 8;
// The link after a description: the link text underlined in blue, its id
// naming the entry's button, so the link presses that button. Joined
// rather than formatted, so no length of text is cut.
const char kLinkStart[] = " <u><font color=\"003cff\"><a id='";
const char kLinkMiddle[] = "'>";
const char kLinkEnd[] = "</a></font></u>";
}  // namespace

TWindow* TXSellWindow::Create() { return new TXSellWindow(); }

TXSellWindow::TXSellWindow() { RegisterXSellFunctions(this); }

TXSellWindow::~TXSellWindow() { UnregisterXSellFunctions(this); }

TWindow* TXSellWindow::Find(const char* format, int32_t number) {
    return FindChild(str::Format(format, number), -1);
}

void TXSellWindow::Recentre(TWindow* window) {
    if (window == nullptr) return;
    // The parent's coordinates, in which SetPosition places it.
    const TRect rect = window->GetRect();
    window->SetPosition(rect.left - window->GetWidth() / 2, rect.top - window->GetHeight() / 2);
}

void TXSellWindow::SetupXSell() {
    std::unique_ptr<TXmlNode> document(new TXmlNode());
    const TXmlNode* xsell = nullptr;
    if (document->LoadFromFile(kDataFile)) xsell = document->FindChild("xsell");

    int32_t entries = 0;
    if (xsell != nullptr) {
        for (const TXmlNode* element : xsell->GetChildren()) {
            if (entries == kMaxGames) break;
            if (element->GetName() != str("gameinfo")) continue;
            ++entries;
            if (TText* description = KindCast<TText>(Find(kDescriptionFormat, entries))) {
                str text = element->GetAttribute("description");
                const str linkText = element->GetAttribute("linktext");
                if (!linkText.IsEmpty()) {
                    text += str(kLinkStart) + str::Format(kButtonFormat, entries) + str(kLinkMiddle) +
                            linkText + str(kLinkEnd);
                }
                description->SetLabel(text);
            }
            mGameLinks[entries - 1] = element->GetAttribute("link");
        }
        if (const TXmlNode* site = xsell->FindChild("sitelink")) {
            mSiteLink = site->GetAttribute("link");
        } else {
            WindowHide(FindChild("gamesite", -1));
        }
        if (const TXmlNode* centre = xsell->FindChild("centertext")) {
            if (TText* line = KindCast<TText>(FindChild("centertext1", -1))) {
                line->SetLabel(centre->GetAttribute("text1"));
            }
            if (TText* line = KindCast<TText>(FindChild("centertext2", -1))) {
                line->SetLabel(centre->GetAttribute("text2"));
            }
        }
    }
    for (int32_t k = entries + 1; k <= kLastHiddenEntry; ++k) {
        WindowHide(Find(kDescriptionFormat, k));
        WindowHide(Find(kButtonFormat, k));
    }
    for (int32_t i = 1; i <= kMaxGames; ++i) Recentre(Find(kButtonFormat, i));
    for (const char* name : {"sitelogo", "quorvanelogo", "gamesite"}) Recentre(FindChild(name, -1));
}

void TXSellWindow::LaunchGameLink(int32_t index) {
    const str link = GetLink(index);
    if (!link.IsEmpty()) GetWindowHost()->OpenUrl(link);
}

str TXSellWindow::GetLink(int32_t index) const {
    if (index == 0) return mSiteLink;
    if (index >= 1 && index <= kMaxGames) return mGameLinks[index - 1];
    return str();
}
