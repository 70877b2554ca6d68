// Definition letters, tab lists and the pending format blocks.
#pragma once

#include "input/byte_reader.h"
#include "interface/filter_instance.h"

namespace manuscript {

// Where one definition goes: level d of the H or T table, or a pending block.
enum class DefinitionTarget { kHLevels, kTLevels, kCBlock, kBBlock };

// Which pending block ResetFormatBlock resets.
enum BlockChoice { kResetCBlock = 0, kResetBBlock = 1 };

// Reads one definition letter and its value into the target. level (0 to 9)
// selects the entry of a level table; restoring is set while a saved position
// is rebuilt, where a block's tab list does not mark the tabs changed.
void ParseFormatDefinition(ByteReader* reader, FilterInstance* inst, DefinitionTarget target,
                           int level, bool restoring);
// The same with the target fixed where the line's letters already name it,
// so that the line's parser does not branch on the target again.
template <DefinitionTarget target>
void ParseFormatDefinition(ByteReader* reader, FilterInstance* inst, int level, bool restoring);

// Reads "05,10R15"-style entries into list; returns how many it stored.
// A list longer than the 50 places is read to its end, its first 50 kept.
int16_t ParseTabList(ByteReader* reader, TabList* list);

void ResetFormatBlock(FilterInstance* inst, BlockChoice which);

// The start values of a block and of the level tables and their tab lists.
void ResetLevelTables(FilterInstance* inst);

// The "A" value of a definition in the layout of attrFlags.
uint16_t ConvertAttributeWord(uint16_t word);

}  // namespace manuscript
