// Construction, requests, polling and the read-out of the high-score client.
// The local store is in TQvHiscoresLocal.cpp, the reply parsers in
// TQvHiscoresReplies.cpp, the server library in TQvHiscoresServer.cpp.
#include "web/TQvHiscores.h"

#include <cstdio>
#include <cstring>

#include "framework/core/Settings.h"
#include "framework/core/files/TXmlNode.h"
#include "framework/core/TraceLog.h"
#include "web/HttpRequest.h"
#include "web/TQvHiscoresPrivate.h"

// A reserved name: a build that ships names its own service in
// "hiscoreserver.txt".
const char kDefaultHiscoreAddress[] = "https://hiscores.example.com/hiscore.php";
const char kHiscoreConnectError[] = "Unable to connect to server. Please try again later.";
const char kHiscoreBadGameMode[] = "Score request failed because game mode is not valid";
const char kHiscoreNoCategories[] =
    "Score request failed because no category information has been received yet";
const char kHiscoreBadLogin[] = "hiscore.error.invalidUsernameOrPassword";

namespace {
const char kXmlDeclaration[] = "<?xml version=\"1.0\"?>\n";
const char kProtocolVersion[] = "1.0";
const int32_t kScoresPerList = 500;
const char kServerAddressFile[] = "hiscoreserver.txt";
const char kLanguageFile[] = "::hiscore.xml";
// Longest first line of the address file that is read.
const int kServerAddressMax = 511;
const char kMissingTypeReply[] = "Missing required parameter: type";

// Puts content into element text before its first closing tag, dropping
// whatever followed that tag.
str InsertContent(const str& element, const char* closingTag, const str& content) {
    int32_t at = element.Find(closingTag, 0, 0);
    // Without the closing tag the element is returned as it was and content is left out.
    if (at < 0) return element;
    return element.Substring(0, at) + content + closingTag;
}

bool IsWebAddress(const char* text) {
    return StartsWith(text, "http://") || StartsWith(text, "https://");
}
}  // namespace

// The order matters: the private data comes first because the loaders write into it and LoadLocal
// needs its cipher, and the defaults for address and language are set before the files that may
// replace them are read.
TQvHiscores::TQvHiscores(bool persistent) : mPrivate(nullptr) {
    str key = GetSetting("encryptionkey", "");
    if (key.IsEmpty()) TraceLog("ERROR: No encryption key set before TQvHiscores construction!");
    mPrivate = new TQvHiscoresPrivate(key);
    TQvHiscoresPrivate& p = *mPrivate;
    p.http.reset(new TSimpleHttp());
    p.persistent = persistent;
    p.serverAddress = kDefaultHiscoreAddress;
    p.gameHandle = GetSetting("qvgamehandle", "");
    if (p.gameHandle.IsEmpty()) p.gameHandle = GetSetting("gamename", "");
    p.version = GetSetting("version", "");
    p.language = "en";
    LoadLocal();
    LoadServerLibrary();
    LoadLanguage();
    ReadServerAddressFile();
}

TQvHiscores::~TQvHiscores() {
    UnloadServerLibrary();
    delete mPrivate;
}

// Takes two optional settings from the language file. A language given there is locked, so a later
// SetPlayerInfo cannot change it; a default error given there is what CopyErrorText shows when
// there is no message. Without a hiscore element the language stays as the constructor set it, and
// unlocked.
void TQvHiscores::LoadLanguage() {
    TQvHiscoresPrivate& p = *mPrivate;
    p.languageLocked = false;
    p.defaultError = "";
    TXmlNode document;
    document.LoadFromFile(kLanguageFile);
    TXmlNode* hiscore = document.FindChild("hiscore");
    if (hiscore == nullptr) return;
    if (TXmlNode* language = hiscore->FindChild("language")) {
        p.language = language->GetText();
        p.languageLocked = true;
    }
    if (TXmlNode* error = hiscore->FindChild("defaulterror")) p.defaultError = error->GetText();
}

