// Our host's meaning of the filter's formatting reports, as librevenge
// properties: character attribute codes, paragraph indents, alignment codes,
// line spacing and tab stops.
#pragma once

#include <librevenge/librevenge.h>

#include <bitset>
#include <cstdint>
#include <vector>

namespace convert {

// The character attributes on, indexed by the filter's attribute code.
using AttributeSet = std::bitset<16>;

librevenge::RVNGPropertyList SpanProperties(const AttributeSet& attributes);

struct TabStop {
    int32_t type = 1;       // 1 left, 2 right, 3 centre, 4 on alignChar
    int32_t alignChar = 0;  // an ASCII character, for type 4
    int32_t position = 0;   // twips from the edge the margins are measured from
};

// What the paragraph reports say, in the filter's units.
struct ParagraphFormat {
    int32_t leftMargin = 0;     // twips (1440 per inch)
    int32_t firstIndent = 0;    // twips, relative to leftMargin
    int32_t alignment = 1;      // 1 left, 2 right, 3 centre, 4 justified
    int32_t lineSpacing = 240;  // 240 is single spacing
    std::vector<TabStop> tabs;  // empty: the default stops
};

librevenge::RVNGPropertyList ParagraphProperties(const ParagraphFormat& format);

}  // namespace convert
