#include "framework/core/files/XmlReader.h"

#include <cstring>

#include "framework/core/files/TFile.h"
#include "framework/core/files/TXmlNode.h"

TGetCharString::TGetCharString(const char* data, int32_t length)
    : mData(data), mPosition(0), mLength(data && length > 0 ? length : 0) {}

int32_t TGetCharString::Unget(int32_t c) {
    if (mPosition == 0) return -1;
    --mPosition;
    return c;
}

int32_t TGetCharString::Get() {
    if (mPosition >= mLength) return -1;
    return static_cast<unsigned char>(mData[mPosition++]);
}

void TGetCharString::Rewind() {
    mPosition = 0;
}

TGetCharFile::TGetCharFile(str name) : mFile(FileOpen(name.CStr(), kFileReadText)), mName(name) {}

TGetCharFile::~TGetCharFile() {
    FileClose(mFile);
}

int32_t TGetCharFile::Unget(int32_t c) {
    if (!mFile) return -1;
    FileSeek(mFile, -1, kSeekCurrent);
    return c;
}

int32_t TGetCharFile::Get() {
    return mFile ? FileGetChar(mFile) : -1;
}

void TGetCharFile::Rewind() {
    FileSeek(mFile, 0, kSeekStart);
}

void TGetCharFile::Reopen() {
    FileClose(mFile);
    mFile = FileOpen(mName.CStr(), kFileReadBinary);
}

