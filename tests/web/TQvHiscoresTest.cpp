// The high-score client without a network: request building (addresses and
// deciphered values byte for byte), the reply parsers, Update's answers and
// texts, and the local store with its file. The network round trip runs under
// Windows (tests/web/win32/HiscoresServiceTest.cpp).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <chrono>
#include <thread>

#include "framework/core/TBlowfish.h"
#include "web/HttpRequest.h"
#include "tests/framework/core/files/FileLayerFixture.h"
#include "tests/web/FormDecode.h"
#include "web/TQvHiscores.h"
#include "web/TQvHiscoresPrivate.h"

namespace {
// Tests the high-score client by looking at the request addresses it builds and by handing reply
// texts straight to its parsers, so no server has to answer. The fixture sets the host check, key,
// game name and version first, because a client reads its settings while it is constructed.
// Requests are read back through Query, Value and Decipher, which undo the address layout, the
// form encoding and the cipher in that order. Later tests cover the local tables, their ranking
// and cap, and the enciphered store file, which is also built by hand to check reading.
const char kKey[] = "velmora-test-key";

// No request of these tests may leave the machine (under Windows the real
// worker runs): every host but 127.0.0.1 fails at once.
bool LoopbackOnly(const char* host) { return std::string(host) == "127.0.0.1"; }

// The query of an address as name/value pairs in order.
std::vector<std::pair<std::string, std::string>> Query(const std::string& url) {
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t at = url.find('?');
    // An address without a query gives no pairs, which differs from one empty pair.
    if (at == std::string::npos) return pairs;
    std::string rest = url.substr(at + 1);
    size_t start = 0;
    // The "<=" also takes in an empty last part. "a=1&b" gives ("a", "1") and ("b", ""), after
    // which start is past the end and the loop stops.
    while (start <= rest.size()) {
        size_t end = rest.find('&', start);
        if (end == std::string::npos) end = rest.size();
        std::string pair = rest.substr(start, end - start);
        size_t eq = pair.find('=');
        // Without "=" eq is npos, so substr takes the whole part as the name. Values stay encoded
        // here and Value decodes them.
        pairs.emplace_back(pair.substr(0, eq), eq == std::string::npos ? "" : pair.substr(eq + 1));
        start = end + 1;
    }
    return pairs;
}

std::string Names(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string out;
    // Joins the names with commas in the order sent, so one comparison checks both which
    // parameters are there and their order.
    for (const auto& p : pairs) out += (out.empty() ? "" : ",") + p.first;
    return out;
}

std::string Value(const std::vector<std::pair<std::string, std::string>>& pairs,
                  const std::string& name) {
    for (const auto& p : pairs) {
        // The first match wins. Decoding matters for enciphered values, as base64 text may contain
        // "+", which stands for a space in a form value.
        if (p.first == name) return webtest::FormDecode(p.second);
    }
    // A marker instead of an empty string keeps a missing parameter apart from an empty one.
    return "<absent>";
}

std::string Decipher(const std::string& base64) {
    // A new cipher with the fixture's key is made for each call, so a match also proves that the
    // client used the key from the settings.
    TBlowfish cipher(kKey);
    return cipher.DecryptText(base64.c_str()).CStr();
}

// Gives each test its own folders, settings and host check, and short ways to make a client and
// look into its private state.
class HiscoresTest : public FileLayerTest {
protected:
    void SetUp() override {
        // The base fixture comes first, since the folders and settings below build on it.
        FileLayerTest::SetUp();
        UseFolders();
        // Set before a test can make a client, so no request can start without the check.
        SetHttpHostCheck(&LoopbackOnly);
        SetSetting("encryptionkey", kKey);
        SetSetting("gamename", "velmora");
        SetSetting("version", "1.2");
    }

    // Builds a client with a player and a game type, which the local tables and several requests
    // depend on. Files and settings a test wants read must be in place before this call.
    std::unique_ptr<TQvHiscores> Make(bool persistent, const char* player = "Ada",
                                      const char* type = "story") {
        std::unique_ptr<TQvHiscores> client(new TQvHiscores(persistent));
        client->SetPlayerInfo(kHiscorePlayerName, player);
        client->SetPlayerInfo(kHiscoreGameType, type);
        return client;
    }

