#include "framework/core/files/TXmlNode.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "framework/core/files/XmlReader.h"
#include "framework/core/files/ZxmlBlock.h"
#include "tests/framework/core/files/FileLayerFixture.h"

namespace {

// A compact picture of a tree: each child as name[attributes]{text}(children),
// siblings separated by spaces; quoted attribute values in double quotes.
std::string Dump(const TXmlNode& node) {
    std::string out;
    for (const TXmlNode* child : node.GetChildren()) {
        if (!out.empty()) out += " ";
        out += child->GetName().CStr();
        if (!child->GetAttributes().empty()) {
            out += "[";
            bool first = true;
            for (const TXmlNode::Attribute& a : child->GetAttributes()) {
                if (!first) out += ",";
                first = false;
                out += std::string(a.name.CStr()) + "=";
                out += a.quoted ? "\"" + std::string(a.value.CStr()) + "\"" : a.value.CStr();
            }
            out += "]";
        }
        if (!child->GetText().IsEmpty()) out += "{" + std::string(child->GetText().CStr()) + "}";
        if (!child->GetChildren().empty()) out += "(" + Dump(*child) + ")";
    }
    return out;
}

std::string Parse(const std::string& text) {
    TXmlNode root;
    root.LoadFromBuffer(text.data(), int32_t(text.size()));
    return Dump(root);
}

// A "ZXML" block of text, laid out field by field.
std::string Zxml(const std::string& text, uint32_t statedUnpacked, int32_t cutPacked = 0) {
    uLongf packedLength = compressBound(uLong(text.size()));
    std::vector<uint8_t> packed(packedLength);
    compress(packed.data(), &packedLength, reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()));
    packed.resize(packedLength - size_t(cutPacked));
    Bytes b;
    b.Text("ZXML").U32(uint32_t(packed.size())).U32(statedUnpacked).Raw(packed);
    return b;
}

