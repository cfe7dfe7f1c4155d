// The XML reader behind TXmlNode: a tokenizer with a small tag state
// machine. It is deliberately not a conforming parser: the program's data
// files and the high-score service's replies rely on its exact rules, quirks
// included (see XmlReader.cpp). It never fails: malformed input yields the
// elements recognised before it.
#ifndef VELM_FRAMEWORK_CORE_FILES_XMLREADER_H
#define VELM_FRAMEWORK_CORE_FILES_XMLREADER_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/core/str.h"

class TFile;
class TXmlNode;

// The reader's character source.
class TGetChar {
public:
    virtual ~TGetChar() {}
    // Pushes c back; returns c, or -1 when nothing can be pushed back.
    virtual int32_t Unget(int32_t c) = 0;
    // The next byte (0..255), or -1 at the end.
    virtual int32_t Get() = 0;
    virtual void Rewind() = 0;
};

// Bytes in memory (not owned).
class TGetCharString : public TGetChar {
public:
    TGetCharString(const char* data, int32_t length);
    int32_t Unget(int32_t c) override;
    int32_t Get() override;
    void Rewind() override;

private:
    const char* mData;
    int32_t mPosition;
    int32_t mLength;
};

// A file of the file system, opened in text mode.
class TGetCharFile : public TGetChar {
public:
    explicit TGetCharFile(str name);
    ~TGetCharFile() override;
    TGetCharFile(const TGetCharFile&) = delete;
    TGetCharFile& operator=(const TGetCharFile&) = delete;

    int32_t Unget(int32_t c) override;
    int32_t Get() override;
    void Rewind() override;
    // Closes the file and opens the same name again, untranslated (mode 0).
    virtual void Reopen();

    bool IsOpen() const { return mFile != nullptr; }
    TFile* GetFile() const { return mFile; }

private:
    TFile* mFile;
    str mName;
};

// Deepest element nesting the reader follows; input nested deeper ends the
// document there, as if the input had ended.
const int32_t kXmlMaxDepth = 256;
// What one document may make in memory. The program's documents hold a few
// thousand elements at most; a few bytes of compressed input can stand for
// millions ("<a/>" repeated), so the tree is bounded, not only the input.
// A document past either bound is refused.
const int32_t kXmlMaxNodes = 500000;
// Node records, names, texts and attributes together (an estimate of the
// memory the tree holds, counting kXmlNodeCost per element and
// kXmlAttributeCost per attribute besides their bytes).
const size_t kXmlMaxTreeBytes = 64u * 1024 * 1024;
const size_t kXmlNodeCost = 128;
const size_t kXmlAttributeCost = 48;

// Reads everything the source holds into root's content. False when the
// document passed a bound of the tree: reading stopped there, and what was
// read so far is in root (the caller decides whether to keep it).
bool ReadXml(TGetChar& source, TXmlNode* root);

// Decodes the entity references of one token: "&amp;", "&lt;", "&gt;",
// "&quot;", "&apos;", and "&#" + decimal digits running to the next ';'
// later in the text, which gives one byte. Any other '&' stays. Sets
// *entityFirst when a reference was decoded at the very first position.
// Linear in length.
void DecodeXmlEntities(const char* text, size_t length, std::string& out, bool* entityFirst);

#endif  // VELM_FRAMEWORK_CORE_FILES_XMLREADER_H
