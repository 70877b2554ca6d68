/*
 * Works out the paragraph settings in force and tells the host what differs from the last report.
 * EmitParagraphFormat looks each setting up through the pending blocks and level tables, compares
 * the result with the last value in the save block, and stores it there after reporting. Tab stops
 * have no such stored copy: they go out when formatChanged has kTabsChanged set.
 */
#include "paragraph/paragraph_format.h"

#include "interface/output_routines.h"

namespace manuscript {
namespace {

// Indents and tab positions are whole units; the host gets units x 144.
constexpr int32_t kUnitScale = 144;
constexpr int16_t kDefaultFirstTab = 5;
constexpr int16_t kNestingIndentCap = 60;

// The settings that the general lookup chain resolves.
enum class Setting { kIndentMode, kAlignment, kLineSpacing };

template <typename Format>
int16_t ValueOf(const Format& format, Setting setting) {
    switch (setting) {
        case Setting::kIndentMode:
            return format.indentMode;
        case Setting::kAlignment:
            return format.alignment;
        case Setting::kLineSpacing:
        default:
            return format.lineSpacing;
    }
}

// For indent mode and alignment 0 is a set value and a negative one is not; line spacing is unset
// at just one value, so the sign says nothing there.
bool IsSet(Setting setting, int16_t value) {
    return setting == Setting::kLineSpacing ? value != kSpacingNotSet : value >= 0;
}

int16_t DefaultOf(Setting setting) {
    switch (setting) {
        case Setting::kIndentMode:
            return 0;
        case Setting::kAlignment:
            return kNotSet;  // gives code 1
        case Setting::kLineSpacing:
        default:
            return kSpacingNotSet;
    }
}

// cBlock, bBlock, then (with useHLevels) H level L and 0, then T level L and 0.
int16_t Resolve(const FilterInstance* inst, Setting setting, int level) {
    const SaveBlock& save = inst->save;
    int16_t v;
    // Each setting is looked up by itself, so alignment can come from cBlock while line spacing
    // comes from a level table.
    if (IsSet(setting, v = ValueOf(inst->state.cBlock, setting))) return v;
    if (IsSet(setting, v = ValueOf(inst->state.bBlock, setting))) return v;
    if (save.useHLevels) {
        if (IsSet(setting, v = ValueOf(save.hLevels[level], setting))) return v;
        if (IsSet(setting, v = ValueOf(save.hLevels[0], setting))) return v;
    }
    // The T table is still searched when useHLevels is set and the H table gave nothing;
    // FirstTabPosition and ChooseTabSource do not do this.
    if (IsSet(setting, v = ValueOf(save.tLevels[level], setting))) return v;
    if (IsSet(setting, v = ValueOf(save.tLevels[0], setting))) return v;
    return DefaultOf(setting);
}

// The first tab position that indents refer to. In the T table a first
// position of 0 counts as not set; in the H table it counts as set.
int16_t FirstTabPosition(const FilterInstance* inst, int level) {
    const ReadingState& state = inst->state;
    if (state.cBlock.tabs.positions[0] >= 0) return state.cBlock.tabs.positions[0];
    if (state.bBlock.tabs.positions[0] >= 0) return state.bBlock.tabs.positions[0];
    if (inst->save.useHLevels) {
        if (state.hLevelTabs[level].positions[0] >= 0) return state.hLevelTabs[level].positions[0];
        if (state.hLevelTabs[0].positions[0] >= 0) return state.hLevelTabs[0].positions[0];
        return kDefaultFirstTab;
    }
    if (state.tLevelTabs[level].positions[0] > 0) return state.tLevelTabs[level].positions[0];
    if (state.tLevelTabs[0].positions[0] > 0) return state.tLevelTabs[0].positions[0];
    return kDefaultFirstTab;
}

// The steps of levels 1 to L-1 (100 stands for the base step), capped at 60.
int16_t NestingIndent(const FilterInstance* inst, int level) {
    int16_t sum = 0;
    // Levels 0 and 1 add nothing. With steps 5, unset and 10 and a base of 4, level 4 gives 5 + 4
    // + 10 = 19.
    for (int d = 1; d < level; ++d) {
        int16_t step = inst->state.levelIndentSteps[d - 1];
        if (step == kSpacingNotSet) step = inst->state.levelIndentBase;
        sum = int16_t(sum + step);
    }
    if (sum > kNestingIndentCap) return kNestingIndentCap;
    return sum > 0 ? sum : 0;
}

// The alignment byte ("1", "2", "3") as the host's code; anything else is left.
int16_t AlignmentCode(int16_t alignment) {
    switch (alignment) {
        case '1':
            return kAlignmentRight;
        case '2':
            return kAlignmentCentre;
        case '3':
            return kAlignmentJustified;
        default:
            return kAlignmentLeft;
    }
}

struct TabSource {
    const TabList* tabs;
    int16_t count;
};

// The first list that holds a tab (a first position of 0 counts here).
TabSource ChooseTabSource(const FilterInstance* inst, int level) {
    const ReadingState& state = inst->state;
    const SaveBlock& save = inst->save;
    // The first position alone decides. A list chosen here with a count of 0 is not passed over
    // for the next one, and EmitTabStops then reports nothing.
    if (state.cBlock.tabs.positions[0] >= 0) return {&state.cBlock.tabs, state.cBlock.tabCount};
    if (state.bBlock.tabs.positions[0] >= 0) return {&state.bBlock.tabs, state.bBlock.tabCount};
    const TabList* lists = save.useHLevels ? state.hLevelTabs : state.tLevelTabs;
    const LevelFormat* formats = save.useHLevels ? save.hLevels : save.tLevels;
    if (lists[level].positions[0] >= 0) return {&lists[level], formats[level].tabCount};
    if (lists[0].positions[0] >= 0) return {&lists[0], formats[0].tabCount};
    return {nullptr, 0};
}

}  // namespace

const TabKind& TabKindOf(int16_t letter) {
    for (const TabKind& kind : kTabKinds)
        if (kind.letter == letter) return kind;
    return kPlainTab;
}

void EmitTabStops(FilterInstance* inst) {
    TabSource source = ChooseTabSource(inst, LevelInUse(inst->save.nestLevel));
    if (source.tabs == nullptr || source.count <= 0) return;
    // Only a damaged save block can bring a count beyond the list.
    int count = source.count < kTabListSize ? source.count : kTabListSize;
    ReportProperty(inst, kPropertyTabsBegin, 0, 0, 0);
    for (int i = 0; i < count; ++i) {
        const TabKind& kind = TabKindOf(source.tabs->types[i]);
        // The record is local, so the pointer given to the host holds only during the call. A stop
        // at 10 goes out as 1440.
        TabStopRecord record = {kind.tabType, kind.alignChar, 0,
                                source.tabs->positions[i] * kUnitScale};
        ReportTabStop(inst, &record);
    }
    ReportProperty(inst, kPropertyTabsEnd, 0, 0, 0);
}

void EmitParagraphFormat(FilterInstance* inst) {
    SaveBlock& save = inst->save;
    const ReadingState& state = inst->state;
    int level = LevelInUse(save.nestLevel);

    int16_t mode = Resolve(inst, Setting::kIndentMode, level);
    int16_t firstTab = FirstTabPosition(inst, level);
    // With a first tab of 5, left and first indent are 0 and 0 in mode 0, 0 and 5 in mode 1, and 5
    // and 0 in any other mode.
    int16_t leftIndent = mode == 0 || mode == 1 ? 0 : firstTab;
    int16_t firstIndent = mode == 1 ? firstTab : 0;
    if (state.cBlock.leftAdjust >= 0)
        leftIndent = int16_t(leftIndent + state.cBlock.leftAdjust);
    else if (state.bBlock.leftAdjust >= 0)
        leftIndent = int16_t(leftIndent + state.bBlock.leftAdjust);
    // Nesting shifts both indents alike, while leftAdjust moves just the left one. Mode 2 with a
    // first tab of 5, leftAdjust 3 and nesting 10 gives left 18 and first 10, sent as 2592 and
    // 1440.
    int16_t nesting = NestingIndent(inst, level);
    leftIndent = int16_t(leftIndent + nesting);
    firstIndent = int16_t(firstIndent + nesting);
    if (leftIndent != save.lastLeftIndent || firstIndent != save.lastFirstIndent) {
        ReportProperty(inst, kPropertyIndents, leftIndent * kUnitScale, 0,
                       firstIndent * kUnitScale);
        save.lastLeftIndent = leftIndent;
        save.lastFirstIndent = firstIndent;
    }

    int16_t alignment = AlignmentCode(Resolve(inst, Setting::kAlignment, level));
    if (alignment != save.lastAlignment) {
        ReportProperty(inst, kPropertyAlignment, alignment, 0, 0);
        save.lastAlignment = alignment;
    }

    uint16_t spacing = uint16_t(Resolve(inst, Setting::kLineSpacing, level));
    if (spacing != save.lastLineSpacing) {
        // Multiplying before dividing keeps the tenths until the end: 150 gives 360, and 101 gives
        // 242 with the fraction dropped. The largest 16-bit value still fits 32 bits.
        ReportLineSpacing(inst, int32_t(spacing) * 24 / 10);
        save.lastLineSpacing = spacing;
    }

    // Tab stops are not compared with earlier ones, so code that changes a tab list or its source
    // must set this bit or the host is not told. Other bits in formatChanged stay as they are.
    if (save.formatChanged & kTabsChanged) {
        save.formatChanged &= uint16_t(~kTabsChanged);
        EmitTabStops(inst);
    }
}

}  // namespace manuscript
