// Resolving the paragraph settings in force and reporting what changed.
#pragma once

#include "interface/filter_instance.h"

namespace manuscript {

// A tab list's type letters and what the host is told for each; a tab
// without a letter is plain.
struct TabKind {
    int16_t letter;
    int32_t tabType;
    int32_t alignChar;
};
inline constexpr TabKind kTabKinds[] = {
    {'C', kTabCentre, 0},
    {'D', kTabAligned, '.'},
    {'I', kTabAligned, ','},
    {'R', kTabRight, 0},
};
inline constexpr TabKind kPlainTab = {kNotSet, kTabLeft, 0};

constexpr bool IsTabTypeLetter(uint16_t c) {
    for (const TabKind& kind : kTabKinds)
        if (kind.letter == c) return true;
    return false;
}

// The kind of a stored type letter; kPlainTab for any other value.
const TabKind& TabKindOf(int16_t letter);

// Reports indents, alignment, line spacing and (when marked changed) the tab
// stops, each only if it differs from what the save block says was last told.
void EmitParagraphFormat(FilterInstance* inst);

// The tab stops of the source in force, between kinds 21 and 23.
void EmitTabStops(FilterInstance* inst);

}  // namespace manuscript
