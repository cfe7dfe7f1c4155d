// The script library's functions on text windows by name: global labels
// (every text window of a name, in every modal layer), line counts, the
// maximum scroll, the first shown line and appending lines. Windows of the
// right name that are not text windows are ignored; missing windows give
// neutral results. Main thread only.
#ifndef VELM_GAME_SCRIPT_TEXTWINDOWFUNCTIONS_H
#define VELM_GAME_SCRIPT_TEXTWINDOWFUNCTIONS_H

#include <cstdint>

#include "framework/core/str.h"

// Walk of every window below the screen window (pre-order, front to back):
// each text window of that name gets the text.
void kesSetGlobalLabel(str name, str text);
// The same walk: the text of the last text window of that name reached; the
// children of a window are entered only while the text found so far is
// empty. "" when none.
str kesGetGlobalLabel(str name);
// Walk: every text window of that name shows from line (single precision;
// the fraction scrolls smoothly).
void kesSetStartLine(str name, double line);

// Looked up below the top modal window only:
// the number of laid-out lines, 0 when there is no such window;
uint32_t kesGetLineCount(str name);
// the lines to scroll away to show the last one, -1 when there is none;
int32_t kesGetMaxScroll(str name);
// shows the last lines;
void kesScrollToBottom(str name);
// appends text and a line break, scrolls to the end and returns the whole
// new text; text unchanged when there is no such window.
str kesAppendText(str name, str text);

#endif  // VELM_GAME_SCRIPT_TEXTWINDOWFUNCTIONS_H