void TQvHiscores::ReadServerAddressFile() {
    FILE* file = std::fopen(kServerAddressFile, "rb");
    if (file == nullptr) return;
    char line[kServerAddressMax + 1];
    size_t length = 0;
    int c;
    // The length test comes before fgetc, so at most 511 characters are stored and the last of the
    // 512 bytes is left for the NUL. Stopping at a carriage return as well keeps it out of the
    // address when lines end in CR LF.
    while (length < static_cast<size_t>(kServerAddressMax) && (c = std::fgetc(file)) != EOF &&
           c != '\n' && c != '\r') {
        line[length++] = static_cast<char>(c);
    }
    line[length] = '\0';
    std::fclose(file);
    // Only a web address: anything else would send the player's account
    // somewhere no request should go.
    if (IsWebAddress(line)) mPrivate->serverAddress = line;
}

void TQvHiscores::SetPlayerInfo(int32_t what, const char* value) {
    TQvHiscoresPrivate& p = *mPrivate;
    const char* text = value ? value : "";
    switch (what) {
    case kHiscoreLanguage:
        if (!p.languageLocked) p.language = text;
        break;
    case kHiscorePlayerName:
        p.playerName = text;
        // The service name belonged to the player before; keeping it would ask for scores, and
        // look for the player's own entry, under another player's account.
        p.username = "";
        break;
    case kHiscoreGameType:
        p.gameType = text;
        break;
    default:
        break;
    }
}

// Runs the cipher twice: the first call has no buffer and yields the size needed, the second fills
// a buffer of that size and answers 0 on success. The result is read up to its NUL, which works
// because the output is base64 text and not raw bytes. If either call fails the result is empty.
str TQvHiscores::Encipher(const str& text) {
    TBlowfish& cipher = mPrivate->cipher;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.CStr());
    int32_t needed = cipher.Encrypt(bytes, text.Length(), nullptr, 0, true);
    if (needed <= 0) return str();
    std::vector<uint8_t> out(static_cast<size_t>(needed));
    if (cipher.Encrypt(bytes, text.Length(), out.data(), needed, true) != 0) return str();
    return str(reinterpret_cast<const char*>(out.data()));
}

// Starts a web request with the parameters the requests share. The caller adds its action and the
// rest, then calls Send; the library paths do not come through here.
void TQvHiscores::BeginRequest() {
    TQvHiscoresPrivate& p = *mPrivate;
    p.http->Begin(p.serverAddress.CStr(), false, nullptr);
    p.http->AddParam("lang", p.language.CStr());
    p.http->AddParam("ver", kProtocolVersion);
}

void TQvHiscores::RequestCategoryInformation() {
    TQvHiscoresPrivate& p = *mPrivate;
    if (p.library.server) {
        p.library.requestCategories(p.library.server, p.gameHandle.CStr());
    } else {
        BeginRequest();
        p.http->AddParam("action", "tables");
        p.http->AddParam("game", p.gameHandle.CStr());
        p.http->Send(kHttpNoCache);
    }
    p.pending = kPendingCategories;
}

void TQvHiscores::RequestScores(int32_t categoryIndex) {
    TQvHiscoresPrivate& p = *mPrivate;
    // An index outside the list, such as -1, or any index before the categories have arrived,
    // leaves this null, and the request then names no table.
    const HiscoreCategory* category = nullptr;
    if (categoryIndex >= 0 && categoryIndex < static_cast<int32_t>(p.categories.size())) {
        category = &p.categories[static_cast<size_t>(categoryIndex)];
    }
    if (p.library.server) {
        p.library.requestScores(p.library.server, p.gameHandle.CStr(), p.gameType.CStr(),
                                category ? category->tableId.CStr() : nullptr,
                                p.username.IsEmpty() ? nullptr : p.username.CStr());
    } else {
        BeginRequest();
        p.http->AddParam("action", "get");
        p.http->AddParam("game", p.gameHandle.CStr());
        p.http->AddParam("type", p.gameType.CStr());
        if (category) p.http->AddParam("table", category->tableId.CStr());
        p.http->AddParam("numScores", kScoresPerList);
        if (!p.username.IsEmpty()) p.http->AddParam("username", p.username.CStr());
        p.http->Send(kHttpNoCache);
    }
    p.pending = kPendingScores;
}

