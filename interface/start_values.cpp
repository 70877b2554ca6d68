#include "interface/start_values.h"

#include "definitions/format_definitions.h"

namespace manuscript {

void SetStartValues(FilterInstance* inst) {
    SaveBlock& save = inst->save;
    save.resumeOffset = 0;
    save.scanMode = kHeaderLines;
    save.stateFlags = 7;
    save.useHLevels = 0;
    save.regionKind = kNoRegion;
    // regionTrigger keeps what the previous document left in it.
    save.lastAlignment = 4;  // unlike the code 1 of no definition: the first format reports it
    save.lastLineSpacing = 0;
    save.lastLeftIndent = 0;
    save.lastFirstIndent = 0;
    save.formatChanged = kTabsChanged;
    save.charHeight = 24;
    save.attrFlags = 0;
    save.savedAttrFlags = 0;
    save.nestLevel = 0;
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
    ResetFormatBlock(inst, kResetCBlock);
    ResetFormatBlock(inst, kResetBBlock);
}

}  // namespace manuscript
