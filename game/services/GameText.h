// The game's texts of money, scores and game dates, made from string-table
// labels (the window host's table). Labels that serve as number
// formats are checked first: only "%d", "%0Nd" (N one digit) and "%%" may
// appear, at most as many conversions as there are numbers; any other label
// text is replaced by the built-in format, so a broken or hostile table can
// never make the program read arguments it did not pass.
#ifndef VELM_GAME_SERVICES_GAMETEXT_H
#define VELM_GAME_SERVICES_GAMETEXT_H

#include <cstdint>

#include "framework/core/str.h"

// The one lookup of the game's C++ code in the string table (the window
// host's): the label's text with arguments 1 to 4 substituted. A label the
// table lacks gives the table's missing-label text ("#####"), and so does
// every label while there is no table.
str GetGameString(str label, str a1 = str(), str a2 = str(), str a3 = str(), str a4 = str());

// Formats the numbers with format when it passes the check above: true and
// the text in out; false (out unchanged) otherwise.
bool FormatNumbers(const char* format, const uint32_t* numbers, int count, str& out);

// Money text: "-" before the text of -amount for a negative amount (the
// most negative one gives 2147483648); groups of three digits through the
// labels "formatBillions", "formatMillions", "formatThousands" and
// "formatHundreds".
str FormatDollars(int32_t amount);
// The money text of an unsigned amount, never with a minus sign (the groups
// as above up to 4,294,967,295).
str FormatUnsignedDollars(uint32_t amount);
// The text of label "formatScore" with the money text of amount.
str FormatScore(int32_t amount);

// The game date of a week count (from the first week of 1925) and a day:
// "formatDate" with the month name (labels "month_1" .. "month_12"), the
// day of the month (1 to 28) and the year; the short form is "%d %s %d"
// with the month name's first three characters.
str FormatDate(uint32_t weeks, uint32_t day);
str FormatShortDate(uint32_t weeks, uint32_t day);

#endif  // VELM_GAME_SERVICES_GAMETEXT_H
