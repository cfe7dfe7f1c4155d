/*
 * Builds an element tree from XML text and writes such a tree back out. The loaders differ only in
 * how they get the bytes: each ends in ReadDocument, whose reader calls back into AddChild,
 * AppendText, AddAttribute and OnEndTag to grow the tree. Loading adds to what the node already
 * holds, so a second document lands after the first. Writing runs from ToString through the
 * recursive Write, with one output string and one append position handed down through the Put
 * helpers.
 */
#include "framework/core/files/TXmlNode.h"

#include <cstdio>
#include <cstring>

#include "framework/core/TraceLog.h"
#include "framework/core/files/TFile.h"
#include "framework/core/files/XmlReader.h"
#include "framework/core/files/ZxmlBlock.h"

namespace {

const int32_t kInitialSizeHint = 4096;
const int32_t kIndentStep = 4;

void Put(str& out, int32_t& cursor, const char* data, int32_t count) {
    cursor = out.WriteAt(cursor, data, count, true);
}

void Put(str& out, int32_t& cursor, const char* text) {
    Put(out, cursor, text, static_cast<int32_t>(std::strlen(text)));
}

// A count of zero or less writes nothing; a count longer than the constant goes out in several
// pieces.
void PutSpaces(str& out, int32_t& cursor, int32_t n) {
    static const char kSpaces[] = "                                ";
    const int32_t chunk = static_cast<int32_t>(sizeof kSpaces - 1);
    while (n > 0) {
        int32_t k = n < chunk ? n : chunk;
        Put(out, cursor, kSpaces, k);
        n -= k;
    }
}

// Copies unescaped stretches whole and breaks them only at a byte that needs a reference. For a<b,
// the byte at index 1 flushes "a", writes the entity and moves runStart to 2; the call after the
// loop writes the "b".
void PutEncoded(str& out, int32_t& cursor, const str& text) {
    const char* p = text.CStr();
    int32_t n = text.Length();
    int32_t runStart = 0;
    for (int32_t i = 0; i < n; ++i) {
        // Unsigned, so that bytes from 128 on compare and print as 128 to 255, not as negative
        // numbers where char is signed.
        unsigned char c = static_cast<unsigned char>(p[i]);
        const char* entity = nullptr;
        char numeric[8];
        switch (c) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"': entity = "&quot;"; break;
        case '\'': entity = "&apos;"; break;
        default:
            // A line feed becomes &#10; and so survives reading back: the reader splits tokens at
            // white space first and decodes references afterwards. The longest form, &#255;, takes
            // 7 bytes with its NUL and fits numeric.
            if (c < 32 || c >= 128) {
                std::snprintf(numeric, sizeof numeric, "&#%u;", unsigned(c));
                entity = numeric;
            }
        }
        if (!entity) continue;
        Put(out, cursor, p + runStart, i - runStart);
        Put(out, cursor, entity);
        runStart = i + 1;
    }
    Put(out, cursor, p + runStart, n - runStart);
}

}  // namespace

TXmlNode::TXmlNode()
    : mTextLength(0), mSizeHint(kInitialSizeHint), mChildCursor(0), mAttributeCursor(0) {}

TXmlNode::TXmlNode(const char* name) : TXmlNode() {
    mName = name;
}

// A node owns its children, so deleting it ends the whole subtree and every child pointer handed
// out from it.
TXmlNode::~TXmlNode() {
    for (TXmlNode* child : mChildren) delete child;
}

TXmlNode* TXmlNode::AddChild(str name) {
    TXmlNode* child = new TXmlNode();
    child->mName = name;
    mChildren.push_back(child);
    return child;
}

void TXmlNode::OnEndTag(str) {}

void TXmlNode::AppendText(str text, int32_t count) {
    if (count > text.Length()) count = text.Length();
    if (count < 0) count = 0;
    // mTextLength is where the next word goes. With "ab" stored it is 2; adding "cd" puts the
    // space at 2, the word at 3 and leaves it at 5.
    if (mTextLength > 0) mTextLength = mText.WriteAt(mTextLength, " ", 1, true);
    mTextLength = mText.WriteAt(mTextLength, text.CStr(), count, true);
}

