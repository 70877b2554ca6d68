// Definition letters and tab lists, read into the level tables and the
// pending format blocks.
#pragma once

#include "input/byte_reader.h"
#include "interface/filter_instance.h"

namespace manuscript {

// The two pending format blocks: the "C" lines of a paragraph's group, and
// the "B" lines, which a group without a "CW" line keeps for the next one.
enum PendingBlock { kCBlock = 0, kBBlock = 1 };

// Every field of the block not set, its tab list empty.
void ResetFormatBlock(FilterInstance* inst, PendingBlock which);

// Every place of the list empty: no position, no type letter.
void ClearTabList(TabList* list);

// Where one definition goes: level d of the H or T table, or a pending block.
enum class DefinitionTarget { kHLevels, kTLevels, kCBlock, kBBlock };

// The type letters that may end a tab list's entry: centred, aligned on a
// point, aligned on a comma, right. The host's kinds for them are the
// paragraph format's.
inline constexpr int16_t kTabCentreLetter = 'C';
inline constexpr int16_t kTabPointLetter = 'D';
inline constexpr int16_t kTabCommaLetter = 'I';
inline constexpr int16_t kTabRightLetter = 'R';
inline constexpr int16_t kTabTypeLetters[] = {kTabCentreLetter, kTabPointLetter, kTabCommaLetter,
                                              kTabRightLetter};

constexpr bool IsTabTypeLetter(uint16_t c) {
    for (int16_t letter : kTabTypeLetters)
        if (letter == c) return true;
    return false;
}

// Reads one definition letter and its value into the target. level (0 to 9)
// selects the entry of a level table; restoring is set while a saved position
// is rebuilt, where a block's tab list does not mark the tabs changed. The
// letters: "A" five digits, an attribute word; "F" one digit, the font, read
// and not kept; "I" one digit, the indent mode; "J" one byte, the alignment,
// taken as signed; "L" four digits, the line spacing; "T" a tab list. Any
// other letter is consumed alone.
//
// Inline, like the fetch: the control lines keep their place in registers
// only while no parser they call takes its address out of line.
inline void ParseFormatDefinition(ReaderCursor& cursor, FilterInstance* inst,
                                  DefinitionTarget target, int level, bool restoring);

// Reads "05,10R15"-style entries into list; returns how many it stored.
// A list longer than the 50 places is read to its end, its first 50 kept.
inline int16_t ParseTabList(ReaderCursor& cursor, TabList* list);

// The "A" value of a definition in the layout of attrFlags.
uint16_t ConvertAttributeWord(uint16_t word);

__attribute__((always_inline)) inline int16_t ParseTabList(ReaderCursor& cursor, TabList* list) {
    int count = 0;  // entries read, counted up to one past the 50 that are stored
    for (;;) {
        uint16_t position = ReadDecimalField(cursor, 2);
        if (count < kTabListSize) list->positions[count] = int16_t(position);
        if (count <= kTabListSize) ++count;
        uint16_t c = NextByte(cursor);
        if (c == ',') continue;
        if (IsTabTypeLetter(c)) {
            // A letter ends its entry as a comma does.
            if (count <= kTabListSize) list->types[count - 1] = int16_t(c);
            continue;
        }
        UngetByte(cursor);
        return int16_t(count < kTabListSize ? count : kTabListSize);
    }
}

// The value of a definition whose letter was read, into a level format or a
// pending block: the two have the same fields.
template <typename Format>
__attribute__((always_inline)) inline void ReadDefinitionValue(ReaderCursor& cursor,
                                                               FilterInstance* inst,
                                                               uint16_t letter, Format& format,
                                                               TabList* tabs, bool markTabs) {
    switch (letter) {
        case 'A':
            format.attrFlags = ConvertAttributeWord(ReadDecimalField(cursor, 5));
            break;
        case 'F':
            ReadDecimalField(cursor, 1);
            break;
        case 'I':
            format.indentMode = int16_t(ReadDecimalField(cursor, 1));
            break;
        case 'J':
            // Any byte, taken as signed: 0x80 and above (and the end of data) are not set.
            format.alignment = int16_t(int8_t(uint8_t(NextByte(cursor))));
            break;
        case 'L':
            format.lineSpacing = int16_t(ReadDecimalField(cursor, 4));
            break;
        case 'T':
            format.tabCount = ParseTabList(cursor, tabs);
            if (markTabs) inst->save.formatChanged |= kTabsChanged;
            break;
        default:
            break;
    }
}

__attribute__((always_inline)) inline void ParseFormatDefinition(ReaderCursor& cursor,
                                                                 FilterInstance* inst,
                                                                 DefinitionTarget target, int level,
                                                                 bool restoring) {
    const uint16_t letter = NextByte(cursor);
    ReadingState& state = inst->state;
    switch (target) {
        case DefinitionTarget::kHLevels:
            return ReadDefinitionValue(cursor, inst, letter, inst->save.hLevels[level],
                                       &state.hLevelTabs[level], false);
        case DefinitionTarget::kTLevels:
            return ReadDefinitionValue(cursor, inst, letter, inst->save.tLevels[level],
                                       &state.tLevelTabs[level], false);
        case DefinitionTarget::kCBlock:
            return ReadDefinitionValue(cursor, inst, letter, state.cBlock, &state.cBlock.tabs,
                                       !restoring);
        case DefinitionTarget::kBBlock:
            return ReadDefinitionValue(cursor, inst, letter, state.bBlock, &state.bBlock.tabs,
                                       !restoring);
    }
}

}  // namespace manuscript
