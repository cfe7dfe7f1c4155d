// TXSellWindow (window type "XSellWindow"): the container of a
// cross-promotion page advertising up to seven other games, each with a
// description, a link text and a web address, plus a site link and two
// centred lines. The page's layout script builds the child windows; the
// script function SetupXSell fills them from "xsell/xsell.xml", and
// LaunchGameLink opens a chosen address. Both script functions are bound to
// the newest cross-promotion window (XSellWindowFunctions.h).
//
// Children looked up by name at any depth, each optional: "descrip1" to
// "descrip7" (text windows), "xsellbutton1" to "xsellbutton7" (the entries'
// buttons, pressed by the link in their description), "gamesite",
// "centertext1", "centertext2", "sitelogo", "quorvanelogo".
//
// The data file's top element is xsell, with gameinfo elements (attributes
// "description", "linktext", "link"; the first seven count), at most one
// sitelink ("link") and one centertext ("text1", "text2") that count.
#ifndef VELM_FRAMEWORK_WINDOWS_TXSELLWINDOW_H
#define VELM_FRAMEWORK_WINDOWS_TXSELLWINDOW_H

#include <cstdint>

#include "framework/core/str.h"
#include "framework/windows/TWindow.h"

class TXSellWindow : public TWindow {
    VELM_CLASS_DECL(TXSellWindow)

public:
    // Game entries a page can show.
    static const int32_t kMaxGames = 7;

    // The creation function of the window type "XSellWindow"; its address
    // is the class id.
    static TWindow* Create();

    // Empty links; binds SetupXSell and LaunchGameLink of the window
    // script to this window.
    TXSellWindow();
    // Removes the two script functions while they are bound to this window.
    ~TXSellWindow() override;

    // Fills the page from the data file, hides what it leaves unused and
    // re-centres the buttons and logos (every call moves them again: their
    // layout positions are their centres).
    void SetupXSell();
    // 0 opens the site link, 1 to 7 the game links (through the window
    // host). An empty link or another index does nothing.
    void LaunchGameLink(int32_t index);

    // Link of entry 0 (the site) to 7; "" for other indices.
    str GetLink(int32_t index) const;

private:
    // The child of that name anywhere below, or null.
    TWindow* Find(const char* format, int32_t number);
    // Moves the window so that its top-left corner becomes its centre.
    static void Recentre(TWindow* window);

    str mGameLinks[kMaxGames];
    str mSiteLink;
};

#endif  // VELM_FRAMEWORK_WINDOWS_TXSELLWINDOW_H
