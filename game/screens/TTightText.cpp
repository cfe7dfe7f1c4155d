/*
 * Fits a text window to its text: the base PostInit runs first, then the measured extent's width
 * and height become the window's size.
 */
#include "game/screens/TTightText.h"

VELM_CLASS_IMPL_AS(TTightText, TText, "TTightText", &TTightText::Create)

TWindow* TTightText::Create() {
    return new TTightText();
}

TTightText::~TTightText() {}

void TTightText::PostInit(TWindowStyle* style) {
    TText::PostInit(style);
    TRect extent(0, 0, 0, 0);
    GetTextExtent(&extent);
    SetSize(extent.right - extent.left, extent.bottom - extent.top);
}