    // Update until it is no longer busy (bounded).
    static int32_t Poll(TQvHiscores& client, char* buffer, int32_t size) {
        // Starting as busy makes the loop call Update at least once. 2000 rounds of 5 ms allow
        // about ten seconds; after that the busy answer itself is returned and fails the caller's
        // comparison.
        int32_t answer = kHiscoreBusy;
        for (int i = 0; i < 2000 && answer == kHiscoreBusy; ++i) {
            answer = client.Update(buffer, size, nullptr);
            if (answer == kHiscoreBusy) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return answer;
    }

    static std::string Url(const TQvHiscores& client) {
        // The address belongs to the latest request; it is empty as long as none was built.
        return client.GetPrivate().http->GetUrl().CStr();
    }

    static std::vector<int> Scores(const TQvHiscores& client, const char* type) {
        std::vector<int> out;
        // An unknown type gives an empty list, not a failure. The scores come in table order, so a
        // comparison also checks the sorting.
        if (HiscoreTable* t = client.FindLocalTable(type)) {
            for (const HiscoreRecord& r : t->records) out.push_back(r.score);
        }
        return out;
    }
    static std::vector<int> Ranks(const TQvHiscores& client, const char* type) {
        std::vector<int> out;
        // Ranks are read from the records as stored, not worked out from their positions.
        if (HiscoreTable* t = client.FindLocalTable(type)) {
            for (const HiscoreRecord& r : t->records) out.push_back(r.rank);
        }
        return out;
    }
};

TEST_F(HiscoresTest, ConstructionReadsSettingsAndLogsAMissingKey) {
    // Replaces the key set by the fixture. Construction must log the missing key and still read
    // the other settings.
    SetSetting("encryptionkey", "");
    SetSetting("qvgamehandle", "vhandle");
    TQvHiscores client(false);
    EXPECT_EQ("ERROR: No encryption key set before TQvHiscores construction!\n", LogText());
    EXPECT_STREQ("vhandle", client.GetPrivate().gameHandle.CStr());
    EXPECT_STREQ("1.2", client.GetPrivate().version.CStr());
    EXPECT_STREQ("en", client.GetPrivate().language.CStr());
    EXPECT_STREQ(kDefaultHiscoreAddress, client.GetPrivate().serverAddress.CStr());
    EXPECT_EQ(0, std::string(kDefaultHiscoreAddress).find("https://"));
}

TEST_F(HiscoresTest, ServerAddressFileIsReadOnlyForWebAddresses) {
    struct Case {
        std::string content;
        std::string address;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/hs.php\r\nsecond line\n", "http://127.0.0.1:8080/hs.php"},
        {"https://scores.example.org/x?site=1\n", "https://scores.example.org/x?site=1"},
        {"http://a/" + std::string(600, 'z'), "http://a/" + std::string(502, 'z')},
        {"file:///c:/secret.txt\n", kDefaultHiscoreAddress},
        {"\\\\share\\hs\n", kDefaultHiscoreAddress},
        {"", kDefaultHiscoreAddress},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.substr(0, 40));
        // Written before the client exists, because the address is read during construction.
        Put("hiscoreserver.txt", c.content);
        TQvHiscores client(false);
        EXPECT_EQ(c.address, client.GetPrivate().serverAddress.CStr());
    }
}

TEST_F(HiscoresTest, RequestAddressesKeepTheParameterOrder) {
    Put("hiscoreserver.txt", "http://127.0.0.1/hs.php\n");
    auto client = Make(false);
    client->RequestCategoryInformation();
    // The request's "ver" is 1.0 although the version setting is 1.2; the setting appears in the
    // score record instead.
    EXPECT_EQ("http://127.0.0.1/hs.php?lang=en&ver=1.0&action=tables&game=velmora", Url(*client));
    EXPECT_EQ(kPendingCategories, client->GetPrivate().pending);

    // The second request is made without waiting for the first; the address and the pending kind
    // both switch to the new one.
    client->RequestScores(0);  // no categories yet: no "table"
    EXPECT_EQ("http://127.0.0.1/hs.php?lang=en&ver=1.0&action=get&game=velmora&type=story&numScores=500",
              Url(*client));
    EXPECT_EQ(kPendingScores, client->GetPrivate().pending);

    // Feeding the parser directly gives the client two categories, so index 1 now stands for table
    // "t2".
    ASSERT_TRUE(client->ParseTables(
        "<hiscore><tables><table table=\"t 1\" name=\"Daily\"/><table table=\"t2\" name=\"All\"/></tables></hiscore>"));
    client->SetPlayerInfo(kHiscoreLanguage, "de");
    client->RequestScores(1);
    EXPECT_EQ("http://127.0.0.1/hs.php?lang=de&ver=1.0&action=get&game=velmora&type=story&table=t2&numScores=500",
              Url(*client));
    // Two categories make 2 the first index past the end. Like -1 it leaves the table out instead
    // of failing.
    client->RequestScores(2);
    EXPECT_EQ(std::string::npos, Url(*client).find("table="));
    client->RequestScores(-1);
    EXPECT_EQ(std::string::npos, Url(*client).find("table="));
}

TEST_F(HiscoresTest, AnAddressWithAQueryGetsItsParametersAfterAnAmpersand) {
    // The file's address already contains "?", so a second one would spoil the query.
    Put("hiscoreserver.txt", "http://127.0.0.1/hs.php?site=7\n");
    auto client = Make(false);
    client->RequestCategoryInformation();
    EXPECT_EQ("http://127.0.0.1/hs.php?site=7&lang=en&ver=1.0&action=tables&game=velmora", Url(*client));
}

TEST_F(HiscoresTest, ScoreSubmissionSendsTheEncipheredRecordByteForByte) {
    struct Case {
        const char* name;
        const char* username;
        const char* password;
        const char* serverData;
        std::string expectedTail;  // after the guid line
        const char* usernameField;
    };
    // The password line is left out when the password is empty, and the name line too when both
    // are null. Medal text goes inside the score element as it is, directly followed by the end
    // tag, while a record without medals ends with a line break. The kept username is filled only
    // where a password was given.
    const Case cases[] = {
        {"with a password", "ada99", "s3cret", "",
         "    name=\"ada99\"\n    password=\"s3cret\"\n    type=\"story\"\n    game=\"velmora\"\n"
         "    score=\"1234\"\n    data=\"gold=5\"\n    ver=\"1.2\">\n</score>\n",
         "ada99"},
        {"without a password", "ada99", "", "",
         "    name=\"ada99\"\n    type=\"story\"\n    game=\"velmora\"\n"
         "    score=\"1234\"\n    data=\"gold=5\"\n    ver=\"1.2\">\n</score>\n",
         ""},
        {"anonymous", nullptr, nullptr, "",
         "    type=\"story\"\n    game=\"velmora\"\n"
         "    score=\"1234\"\n    data=\"gold=5\"\n    ver=\"1.2\">\n</score>\n",
         ""},
        {"with medals", "ada99", "pw", "<medal name='m1' per='game'/>",
         "    name=\"ada99\"\n    password=\"pw\"\n    type=\"story\"\n    game=\"velmora\"\n"
         "    score=\"1234\"\n    data=\"gold=5\"\n    ver=\"1.2\">\n<medal name='m1' per='game'/></score>",
         "ada99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto client = Make(false);
        client->AddLocalScore(1234, true, "gold=5", c.serverData);
        // The id is made by the client, so the test reads it from the record and puts it into the
        // expected text.
        const std::string id = client->FindLocalTable("story")->records[0].id.CStr();
        ASSERT_EQ(32u, id.size());
        ASSERT_TRUE(client->SubmitScore(c.username, c.password, false));
        auto query = Query(Url(*client));
        // Here "game" comes before "action", the reverse of the category request.
        EXPECT_EQ("lang,ver,game,action,score", Names(query));
        EXPECT_EQ("submit", Value(query, "action"));
        // The whole deciphered text is compared, so line breaks, indentation and attribute order
        // are all part of the format.
        EXPECT_EQ("<?xml version=\"1.0\"?>\n<score\n    guid=\"" + id + "\"\n" + c.expectedTail,
                  Decipher(Value(query, "score")));
        EXPECT_STREQ(c.usernameField, client->GetPrivate().username.CStr());
    }
}

TEST_F(HiscoresTest, MedalSubmissionSendsTheEncipheredList) {
    auto client = Make(false);
    // Each of the three texts is required; one null is enough to refuse the submission.
    EXPECT_FALSE(client->SubmitMedals(nullptr, "u", "p", false));
    EXPECT_FALSE(client->SubmitMedals("<m/>", nullptr, "p", false));
    EXPECT_FALSE(client->SubmitMedals("<m/>", "u", nullptr, false));
    const char* medals = "<medal name='first' per='game'/><medal name='rich' per='game'/>";
    ASSERT_TRUE(client->SubmitMedals(medals, "ada99", "pw", true));
    auto query = Query(Url(*client));
    EXPECT_EQ("lang,ver,game,action,medals", Names(query));
    EXPECT_EQ("medals", Value(query, "action"));
    EXPECT_EQ(std::string("<?xml version=\"1.0\"?>\n<medals\n    name=\"ada99\"\n    password=\"pw\"\n"
                          "    game=\"velmora\">\n") + medals + "</medals>",
              Decipher(Value(query, "medals")));
    str user, pass;
    // The account was handed over only through SubmitMedals with its last argument true, so
    // finding it here shows that the call remembered it.
    ASSERT_TRUE(client->GetAccount(&user, &pass));
    EXPECT_STREQ("ada99", user.CStr());
    EXPECT_STREQ("pw", pass.CStr());
}

TEST_F(HiscoresTest, NothingToSubmitSendsNothing) {
    auto client = Make(false);
    // There is no local table yet, so there is no record to send.
    EXPECT_FALSE(client->SubmitScore("u", "p", true));
    client->AddLocalScore(10, true, "", "");
    // The only record is marked as sent, which leaves nothing to submit although the table exists.
    client->FindLocalTable("story")->records[0].submitted = true;
    EXPECT_FALSE(client->SubmitScore("u", "p", true));
    // No address was built by either call.
    EXPECT_STREQ("", client->GetPrivate().http->GetUrl().CStr());
    // The refused calls asked to remember the account, yet none was kept.
    EXPECT_FALSE(client->GetAccount(nullptr, nullptr));
}

TEST_F(HiscoresTest, ReplyParsers) {
    auto client = Make(false);
    EXPECT_TRUE(client->ParseReply("<hiscore/>"));
    // Text that is no XML and well-formed XML with another root are both refused, each with one
    // parsing error in the log.
    EXPECT_FALSE(client->ParseReply("not xml at all"));
    EXPECT_FALSE(client->ParseReply("<html><body>502 Bad Gateway</body></html>"));
    // A well-formed reply still counts as failed if it carries a message. The entity is decoded
    // before the text is kept.
    EXPECT_FALSE(client->ParseReply("<hiscore><message>Name taken &amp; more</message></hiscore>"));
    EXPECT_STREQ("Name taken & more", client->GetPrivate().message.CStr());
    EXPECT_FALSE(client->ParseReply("<hiscore><protocolError>bad ver</protocolError></hiscore>"));
    // A protocol error goes to the log only, and the message from the reply before must not
    // linger.
    EXPECT_STREQ("", client->GetPrivate().message.CStr());
    // A line break in the service's text cannot start a log line of its own;
    // the message keeps it for the screen.
    EXPECT_FALSE(client->ParseReply("<hiscore><message>Hi&#10;FAKE: line</message></hiscore>"));
    EXPECT_STREQ("Hi\nFAKE: line", client->GetPrivate().message.CStr());
    EXPECT_FALSE(client->ParseReply("<hiscore><protocolError>\"a\r\nb\"</protocolError></hiscore>"));
    // One line for each refused reply, in order. In the log a line feed becomes a space, and CR
    // with LF becomes two; the quotes around the protocol error are gone.
    EXPECT_EQ("HiScore XML parsing error!\nHiScore XML parsing error!\n"
              "HiScore User Message: Name taken & more\nHiScore Protocol Error: bad ver\n"
              "HiScore User Message: Hi FAKE: line\nHiScore Protocol Error: a  b\n",
              LogText());

    EXPECT_FALSE(client->ParseTables("<hiscore/>"));
    // The unknown element between the tables is skipped and does not use up an index.
    EXPECT_TRUE(client->ParseTables(
        "<hiscore><tables><table table=\"a\" name=\"A\"/><note/><table table=\"b\" name=\"B\"/></tables></hiscore>"));
    ASSERT_EQ(2, client->GetCategoryCount());
    char name[8];
    EXPECT_TRUE(client->GetCategoryName(1, name, sizeof(name)));
    EXPECT_STREQ("B", name);
    // Indexes run from 0 to 1 here, so 2 is refused; a null buffer is refused even for a valid
    // index.
    EXPECT_FALSE(client->GetCategoryName(2, name, sizeof(name)));
    EXPECT_FALSE(client->GetCategoryName(0, nullptr, 8));

    ASSERT_TRUE(client->ParseScores(
        "<hiscore><scores>"
        "<score rank=\"1\" score=\"900\" name=\"zed\" data=\"d1\" ver=\"1.0\" guid=\"g1\" anonymous=\"true\"/>"
        "<comment>ignored</comment>"
        "<score rank=\"x\" score=\"800\" name=\"Ada\" guid=\"g2\" anonymous=\"TRUE\" account=\"true\"/>"
        "<other/>"
        "<score rank=\"3\" score=\"-5\" name=\"bo\" account=\"true\"/>"
        "</scores></hiscore>"));
    // The comment and the unknown element are not counted, leaving three rows from five elements.
    ASSERT_EQ(3, client->GetScoreCount(false));
    // The rows at 1 and 2 both carry account="true"; index 1 is the one that holds.
    EXPECT_EQ(1, client->GetPrivate().ownIndex);
    int32_t rank = -1, score = -1;
    bool anonymous = false;
    // Four bytes are just enough for "zed" or "Ada" with the NUL.
    char player[4], data[8];
    ASSERT_TRUE(client->GetScore(false, 0, &rank, player, sizeof(player), &anonymous, &score, data, sizeof(data)));
    EXPECT_EQ(1, rank);
    EXPECT_EQ(900, score);
    EXPECT_STREQ("zed", player);
    EXPECT_TRUE(anonymous);
    EXPECT_STREQ("d1", data);
    // The game data may be left out by passing null with size 0.
    ASSERT_TRUE(client->GetScore(false, 1, &rank, player, sizeof(player), &anonymous, &score, nullptr, 0));
    EXPECT_EQ(0, rank);  // no number
    EXPECT_STREQ("Ada", player);
    EXPECT_FALSE(anonymous);  // only exactly "true"
    // Index 3 is one past the last row, so the call fails even with no output asked for.
    EXPECT_FALSE(client->GetScore(false, 3, nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0));
    // The client has no local score to match by id, so the row marked as the account's own
    // supplies the answer.
    EXPECT_TRUE(client->GetPlayerScore(1, &score, &rank, data, sizeof(data)));
    EXPECT_EQ(800, score);
    EXPECT_EQ(1, client->FindPlayerServerEntry());

    // A reply without a score list also empties the old list and the own index, so no stale rows
    // remain after a failed parse.
    EXPECT_FALSE(client->ParseScores("<hiscore><tables/></hiscore>"));
    EXPECT_EQ(0, client->GetScoreCount(false));
    EXPECT_EQ(-1, client->GetPrivate().ownIndex);
}

TEST_F(HiscoresTest, PlayerScoreOnTheServerListByNameAndId) {
    auto client = Make(false);
    // The local record supplies the id that the server list is searched for.
    client->AddLocalScore(700, true, "mine", "");
    const std::string id = client->FindLocalTable("story")->records[0].id.CStr();
    // The first row has the right name but another id, so a match by name alone would wrongly give
    // 900.
    std::string list = "<hiscore><scores>"
                       "<score rank=\"1\" score=\"900\" name=\"Ada\" guid=\"other\"/>"
                       "<score rank=\"2\" score=\"700\" name=\"Ada\" guid=\"" + id + "\" data=\"srv\"/>"
                       "</scores></hiscore>";
    ASSERT_TRUE(client->ParseScores(list.c_str()));
    int32_t score = 0, rank = 0;
    char data[8];
    ASSERT_TRUE(client->GetPlayerScore(1, &score, &rank, data, sizeof(data)));
    EXPECT_EQ(700, score);
    // Rank 2 comes from the row's attribute, while the entry below is 1 because it is a position
    // counted from 0.
    EXPECT_EQ(2, rank);
    EXPECT_STREQ("srv", data);
    EXPECT_EQ(1, client->FindPlayerServerEntry());
    // A tie ahead: the rank repeats, the entry is the third of the list.
    list = "<hiscore><scores>"
           "<score rank=\"1\" score=\"900\" name=\"Ada\" guid=\"other\"/>"
           "<score rank=\"2\" score=\"700\" name=\"Bo\" guid=\"" + id + "\"/>"
           "<score rank=\"2\" score=\"700\" name=\"Ada\" guid=\"" + id + "\"/>"
           "</scores></hiscore>";
    ASSERT_TRUE(client->ParseScores(list.c_str()));
    ASSERT_TRUE(client->GetPlayerScore(1, &score, &rank, data, sizeof(data)));
    // The second row has the right id but the name "Bo", so it is passed over. The third row
    // matches both: rank 2 at position 2.
    EXPECT_EQ(2, rank);
    EXPECT_EQ(2, client->FindPlayerServerEntry());
    // A remembered account's name is looked for instead of the player's.
    client->SetAccount("acct", "pw");
    // No row is called "acct", so the search fails although the player's own name and id are still
    // in the list.
    EXPECT_FALSE(client->GetPlayerScore(1, &score, &rank, data, sizeof(data)));
    EXPECT_EQ(-1, client->FindPlayerServerEntry());
    // The local entry itself.
    ASSERT_TRUE(client->GetPlayerScore(0, &score, &rank, data, sizeof(data)));
    EXPECT_EQ(700, score);
    EXPECT_STREQ("mine", data);
    // Any other list number such as 2 is refused.
    EXPECT_FALSE(client->GetPlayerScore(2, &score, &rank, data, sizeof(data)));
}

TEST_F(HiscoresTest, UpdateWithoutAnswerGivesTheErrorTexts) {
    auto client = Make(false);
    client->RequestCategoryInformation();  // the default service is not reached here
    char buffer[80];
    // The host check refuses the address, so the request ends with the connect error.
    EXPECT_EQ(kHiscoreFailed, Poll(*client, buffer, sizeof(buffer)));
    EXPECT_STREQ(kHiscoreConnectError, buffer);
    char small[7] = "xxxxxx";
    // The result stays available, so Update can be called again. Size 5 leaves room for four
    // characters and the NUL.
    EXPECT_EQ(kHiscoreFailed, client->Update(small, 5, nullptr));
    EXPECT_STREQ("Unab", small);
    // A null buffer or size 0 still returns the answer but writes no text.
    EXPECT_EQ(kHiscoreFailed, client->Update(nullptr, 10, nullptr));
    char untouched[4] = "abc";
    EXPECT_EQ(kHiscoreFailed, client->Update(untouched, 0, nullptr));
    EXPECT_STREQ("abc", untouched);

    // The file is in place before the next client is made. It sets both the language and the text
    // shown when no answer comes.
    Put("hiscore.xml", "<hiscore><language>fr</language><defaulterror>Serveur absent</defaulterror></hiscore>");
    auto french = Make(false);
    french->SetPlayerInfo(kHiscoreLanguage, "de");  // locked by the file
    EXPECT_STREQ("fr", french->GetPrivate().language.CStr());
    french->RequestCategoryInformation();
    EXPECT_EQ(kHiscoreFailed, Poll(*french, buffer, sizeof(buffer)));
    EXPECT_STREQ("Serveur absent", buffer);
}

TEST_F(HiscoresTest, LocalRankingBestOnlyAndTheCap) {
    auto client = Make(false);
    const char* players[] = {"p1", "p2", "p3", "p4"};
    const int scores[] = {100, 90, 90, 80};
    for (int i = 0; i < 4; ++i) {
        client->SetPlayerInfo(kHiscorePlayerName, players[i]);
        client->AddLocalScore(scores[i], true, "", "");
    }
    EXPECT_EQ((std::vector<int>{100, 90, 90, 80}), Scores(*client, "story"));
    // Equal scores share a rank and the next lower one skips ahead: 100, 90, 90, 80 rank 1, 2, 2,
    // 4.
    EXPECT_EQ((std::vector<int>{1, 2, 2, 4}), Ranks(*client, "story"));
    client->SetPlayerInfo(kHiscorePlayerName, "p5");
    client->AddLocalScore(90, true, "new", "");
    EXPECT_EQ((std::vector<int>{100, 90, 90, 90, 80}), Scores(*client, "story"));
    EXPECT_EQ((std::vector<int>{1, 2, 2, 2, 5}), Ranks(*client, "story"));
    // A new score goes behind those it equals, so the third 90 lands at index 3 and pushes the 80
    // to rank 5.
    EXPECT_STREQ("p5", client->FindLocalTable("story")->records[3].name.CStr());

    // bestOnly: lower or equal changes nothing; higher moves the entry, same id.
    client->SetPlayerInfo(kHiscorePlayerName, "p4");
    // Held as its own value, since the record is about to change position in the table.
    const str id = client->FindLocalTable("story")->records[4].id;
    client->AddLocalScore(80, true, "", "");
    client->AddLocalScore(10, true, "", "");
    EXPECT_EQ((std::vector<int>{100, 90, 90, 90, 80}), Scores(*client, "story"));
    client->AddLocalScore(95, true, "", "");
    // The 80 at index 4 becomes 95 and moves up to index 1. The table still has five records, so
    // the old entry was replaced and not added to.
    EXPECT_EQ((std::vector<int>{100, 95, 90, 90, 90}), Scores(*client, "story"));
    EXPECT_EQ((std::vector<int>{1, 2, 3, 3, 3}), Ranks(*client, "story"));
    EXPECT_EQ(id, client->FindLocalTable("story")->records[1].id);
    // Without bestOnly a player may hold several entries.
    client->AddLocalScore(95, false, "", "");
    // GetScoreCount(true) counts the table of the current game type, which is still "story".
    EXPECT_EQ(6, client->GetScoreCount(true));

    // The cap: 500 records; a lower 501st is dropped, a higher one pushes the
    // lowest out.
    client->SetPlayerInfo(kHiscoreGameType, "capped");
    // Fills the table with 1000 to 1499, each score higher than the one before and so inserted at
    // the front.
    for (int i = 0; i < kMaxLocalScores; ++i) client->AddLocalScore(1000 + i, false, "", "");
    EXPECT_EQ(kMaxLocalScores, client->GetScoreCount(true));
    client->AddLocalScore(999, false, "", "");
    // 999 would be the lowest of 501, so it is dropped and 1000 stays last.
    EXPECT_EQ(1000, Scores(*client, "capped").back());
    client->AddLocalScore(5000, false, "", "");
    EXPECT_EQ(kMaxLocalScores, client->GetScoreCount(true));
    EXPECT_EQ(5000, Scores(*client, "capped").front());
    // 5000 goes in at the front and pushes out 1000, which makes 1001 the lowest.
    EXPECT_EQ(1001, Scores(*client, "capped").back());
    // All scores in this table differ, so the last rank equals the number of records.
    EXPECT_EQ(kMaxLocalScores, Ranks(*client, "capped").back());
}

TEST_F(HiscoresTest, FindUnsubmittedScoreSkipsSubmittedEntries) {
    auto client = Make(false);
    client->AddLocalScore(50, false, "a", "");
    client->AddLocalScore(40, false, "b", "");
    HiscoreTable* table = client->FindLocalTable("story");
    // Marks the best entry as sent, so the search has to go on to the 40 with data "b".
    table->records[0].submitted = true;
    HiscoreRecord* found = client->FindUnsubmittedScore(table, "Ada");
    ASSERT_NE(nullptr, found);
    EXPECT_STREQ("b", found->gameData.CStr());
    // A missing table or name gives null instead of a crash, and the name must match in upper and
    // lower case.
    EXPECT_EQ(nullptr, client->FindUnsubmittedScore(nullptr, "Ada"));
    EXPECT_EQ(nullptr, client->FindUnsubmittedScore(table, nullptr));
    EXPECT_EQ(nullptr, client->FindUnsubmittedScore(table, "ada"));
}

TEST_F(HiscoresTest, PersistentStoreRoundTripWithoutPasswords) {
    {
        auto client = Make(true);
        client->AddLocalScore(300, true, "g<&>\"data", "<medal name='x'/>");
        client->SetPlayerInfo(kHiscoreGameType, "sandbox");
        client->AddLocalScore(42, true, "", "");
        client->SetAccount("ada99", "s3cret");
        // Setting the flag directly changes memory only; the SetAccount call below is what writes
        // it to the file.
        client->FindLocalTable("sandbox")->records[0].submitted = true;
        client->SetAccount("ada99", "s3cret");  // saves again with the flag
    }
    // Read after the block has ended, so the writing client is already gone.
    const std::string raw = Get("user/hiscore.dat");
    ASSERT_GT(raw.size(), 16u);
    // The cipher works in blocks of 8 bytes, so the whole file is a multiple of 8.
    EXPECT_EQ(0u, raw.size() % 8);
    EXPECT_EQ(std::string::npos, raw.find("ada99"));  // enciphered

    // A client made with persistent false still loads an existing store; the flag only stops it
    // from writing.
    auto again = Make(false, "Ada", "story");
    // The count covers "story" alone, although "sandbox" was loaded as well.
    ASSERT_EQ(1, again->GetScoreCount(true));
    const HiscoreRecord& r = again->FindLocalTable("story")->records[0];
    EXPECT_EQ(300, r.score);
    EXPECT_EQ(1, r.rank);
    // The data contains XML's special characters, so this fails if they are not escaped on writing
    // or not restored on reading.
    EXPECT_STREQ("g<&>\"data", r.gameData.CStr());
    EXPECT_STREQ("<medal name='x'/>", r.serverData.CStr());
    EXPECT_STREQ("1.2", r.version.CStr());
    EXPECT_EQ(32, r.id.Length());
    EXPECT_FALSE(r.submitted);
    EXPECT_TRUE(again->FindLocalTable("sandbox")->records[0].submitted);
    str user, pass;
    ASSERT_TRUE(again->GetAccount(&user, &pass));
    EXPECT_STREQ("ada99", user.CStr());
    // GetAccount succeeds on the name alone, with an empty password.
    EXPECT_STREQ("", pass.CStr());  // never written
}

// A store file made the documented way, so a password written by an older
// program is still read.
std::string MakeStoreFile(const std::string& xml) {
    TBlowfish cipher(kKey);
    // The size + 1 puts the closing NUL into the enciphered text.
    std::vector<uint8_t> body =
        cipher.EncryptBuffer(reinterpret_cast<const uint8_t*>(xml.c_str()), static_cast<int32_t>(xml.size() + 1));
    // The checksum covers the enciphered bytes, so it has to be taken after the encryption, not
    // from the XML.
    uint32_t sum = HiscoreChecksum(body.data(), static_cast<int32_t>(body.size()));
    // Stored lowest byte first, whatever the byte order of the machine.
    uint8_t sumBytes[4] = {uint8_t(sum), uint8_t(sum >> 8), uint8_t(sum >> 16), uint8_t(sum >> 24)};
    std::vector<uint8_t> tail = cipher.EncryptBuffer(sumBytes, 4);
    EXPECT_EQ(8u, tail.size());
    // Padding adds at least one byte, so a full last block gets another one: 15 characters and the
    // NUL are 16 bytes and become 24. The four checksum bytes become 8 in the same way.
    EXPECT_EQ((xml.size() + 1) / 8 * 8 + 8, body.size());
    return std::string(body.begin(), body.end()) + std::string(tail.begin(), tail.end());
}

TEST_F(HiscoresTest, StoreFileIsReadAsWrittenAndDamageLoadsNothing) {
    // The text holds cases for the reader: an unknown element between rows, a score that is no
    // number, a submit value of 2 and a table without rows.
    const std::string xml =
        "<?xml version=\"1.0\"?>\n<user player=\"Ada\" name=\"old\" pass=\"kept\"/>"
        "<score name=\"story\"><row rank=\"1\" score=\"77\" submit=\"0\" guid=\"abc\" name=\"Ada\"/>"
        "<junk/><row rank=\"2\" score=\"x\" submit=\"2\" name=\"Bo\"/></score>"
        "<score name=\"empty\"></score>";
    const std::string good = MakeStoreFile(xml);
    struct Case {
        const char* name;
        std::string file;
        bool loads;
        bool logsMismatch;
    };
    std::string flippedBody = good;
    // One changed bit in the first block, which the checksum has to notice.
    flippedBody[3] ^= 0x01;
    std::string flippedSum = good;
    // The last 8 bytes are the enciphered checksum, so this change leaves the text itself intact.
    flippedSum[flippedSum.size() - 2] ^= 0x40;
    // The two short files load nothing and log no mismatch, as they are too small to hold both a
    // text and a checksum.
    const Case cases[] = {
        {"intact", good, true, false},
        {"flipped byte in the text", flippedBody, false, true},
        {"flipped byte in the checksum", flippedSum, false, true},
        {"8 bytes", good.substr(0, 8), false, false},
        {"empty", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put("user/hiscore.dat", c.file);
        // The log is detached, deleted and attached again, so LogText below holds only this case's
        // lines.
        SetLogFolder(nullptr);
        std::filesystem::remove("log/logfile.txt");
        SetLogFolder("log");
        auto client = Make(false);
        str user, pass;
        // The account comes from the same file, so it must be missing whenever the scores are.
        EXPECT_EQ(c.loads, client->GetAccount(&user, &pass));
        EXPECT_EQ(c.loads ? 2 : 0, client->GetScoreCount(true));
        // A table without rows is not created, even from the intact file.
        EXPECT_EQ(nullptr, client->FindLocalTable("empty"));
        if (c.loads) {
            EXPECT_STREQ("kept", pass.CStr());
            const HiscoreTable* t = client->FindLocalTable("story");
            // The score "x" is read as 0 and the row is kept.
            EXPECT_EQ(0, t->records[1].score);
            // Submit is 2 in this row, so a value other than 0 counts as sent and not just 1.
            EXPECT_TRUE(t->records[1].submitted);
            EXPECT_STREQ("abc", t->records[0].id.CStr());
        }
        EXPECT_EQ(c.logsMismatch ? "HiScores: Checksum did not match! Ignoring saved score data.\n" : "",
                  LogText());
        // Reading never rewrites the file.
        EXPECT_EQ(c.file, Get("user/hiscore.dat"));
    }
}

TEST_F(HiscoresTest, NonPersistentClientNeverWritesTheStore) {
    auto client = Make(false);
    // A new score, a new account and a cleared account are the three changes tried, and none may
    // create the file.
    client->AddLocalScore(10, true, "", "");
    client->SetAccount("u", "p");
    client->SetAccount("", "");
    EXPECT_FALSE(Exists("user/hiscore.dat"));
}

}  // namespace
