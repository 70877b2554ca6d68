#include "interface/start_values.h"

#include "definitions/format_definitions.h"

namespace manuscript {

void ResetLevelTables(FilterInstance* inst) {
    for (int level = 0; level < kLevelCount; ++level) {
        inst->save.hLevels[level] = {0, kNotSet, kSpacingNotSet, kNotSet, -1};
        inst->save.tLevels[level] = {0, kNotSet, kSpacingNotSet, kNotSet, 0};
        ClearTabList(&inst->state.hLevelTabs[level]);
        ClearTabList(&inst->state.tLevelTabs[level]);
    }
    // Before any definition, level 0 of the T table has one tab at 5.
    inst->save.tLevels[0].tabCount = 1;
    // This follows the loop, which would clear it. With nothing else defined, EmitTabStops reports
    // one plain stop at 5 x 144 = 720.
    inst->state.tLevelTabs[0].positions[0] = 5;
}

void SetStartValues(FilterInstance* inst) {
    SaveBlock& save = inst->save;
    save.resumeOffset = 0;
    save.scanMode = kHeaderLines;
    save.stateFlags = 7;
    save.useHLevels = 0;
    save.regionKind = kNoRegion;
    // regionTrigger keeps what the previous document left in it.
    save.lastAlignment =
        kAlignmentJustified;  // not what no definition gives: the first format reports it
    save.lastLineSpacing = 0;
    save.lastLeftIndent = 0;
    save.lastFirstIndent = 0;
    // Marked so that the first format reports tab stops even if no definition was read.
    save.formatChanged = kTabsChanged;
    save.charHeight = 24;
    save.attrFlags = 0;
    save.savedAttrFlags = 0;
    save.nestLevel = 0;
    // A mark of -1 makes ReturnToMark skip that run; 0 is a valid mark.
    save.cDefOffset = -1;
    save.bDefOffset = -1;

    ReadingState& state = inst->state;
    state.namedDefsOffset = -1;
    state.namedDefsEnd = -1;
    state.formatVersion = 2;
    state.levelMode = 0;
    state.levelIndentBase = 0;
    for (int16_t& step : state.levelIndentSteps) step = kSpacingNotSet;
    ResetLevelTables(inst);
    ResetFormatBlock(inst, kCBlock);
    ResetFormatBlock(inst, kBBlock);
}

}  // namespace manuscript
