#include "definitions/format_definitions.h"

namespace manuscript {
namespace {

// The "A" value's bits and the attribute bits they stand for. Bits 0x0400
// and 0x1000 give the same attribute; a value with 0x8000 gives none.
struct AttributeWordBit {
    uint16_t wordBit;
    uint16_t attrBit;
};
constexpr AttributeWordBit kAttributeWordTable[] = {
    {0x0001, 0x0001}, {0x0002, 0x0040}, {0x0004, 0x0004}, {0x0008, 0x0010}, {0x0010, 0x0008},
    {0x0020, 0x0100}, {0x0200, 0x0002}, {0x0400, 0x0020}, {0x0800, 0x0080}, {0x1000, 0x0020},
};
constexpr uint16_t kNoAttributesBit = 0x8000;

}  // namespace

uint16_t ConvertAttributeWord(uint16_t word) {
    if (word & kNoAttributesBit) return 0;
    uint16_t bits = 0;
    for (const AttributeWordBit& entry : kAttributeWordTable)
        if (word & entry.wordBit) bits |= entry.attrBit;
    return bits;
}

}  // namespace manuscript
