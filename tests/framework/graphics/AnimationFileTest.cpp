// The animation file readers: XML with inherited frame fields, the ".anm"
// records in versions 1 and 2, damaged ".anm" files, the generated script
// and how a name finds its file.
#include "framework/graphics/AnimationFile.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/core/TRect.h"
#include "framework/core/files/FileSystem.h"
#include "framework/core/files/TXmlNode.h"
#include "tests/framework/graphics/AnmWriter.h"
#include "tests/framework/graphics/ImageFixtures.h"

namespace {

imagefix::Bytes Text(const std::string& s) { return imagefix::Bytes(s.begin(), s.end()); }

bool ReadXmlText(const char* text, TAnimationRecord& out) {
    TXmlNode document;
    EXPECT_TRUE(document.LoadFromString(text));
    return ReadAnimationXml(document, out);
}

bool ReadAnm(const anmtest::Bytes& bytes, TAnimationRecord& out) {
    return ReadAnimationAnm(bytes.data(), bytes.size(), out);
}

const char kWalkXml[] =
    "<sequence name=\"walk\" source=\"walk*.png\">"
    " <img regx=\"32.000000\" regy=\"16.9\" w=\"128\" h=\"64\" name=\"walk.png\" mask=\"walkm.jpg\"/>"
    " <framelist>"
    "  <frame name=\"a\" x=\"0\" y=\"0\" w=\"40\" h=\"30\" regx=\"15\" regy=\"20\""
    "   xform=\"2 0 0 2 5 6\" alpha=\"0.5\">"
    "   <anchor name=\"hand\" x=\"3\" y=\"4\"/><anchor name=\"foot\" x=\"5\" y=\"6\"/>"
    "  </frame>"
    "  <note/>"
    "  <frame name=\"b\" x=\"40\" y=\"0\" w=\"44\" h=\"28\"/>"
    "  <frame name=\"c\" x=\"84\" y=\"0\" w=\"20\" h=\"36\" regx=\"1\" regy=\"2\" xform=\"1 0 0 1 0 0\"/>"
    " </framelist>"
    " <script luascript=\"function DoAnim() frames{3,2,1} end\"/>"
    "</sequence>";

TEST(AnimationFileTest, XmlFramesInheritRegistrationAndTransformFromThePreviousFrame) {
    TAnimationRecord r;
    ASSERT_TRUE(ReadXmlText(kWalkXml, r));
    EXPECT_EQ("walk", std::string(r.sequenceName.CStr()));
    EXPECT_EQ("walk*.png", std::string(r.source.CStr()));
    EXPECT_EQ(32, r.sheetRegX);  // "32.000000": leading digits
    EXPECT_EQ(16, r.sheetRegY);
    EXPECT_EQ(128, r.sheetWidth);
    EXPECT_EQ("walk.png", std::string(r.imageName.CStr()));
    EXPECT_EQ("walkm.jpg", std::string(r.maskName.CStr()));
    ASSERT_EQ(3, r.GetFrameCount());  // <note/> is skipped
    const TAnimationFrame& a = r.frames[0];
    const TAnimationFrame& b = r.frames[1];
    const TAnimationFrame& c = r.frames[2];
    EXPECT_EQ(0.5f, a.alpha);
    ASSERT_EQ(2u, a.anchors.size());
    EXPECT_EQ("foot", std::string(a.anchors[1].name.CStr()));
    EXPECT_EQ(5, a.anchors[1].x);
    // b gives neither registration nor transform: a's are copied.
    EXPECT_EQ(15, b.regX);
    EXPECT_EQ(20, b.regY);
    ASSERT_TRUE(b.HasTransform());
    const float expected[6] = {2, 0, 0, 2, 5, 6};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(expected[i], b.transform[i]) << i;
    EXPECT_EQ(1.0f, b.alpha);  // alpha is not inherited
    EXPECT_TRUE(b.anchors.empty());
    EXPECT_EQ(1, c.regX);
    EXPECT_EQ(1.0f, c.transform[0]);
    EXPECT_EQ(44, r.maxWidth);
    EXPECT_EQ(36, r.maxHeight);
    EXPECT_EQ("function DoAnim() frames{3,2,1} end", std::string(r.script.CStr()));
}

TEST(AnimationFileTest, TheFirstXmlFrameWithoutFieldsHasNoTransformAndRegistrationZero) {
    TAnimationRecord r;
    ASSERT_TRUE(ReadXmlText("<sequence><img name=\"s.png\"/><framelist>"
                            "<frame w=\"4\" h=\"4\"/><frame w=\"4\" h=\"4\" xform=\"1 2 3\"/>"
                            "</framelist><script>pause(5)</script></sequence>",
                            r));
    ASSERT_EQ(2, r.GetFrameCount());
    EXPECT_FALSE(r.frames[0].HasTransform());
    EXPECT_EQ(0, r.frames[0].regX);
    // Fewer than six numbers: no transform at all.
    EXPECT_FALSE(r.frames[1].HasTransform());
    EXPECT_EQ("pause(5)", std::string(r.script.CStr()));  // the element's text
    EXPECT_EQ(0, r.sheetRegX);
}

TEST(AnimationFileTest, MissingXmlPartsFailButTheRestIsStillRead) {
    struct Case {
        const char* what;
        const char* xml;
        int frames;
        const char* image;
    };
    const Case cases[] = {
        {"no img", "<sequence><framelist><frame w=\"3\"/></framelist></sequence>", 1, ""},
        {"no framelist", "<sequence><img name=\"x.png\"/></sequence>", 0, "x.png"},
        {"empty framelist", "<sequence><img name=\"x.png\"/><framelist><f/></framelist></sequence>",
         0, "x.png"},
    };
    for (const Case& c : cases) {
        TAnimationRecord r;
        EXPECT_FALSE(ReadXmlText(c.xml, r)) << c.what;
        EXPECT_EQ(c.frames, r.GetFrameCount()) << c.what;
        EXPECT_EQ(std::string(c.image), r.imageName.CStr()) << c.what;
        // The script part is read (generated) in every case.
        EXPECT_EQ(MakeDefaultAnimationScript(c.frames), r.script) << c.what;
    }
    TAnimationRecord none;
    EXPECT_FALSE(ReadXmlText("<animation><img/></animation>", none));
    EXPECT_TRUE(none.script.IsEmpty());  // no sequence: nothing read
}

TEST(AnimationFileTest, GeneratedScriptListsEveryFrame) {
    EXPECT_EQ("function DoAnim()\n    delay(60);\nend\n",
              std::string(MakeDefaultAnimationScript(0).CStr()));
    EXPECT_EQ("function DoAnim()\n    delay(60);\n    frames{1,2,3};\nend\n",
              std::string(MakeDefaultAnimationScript(3).CStr()));
    std::string xml = "<sequence><img name=\"s.png\"/><framelist>";
    for (int i = 0; i < 20; ++i) xml += "<frame w=\"2\" h=\"2\"/>";
    xml += "</framelist></sequence>";
    TAnimationRecord r;
    ASSERT_TRUE(ReadXmlText(xml.c_str(), r));
    EXPECT_EQ("function DoAnim()\n    delay(60);\n"
              "    frames{1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20};\nend\n",
              std::string(r.script.CStr()));
}

anmtest::Anim TwoFrames(int32_t version) {
    anmtest::Anim a;
    a.version = version;
    a.regX = 7;
    a.regY = 8;
    a.width = 64;
    a.height = 32;
    a.mask = "mask.png";
    anmtest::Frame f;
    f.regX = 15;
    f.regY = 5;
    f.x = 2;
    f.y = 3;
    f.w = 40;
    f.h = 20;
    f.alpha = 0.25f;
    f.name = "first";
    f.anchors = {{"tip", 1, 2}, {"tail", -3, 4}};
    a.frames.push_back(f);
    f.transform[0] = 1.5f;
    f.transform[5] = -2.0f;
    f.w = 50;
    f.name = "second";
    f.anchors.clear();
    a.frames.push_back(f);
    return a;
}

TEST(AnimationFileTest, AnmVersionsOneAndTwo) {
    for (int32_t version : {1, 2}) {
        anmtest::Anim a = TwoFrames(version);
        a.hasScript = version == 2;
        a.script = "function DoAnim() end";
        TAnimationRecord r;
        ASSERT_TRUE(ReadAnm(anmtest::Write(a), r)) << version;
        EXPECT_EQ("seq", std::string(r.sequenceName.CStr()));
        EXPECT_EQ("src/*.png", std::string(r.source.CStr()));
        EXPECT_EQ(7, r.sheetRegX);
        EXPECT_EQ(32, r.sheetHeight);
        EXPECT_EQ("sheet.png", std::string(r.imageName.CStr())) << version;
        EXPECT_EQ("mask.png", std::string(r.maskName.CStr()));
        ASSERT_EQ(2, r.GetFrameCount());
        const TAnimationFrame& f = r.frames[0];
        EXPECT_EQ(15, f.regX);
        EXPECT_EQ(5, f.regY);
        EXPECT_EQ(TRect(2, 3, 42, 23), TRect(f.x, f.y, f.x + f.w, f.y + f.h));
        // Version 1 files carry no frame alpha.
        EXPECT_EQ(version == 1 ? 1.0f : 0.25f, f.alpha) << version;
        EXPECT_FALSE(f.HasTransform());
        ASSERT_EQ(2u, f.anchors.size());
        EXPECT_EQ(-3, f.anchors[1].x);
        EXPECT_EQ("tail", std::string(f.anchors[1].name.CStr()));
        EXPECT_EQ(1.5f, r.frames[1].transform[0]);
        EXPECT_EQ(-2.0f, r.frames[1].transform[5]);
        EXPECT_EQ(50, r.maxWidth);
        EXPECT_EQ(version == 2 ? std::string("function DoAnim() end")
                               : std::string(MakeDefaultAnimationScript(2).CStr()),
                  r.script.CStr());
    }
}

TEST(AnimationFileTest, AnmStringsEndAtAZeroByteAndNonPositiveLengthsAreEmpty) {
    anmtest::Anim a = TwoFrames(2);
    a.sequence = std::string("ab\0cd", 5);
    anmtest::Bytes bytes = anmtest::Write(a);
    // The source string's length becomes -5: an empty string of no bytes.
    size_t source = 12 + 4 + 5;
    anmtest::Bytes patched(bytes.begin(), bytes.begin() + static_cast<long>(source));
    anmtest::PutInt(patched, -5);
    patched.insert(patched.end(), bytes.begin() + static_cast<long>(source + 4 + a.source.size()),
                   bytes.end());
    TAnimationRecord r;
    ASSERT_TRUE(ReadAnm(patched, r));
    EXPECT_EQ("ab", std::string(r.sequenceName.CStr()));
    EXPECT_TRUE(r.source.IsEmpty());
    EXPECT_EQ(2, r.GetFrameCount());
}

TEST(AnimationFileTest, DamagedAnmFilesFailCleanly) {
    anmtest::Anim a = TwoFrames(2);
    a.hasScript = true;
    a.script = "function DoAnim() end";
    const anmtest::Bytes good = anmtest::Write(a);
    const size_t frms = anmtest::Find(good, "FRMS");
    const size_t count = frms + 4;
    // The first frame's anchor count: after 6 ints, alpha, 6 floats and the
    // name "first".
    const size_t anchors = count + 4 + 6 * 4 + 4 + 6 * 4 + 4 + 5;
    struct Case {
        const char* what;
        size_t offset;
        int32_t value;
    };
    const Case cases[] = {
        {"wrong ANIM", 0, 0x4D494E42},
        {"wrong IMGN", anmtest::Find(good, "IMGN"), 0},
        {"wrong FRMS", frms, 0x534D5246 + 1},
        {"negative frame count", count, -1},
        {"frame count beyond the bytes", count, 0x7FFFFFFF},
        {"one frame more than the file holds", count, 3},
        {"negative anchor count", anchors, -2},
        {"anchor count beyond the bytes", anchors, 0x10000000},
        {"name longer than the file", count + 4 + 6 * 4 + 4 + 6 * 4, 0x7FFFFFF0},
    };
    for (const Case& c : cases) {
        anmtest::Bytes bad = good;
        anmtest::PatchInt(bad, c.offset, c.value);
        TAnimationRecord r;
        EXPECT_FALSE(ReadAnm(bad, r)) << c.what;
    }
    // Every cut before the script block fails; so does every cut inside the
    // script's string.
    const size_t scrp = anmtest::Find(good, "SCRP");
    for (size_t n = 0; n < good.size(); ++n) {
        if (n >= scrp && n < scrp + 4) continue;  // a partial tag reads as no script
        anmtest::Bytes cut(good.begin(), good.begin() + static_cast<long>(n));
        TAnimationRecord r;
        EXPECT_FALSE(ReadAnm(cut, r)) << "cut at " << n;
    }
    TAnimationRecord r;
    EXPECT_TRUE(ReadAnm(anmtest::Bytes(good.begin(), good.begin() + static_cast<long>(scrp)), r));
    EXPECT_EQ(MakeDefaultAnimationScript(2), r.script);
}

// The frame cap holds for both formats; the file of half a million frames
// (6 KB packed, just under the XML reader's node limit) is refused without
// building its script.
TEST(AnimationFileTest, FramesBeyondTheCapFailTheRead) {
    struct Case {
        int32_t frames;
        bool ok;
    };
    const Case cases[] = {{kMaxAnimationFrames, true}, {kMaxAnimationFrames + 1, false}, {499990, false}};
    for (const Case& c : cases) {
        std::string xml = "<sequence><img name=\"s.png\"/><framelist>";
        for (int32_t i = 0; i < c.frames; ++i) xml += "<frame/>";
        xml += "</framelist></sequence>";
        TAnimationRecord fromXml;
        ASSERT_EQ(c.ok, ReadXmlText(xml.c_str(), fromXml)) << c.frames;

        if (c.frames > kMaxAnimationFrames + 1) continue;
        anmtest::Anim a;
        a.frames.resize(static_cast<size_t>(c.frames));
        TAnimationRecord fromAnm;
        ASSERT_EQ(c.ok, ReadAnm(anmtest::Write(a), fromAnm)) << c.frames;
        if (!c.ok) continue;
        const std::string tail = "," + std::to_string(c.frames) + "};\nend\n";
        for (const TAnimationRecord* r : {&fromXml, &fromAnm}) {
            EXPECT_EQ(c.frames, r->GetFrameCount());
            const std::string script = r->script.CStr();
            ASSERT_GT(script.size(), tail.size());
            EXPECT_EQ(tail, script.substr(script.size() - tail.size()));
        }
    }
}

class AnimationFileLookupTest : public ::testing::Test {
protected:
    void SetUp() override { ResetFileSystem(); }
    void TearDown() override { ResetFileSystem(); }
    imagefix::MemoryFiles files;
};

TEST_F(AnimationFileLookupTest, ANameFindsItsFileAndReadsItByExtension) {
    anmtest::Anim anm = TwoFrames(1);
    files.Add("anims/walk.xml", Text(kWalkXml));
    files.Add("anims/run.anm", anmtest::Write(anm));
    files.Add("anims/both.xml", Text(kWalkXml));
    files.Add("anims/both.anm", anmtest::Write(anm));
    files.Add("anims/upper.XML", Text(kWalkXml));
    files.Add("anims/plain.txt", Text(kWalkXml));
    files.Add("pack\\fly.anm", anmtest::Write(anm));
    struct Case {
        const char* name;
        bool ok;
        int frames;
        const char* folder;
    };
    const Case cases[] = {
        {"anims/walk", true, 3, "anims/"},
        {"anims/walk.xml", true, 3, "anims/"},
        {"anims/run", true, 2, "anims/"},
        {"anims/both", true, 3, "anims/"},  // ".xml" is tried before ".anm"
        {"anims/upper.XML", true, 3, "anims/"},
        {"pack\\fly.anm", true, 2, "pack\\"},
        {"anims/plain.txt", false, 0, ""},  // neither extension
        {"anims/missing", false, 0, ""},
    };
    for (const Case& c : cases) {
        TAnimationRecord r;
        EXPECT_EQ(c.ok, ReadAnimationFile(c.name, r)) << c.name;
        if (!c.ok) continue;
        EXPECT_EQ(c.frames, r.GetFrameCount()) << c.name;
        EXPECT_EQ(std::string(c.folder), r.folder.CStr()) << c.name;
    }
}

}  // namespace
