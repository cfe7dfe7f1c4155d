// TGameStringTable: the texts the game's scripts load from their own
// workbooks, looked up by label with references expanded: a text may name
// other labels as %label%, replaced by their own (expanded) texts. Labels
// this table does not hold come from the framework's string table.
//
// Exactly one exists at a time (Instance); the constructor registers the
// script functions kesLoadStringFile, kesStringExists and kesGetString and
// the destructor sets them to nil. Main thread only.
#ifndef VELM_GAME_SERVICES_TGAMESTRINGTABLE_H
#define VELM_GAME_SERVICES_TGAMESTRINGTABLE_H

#include <cstddef>
#include <cstdint>
#include <map>

#include "framework/core/str.h"

class TGameStringTable {
public:
    // Expansion stops this many references deep (a label naming itself
    // would otherwise never end); deeper references stay as they are.
    static const int32_t kMaxDepth = 16;
    // One lookup takes at most this many steps (a "%%" made single, a
    // reference looked up, an occurrence replaced), copies or searches at
    // most this many bytes beyond one pass over its text, and grows its text
    // to at most this many bytes; beyond any of them, the rest stays as it
    // stands.
    static const int32_t kMaxReplacements = 4096;
    static const int32_t kMaxExpansionWork = 16 << 20;
    static const int32_t kMaxTextLength = 65536;

    TGameStringTable();
    ~TGameStringTable();
    TGameStringTable(const TGameStringTable&) = delete;
    TGameStringTable& operator=(const TGameStringTable&) = delete;

    static TGameStringTable* Instance();

    // Adds the label/text rows of an XML spreadsheet (plain or ZXML): of each
    // "Row" of the first "Table" of the first "Worksheet" of "Workbook", the
    // "Data" of the first two cells. Rows without a label are skipped; a
    // later row replaces an earlier text. A missing or misshapen file adds
    // nothing.
    void LoadWorkbook(str file);
    bool StringExists(str label) const;
    // "#word" gives "word" unexpanded; otherwise the text (this table's, else
    // the framework's, "#####" when neither knows it) with its references
    // expanded; "%%" becomes "%".
    str GetString(str label);

private:
    struct TBudget {
        int32_t replacements;
        size_t work;
    };
    static bool Charge(TBudget& budget, size_t cost);
    str Lookup(str label, int32_t depth, TBudget& budget);

    std::map<str, str> mStrings;
};

#endif  // VELM_GAME_SERVICES_TGAMESTRINGTABLE_H