void TXmlNode::AddAttribute(str name, str value, bool quoted) {
    mAttributes.push_back(Attribute{name, value, quoted});
}

// Notes the sizes and text before reading, because the reader adds straight into this node. On
// refusal, whatever lies beyond the noted counts is removed, and both iterations start over since
// their positions may no longer exist.
bool TXmlNode::ReadDocument(TGetChar& source, const char* what) {
    const size_t children = mChildren.size();
    const size_t attributes = mAttributes.size();
    const str text = mText;
    const int32_t textLength = mTextLength;
    if (ReadXml(source, this)) return true;
    // The vector holds plain pointers, so the new children must be deleted before resize drops
    // them.
    for (size_t i = children; i < mChildren.size(); ++i) delete mChildren[i];
    mChildren.resize(children);
    mAttributes.resize(attributes);
    mText = text;
    mTextLength = textLength;
    mChildCursor = 0;
    mAttributeCursor = 0;
    TraceLog("ERROR: XML document %s refused: more than %d elements or %u bytes of tree", what,
             kXmlMaxNodes, unsigned(kXmlMaxTreeBytes));
    return false;
}

bool TXmlNode::ReadBlock(const void* data, size_t size, const char* what) {
    std::vector<char> text;
    if (!InflateZxmlBlock(data, size, text)) return false;
    // The source only points into text, which therefore has to outlive the read.
    TGetCharString source(text.data(), static_cast<int32_t>(text.size()));
    return ReadDocument(source, what);
}

// Text files are read in text mode; a "ZXML" block is read again
// untranslated, whole, and inflated.
bool TXmlNode::LoadFromFile(const char* name) {
    TGetCharFile source{str(name)};
    if (!source.IsOpen()) return false;
    char magic[4];
    int32_t got = 0;
    while (got < 4) {
        int32_t c = source.Get();
        if (c < 0) break;
        magic[got++] = static_cast<char>(c);
    }
    // A file shorter than four bytes is judged on the bytes it has.
    if (!IsZxmlBlock(magic, static_cast<size_t>(got))) {
        source.Rewind();
        // The reader steps back after most tokens, which costs a seek on a
        // disk file: read the text (still in text mode) into memory first
        // unless it is unreasonably large.
        int32_t length = FileLength(source.GetFile());
        if (length < 0 || uint32_t(length) > kZxmlMaxUnpackedSize) return ReadDocument(source, name);
        std::vector<char> text(static_cast<size_t>(length));
        int32_t n = length > 0 ? FileRead(source.GetFile(), text.data(), length) : 0;
        // Text mode may translate line ends and deliver fewer bytes than the file's length, so the
        // count read bounds the source.
        TGetCharString memory(text.data(), n);
        return ReadDocument(memory, name);
    }
    // Line-end translation would corrupt compressed bytes. Reopen replaces the file handle, so
    // GetFile must be called after it.
    source.Reopen();
    TFile* file = source.GetFile();
    int32_t length = FileLength(file);
    // Summed in 64 bits so that the limit cannot wrap.
    if (length <= 0 || uint64_t(length) > kZxmlHeaderSize + uint64_t(kZxmlMaxUnpackedSize) * 2) {
        return false;
    }
    std::vector<char> block(static_cast<size_t>(length));
    FileSeek(file, 0, kSeekStart);
    block.resize(static_cast<size_t>(FileRead(file, block.data(), length)));
    return ReadBlock(block.data(), block.size(), name);
}

bool TXmlNode::LoadFromString(const char* text) {
    if (!text) return false;
    // Only the bytes before the NUL are the caller's: a "ZXML" block is read
    // within them (a whole block, which holds NUL bytes, needs LoadFromBuffer).
    return LoadFromBuffer(text, static_cast<int32_t>(std::strlen(text)));
}