// Changes the map alone, under the current player name. Nothing is written here: for a score,
// Update saves the store once the service has accepted it, and the password is not part of what is
// saved.
void TQvHiscores::RememberAccount(const char* username, const char* password, bool remember) {
    TQvHiscoresPrivate& p = *mPrivate;
    if (remember) {
        HiscoreAccount& account = p.accounts[p.playerName];
        account.player = p.playerName;
        account.username = username ? username : "";
        account.password = password ? password : "";
    } else {
        p.accounts.erase(p.playerName);
    }
}

// Sends the first unsubmitted record of the player in the table of the current game type, which is
// the highest one, as AddLocalScore keeps records in falling order. With records of 900
// (submitted), 700 and 500 the 700 is sent. A missing table is passed on as null and ends in false
// before any state is changed.
bool TQvHiscores::SubmitScore(const char* username, const char* password, bool remember) {
    TQvHiscoresPrivate& p = *mPrivate;
    HiscoreTable* table = FindLocalTable(p.gameType);
    HiscoreRecord* record = FindUnsubmittedScore(table, p.playerName.CStr());
    if (record == nullptr) return false;

    TXmlNode element("score");
    element.SetAttribute("guid", record->id);
    const bool withPassword = password != nullptr && password[0] != '\0';
    if (username != nullptr) element.SetAttribute("name", username);
    if (withPassword) {
        element.SetAttribute("password", password);
        p.username = username ? username : "";
    } else {
        p.username = "";
    }
    element.SetAttribute("type", p.gameType);
    if (!p.gameHandle.IsEmpty()) element.SetAttribute("game", p.gameHandle);
    element.SetAttribute("score", record->score);
    if (!record->gameData.IsEmpty()) element.SetAttribute("data", record->gameData);
    if (!record->version.IsEmpty()) element.SetAttribute("ver", record->version);
    str text = str(kXmlDeclaration) + element.ToString();
    if (!record->serverData.IsEmpty()) text = InsertContent(text, "</score>", record->serverData);

    // Remembered here because SetPlayerInfo may change the game type while the request runs;
    // Update marks records in this table, not in that of the current type.
    p.submitTable = table->name;
    p.submitId = record->id;
    p.submission = kSubmissionScore;
    if (p.library.server) {
        p.library.submitScore(p.library.server, p.gameHandle.CStr(), p.gameType.CStr(), username,
                              password, record->id.CStr(), record->version.CStr(),
                              record->gameData.CStr(), record->score, p.key.CStr());
    } else {
        BeginRequest();
        p.http->AddParam("game", p.gameHandle.CStr());
        p.http->AddParam("action", "submit");
        p.http->AddParam("score", Encipher(text).CStr());
        p.http->Send(kHttpNoCache);
    }
    p.pending = kPendingSubmission;
    RememberAccount(username, password, remember);
    return true;
}

bool TQvHiscores::SubmitMedals(const char* medalXml, const char* username, const char* password,
                               bool remember) {
    if (medalXml == nullptr || username == nullptr || password == nullptr) return false;
    TQvHiscoresPrivate& p = *mPrivate;
    TXmlNode element("medals");
    element.SetAttribute("name", username);
    element.SetAttribute("password", password);
    if (!p.gameHandle.IsEmpty()) element.SetAttribute("game", p.gameHandle);
    str text = InsertContent(str(kXmlDeclaration) + element.ToString(), "</medals>", medalXml);
    p.username = username;

    p.submission = kSubmissionMedals;
    // No local table belongs to a medal submission, so the names left from an earlier score are
    // cleared.
    p.submitTable = "";
    p.submitId = "";
    if (p.library.server) {
        p.library.submitMedals(p.library.server, p.gameHandle.CStr(), p.gameType.CStr(), username,
                               password, medalXml, p.key.CStr());
    } else {
        BeginRequest();
        p.http->AddParam("game", p.gameHandle.CStr());
        p.http->AddParam("action", "medals");
        p.http->AddParam("medals", Encipher(text).CStr());
        p.http->Send(kHttpNoCache);
    }
    p.pending = kPendingSubmission;
    RememberAccount(username, password, remember);
    return true;
}

