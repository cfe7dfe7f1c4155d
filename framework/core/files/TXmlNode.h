// TXmlNode: one element of an XML tree (name, whitespace-normalised text,
// attributes, children), and the reader and writer of the program's own XML
// data: settings, display settings, animation descriptions, the high-score
// service's requests and replies, the older preferences form, quest files.
// A document is bounded in what it can make (kXmlMaxNodes, kXmlMaxTreeBytes).
//
// A parsed document is read into an unnamed root node whose children are the
// document's elements. Files may also be "ZXML" blocks (ZxmlBlock.h). The
// reader's rules are in XmlReader.cpp; malformed text is read as far as it
// goes.
//
// Iteration state is kept in the node: one child iteration and one attribute
// iteration per node at a time. Main thread only.
#ifndef VELM_FRAMEWORK_CORE_FILES_TXMLNODE_H
#define VELM_FRAMEWORK_CORE_FILES_TXMLNODE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/core/str.h"

class TGetChar;

class TXmlNode {
public:
    struct Attribute {
        str name;
        str value;
        bool quoted;  // written between double quotes
    };

    // An unnamed node, for a document to be read into.
    TXmlNode();
    // A named node, the root of a document to write.
    explicit TXmlNode(const char* name);
    // Deletes the children and attributes.
    virtual ~TXmlNode();
    TXmlNode(const TXmlNode&) = delete;
    TXmlNode& operator=(const TXmlNode&) = delete;

    // Appends a new child with that name and returns it.
    virtual TXmlNode* AddChild(str name);
    // Called by the reader on the parent with "/" + name at each closing tag
    // and with ">" at the end of each tag without content. Does nothing here.
    virtual void OnEndTag(str token);
    // Appends count bytes of text (at most text's length), after a single
    // space when the node already has text.
    virtual void AppendText(str text, int32_t count);
    virtual void AddAttribute(str name, str value, bool quoted);

    // The loaders below return false, leaving the node as it was, when the
    // input cannot be had (a file that does not open, a damaged "ZXML"
    // block) or the document makes a larger tree than the bounds of
    // XmlReader.h allow (logged). Malformed text is not a failure: it gives
    // the elements recognised before the fault.
    //
    // Reads a document file (plain or "ZXML") into this node.
    bool LoadFromFile(const char* name);
    // Parses NUL-terminated text; text beginning with "ZXML" is inflated
    // first, reading nothing past the NUL (so a whole block, which holds NUL
    // bytes, must come through LoadFromBuffer).
    bool LoadFromString(const char* text);
    // Parses size bytes, plain or a "ZXML" block.
    bool LoadFromBuffer(const void* data, int32_t size);

    str GetName() const { return mName; }
    str GetText() const { return mText; }
    // First child with that name (case-sensitive), or null.
    TXmlNode* FindChild(const char* name) const;
    void BeginChildren();
    // False at the end; otherwise the next child and its name.
    bool NextChild(str& name, TXmlNode*& child);
    void BeginAttributes();
    bool NextAttribute(str& name, str& value);
    // Value of the first attribute with that name (case-sensitive) and, when
    // asked, its quoted flag; "" (quoted untouched) when absent.
    str GetAttribute(const char* name, bool* quoted = nullptr) const;
    TXmlNode* AddChild(const char* name) { return AddChild(str(name)); }
    // Replaces the first attribute of that name (marking it quoted) or
    // appends a new quoted one.
    void SetAttribute(const char* name, const char* value);
    void SetAttribute(const char* name, const str& value);
    void SetAttribute(const char* name, int32_t value);

    const std::vector<TXmlNode*>& GetChildren() const { return mChildren; }
    const std::vector<Attribute>& GetAttributes() const { return mAttributes; }

    // The node written as indented XML: "<name", each attribute on a line
    // of its own indented 4 more, ">", the text, the children indented 4
    // more, "</name>", every line ended by a line feed. Bytes below 32 and
    // from 128 on are written "&#n;", and & < > " ' as named entities, so
    // any byte string reads back unchanged.
    str ToString();

private:
    // Reads source into this node; a refused document is logged (naming it
    // by what) and undone.
    bool ReadDocument(TGetChar& source, const char* what);
    bool ReadBlock(const void* data, size_t size, const char* what);
    void Write(str& out, int32_t& cursor, int32_t indent) const;

    str mText;
    int32_t mTextLength;  // append position; 0: no text
    int32_t mSizeHint;    // first reservation of ToString
    str mName;
    std::vector<TXmlNode*> mChildren;
    size_t mChildCursor;
    std::vector<Attribute> mAttributes;
    size_t mAttributeCursor;
};

#endif  // VELM_FRAMEWORK_CORE_FILES_TXMLNODE_H