bool TXmlNode::LoadFromBuffer(const void* data, int32_t size) {
    // Empty input counts as a document without elements: success, with nothing added.
    if (!data || size <= 0) return true;
    if (IsZxmlBlock(data, static_cast<size_t>(size))) {
        return ReadBlock(data, static_cast<size_t>(size), "(in memory)");
    }
    TGetCharString source(static_cast<const char*>(data), size);
    return ReadDocument(source, "(in memory)");
}

TXmlNode* TXmlNode::FindChild(const char* name) const {
    str wanted(name);
    for (TXmlNode* child : mChildren) {
        if (child->mName == wanted) return child;
    }
    return nullptr;
}

void TXmlNode::BeginChildren() {
    mChildCursor = 0;
}

// The position is an index, so children appended during the loop are visited too. At the end name
// and child stay untouched, and the position stays there until BeginChildren.
bool TXmlNode::NextChild(str& name, TXmlNode*& child) {
    if (mChildCursor >= mChildren.size()) return false;
    child = mChildren[mChildCursor++];
    name = child->mName;
    return true;
}

void TXmlNode::BeginAttributes() {
    mAttributeCursor = 0;
}

bool TXmlNode::NextAttribute(str& name, str& value) {
    if (mAttributeCursor >= mAttributes.size()) return false;
    const Attribute& attribute = mAttributes[mAttributeCursor++];
    name = attribute.name;
    value = attribute.value;
    return true;
}

str TXmlNode::GetAttribute(const char* name, bool* quoted) const {
    str wanted(name);
    for (const Attribute& attribute : mAttributes) {
        if (attribute.name == wanted) {
            if (quoted) *quoted = attribute.quoted;
            return attribute.value;
        }
    }
    return str();
}

void TXmlNode::SetAttribute(const char* name, const char* value) {
    str wanted(name);
    for (Attribute& attribute : mAttributes) {
        if (attribute.name == wanted) {
            attribute.value = str(value);
            attribute.quoted = true;
            return;
        }
    }
    mAttributes.push_back(Attribute{wanted, str(value), true});
}

void TXmlNode::SetAttribute(const char* name, const str& value) {
    SetAttribute(name, value.CStr());
}

void TXmlNode::SetAttribute(const char* name, int32_t value) {
    SetAttribute(name, str::Format("%d", value).CStr());
}

str TXmlNode::ToString() {
    str out;
    out.Reserve(mSizeHint);
    int32_t cursor = 0;
    Write(out, cursor, 0);
    // Remembers the larger size so that the next call reserves enough at once: 10000 bytes written
    // raise the hint to 10001. It never shrinks.
    if (cursor > mSizeHint) mSizeHint = cursor + 1;
    return out;
}

// Indent is the column of this element's own tags. A grandchild of the root is written at 8 and
// its attributes at 12.
void TXmlNode::Write(str& out, int32_t& cursor, int32_t indent) const {
    PutSpaces(out, cursor, indent);
    Put(out, cursor, "<");
    Put(out, cursor, mName.CStr());
    for (const Attribute& attribute : mAttributes) {
        Put(out, cursor, "\n");
        PutSpaces(out, cursor, indent + kIndentStep);
        PutEncoded(out, cursor, attribute.name);
        Put(out, cursor, "=");
        if (attribute.quoted) Put(out, cursor, "\"");
        PutEncoded(out, cursor, attribute.value);
        if (attribute.quoted) Put(out, cursor, "\"");
    }
    Put(out, cursor, ">\n");
    if (!mText.IsEmpty()) {
        PutSpaces(out, cursor, indent);
        PutEncoded(out, cursor, mText);
        Put(out, cursor, "\n");
    }
    for (const TXmlNode* child : mChildren) child->Write(out, cursor, indent + kIndentStep);
    PutSpaces(out, cursor, indent);
    Put(out, cursor, "</");
    PutEncoded(out, cursor, mName);
    Put(out, cursor, ">\n");
}
