// The high-score service's replies: the common check and the two lists.
#include <string>

#include "framework/core/files/TXmlNode.h"
#include "framework/core/TraceLog.h"
#include "web/TQvHiscores.h"
#include "web/TQvHiscoresPrivate.h"

namespace {
// Outside text as one line of the trace log: a control character (a line
// break from a character reference or a quoted word) becomes a space.
str OneLine(const str& text) {
    // The loop below needs a copy it can change in place. Going through CStr() means text behind
    // an embedded NUL is dropped.
    std::string line(text.CStr());
    for (char& c : line) {
        // The cast matters where char is signed: byte 0xE9 would read as -23, fall below 0x20 and
        // blank out accented or UTF-8 text.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    }
    return str(line.c_str());
}

// Counts direct children only; both list parsers use it to reserve their vectors before filling
// them.
int32_t CountChildren(TXmlNode* node, const char* name) {
    int32_t count = 0;
    for (TXmlNode* child : node->GetChildren()) {
        if (child->GetName() == str(name)) ++count;
    }
    return count;
}
}  // namespace

// Shared gate of the parsers. The caller owns the document because *hiscore points into it and is
// usable only while the document lives. True means a hiscore root with neither a message nor a
// protocolError child.
bool TQvHiscores::ParseReplyInto(const char* text, TXmlNode& document, TXmlNode** hiscore) {
    document.LoadFromString(text ? text : "");
    // Cleared before any check, so a message from an earlier reply never outlives the next one.
    mPrivate->message = "";
    *hiscore = document.FindChild("hiscore");
    if (*hiscore == nullptr) {
        TraceLog("HiScore XML parsing error!\n");
        return false;
    }
    // A message ends the parse even if lists follow it, and it is looked for first: a reply with
    // both children logs and stores only the message.
    if (TXmlNode* message = (*hiscore)->FindChild("message")) {
        mPrivate->message = message->GetText();
        TraceLog("HiScore User Message: %s\n", OneLine(mPrivate->message).CStr());
        return false;
    }
    if (TXmlNode* error = (*hiscore)->FindChild("protocolError")) {
        TraceLog("HiScore Protocol Error: %s\n", OneLine(error->GetText()).CStr());
        return false;
    }
    return true;
}

// For replies that carry no list: the document dies on return, leaving just the verdict and the
// stored message.
bool TQvHiscores::ParseReply(const char* text) {
    TXmlNode document;
    TXmlNode* hiscore = nullptr;
    return ParseReplyInto(text, document, &hiscore);
}

bool TQvHiscores::ParseTables(const char* text) {
    TQvHiscoresPrivate& p = *mPrivate;
    // Emptied before parsing, so a rejected reply leaves no categories rather than the previous
    // ones.
    p.categories.clear();
    TXmlNode document;
    TXmlNode* hiscore = nullptr;
    if (!ParseReplyInto(text, document, &hiscore)) return false;
    TXmlNode* tables = hiscore->FindChild("tables");
    if (tables == nullptr) return false;
    p.categories.reserve(static_cast<size_t>(CountChildren(tables, "table")));
    for (TXmlNode* child : tables->GetChildren()) {
        if (child->GetName() != str("table")) continue;
        HiscoreCategory category;
        category.tableId = child->GetAttribute("table");
        category.displayName = child->GetAttribute("name");
        p.categories.push_back(category);
    }
    return true;
}

bool TQvHiscores::ParseScores(const char* text) {
    TQvHiscoresPrivate& p = *mPrivate;
    p.serverList.records.clear();
    // Reset together with the records, since the index refers to the list just emptied; -1 means
    // no own record.
    p.ownIndex = -1;
    TXmlNode document;
    TXmlNode* hiscore = nullptr;
    if (!ParseReplyInto(text, document, &hiscore)) return false;
    TXmlNode* scores = hiscore->FindChild("scores");
    if (scores == nullptr) {
        TraceLog("HiScores parsed incorrectly\n");
        return false;
    }
    p.serverList.records.reserve(static_cast<size_t>(CountChildren(scores, "score")));
    for (TXmlNode* child : scores->GetChildren()) {
        if (child->GetName() != str("score")) continue;
        HiscoreRecord record;
        record.name = child->GetAttribute("name");
        record.gameData = child->GetAttribute("data");
        record.serverData = child->GetAttribute("serverData");
        record.version = child->GetAttribute("ver");
        record.id = child->GetAttribute("guid");
        record.anonymous = child->GetAttribute("anonymous") == str("true");
        record.score = child->GetAttribute("score").ToInt();
        record.rank = child->GetAttribute("rank").ToInt();
        // Only the first score marked account="true" counts. The count is taken before the push,
        // so it equals the index this record gets: a match on the third score gives 2.
        if (p.ownIndex < 0 && child->GetAttribute("account") == str("true")) {
            p.ownIndex = p.serverList.Count();
        }
        p.serverList.records.push_back(record);
    }
    return true;
}