// Picks the most specific text there is: the message first, then the default error of the language
// file, then the built-in connect text.
void TQvHiscores::CopyErrorText(char* buffer, int32_t size) const {
    const TQvHiscoresPrivate& p = *mPrivate;
    const char* text = kHiscoreConnectError;
    if (!p.message.IsEmpty()) {
        text = p.message.CStr();
    } else if (!p.defaultError.IsEmpty()) {
        text = p.defaultError.CStr();
    }
    CopyBounded(buffer, size, text);
}

// Polls once and, when the request is done, handles the reply by the kind in pending. Category and
// score replies return from the switch; a submission goes on below it. Status 0 means still
// running and 1 means a reply is there; other values are taken as a failed transfer.
int32_t TQvHiscores::Update(char* buffer, int32_t size, bool* placed) {
    TQvHiscoresPrivate& p = *mPrivate;
    if (!p.http) return kHiscoreFailed;
    const int32_t status =
        p.library.server ? p.library.getStatus(p.library.server) : p.http->GetStatus();
    if (status == 0) return kHiscoreBusy;
    if (status != 1) {
        // Cleared first, or CopyErrorText could show a message left by an earlier reply for what
        // is a connection failure.
        p.message = "";
        CopyErrorText(buffer, size);
        return kHiscoreFailed;
    }
    const char* contents = nullptr;
    if (p.library.server) {
        contents = p.library.getContents(p.library.server);
    } else {
        contents = p.http->GetData();
    }
    p.reply = contents ? contents : "";

    switch (p.pending) {
    case kPendingCategories:
        if (ParseTables(p.reply.CStr())) return kHiscoreFinished;
        CopyErrorText(buffer, size);
        return kHiscoreFailed;
    case kPendingScores:
        if (ParseScores(p.reply.CStr())) return kHiscoreFinished;
        // Two causes the client can name itself replace the message: a missing game type first,
        // then a list asked for before any categories arrived. Otherwise the message stands as the
        // parser left it.
        if (p.reply.Find(kMissingTypeReply, 0, 0) >= 0) {
            p.message = kHiscoreBadGameMode;
        } else if (p.categories.empty()) {
            p.message = kHiscoreNoCategories;
        }
        CopyErrorText(buffer, size);
        return kHiscoreFailed;
    default:
        break;
    }

    TXmlNode document;
    TXmlNode* hiscore = nullptr;
    if (!ParseReplyInto(p.reply.CStr(), document, &hiscore)) {
        CopyErrorText(buffer, size);
        // Drops the remembered login the service has refused, so GetAccount stops offering it; the
        // error text has been copied by then.
        if (p.reply.Find(kHiscoreBadLogin, 0, 0) >= 0) p.accounts.erase(p.playerName);
        return kHiscoreFailed;
    }
    // A medal submission has no local record to mark and no place to report, so it ends here
    // without saving.
    if (hiscore->FindChild("medals") != nullptr || p.submission != kSubmissionScore) {
        if (placed) *placed = false;
        return kHiscoreFinished;
    }
    HiscoreTable* table = p.submitTable.IsEmpty() ? nullptr : FindLocalTable(p.submitTable);
    if (table != nullptr) {
        for (HiscoreRecord& record : table->records) {
            // Marks by player name, so the player's other records in the table count as submitted
            // too. With 900 just sent and 700 and 500 behind it, all three are marked, and
            // SubmitScore finds nothing more to send in this table until AddLocalScore adds a new
            // record.
            if (record.name == p.playerName) record.submitted = true;
        }
    }
    SaveLocal();
    if (placed) *placed = hiscore->FindChild("score") != nullptr;
    return kHiscoreFinished;
}

