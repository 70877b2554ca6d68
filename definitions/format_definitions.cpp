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

bool IsTabTypeLetter(uint16_t c) {
    return c == 'C' || c == 'D' || c == 'I' || c == 'R';
}

void ClearTabList(TabList* list) {
    for (int i = 0; i < kTabListSize; ++i) {
        list->positions[i] = kNotSet;
        list->types[i] = kNotSet;
    }
}

}  // namespace

uint16_t ConvertAttributeWord(uint16_t word) {
    if (word & kNoAttributesBit) return 0;
    uint16_t bits = 0;
    for (const AttributeWordBit& entry : kAttributeWordTable)
        if (word & entry.wordBit) bits |= entry.attrBit;
    return bits;
}

int16_t ParseTabList(ByteReader* reader, TabList* list) {
    int count = 0;  // entries read, counted up to one past the 50 that are stored
    for (;;) {
        uint16_t position = ReadDecimalField(reader, 2);
        if (count < kTabListSize) list->positions[count] = int16_t(position);
        if (count <= kTabListSize) ++count;
        uint16_t c = NextByte(reader);
        if (c == ',') continue;
        if (IsTabTypeLetter(c)) {
            // A letter ends its entry as a comma does.
            if (count <= kTabListSize) list->types[count - 1] = int16_t(c);
            continue;
        }
        UngetByte(reader);
        return int16_t(count < kTabListSize ? count : kTabListSize);
    }
}

template <DefinitionTarget target>
void ParseFormatDefinition(ByteReader* reader, FilterInstance* inst, int level, bool restoring) {
    using L = DefinitionLetter;
    switch (DefinitionLetterOf(NextByte(reader))) {
        case L::kAttributes:
            return ReadDefinitionValue<target, L::kAttributes>(reader, inst, level, restoring);
        case L::kFont:
            return ReadDefinitionValue<target, L::kFont>(reader, inst, level, restoring);
        case L::kIndentMode:
            return ReadDefinitionValue<target, L::kIndentMode>(reader, inst, level, restoring);
        case L::kAlignment:
            return ReadDefinitionValue<target, L::kAlignment>(reader, inst, level, restoring);
        case L::kLineSpacing:
            return ReadDefinitionValue<target, L::kLineSpacing>(reader, inst, level, restoring);
        case L::kTabs:
            return ReadDefinitionValue<target, L::kTabs>(reader, inst, level, restoring);
        case L::kOther:
        case L::kCount:
            return;  // the letter is consumed
    }
}

template void ParseFormatDefinition<DefinitionTarget::kHLevels>(ByteReader*, FilterInstance*, int,
                                                                bool);
template void ParseFormatDefinition<DefinitionTarget::kTLevels>(ByteReader*, FilterInstance*, int,
                                                                bool);
template void ParseFormatDefinition<DefinitionTarget::kCBlock>(ByteReader*, FilterInstance*, int,
                                                               bool);
template void ParseFormatDefinition<DefinitionTarget::kBBlock>(ByteReader*, FilterInstance*, int,
                                                               bool);

void ParseFormatDefinition(ByteReader* reader, FilterInstance* inst, DefinitionTarget target,
                           int level, bool restoring) {
    switch (target) {
        case DefinitionTarget::kHLevels:
            return ParseFormatDefinition<DefinitionTarget::kHLevels>(reader, inst, level,
                                                                     restoring);
        case DefinitionTarget::kTLevels:
            return ParseFormatDefinition<DefinitionTarget::kTLevels>(reader, inst, level,
                                                                     restoring);
        case DefinitionTarget::kCBlock:
            return ParseFormatDefinition<DefinitionTarget::kCBlock>(reader, inst, level, restoring);
        case DefinitionTarget::kBBlock:
        default:
            return ParseFormatDefinition<DefinitionTarget::kBBlock>(reader, inst, level, restoring);
    }
}

void ResetFormatBlock(FilterInstance* inst, BlockChoice which) {
    FormatBlock& block = which == kResetCBlock ? inst->state.cBlock : inst->state.bBlock;
    block.attrFlags = 0;
    block.indentMode = kNotSet;
    ClearTabList(&block.tabs);
    block.leftAdjust = kNotSet;
    block.lineSpacing = kSpacingNotSet;
    block.alignment = kNotSet;
    block.tabCount = 0;
}

void ResetLevelTables(FilterInstance* inst) {
    for (int level = 0; level < kLevelCount; ++level) {
        inst->save.hLevels[level] = {0, kNotSet, kSpacingNotSet, kNotSet, -1};
        inst->save.tLevels[level] = {0, kNotSet, kSpacingNotSet, kNotSet, 0};
        ClearTabList(&inst->state.hLevelTabs[level]);
        ClearTabList(&inst->state.tLevelTabs[level]);
    }
    // Before any definition, level 0 of the T table has one tab at 5.
    inst->save.tLevels[0].tabCount = 1;
    inst->state.tLevelTabs[0].positions[0] = 5;
}

}  // namespace manuscript
