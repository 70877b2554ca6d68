// The per-document state record. One fixed block: the save block that hosts
// copy out and back, the rest of the reading state, the host registrations
// and the record's own address. Nothing in it is allocated separately.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "manuscript_filter.h"

namespace manuscript {

inline constexpr int kLevelCount = 10;  // nesting levels 0 to 9
inline constexpr int kMaxLevel = 9;
inline constexpr int kTabListSize = 50;
inline constexpr int kIndentStepCount = 9;  // steps of levels 1 to 9

inline constexpr int16_t kNotSet = -1;          // indent mode, alignment, tabs, offsets
inline constexpr int16_t kSpacingNotSet = 100;  // line spacing, level indent steps

// formatChanged: the tab list is to be reported at the next paragraph format.
inline constexpr uint16_t kTabsChanged = 2;
// stateFlags: no "CW" line since the control-line parser was last entered.
inline constexpr uint16_t kNoCwLine = 4;

// Every user of the nesting level takes the smaller of it and 9, unsigned,
// so a level that went below 0 counts as 9.
inline int LevelInUse(uint16_t nestLevel) {
    return nestLevel < kMaxLevel ? nestLevel : kMaxLevel;
}

enum ScanMode : uint16_t { kHeaderLines = 0, kParagraphLines = 1, kBodyText = 2 };
enum RegionKind : uint16_t { kNoRegion = 0, kParserRegion = 1, kInlineRegion = 2 };

struct TabList {
    int16_t positions[kTabListSize];  // -1 = no tab
    int16_t types[kTabListSize];      // type letter as its byte value, -1 = plain
};

struct LevelFormat {
    uint16_t attrFlags;
    int16_t indentMode;   // negative = not set
    int16_t lineSpacing;  // 100 = not set
    int16_t alignment;    // the raw "J" byte; negative = not set
    int16_t tabCount;     // entries of the level's tab list; 0 or less = none
};

struct FormatBlock {
    uint16_t attrFlags;
    int16_t indentMode;
    TabList tabs;
    int16_t leftAdjust;  // negative = not set
    int16_t lineSpacing;
    int16_t alignment;
    int16_t tabCount;
};

// What VwGetData copies out and VwSetData copies in: 73 32-bit words.
struct SaveBlock {
    int32_t resumeOffset;
    uint16_t scanMode;
    uint16_t stateFlags;
    uint16_t useHLevels;
    uint16_t regionKind;
    uint16_t regionTrigger;
    int16_t lastAlignment;
    uint16_t lastLineSpacing;
    int16_t lastLeftIndent;
    int16_t lastFirstIndent;
    uint16_t formatChanged;
    uint16_t charHeight;
    uint16_t attrFlags;
    uint16_t savedAttrFlags;
    uint16_t nestLevel;
    int32_t cDefOffset;
    int32_t bDefOffset;
    LevelFormat hLevels[kLevelCount];
    LevelFormat tLevels[kLevelCount];
    uint8_t unused[52];
};

// Document-wide state set by definition lines; not saved.
struct ReadingState {
    int32_t namedDefsOffset;
    int32_t formatVersion;
    int32_t levelMode;
    int16_t levelIndentBase;
    int16_t levelIndentSteps[kIndentStepCount];  // entry d-1 holds the step of digit d
    TabList hLevelTabs[kLevelCount];
    TabList tLevelTabs[kLevelCount];
    FormatBlock cBlock;
    FormatBlock bBlock;
    // Offset just past the area's end mark ("F" "N" NUL); -1 while none was
    // met. Bounds every lookup by the area.
    int32_t namedDefsEnd;
    uint8_t unused[12];
};

// 145 routine places in the host's order of ids. Places are stored as bytes:
// byte 4764 of the record is not a multiple of a pointer's alignment.
inline constexpr int kRoutinePlaceCount = 145;
struct OutputRoutineTable {
    unsigned char places[kRoutinePlaceCount][sizeof(VwRoutine)];
};

}  // namespace manuscript

struct FilterInstance {
    manuscript::SaveBlock save;
    manuscript::ReadingState state;
    manuscript::OutputRoutineTable routines;
    uint32_t userValue1;
    uint32_t userValue2;
    FilterInstance* self;
};

static_assert(sizeof(manuscript::TabList) == 200);
static_assert(sizeof(manuscript::LevelFormat) == 10);
static_assert(sizeof(manuscript::FormatBlock) == 212);
static_assert(sizeof(manuscript::SaveBlock) == MSF_SAVE_BLOCK_SIZE, "the host saves 292 bytes");
static_assert(offsetof(FilterInstance, save) == 0);
static_assert(offsetof(FilterInstance, routines) == 4764,
              "hosts size the state before the routine storage as 4764 bytes");
