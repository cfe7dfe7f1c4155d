#include "framework/graphics/AnimationFile.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/core/files/FileSystem.h"
#include "framework/core/files/TFile.h"
#include "framework/core/files/TXmlNode.h"

namespace {

const char kAnimTag[] = "ANIM";
const char kImageTag[] = "IMGN";
const char kFramesTag[] = "FRMS";
const char kScriptTag[] = "SCRP";

// The version whose image block carries four unused floats; later versions
// give each frame an alpha instead.
const int32_t kFirstVersion = 1;

// Smallest byte sizes of the variable parts of an ".anm" file, used to refuse
// counts that cannot fit in the bytes left before anything is allocated.
const size_t kMinFrameBytes = 6 * 4 + 6 * 4 + 4 + 4;  // ints, transform, name, anchors
const size_t kMinAnchorBytes = 3 * 4;                 // x, y, name length

// --- ".anm" ------------------------------------------------------------------

// A forward-only reader over the file image; every read checks the bytes left
// and a failed read leaves the reader failed.
class TAnmReader {
public:
    TAnmReader(const uint8_t* data, size_t size) : mData(data), mSize(size), mPos(0), mOk(true) {}

    bool Ok() const { return mOk; }
    size_t Left() const { return mSize - mPos; }

    int32_t Int() {
        uint8_t b[4];
        if (!Bytes(b, 4)) return 0;
        uint32_t v = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                     static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
        return static_cast<int32_t>(v);
    }

    float Float() {
        uint32_t bits = static_cast<uint32_t>(Int());
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }

    // The 4-byte tag; a different tag fails the reader.
    bool Tag(const char* tag) {
        uint8_t b[4];
        if (!Bytes(b, 4)) return false;
        if (std::memcmp(b, tag, 4) != 0) mOk = false;
        return mOk;
    }

    // Whether the next 4 bytes are tag (consumed when they are).
    bool OptionalTag(const char* tag) {
        if (!mOk || Left() < 4 || std::memcmp(mData + mPos, tag, 4) != 0) return false;
        mPos += 4;
        return true;
    }

    // A length-prefixed string, cut at its first zero byte.
    str String() {
        int32_t n = Int();
        if (!mOk || n <= 0) return str();
        if (static_cast<size_t>(n) > Left()) {
            mOk = false;
            return str();
        }
        const char* text = reinterpret_cast<const char*>(mData + mPos);
        mPos += static_cast<size_t>(n);
        const void* zero = std::memchr(text, 0, static_cast<size_t>(n));
        int32_t length = zero ? static_cast<int32_t>(static_cast<const char*>(zero) - text) : n;
        return str(text, length);
    }

    // A count of records of at least minBytes each: negative counts and
    // counts that cannot fit in the bytes left fail the reader.
    int32_t Count(size_t minBytes) {
        int32_t n = Int();
        if (!mOk) return 0;
        if (n < 0 || static_cast<size_t>(n) > Left() / minBytes) {
            mOk = false;
            return 0;
        }
        return n;
    }

private:
    bool Bytes(uint8_t* out, size_t n) {
        if (!mOk || Left() < n) {
            mOk = false;
            return false;
        }
        std::memcpy(out, mData + mPos, n);
        mPos += n;
        return true;
    }

