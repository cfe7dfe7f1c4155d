// TStringTable: the program's localised texts, by label.
//
// Loaded from spreadsheet workbooks saved as XML ("strings.xml", plain or a
// "ZXML" block), which are scanned as plain text, not parsed: each "<Row"
// starts a row; its first "<Data" cell is the label and the next one the
// text. Labels are case-sensitive; a later row replaces an earlier text.
//
// Texts are templates: "%1%" to "%5%" are arguments, "%%" is a percent sign
// and "%label%" quotes another label's text. A missing label or a broken
// reference gives "#####" and the log line
// " ##### : Missing string for label '...'" (not while the table is quiet).
//
// Main thread only.
#ifndef VELM_FRAMEWORK_CORE_FILES_TSTRINGTABLE_H
#define VELM_FRAMEWORK_CORE_FILES_TSTRINGTABLE_H

#include <cstdint>
#include <list>
#include <map>

#include "framework/core/str.h"

// What GetString gives for a missing or broken text.
extern const char kMissingString[];  // "#####"

class TStringTable {
public:
    TStringTable();
    ~TStringTable();
    TStringTable(const TStringTable&) = delete;
    TStringTable& operator=(const TStringTable&) = delete;

    // Empties the table, then LoadFile.
    bool Load(str name);
    // Merges one workbook file; false only when the file does not open.
    bool LoadFile(str name);
    // Merges a workbook held in memory (plain or a "ZXML" block). A block
    // that does not inflate adds nothing.
    void LoadFromBuffer(const void* data, int32_t size);
    // The start-up merge of extra tables: every file directly under "user:"
    // and then "common:" whose name after the prefix begins with "string"
    // and holds ".xml", in name order.
    void LoadExtraFiles();

    // The label's text with its references substituted; arguments not given
    // are empty.
    str GetString(str label, str a1 = str(), str a2 = str(), str a3 = str(), str a4 = str(),
                  str a5 = str());
    // Appends, in label order, the labels beginning with "FLASH_", then those
    // that "flash%2d_%2d" matches at least up to its first number.
    void CollectFlashLabels(std::list<str>& out);

    // While quiet, missing labels give "#####" without the log line. False
    // after construction.
    void SetQuiet(bool quiet) { mQuiet = quiet; }
    bool IsQuiet() const { return mQuiet; }

    // The stored text of a label (no substitution); false when missing.
    bool Lookup(str label, str& text) const;
    int32_t GetCount() const { return static_cast<int32_t>(mStrings.size()); }
    // Every label and its stored text, in label order.
    const std::map<str, str>& GetStrings() const { return mStrings; }
    void Clear() { mStrings.clear(); }

private:
    bool Substitute(const str& text, const str* args, str& out) const;
    void ScanWorkbook(const char* text, size_t length);

    std::map<str, str> mStrings;
    bool mQuiet;
};

#endif  // VELM_FRAMEWORK_CORE_FILES_TSTRINGTABLE_H
