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

void ClearTabList(TabList* list) {
    for (int i = 0; i < kTabListSize; ++i) {
        list->positions[i] = kNotSet;
        list->types[i] = kNotSet;
    }
}

void ResetFormatBlock(FilterInstance* inst, PendingBlock which) {
    FormatBlock& block = which == kCBlock ? inst->state.cBlock : inst->state.bBlock;
    block.attrFlags = 0;
    block.indentMode = kNotSet;
    ClearTabList(&block.tabs);
    block.leftAdjust = kNotSet;
    block.lineSpacing = kSpacingNotSet;
    block.alignment = kNotSet;
    block.tabCount = 0;
}

uint16_t ConvertAttributeWord(uint16_t word) {
    if (word & kNoAttributesBit) return 0;
    uint16_t bits = 0;
    for (const AttributeWordBit& entry : kAttributeWordTable)
        if (word & entry.wordBit) bits |= entry.attrBit;
    return bits;
}

}  // namespace manuscript