void DecodeXmlEntities(const char* text, size_t length, std::string& out, bool* entityFirst) {
    struct NamedEntity {
        const char* name;  // after the '&'
        char character;
    };
    static const NamedEntity kNamed[] = {
        {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};

    out.clear();
    if (entityFirst) *entityFirst = false;
    // The first ';' at or after the current position, found once and reused
    // until the walk passes it: looking for it from every "&#" again made a
    // token of many "&#" and no ';' quadratic.
    size_t semicolon = 0;
    bool semicolonKnown = false;
    size_t i = 0;
    while (i < length) {
        if (text[i] == '&') {
            size_t referenceEnd = 0;  // index after the reference; 0: none
            char decoded = 0;
            for (const NamedEntity& entity : kNamed) {
                size_t n = std::strlen(entity.name);
                if (length - i - 1 >= n && std::memcmp(text + i + 1, entity.name, n) == 0) {
                    referenceEnd = i + 1 + n;
                    decoded = entity.character;
                    break;
                }
            }
            if (!referenceEnd && i + 1 < length && text[i + 1] == '#') {
                if (!semicolonKnown || (semicolon != length && semicolon < i + 2)) {
                    const void* found = std::memchr(text + i + 2, ';', length - i - 2);
                    semicolon = found ? size_t(static_cast<const char*>(found) - text) : length;
                    semicolonKnown = true;
                }
                if (semicolon != length) {
                    uint32_t value = 0;
                    for (size_t j = i + 2; j < semicolon && text[j] >= '0' && text[j] <= '9'; ++j) {
                        value = value * 10 + uint32_t(text[j] - '0');
                    }
                    decoded = static_cast<char>(value & 0xFF);
                    referenceEnd = semicolon + 1;
                }
            }
            if (referenceEnd) {
                if (i == 0 && entityFirst) *entityFirst = true;
                out.push_back(decoded);
                i = referenceEnd;
                continue;
            }
        }
        out.push_back(text[i]);
        ++i;
    }
}

namespace {

// One character as the reader sees it: a lead byte of 0xC0 or more takes
// 1, 2 or 3 more bytes with it, unvalidated.
struct Unit {
    uint8_t bytes[4];
    int length;
    bool Is(char c) const { return length == 1 && bytes[0] == static_cast<uint8_t>(c); }
    bool IsSpace() const { return length == 1 && IsWhiteSpace(bytes[0]); }
    bool IsDelimiter() const { return Is('<') || Is('>') || Is('='); }
};

struct Token {
    std::string text;
    bool quoted = false;
    bool entityFirst = false;
    bool IsEndOfInput() const { return text.empty() && !quoted; }
    bool IsPlain(const char* s) const { return !quoted && text == s; }
    str ToStr() const { return str(text.data(), static_cast<int32_t>(text.size())); }
};

class Reader {
public:
    explicit Reader(TGetChar& source)
        : mSource(source), mStopped(false), mRefused(false), mNodes(0), mTreeBytes(0) {}

    // A bound of the tree was passed (the reading stopped there).
    bool IsRefused() const { return mRefused; }

    // Content of node: words of text (joined by single spaces) and tags,
    // until the end of input or a closing tag (of any name).
    void ParseContent(TXmlNode* node, int32_t depth) {
        Token token;
        while (!mStopped) {
            ReadToken(token);
            if (token.text.empty()) return;
            if (token.text == "<" && !token.entityFirst) {
                if (ParseTag(node, depth)) return;
            } else {
                if (!Spend(token.text.size() + 1)) return;
                str text = token.ToStr();
                node->AppendText(text, text.Length());
            }
        }
    }

private:
    bool ReadUnit(Unit& unit) {
        int32_t c = mSource.Get();
        if (c < 0) return false;
        unit.bytes[0] = static_cast<uint8_t>(c);
        unit.length = 1;
        int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        for (int i = 0; i < more; ++i) {
            c = mSource.Get();
            if (c < 0) break;
            unit.bytes[unit.length++] = static_cast<uint8_t>(c);
        }
        return true;
    }

    void UngetUnit(const Unit& unit) {
        for (int i = unit.length - 1; i >= 0; --i) mSource.Unget(unit.bytes[i]);
    }

    // 1. Skip white space; at the end of input the token is empty.
    // 2. '<', '>' and '=' are tokens by themselves.
    // 3. A double quote starts a quoted token running to the next double
    //    quote or the end of input; both quotes are dropped.
    // 4. Otherwise the token runs up to white space, '<', '>' or '=' (pushed
    //    back). A token of two or more characters that ends in '/' right
    //    before '>' gives the '/' back too: "a/>" reads as "a", "/", ">".
    // 5. Entity references are decoded.
    void ReadToken(Token& token) {
        token.text.clear();
        token.quoted = false;
        token.entityFirst = false;
        Unit unit;
        do {
            if (!ReadUnit(unit)) return;
        } while (unit.IsSpace());
        if (unit.IsDelimiter()) {
            token.text.assign(1, static_cast<char>(unit.bytes[0]));
            return;
        }
        std::string raw;
        if (unit.Is('"')) {
            token.quoted = true;
            while (ReadUnit(unit) && !unit.Is('"')) Append(raw, unit);
        } else {
            Append(raw, unit);
            int32_t units = 1;
            bool lastIsSlash = unit.Is('/');
            while (ReadUnit(unit)) {
                if (unit.IsSpace() || unit.IsDelimiter()) {
                    UngetUnit(unit);
                    if (unit.Is('>') && units >= 2 && lastIsSlash) {
                        mSource.Unget('/');
                        raw.pop_back();
                    }
                    break;
                }
                Append(raw, unit);
                ++units;
                lastIsSlash = unit.Is('/');
            }
        }
        DecodeXmlEntities(raw.data(), raw.size(), token.text, &token.entityFirst);
    }

    // Counts bytes of the tree; false (stopping the reading) past the bound.
    bool Spend(size_t bytes) {
        if (mRefused) return false;
        if (bytes > kXmlMaxTreeBytes - mTreeBytes) {
            mRefused = true;
            mStopped = true;
            return false;
        }
        mTreeBytes += bytes;
        return true;
    }

    // A new child of node, or null (stopping the reading) past a bound.
    TXmlNode* AddChild(TXmlNode* node, const std::string& name) {
        if (mNodes >= kXmlMaxNodes) {
            mRefused = true;
            mStopped = true;
            return nullptr;
        }
        if (!Spend(kXmlNodeCost + name.size())) return nullptr;
        ++mNodes;
        return node->AddChild(str(name.data(), static_cast<int32_t>(name.size())));
    }

    static void Append(std::string& raw, const Unit& unit) {
        raw.append(reinterpret_cast<const char*>(unit.bytes), static_cast<size_t>(unit.length));
    }

    // After "<". The first token is the name: "/..." (not from an entity) is
    // a closing tag, anything else adds a child; a bare ">" there is an
    // unnamed element. Then "=" expects a value, an unquoted ">" ends the
    // tag, and any other token is the pending attribute name, or the value
    // when one is expected. A tag whose pending name begins with '/' or '?',
    // and the special tags ("?xml", "!DOCTYPE", "!--..."), have no content.
    // Returns true for a closing tag, which ends the parent's content whatever
    // its name.
    bool ParseTag(TXmlNode* node, int32_t depth) {
        Token name;
        ReadToken(name);
        if (name.IsEndOfInput()) return false;

        bool closing = false;
        bool special = false;
        TXmlNode* child = nullptr;
        std::string pending;
        if (name.IsPlain(">")) {
            child = AddChild(node, std::string());
            if (!child) return false;
        } else {
            if (!name.text.empty() && name.text[0] == '/' && !name.entityFirst) {
                closing = true;
                node->OnEndTag(name.ToStr());
            } else {
                child = AddChild(node, name.text);
                if (!child) return false;
                special = name.text == "?xml" || name.text == "!DOCTYPE" ||
                          StartsWith(name.text.c_str(), "!--");
            }
            bool expectValue = false;
            Token token;
            for (;;) {
                ReadToken(token);
                if (token.IsEndOfInput()) return closing;
                if (token.IsPlain(">")) break;
                if (token.IsPlain("=")) {
                    expectValue = true;
                } else if (expectValue) {
                    if (child) {
                        if (!Spend(kXmlAttributeCost + pending.size() + token.text.size())) {
                            return false;
                        }
                        child->AddAttribute(str(pending.data(), static_cast<int32_t>(pending.size())),
                                            token.ToStr(), token.quoted);
                    }
                    pending.clear();
                    expectValue = false;
                } else {
                    pending = token.text;
                }
            }
        }
        if (closing) return true;
        if (special || (!pending.empty() && (pending[0] == '/' || pending[0] == '?'))) {
            node->OnEndTag(str(">"));
            return false;
        }
        if (depth + 1 > kXmlMaxDepth) {
            mStopped = true;
            return false;
        }
        ParseContent(child, depth + 1);
        return false;
    }

    TGetChar& mSource;
    bool mStopped;
    bool mRefused;
    int32_t mNodes;
    size_t mTreeBytes;
};

}  // namespace

bool ReadXml(TGetChar& source, TXmlNode* root) {
    if (!root) return true;
    Reader reader(source);
    reader.ParseContent(root, 0);
    return !reader.IsRefused();
}
