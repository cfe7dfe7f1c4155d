/*
 * Loads label and text pairs from a spreadsheet saved as XML and answers lookups with the %name%
 * references in a text expanded. LoadWorkbook fills mStrings; GetString starts a recursive Lookup
 * that tries mStrings first and the framework's own table second. One replacement budget is shared
 * by all levels of a lookup and, with the depth limit, bounds texts that refer to each other. The
 * constructor publishes the object through Instance and registers the script functions; the
 * destructor undoes both.
 */
#include "game/TGameStringTable.h"

#include <string>

#include "framework/core/files/TStringTable.h"
#include "framework/core/files/TXmlNode.h"
#include "game/GameStringTableFunctions.h"
#include "game/TGameHost.h"

namespace {

TGameStringTable* gInstance = nullptr;

// The first child element of node with that name, or null.
TXmlNode* Child(TXmlNode* node, const char* name) {
    // Passing null through lets calls be nested: a workbook without a worksheet ends as a null
    // table.
    return node ? node->FindChild(name) : nullptr;
}

// The text of a row's cell: the first "Data" of a "Cell" element.
str CellText(TXmlNode* cell) {
    if (cell == nullptr || cell->GetName() != str("Cell")) return str();
    TXmlNode* data = cell->FindChild("Data");
    return data ? data->GetText() : str();
}

}  // namespace

TGameStringTable::TGameStringTable() {
    gInstance = this;
    RegisterGameStringTableFunctions(this);
}

TGameStringTable::~TGameStringTable() {
    gInstance = nullptr;
    UnregisterGameStringTableFunctions();
    mStrings.clear();
}

TGameStringTable* TGameStringTable::Instance() { return gInstance; }

void TGameStringTable::LoadWorkbook(str file) {
    TXmlNode document;
    if (!document.LoadFromFile(file.CStr())) return;
    // The document node may be the workbook itself or hold it.
    TXmlNode* workbook = document.GetName() == str("Workbook") ? &document : Child(&document, "Workbook");
    TXmlNode* table = Child(Child(workbook, "Worksheet"), "Table");
    if (table == nullptr) return;
    for (TXmlNode* row : table->GetChildren()) {
        if (row->GetName() != str("Row")) continue;
        const std::vector<TXmlNode*>& cells = row->GetChildren();
        str label = cells.size() > 0 ? CellText(cells[0]) : str();
        str text = cells.size() > 1 ? CellText(cells[1]) : str();
        // Rows add to what earlier loads stored, and a repeated label takes the later text. A
        // label without a second cell is kept with an empty text, so StringExists is true for it.
        if (!label.IsEmpty()) mStrings[label] = text;
    }
}

bool TGameStringTable::StringExists(str label) const { return mStrings.count(label) != 0; }

str TGameStringTable::GetString(str label) {
    TBudget budget = {kMaxReplacements};
    return Lookup(label, 0, budget);
}

str TGameStringTable::Lookup(str label, int32_t depth, TBudget& budget) {
    // A leading '#' marks literal text: "#Hello" gives "Hello", with no table search and no
    // expansion.
    if (label.Length() > 0 && label.CStr()[0] == '#') return str(label.CStr() + 1);
    str found;
    auto it = mStrings.find(label);
    if (it != mStrings.end()) {
        found = it->second;
    } else if (TStringTable* framework = GetGameHost()->GetStringTable()) {
        found = framework->GetString(label);
    } else {
        found = str(kMissingString);
    }
    // At the depth limit the text goes back with its references unexpanded, which ends the
    // recursion of a text that names itself.
    if (depth >= kMaxDepth) return found;

    std::string text(found.CStr(), static_cast<size_t>(found.Length()));
    size_t scan = 0;
    while (budget.replacements > 0) {
        size_t p = text.find('%', scan);
        if (p == std::string::npos) break;
        size_t q = text.find('%', p + 1);
        if (q == std::string::npos) break;
        if (q == p + 1) {
            // A doubled percent sign stands for a single one: "50%% off" becomes "50% off".
            text.erase(p, 1);
            scan = p + 2;
            continue;
        }
        std::string name = text.substr(p + 1, q - p - 1);
        str value = Lookup(str(name.c_str()), depth + 1, budget);
        // An unknown name leaves its reference in the text as written.
        if (value == str(kMissingString)) {
            scan = q + 2;
            continue;
        }
        const std::string token = "%" + name + "%";
        const std::string replacement(value.CStr(), static_cast<size_t>(value.Length()));
        // The value found is put in at least once (so an exhausted budget
        // still leaves each level's first reference expanded); further
        // occurrences only while the budget lasts.
        bool first = true;
        for (size_t at = text.find(token, p); at != std::string::npos && (first || budget.replacements > 0);
             at = text.find(token, at + replacement.size())) {
            if (text.size() - token.size() + replacement.size() > static_cast<size_t>(kMaxTextLength)) {
                // Emptying the shared budget makes the enclosing levels stop expanding too, not
                // just this one.
                budget.replacements = 0;
                break;
            }
            text.replace(at, token.size(), replacement);
            --budget.replacements;
            first = false;
        }
        scan = p + 1;
    }
    return str(text.c_str());
}
