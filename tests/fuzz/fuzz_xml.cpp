// The XML reader on any bytes (plain or "ZXML"), then the writer on what was
// read, and the reader again on the writer's text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/core/files/TXmlNode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    TXmlNode root;
    root.LoadFromBuffer(data, static_cast<int32_t>(size));
    str text = root.ToString();
    TXmlNode again;
    again.LoadFromString(text.CStr());
    for (TXmlNode* child : again.GetChildren()) {
        child->GetAttribute("data");
        child->FindChild("settings");
    }
    // The same bytes as NUL-terminated text.
    std::string copy(reinterpret_cast<const char*>(data), size);
    TXmlNode fromString;
    fromString.LoadFromString(copy.c_str());
    return 0;
}
