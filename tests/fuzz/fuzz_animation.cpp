// The animation file readers on any bytes: as an ".anm" image, and as an XML
// document (plain or "ZXML") read as an animation description.
#include <cstddef>
#include <cstdint>

#include "framework/core/files/TXmlNode.h"
#include "framework/graphics/AnimationFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    TAnimationRecord packed;
    if (ReadAnimationAnm(data, size, packed)) {
        for (const TAnimationFrame& f : packed.frames) (void)f.anchors.size();
    }
    TXmlNode document;
    if (document.LoadFromBuffer(data, static_cast<int32_t>(size))) {
        TAnimationRecord described;
        ReadAnimationXml(document, described);
    }
    return 0;
}
