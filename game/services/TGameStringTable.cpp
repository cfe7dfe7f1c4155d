#include "game/services/TGameStringTable.h"

#include <algorithm>
#include <string>
#include <utility>

#include "framework/core/files/TStringTable.h"
#include "framework/core/files/TXmlNode.h"
#include "game/program/TGameHost.h"
#include "game/script/GameStringTableFunctions.h"

namespace {

TGameStringTable* gInstance = nullptr;

// The first child element of node with that name, or null.
TXmlNode* Child(TXmlNode* node, const char* name) {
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
        if (!label.IsEmpty()) mStrings[label] = text;
    }
}

bool TGameStringTable::StringExists(str label) const { return mStrings.count(label) != 0; }

str TGameStringTable::GetString(str label) {
    TBudget budget = {kMaxReplacements, static_cast<size_t>(kMaxExpansionWork)};
    return Lookup(label, 0, budget);
}

// Takes cost units from the work left; false (and nothing left) when there
// were not enough.
bool TGameStringTable::Charge(TBudget& budget, size_t cost) {
    if (cost > budget.work) {
        budget.work = 0;
        budget.replacements = 0;
        return false;
    }
    budget.work -= cost;
    return true;
}

// One pass over the text: `out` holds what the scan has passed, `text` from
// `pos` what it has still to read. Every step (a doubled '%', a reference
// looked up, each further occurrence replaced) takes one replacement from the
// budget, and every byte copied or searched beyond the single pass takes one
// unit of work, so a text of any size costs at most its own length plus the
// budget. What the budget does not reach stays as it stands.
str TGameStringTable::Lookup(str label, int32_t depth, TBudget& budget) {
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
    if (depth >= kMaxDepth) return found;
    // A nested text is copied once more into its caller: that copy is work.
    if (depth > 0 && !Charge(budget, static_cast<size_t>(found.Length()))) return found;

    std::string text(found.CStr(), static_cast<size_t>(found.Length()));
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (budget.replacements > 0) {
        const size_t p = text.find('%', pos);
        if (p == std::string::npos) break;
        const size_t q = text.find('%', p + 1);
        if (q == std::string::npos) break;
        --budget.replacements;
        if (q == p + 1) {
            // "%%" becomes '%'; the character after it starts no token.
            out.append(text, pos, p + 1 - pos);
            pos = std::min(q + 2, text.size());
            if (q + 1 < text.size()) out += text[q + 1];
            continue;
        }
        const std::string name = text.substr(p + 1, q - p - 1);
        const str value = Lookup(str(name.c_str()), depth + 1, budget);
        if (value == str(kMissingString)) {
            // Left as it stands; the scan goes on after the character that
            // follows the closing '%'.
            const size_t next = std::min(q + 2, text.size());
            out.append(text, pos, next - pos);
            pos = next;
            continue;
        }
        const std::string token = "%" + name + "%";
        const std::string replacement(value.CStr(), static_cast<size_t>(value.Length()));
        // Every occurrence of the token from p on is replaced (the first even
        // when the budget ran out below, so each level's first reference is
        // expanded); the scan goes on right after the first inserted
        // character, so the inserted texts are read again.
        const size_t tail = q + 1;
        if (!Charge(budget, replacement.size() + (text.size() - tail))) {
            budget.replacements = 0;
            break;
        }
        size_t length = out.size() + (p - pos) + replacement.size() + (text.size() - tail);
        if (length > static_cast<size_t>(kMaxTextLength)) {
            budget.replacements = 0;
            break;
        }
        std::string next = replacement;
        size_t from = tail;
        for (size_t at = text.find(token, from); at != std::string::npos && budget.replacements > 0;
             at = text.find(token, from)) {
            if (length - token.size() + replacement.size() > static_cast<size_t>(kMaxTextLength) ||
                !Charge(budget, replacement.size())) {
                budget.replacements = 0;
                break;
            }
            length = length - token.size() + replacement.size();
            next.append(text, from, at - from);
            next += replacement;
            from = at + token.size();
            --budget.replacements;
        }
        next.append(text, from, std::string::npos);
        out.append(text, pos, p - pos);
        text = std::move(next);
        pos = 0;
        if (!text.empty()) out += text[pos++];
    }
    out.append(text, pos, std::string::npos);
    return str(out.c_str());
}
