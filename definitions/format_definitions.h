// Definition letters, tab lists and the pending format blocks.
#pragma once

#include "input/byte_reader.h"
#include "interface/filter_instance.h"

namespace manuscript {

// Where one definition goes: level d of the H or T table, or a pending block.
enum class DefinitionTarget { kHLevels, kTLevels, kCBlock, kBBlock };

// Which pending block ResetFormatBlock resets.
enum BlockChoice { kResetCBlock = 0, kResetBBlock = 1 };

// The definition letters; each has a value rule of its own.
enum class DefinitionLetter : uint8_t {
    kAttributes,   // "A": five digits, an attribute word
    kFont,         // "F": one digit, read and not kept
    kIndentMode,   // "I": one digit
    kAlignment,    // "J": one byte, taken as signed
    kLineSpacing,  // "L": four digits
    kTabs,         // "T": a tab list
    kOther,        // any other byte: consumed, nothing else
    kCount
};

constexpr DefinitionLetter DefinitionLetterOf(uint16_t c) {
    switch (c) {
        case 'A':
            return DefinitionLetter::kAttributes;
        case 'F':
            return DefinitionLetter::kFont;
        case 'I':
            return DefinitionLetter::kIndentMode;
        case 'J':
            return DefinitionLetter::kAlignment;
        case 'L':
            return DefinitionLetter::kLineSpacing;
        case 'T':
            return DefinitionLetter::kTabs;
        default:
            return DefinitionLetter::kOther;
    }
}

// Reads one definition letter and its value into the target. level (0 to 9)
// selects the entry of a level table; restoring is set while a saved position
// is rebuilt, where a block's tab list does not mark the tabs changed.
void ParseFormatDefinition(ByteReader* reader, FilterInstance* inst, DefinitionTarget target,
                           int level, bool restoring);
// The same with the target fixed where the line's letters already name it,
// so that the line's parser does not branch on the target again.
template <DefinitionTarget target>
void ParseFormatDefinition(ByteReader* reader, FilterInstance* inst, int level, bool restoring);

// The value of a definition whose letter was read, from a reader or a cursor.
template <DefinitionTarget target, DefinitionLetter letter, typename Source>
inline void ReadDefinitionValue(Source&& source, FilterInstance* inst, int level, bool restoring);

// Reads "05,10R15"-style entries into list; returns how many it stored.
// A list longer than the 50 places is read to its end, its first 50 kept.
int16_t ParseTabList(ByteReader* reader, TabList* list);

void ResetFormatBlock(FilterInstance* inst, BlockChoice which);

// The start values of a block and of the level tables and their tab lists.
void ResetLevelTables(FilterInstance* inst);

// The "A" value of a definition in the layout of attrFlags.
uint16_t ConvertAttributeWord(uint16_t word);

// Calls apply(format, tabs, isBlock) with the record that a definition goes
// to: an entry of a level table or a pending block, and its tab list.
template <typename Apply>
inline void WithTarget(FilterInstance* inst, DefinitionTarget target, int level, Apply apply) {
    ReadingState& state = inst->state;
    switch (target) {
        case DefinitionTarget::kHLevels:
            return apply(inst->save.hLevels[level], &state.hLevelTabs[level], false);
        case DefinitionTarget::kTLevels:
            return apply(inst->save.tLevels[level], &state.tLevelTabs[level], false);
        case DefinitionTarget::kCBlock:
            return apply(state.cBlock, &state.cBlock.tabs, true);
        case DefinitionTarget::kBBlock:
        default:
            return apply(state.bBlock, &state.bBlock.tabs, true);
    }
}

template <DefinitionTarget target, DefinitionLetter letter, typename Source>
inline void ReadDefinitionValue(Source&& source, FilterInstance* inst, int level, bool restoring) {
    WithTarget(inst, target, level, [&](auto& format, TabList* tabs, bool isBlock) {
        if constexpr (letter == DefinitionLetter::kAttributes) {
            format.attrFlags = ConvertAttributeWord(ReadDecimalField(source, 5));
        } else if constexpr (letter == DefinitionLetter::kFont) {
            ReadDecimalField(source, 1);  // read, not kept
        } else if constexpr (letter == DefinitionLetter::kIndentMode) {
            format.indentMode = int16_t(ReadDecimalField(source, 1));
        } else if constexpr (letter == DefinitionLetter::kAlignment) {
            // Any byte, taken as signed: 0x80 and above (and the end of data) are not set.
            format.alignment = int16_t(int8_t(uint8_t(NextByte(source))));
        } else if constexpr (letter == DefinitionLetter::kLineSpacing) {
            format.lineSpacing = int16_t(ReadDecimalField(source, 4));
        } else if constexpr (letter == DefinitionLetter::kTabs) {
            format.tabCount =
                WithReader(source, [&](ByteReader* reader) { return ParseTabList(reader, tabs); });
            if (isBlock && !restoring) inst->save.formatChanged |= kTabsChanged;
        }
    });
}

}  // namespace manuscript
