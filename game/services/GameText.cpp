/*
 * Turns amounts and week counts into display text worded by the string table. Money is cut into
 * groups of three digits, a date into month, day and year; FormatNumbers then fills the label's
 * text itself instead of handing it to printf. When it refuses a label, the caller runs the
 * built-in format over the same numbers. Short dates skip that step and use a fixed layout.
 */
#include "game/services/GameText.h"

#include <cstdio>
#include <string>

#include "framework/core/files/TStringTable.h"
#include "framework/windows/TWindowHost.h"

namespace {

const uint32_t kThousand = 1000;
const uint32_t kMillion = 1000000;
const uint32_t kBillion = 1000000000;

const uint32_t kFirstYear = 1925;
const uint32_t kWeeksPerYear = 52;
const uint32_t kMonthsPerYear = 12;
const uint32_t kDaysPerWeek = 7;
const uint32_t kLastDayOfMonth = 28;
const size_t kShortMonthLength = 3;

struct TMoneyFormat {
    const char* label;
    const char* builtIn;
};

// By the number of groups, from the hundreds up.
const TMoneyFormat kMoneyFormats[] = {
    {"formatHundreds", "$%d"},
    {"formatThousands", "$%d,%03d"},
    {"formatMillions", "$%d,%03d,%03d"},
    {"formatBillions", "$%d,%03d,%03d,%03d"},
};

const char kBuiltInDate[] = "%d, %d";  // after "<month> "


// Every '%' doubled, so the text stands for itself inside a format.
str EscapePercent(const str& text) {
    // FormatNumbers later turns each "%%" back into one '%', so a '%' in a month name is not read
    // as a conversion.
    std::string out;
    for (const char* c = text.CStr(); *c; ++c) {
        out += *c;
        if (*c == '%') out += '%';
    }
    return str(out.c_str());
}

struct TGameDate {
    uint32_t year;
    uint32_t day;
    str month;
};

TGameDate MakeDate(uint32_t weeks, uint32_t day) {
    TGameDate date;
    date.year = kFirstYear + weeks / kWeeksPerYear;
    const uint32_t week = weeks % kWeeksPerYear;
    // Month and starting week both round down: week 10 gives month 120 / 52 = 2, which starts at
    // week 104 / 12 = 8, so day 3 becomes 2 * 7 + 3 = 17 under label "month_3".
    const uint32_t month = week * kMonthsPerYear / kWeeksPerYear;
    date.day = (week - month * kWeeksPerYear / kMonthsPerYear) * kDaysPerWeek + day;
    if (date.day == 0) date.day = 1;
    // Week 4 still falls in month 0, so its day 3 comes to 31 and is held at 28.
    if (date.day > kLastDayOfMonth) date.day = kLastDayOfMonth;
    char label[16];
    snprintf(label, sizeof(label), "month_%u", month + 1);
    date.month = GetGameString(label);
    return date;
}

}  // namespace

str GetGameString(str label, str a1, str a2, str a3, str a4) {
    TStringTable* table = GetWindowHost()->GetStringTable();
    return table ? table->GetString(label, a1, a2, a3, a4) : str(kMissingString);
}

bool FormatNumbers(const char* format, const uint32_t* numbers, int count, str& out) {
    std::string text;
    int used = 0;
    for (const char* c = format; *c; ++c) {
        if (*c != '%') {
            text += *c;
            continue;
        }
        ++c;
        if (*c == '%') {
            text += '%';
            continue;
        }
        int width = 0;
        // For "%03d" the width becomes 3 and c moves on to the 'd'.
        if (*c == '0' && c[1] >= '1' && c[1] <= '9') {
            width = c[1] - '0';
            c += 2;
        }
        // A '%' that ends the format fails here too, before the loop could step past the
        // terminator. Numbers left over are no error.
        if (*c != 'd' || used == count) return false;
        char number[24];
        snprintf(number, sizeof(number), "%0*u", width, numbers[used++]);
        text += number;
    }
    out = text.c_str();
    return true;
}

str FormatUnsignedDollars(uint32_t amount) {
    const uint32_t groups[] = {amount / kBillion, amount % kBillion / kMillion,
                               amount % kMillion / kThousand, amount % kThousand};
    // Leading zero groups are dropped but the last one stays: 1234567 gives {0, 1, 234, 567}, so
    // first is 1 and count 3, the millions format; 0 keeps one group.
    int first = 0;
    while (first < 3 && groups[first] == 0) ++first;
    const int count = 4 - first;
    const TMoneyFormat& format = kMoneyFormats[count - 1];
    str out;
    if (FormatNumbers(GetGameString(format.label).CStr(), groups + first, count, out)) return out;
    FormatNumbers(format.builtIn, groups + first, count, out);
    return out;
}

str FormatDollars(int32_t amount) {
    if (amount >= 0) return FormatUnsignedDollars(static_cast<uint32_t>(amount));
    // Negated as unsigned: INT32_MIN becomes 2147483648.
    const uint32_t magnitude = 0u - static_cast<uint32_t>(amount);
    return str("-") + FormatUnsignedDollars(magnitude);
}

str FormatScore(int32_t amount) { return GetGameString("formatScore", FormatDollars(amount)); }

str FormatDate(uint32_t weeks, uint32_t day) {
    const TGameDate date = MakeDate(weeks, day);
    const uint32_t numbers[] = {date.day, date.year};
    str out;
    if (FormatNumbers(GetGameString("formatDate", EscapePercent(date.month)).CStr(), numbers, 2, out))
        return out;
    // The month is joined on outside the format, so its '%' needs no doubling here.
    FormatNumbers(kBuiltInDate, numbers, 2, out);
    return date.month + " " + out;
}

str FormatShortDate(uint32_t weeks, uint32_t day) {
    const TGameDate date = MakeDate(weeks, day);
    const std::string month(date.month.CStr());
    char text[64];
    snprintf(text, sizeof(text), "%u %s %u", date.day, month.substr(0, kShortMonthLength).c_str(),
             date.year);
    return str(text);
}