TEST(TXmlReaderTest, TokenRulesAndTheirQuirks) {
    struct Case {
        const char* input;
        const char* tree;
    };
    const Case cases[] = {
        {"<a>  hello   world </a>", "a{hello world}"},
        {"<a x=1 y=\"two words\"/>", "a[x=1,y=\"two words\"]"},
        {"<a x=1 />text", "a[x=1]"},  // childless: the text belongs to the root
        {"<a/><b/>", "a b"},
        {"<a>&lt;b&gt;</a>", "a{<b>}"},
        {"<a>&#65;&#66;</a>", "a{AB}"},
        {"<a>&amp;&quot;&apos;&foo; &#6x5; &#66</a>", "a{&\"'&foo; \x06 &#66}"},
        {"<?xml version=\"1.0\"?><r/>", "?xml[version=\"1.0\"] r"},
        {"<!DOCTYPE html><r/>", "!DOCTYPE r"},
        {"<!-- a comment --><r/>", "!-- r"},
        {"<!--tight-->", "!--tight--"},
        {"<r><!-- a > b --></r>", "r{b -- >}(!--)"},  // a comment ends at its first '>'
        {"<r><a></b>text</r>", "r{text}(a)"},         // closing tags are not matched
        {"<r>a  \"b c\" =d</r>", "r{a b c = d}"},      // double quotes are lost
        {"<r>x=y</r>", "r{x = y}"},
        {"<r>\xC3=x</r>", "r{\xC3=x}"},               // a lead byte takes the next byte along
        {"<a x=\"\" y=>t</a>", "a[x=\"\"]{t}"},      // '>' ends the tag even after '='
        {"<a x==1>", "a[x=1]"},
        {"<a x=\"1\" / y=2>t</a>", "a[x=\"1\",y=2]{t}"},  // "/" is no longer pending
        {"<a ?>t", "a"},
        {"<r>&lt;x/&gt;</r>", "r{<x/>}"},
        {"<><a/></>", "(a)"},                          // an unnamed element
        {"<a>one<b>two</b>three</a>", "a{one three}(b{two})"},
        {"<a x=1", "a[x=1]"},                          // the input ends inside a tag
        {"<a>\"\"</a><b/>", "a"},                     // an empty token ends the content
        {"plain words", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Parse(c.input), c.tree) << c.input;
}

// "&#" takes everything up to the next ';' of the token, however far; with
// no ';' left the '&' stays as it is. (The decoder finds that ';' once per
// token, not once per "&#"; bench/reader_bench --hostile times 1.6 MB.)
TEST(TXmlReaderTest, NumericReferencesRunToTheNextSemicolon) {
    const std::string many(2000, '&');
    std::string hashes;
    for (int i = 0; i < 1000; ++i) hashes += "&#";
    struct Case {
        std::string input;
        std::string text;
    };
    const Case cases[] = {
        {"<a>" + hashes + "</a>", hashes},                      // no ';' at all
        {"<a>&#65&#66;x</a>", "Ax"},                             // digits stop at '&'
        {"<a>&#66;" + hashes + "</a>", "B" + hashes},            // ';' only before
        {"<a>" + hashes + "&#67;</a>", "\0"},                    // one reference to the ';'
        {"<a>&#72;&#105;" + many + "</a>", "Hi" + many},
    };
    for (const Case& c : cases) {
        TXmlNode root;
        root.LoadFromBuffer(c.input.data(), int32_t(c.input.size()));
        ASSERT_EQ(root.GetChildren().size(), 1u) << c.input.substr(0, 40);
        str text = root.GetChildren()[0]->GetText();
        EXPECT_EQ(std::string(text.CStr()), c.text == "\0" ? "" : c.text) << c.input.substr(0, 40);
    }
}

TEST(TXmlReaderTest, DeepNestingStopsQuietly) {
    std::string deep;
    for (int i = 0; i < 10000; ++i) deep += "<a>";
    TXmlNode root;
    root.LoadFromBuffer(deep.data(), int32_t(deep.size()));
    int depth = 0;
    const TXmlNode* node = &root;
    while (!node->GetChildren().empty()) {
        node = node->GetChildren()[0];
        ++depth;
    }
    EXPECT_EQ(depth, 257);  // 256 levels with content, one more childless
}

TEST(TXmlWriterTest, ExactLayout) {
    TXmlNode settings("Settings");
    settings.SetAttribute("LowMemoryVideo", "1");
    EXPECT_EQ(std::string(settings.ToString().CStr()),
              "<Settings\n    LowMemoryVideo=\"1\">\n</Settings>\n");

    TXmlNode root("r");
    root.SetAttribute("a", "x");
    root.SetAttribute("n", 42);
    root.SetAttribute("a", str("<&>"));  // replaced in place
    root.AddAttribute(str("raw"), str("v"), false);
    TXmlNode* child = root.AddChild("c");
    child->AppendText(str("t1"), 2);
    child->AppendText(str("t2"), 2);
    child->AddChild("d");
    EXPECT_EQ(std::string(root.ToString().CStr()),
              "<r\n"
              "    a=\"&lt;&amp;&gt;\"\n"
              "    n=\"42\"\n"
              "    raw=v>\n"
              "    <c>\n"
              "    t1 t2\n"
              "        <d>\n"
              "        </d>\n"
              "    </c>\n"
              "</r>\n");
}

TEST(TXmlWriterTest, EveryByteReadsBackUnchanged) {
    // Text keeps neither blanks nor a bare '=' (a word of its own); every
    // other byte survives in text, and every byte in a quoted attribute.
    std::string all;
    for (int c = 1; c < 256; ++c) {
        if (c != ' ' && c != '=') all += char(c);
    }
    TXmlNode root("r");
    root.SetAttribute("all", (all + " = ").c_str());
    root.AppendText(str(all.c_str()), int32_t(all.size()));
    TXmlNode* e9 = root.AddChild("e");
    e9->AppendText(str("\xE9"), 1);
    str text = root.ToString();
    EXPECT_NE(std::string(text.CStr()).find("    <e>\n    &#233;\n"), std::string::npos);

    TXmlNode back;
    back.LoadFromString(text.CStr());
    ASSERT_EQ(back.GetChildren().size(), 1u);
    const TXmlNode* r = back.GetChildren()[0];
    bool quoted = false;
    EXPECT_EQ(std::string(r->GetAttribute("all", &quoted).CStr()), all + " = ");
    EXPECT_TRUE(quoted);
    EXPECT_EQ(std::string(r->GetText().CStr()), all);
    EXPECT_EQ(std::string(r->FindChild("e")->GetText().CStr()), "\xE9");
}

TEST(TXmlNodeTest, IteratorsAndLookups) {
    TXmlNode root;
    root.LoadFromString("<r a=1 b=2 a=3><x/><y/><x/></r>");
    TXmlNode* r = root.FindChild("r");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(root.FindChild("R"), nullptr);
    EXPECT_EQ(r->GetAttribute("a"), str("1"));  // the first of duplicates
    EXPECT_EQ(r->GetAttribute("zz"), str());
    std::string seen;
    str name, value;
    r->BeginAttributes();
    while (r->NextAttribute(name, value)) seen += std::string(name.CStr()) + value.CStr();
    EXPECT_EQ(seen, "a1b2a3");
    seen.clear();
    TXmlNode* child = nullptr;
    r->BeginChildren();
    while (r->NextChild(name, child)) seen += name.CStr();
    EXPECT_EQ(seen, "xyx");
    EXPECT_FALSE(r->NextChild(name, child));
}

class TXmlFileTest : public FileLayerTest {};

TEST_F(TXmlFileTest, ZxmlAndPlainFilesGiveTheSameTree) {
    const std::string xml = "<settings>\r\n  <game>velmora</game>\r\n  <locale>en</locale>\r\n</settings>\r\n";
    Put("assets/plain.xml", xml);
    Put("assets/packed.xml", Zxml(xml, uint32_t(xml.size())));
    InitFileSystem();
    TXmlNode plain, packed, missing;
    plain.LoadFromFile("plain.xml");
    packed.LoadFromFile("PACKED.xml");
    missing.LoadFromFile("missing.xml");
    EXPECT_EQ(Dump(plain), "settings(game{velmora} locale{en})");
    EXPECT_EQ(Dump(packed), Dump(plain));
    EXPECT_EQ(Dump(missing), "");

    // The same block in memory. As NUL-terminated text only the bytes before
    // the first NUL are there, and the block does not inflate from them.
    std::string block = Zxml(xml, uint32_t(xml.size()));
    EXPECT_EQ(Parse(block), Dump(plain));
    ASSERT_NE(block.find('\0'), std::string::npos);
    TXmlNode fromString;
    fromString.LoadFromString(block.c_str());
    EXPECT_EQ(Dump(fromString), "");
}

TEST_F(TXmlFileTest, ReaderStreamsFromAFileAsFromMemory) {
    const std::string xml = "<r a=\"1\">\r\n  <b x=2/>text &amp; more\r\n</r>\r\n";
    Put("assets/stream.xml", xml);
    InitFileSystem();
    TGetCharFile file{str("stream.xml")};
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Get(), '<');
    EXPECT_EQ(file.Unget('<'), '<');
    EXPECT_EQ(file.Get(), '<');
    file.Rewind();
    TXmlNode streamed;
    ReadXml(file, &streamed);
    EXPECT_EQ(Dump(streamed), "r[a=\"1\"]{text & more}(b[x=2])");
    EXPECT_EQ(Dump(streamed), Parse(xml));
    TGetCharFile missing{str("missing.xml")};
    EXPECT_EQ(missing.Get(), -1);
    EXPECT_EQ(missing.Unget('x'), -1);
}

