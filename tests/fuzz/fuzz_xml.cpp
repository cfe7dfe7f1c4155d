// The XML reader on any bytes (plain or "ZXML"), then the writer on what was
// read, and the reader again on the writer's text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/files/TXmlNode.h"
#include "framework/core/files/ZxmlBlock.h"

namespace {

// The program writes only flat trees (settings, scores); the writer indents
// every line by four spaces a level, so a deep tree read from a few
// kilobytes of ZXML would write gigabytes. The round trip is left out for a
// tree whose written text could pass this size: the fuzzer's time goes to
// the reader.
const uint64_t kRoundTripMaxBytes = 8u << 20;
// The writer's indent per level and its widest escape ("&#255;").
const uint64_t kIndentStep = 4;
const uint64_t kWidestEscape = 6;

// An upper bound of the size of root.ToString(), found without recursion
// (a tree as deep as the reader allows).
uint64_t WrittenSizeBound(const TXmlNode& root) {
    uint64_t total = 0;
    std::vector<std::pair<const TXmlNode*, uint64_t>> pending{{&root, 0}};
    while (!pending.empty()) {
        const TXmlNode* node = pending.back().first;
        const uint64_t indent = pending.back().second;
        pending.pop_back();
        const std::vector<TXmlNode::Attribute>& attributes = node->GetAttributes();
        // Opening and closing tag lines, one line per attribute and one for
        // the text, each with its indent, brackets and line end.
        const uint64_t lines = 2 + attributes.size() + 1;
        total += lines * (indent + kIndentStep + 8);
        uint64_t content = 2 * uint64_t(node->GetName().Length()) + uint64_t(node->GetText().Length());
        for (const TXmlNode::Attribute& attribute : attributes) {
            content += uint64_t(attribute.name.Length()) + uint64_t(attribute.value.Length());
        }
        total += kWidestEscape * content;
        if (total > kRoundTripMaxBytes) return total;
        for (const TXmlNode* child : node->GetChildren()) pending.emplace_back(child, indent + kIndentStep);
    }
    return total;
}

// Under the sanitizers the reader takes up to 1.3 s of processor time per
// MiB of text (a token in every byte), and a "ZXML" block of this target's
// 1 MiB may hold up to 64 MiB. A block whose header gives more text than
// this is inflated (the inflater's bounds stay under test) but not read, so
// that every input ends well within the target's time limit also on a
// machine busy enough to give it a third of a processor. The reader's own
// bounds (elements, tree bytes, depth) are all reached by less text, and
// the generated full-size inputs hold less.
const uint32_t kReadMaxTextBytes = 4u << 20;

// The text size a "ZXML" header gives, or 0 for other input.
uint32_t ZxmlTextSize(const uint8_t* data, size_t size) {
    if (!IsZxmlBlock(data, size) || size < kZxmlHeaderSize) return 0;
    return uint32_t(data[8]) | uint32_t(data[9]) << 8 | uint32_t(data[10]) << 16 | uint32_t(data[11]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    if (ZxmlTextSize(data, size) > kReadMaxTextBytes) {
        std::vector<char> text;
        InflateZxmlBlock(data, size, text);
        return 0;
    }
    TXmlNode root;
    root.LoadFromBuffer(data, static_cast<int32_t>(size));
    if (WrittenSizeBound(root) <= kRoundTripMaxBytes) {
        str text = root.ToString();
        TXmlNode again;
        again.LoadFromString(text.CStr());
        for (TXmlNode* child : again.GetChildren()) {
            child->GetAttribute("data");
            child->FindChild("settings");
        }
    }
    // The same bytes as NUL-terminated text.
    std::string copy(reinterpret_cast<const char*>(data), size);
    TXmlNode fromString;
    fromString.LoadFromString(copy.c_str());
    return 0;
}