int32_t TQvHiscores::GetCategoryCount() const {
    return static_cast<int32_t>(mPrivate->categories.size());
}

bool TQvHiscores::GetCategoryName(int32_t index, char* buffer, int32_t size) const {
    const std::vector<HiscoreCategory>& categories = mPrivate->categories;
    if (buffer == nullptr || index < 0 || index >= static_cast<int32_t>(categories.size())) {
        return false;
    }
    CopyBounded(buffer, size, categories[static_cast<size_t>(index)].displayName.CStr());
    return true;
}

int32_t TQvHiscores::GetScoreCount(bool local) const {
    if (!local) return mPrivate->serverList.Count();
    const HiscoreTable* table = FindLocalTable(mPrivate->gameType);
    return table ? table->Count() : 0;
}

bool TQvHiscores::GetScore(bool local, int32_t index, int32_t* rank, char* name, int32_t nameSize,
                           bool* anonymous, int32_t* score, char* data, int32_t dataSize) const {
    const HiscoreTable* table = local ? FindLocalTable(mPrivate->gameType) : &mPrivate->serverList;
    if (table == nullptr || index < 0 || index >= table->Count()) return false;
    const HiscoreRecord& record = table->records[static_cast<size_t>(index)];
    if (rank) *rank = record.rank;
    CopyBounded(name, nameSize, record.name.CStr());
    if (anonymous) *anonymous = record.anonymous;
    if (score) *score = record.score;
    CopyBounded(data, dataSize, record.gameData.CStr());
    return true;
}

bool TQvHiscores::GetPlayerScore(int32_t which, int32_t* score, int32_t* rank, char* data,
                                 int32_t size) const {
    const TQvHiscoresPrivate& p = *mPrivate;
    const HiscoreRecord* found = nullptr;
    if (which == 0) {
        found = FindUnsubmittedScore(FindLocalTable(p.gameType), p.playerName.CStr());
    } else if (which == 1) {
        const int32_t index = FindPlayerServerEntry();
        if (index >= 0) found = &p.serverList.records[static_cast<size_t>(index)];
    }
    if (found == nullptr) return false;
    if (score) *score = found->score;
    if (rank) *rank = found->rank;
    CopyBounded(data, size, found->gameData.CStr());
    return true;
}

int32_t TQvHiscores::FindPlayerServerEntry() const {
    const TQvHiscoresPrivate& p = *mPrivate;
    // An index already known is used while it lies inside the current list; the search by id below
    // is the fallback.
    if (p.ownIndex >= 0 && p.ownIndex < p.serverList.Count()) return p.ownIndex;
    // The entry under the player's service name whose id is that of one of
    // the player's local records at least as high.
    str name = p.playerName;
    auto account = p.accounts.find(p.playerName);
    if (account != p.accounts.end()) {
        // A remembered account wins over the name of the last submission; with neither, the
        // player's own name is looked for.
        name = account->second.username;
    } else if (!p.username.IsEmpty()) {
        name = p.username;
    }
    const HiscoreTable* local = FindLocalTable(p.gameType);
    if (local == nullptr) return -1;
    for (size_t i = 0; i < p.serverList.records.size(); ++i) {
        const HiscoreRecord& entry = p.serverList.records[i];
        if (entry.name != name) continue;
        for (const HiscoreRecord& mine : local->records) {
            // Local records stand in falling order, so past this point none can be high enough.
            // For an entry of 700 and local scores 900, 700, 500 the ids of 900 and 700 are
            // compared and the loop stops at 500. The 900 can match because a better game under
            // bestOnly takes over the id of the record it replaces.
            if (mine.score < entry.score) break;
            if (mine.id == entry.id) return static_cast<int32_t>(i);
        }
    }
    return -1;
}