// A few kilobytes of "ZXML" can stand for millions of elements: the tree a
// document makes is bounded in elements and in bytes. A document past a bound
// is refused whole (logged), and the node keeps what it held before.
TEST_F(TXmlFileTest, DocumentsPastTheTreeBoundsAreRefused) {
    auto repeat = [](const std::string& unit, size_t count) {
        std::string out;
        out.reserve(unit.size() * count);
        for (size_t i = 0; i < count; ++i) out += unit;
        return out;
    };
    struct Case {
        const char* what;
        std::string text;
        bool bAccepted;
    };
    const Case cases[] = {
        {"elements at the bound", repeat("<a/>", size_t(kXmlMaxNodes)), true},
        {"one element more", repeat("<a/>", size_t(kXmlMaxNodes) + 1), false},
        {"bytes past the bound", repeat("<a b=c/>", size_t(kXmlMaxNodes) - 1), false},
    };
    for (const Case& c : cases) {
        SetLogFolder("log");
        std::string block = Zxml(c.text, uint32_t(c.text.size()));
        TXmlNode root;
        ASSERT_TRUE(root.LoadFromString("<kept x=1/>"));
        root.SetAttribute("y", "2");
        bool loaded = root.LoadFromBuffer(block.data(), int32_t(block.size()));
        EXPECT_EQ(loaded, c.bAccepted) << c.what;
        if (c.bAccepted) {
            EXPECT_EQ(root.GetChildren().size(), size_t(kXmlMaxNodes) + 1) << c.what;
            EXPECT_EQ(LogText(), "") << c.what;
        } else {
            EXPECT_EQ(Dump(root), "kept[x=1]") << c.what;
            EXPECT_EQ(root.GetAttributes().size(), 1u) << c.what;
            EXPECT_EQ(LogText(),
                      "ERROR: XML document (in memory) refused: more than 500000 elements or "
                      "67108864 bytes of tree\n")
                << c.what;
        }
    }
}

TEST(TZxmlTest, DamagedBlocksGiveNoNodes) {
    const std::string xml = "<a>text</a>";
    EXPECT_EQ(Parse(Zxml(xml, uint32_t(xml.size()))), "a{text}");
    EXPECT_EQ(Parse(Zxml(xml, uint32_t(xml.size()) + 10)), "a{text}");  // ends early: kept
    EXPECT_EQ(Parse(Zxml(xml, uint32_t(xml.size()) - 1)), "");   // would outgrow its size
    EXPECT_EQ(Parse(Zxml(xml, kZxmlMaxUnpackedSize + 1)), "");   // above the bound
    EXPECT_EQ(Parse(Zxml(xml, uint32_t(xml.size()), 3)), "");    // stream cut short
    std::string pastEnd = Zxml(xml, uint32_t(xml.size()));
    pastEnd[4] = char(pastEnd[4] + 1);                          // packed size past the end
    EXPECT_EQ(Parse(pastEnd), "");
    std::string garbage = Zxml(xml, uint32_t(xml.size()));
    garbage[14] = char(garbage[14] ^ 0x55);
    EXPECT_EQ(Parse(garbage), "");
    EXPECT_EQ(Parse("ZXML"), "");
}

}  // namespace
