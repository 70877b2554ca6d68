// Resolving the paragraph settings in force and reporting what changed.
#pragma once

#include "definitions/format_definitions.h"
#include "interface/filter_instance.h"

namespace manuscript {

// What the host is told for each of a tab list's type letters; a tab
// without a letter is plain.
struct TabKind {
    int16_t letter;
    int32_t tabType;
    int32_t alignChar;
};
inline constexpr TabKind kTabKinds[] = {
    {kTabCentreLetter, kTabCentre, 0},
    {kTabPointLetter, kTabAligned, '.'},
    {kTabCommaLetter, kTabAligned, ','},
    {kTabRightLetter, kTabRight, 0},
};
inline constexpr TabKind kPlainTab = {kNotSet, kTabLeft, 0};

// Every letter that a list may hold has its kind.
constexpr bool EveryTabLetterHasAKind() {
    for (int16_t letter : kTabTypeLetters) {
        bool found = false;
        for (const TabKind& kind : kTabKinds) found = found || kind.letter == letter;
        if (!found) return false;
    }
    return sizeof kTabKinds / sizeof kTabKinds[0] ==
           sizeof kTabTypeLetters / sizeof kTabTypeLetters[0];
}
static_assert(EveryTabLetterHasAKind());

// The kind of a stored type letter; kPlainTab for any other value.
const TabKind& TabKindOf(int16_t letter);

// Reports indents, alignment, line spacing and (when marked changed) the tab
// stops, each only if it differs from what the save block says was last told.
void EmitParagraphFormat(FilterInstance* inst);

// The tab stops of the source in force, between kinds 21 and 23.
void EmitTabStops(FilterInstance* inst);

}  // namespace manuscript