    const uint8_t* mData;
    size_t mSize;
    size_t mPos;
    bool mOk;
};

bool ReadAnmFrame(TAnmReader& in, int32_t version, TAnimationFrame& frame) {
    frame.regX = in.Int();
    frame.regY = in.Int();
    frame.x = in.Int();
    frame.y = in.Int();
    frame.w = in.Int();
    frame.h = in.Int();
    if (version > kFirstVersion) frame.alpha = in.Float();
    for (float& t : frame.transform) t = in.Float();
    frame.name = in.String();
    int32_t anchors = in.Count(kMinAnchorBytes);
    if (!in.Ok()) return false;
    frame.anchors.resize(static_cast<size_t>(anchors));
    for (TAnimationAnchor& anchor : frame.anchors) {
        anchor.x = in.Int();
        anchor.y = in.Int();
        anchor.name = in.String();
    }
    return in.Ok();
}

// --- XML ---------------------------------------------------------------------

float ReadFloat(const str& text) { return static_cast<float>(std::strtod(text.CStr(), nullptr)); }

// Six numbers a b c d e f; false when fewer can be read.
bool ReadTransform(const str& text, float out[6]) {
    const char* p = text.CStr();
    float values[6];
    for (float& v : values) {
        char* end = nullptr;
        double d = std::strtod(p, &end);
        if (end == p) return false;
        v = static_cast<float>(d);
        p = end;
    }
    std::memcpy(out, values, sizeof values);
    return true;
}

void ReadXmlFrame(const TXmlNode& node, const TAnimationFrame* previous, TAnimationFrame& frame) {
    frame.x = node.GetAttribute("x").ToInt();
    frame.y = node.GetAttribute("y").ToInt();
    frame.w = node.GetAttribute("w").ToInt();
    frame.h = node.GetAttribute("h").ToInt();
    frame.name = node.GetAttribute("name");
    str alpha = node.GetAttribute("alpha");
    frame.alpha = alpha.IsEmpty() ? 1.0f : ReadFloat(alpha);
    str regX = node.GetAttribute("regx");
    if (!regX.IsEmpty()) {
        frame.regX = regX.ToInt();
        frame.regY = node.GetAttribute("regy").ToInt();
    } else if (previous) {
        frame.regX = previous->regX;
        frame.regY = previous->regY;
    }
    str xform = node.GetAttribute("xform");
    if (!xform.IsEmpty()) {
        // Fewer than six numbers: no transform rather than made-up ones.
        if (!ReadTransform(xform, frame.transform)) frame.transform[0] = kNoFrameTransform;
    } else if (previous) {
        std::memcpy(frame.transform, previous->transform, sizeof frame.transform);
    }
    for (const TXmlNode* child : node.GetChildren()) {
        if (child->GetName() != "anchor") continue;
        TAnimationAnchor anchor;
        anchor.name = child->GetAttribute("name");
        anchor.x = child->GetAttribute("x").ToInt();
        anchor.y = child->GetAttribute("y").ToInt();
        frame.anchors.push_back(anchor);
    }
}

bool ContainsNoCase(const str& text, const char* part) {
    return text.Find(str(part), str::kIgnoreCase, 0) >= 0;
}

// The file name up to and including its last "/" or "\\"; empty without one.
str FolderOf(const str& file) {
    int32_t slash = file.FindChar('/', str::kBackwards, 0);
    int32_t backslash = file.FindChar('\\', str::kBackwards, 0);
    int32_t last = slash > backslash ? slash : backslash;
    return last >= 0 ? file.Substring(0, last + 1) : str();
}

bool ReadAnmFile(str name, TAnimationRecord& out) {
    TFile* file = FileOpen(name.CStr(), kFileReadBinary);
    if (!file) return false;
    const int32_t length = FileLength(file);
    std::string bytes;
    if (length > 0) bytes.resize(static_cast<size_t>(length));
    const int32_t read = bytes.empty() ? 0 : FileRead(file, &bytes[0], length);
    FileClose(file);
    if (read != static_cast<int32_t>(bytes.size())) return false;
    return ReadAnimationAnm(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
}

}  // namespace

str MakeDefaultAnimationScript(int32_t frameCount) {
    // Built in one pass: a str append scans its whole text for the end.
    std::string script = "function DoAnim()\n    delay(60);\n";
    if (frameCount > 0) {
        script += "    frames{1";
        for (int32_t i = 2; i <= frameCount; ++i) {
            script += ',';
            script += std::to_string(i);
        }
        script += "};\n";
    }
    script += "end\n";
    return str(script.c_str());
}

bool ReadAnimationXml(const TXmlNode& document, TAnimationRecord& out) {
    const TXmlNode* sequence = document.FindChild("sequence");
    if (!sequence) return false;
    bool ok = true;
    out.sequenceName = sequence->GetAttribute("name");
    out.source = sequence->GetAttribute("source");

    if (const TXmlNode* img = sequence->FindChild("img")) {
        str regX = img->GetAttribute("regx");
        if (!regX.IsEmpty()) {
            out.sheetRegX = regX.ToInt();
            out.sheetRegY = img->GetAttribute("regy").ToInt();
        }
        out.sheetWidth = img->GetAttribute("w").ToInt();
        out.sheetHeight = img->GetAttribute("h").ToInt();
        out.imageName = img->GetAttribute("name");
        out.maskName = img->GetAttribute("mask");
    } else {
        ok = false;
    }

    out.frames.clear();
    if (const TXmlNode* list = sequence->FindChild("framelist")) {
        size_t count = 0;
        for (const TXmlNode* child : list->GetChildren())
            if (child->GetName() == "frame") ++count;
        if (count > static_cast<size_t>(kMaxAnimationFrames)) return false;
        if (count == 0) ok = false;
        out.frames.resize(count);
        size_t i = 0;
        for (const TXmlNode* child : list->GetChildren()) {
            if (child->GetName() != "frame") continue;
            ReadXmlFrame(*child, i > 0 ? &out.frames[i - 1] : nullptr, out.frames[i]);
            ++i;
        }
    } else {
        ok = false;
    }
    for (const TAnimationFrame& f : out.frames) {
        if (f.w > out.maxWidth) out.maxWidth = f.w;
        if (f.h > out.maxHeight) out.maxHeight = f.h;
    }

    if (const TXmlNode* script = sequence->FindChild("script")) {
        out.script = script->GetAttribute("luascript");
        if (out.script.IsEmpty()) out.script = script->GetText();
    } else {
        out.script = MakeDefaultAnimationScript(out.GetFrameCount());
    }
    return ok;
}

bool ReadAnimationAnm(const uint8_t* data, size_t size, TAnimationRecord& out) {
    TAnmReader in(data, size);
    if (!in.Tag(kAnimTag)) return false;
    in.Int();  // not used
    int32_t version = in.Int();
    out.sequenceName = in.String();
    out.source = in.String();

    if (!in.Tag(kImageTag)) return false;
    out.sheetRegX = in.Int();
    out.sheetRegY = in.Int();
    out.sheetWidth = in.Int();
    out.sheetHeight = in.Int();
    if (version == kFirstVersion)
        for (int i = 0; i < 4; ++i) in.Float();
    out.imageName = in.String();
    out.maskName = in.String();

    if (!in.Tag(kFramesTag)) return false;
    int32_t count = in.Count(kMinFrameBytes);
    if (!in.Ok() || count > kMaxAnimationFrames) return false;
    out.frames.clear();
    out.frames.resize(static_cast<size_t>(count));
    for (TAnimationFrame& frame : out.frames) {
        if (!ReadAnmFrame(in, version, frame)) return false;
        if (frame.w > out.maxWidth) out.maxWidth = frame.w;
        if (frame.h > out.maxHeight) out.maxHeight = frame.h;
    }

    out.script = in.OptionalTag(kScriptTag) ? in.String()
                                            : MakeDefaultAnimationScript(out.GetFrameCount());
    return in.Ok();
}

bool ReadAnimationFile(str name, TAnimationRecord& out) {
    str file = name;
    if (!FileExists(file)) {
        file = name + ".xml";
        if (!FileExists(file)) {
            file = name + ".anm";
            if (!FileExists(file)) return false;
        }
    }
    bool ok;
    if (ContainsNoCase(file, ".xml")) {
        TXmlNode document;
        ok = document.LoadFromFile(file.CStr()) && ReadAnimationXml(document, out);
    } else if (ContainsNoCase(file, ".anm")) {
        ok = ReadAnmFile(file, out);
    } else {
        return false;
    }
    if (!ok) return false;
    out.folder = FolderOf(file);
    return true;
}
