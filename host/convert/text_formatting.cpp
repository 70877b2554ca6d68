/*
 * Turns the host's record of character and paragraph formatting into librevenge property lists
 * with ODF names. SpanProperties walks a table of attribute codes and inserts the properties of
 * those that are on, so table order settles conflicts. ParagraphProperties converts twips to
 * inches, looks up the alignment, scales the line spacing and adds a nested list of tab stops when
 * there are some. Codes outside the lookup tables fall back to the first entry instead of failing.
 */
#include "host/convert/text_formatting.h"

#include <iterator>

#include "manuscript_filter.h"

namespace convert {
namespace {

constexpr double kTwipsPerInch = 1440.0;
constexpr double kSingleSpacing = 240.0;

struct Property {
    const char* key;
    const char* value;
};

// Unused slots are zero-filled, which gives the null key that ends a row early. A row may also
// fill all three slots, as the word underline does, and then the array bound ends it.
struct AttributeMeaning {
    int32_t code;
    Property properties[3];  // ends at the first null key
};

// Where two attributes set the same key, the later row wins: a double or
// dotted underline beats a plain one, superscript beats subscript.
constexpr AttributeMeaning kAttributes[] = {
    {kAttributeBold, {{"fo:font-weight", "bold"}}},
    {kAttributeItalic, {{"fo:font-style", "italic"}}},
    {kAttributeStrikeOut,
     {{"style:text-line-through-type", "single"}, {"style:text-line-through-style", "solid"}}},
    {kAttributeUnderline,
     {{"style:text-underline-type", "single"}, {"style:text-underline-style", "solid"}}},
    {kAttributeWordUnderline,
     {{"style:text-underline-type", "single"},
      {"style:text-underline-style", "solid"},
      {"style:text-underline-mode", "skip-white-space"}}},
    {kAttributeDottedUnderline,
     {{"style:text-underline-type", "single"}, {"style:text-underline-style", "dotted"}}},
    {kAttributeDoubleUnderline,
     {{"style:text-underline-type", "double"}, {"style:text-underline-style", "solid"}}},
    {kAttributeSubscript, {{"style:text-position", "sub 58%"}}},
    {kAttributeSuperscript, {{"style:text-position", "super 58%"}}},
};

// By alignment code 1 to 4.
constexpr const char* kAlignments[] = {"left", "end", "center", "justify"};

// By tab type 1 to 4.
constexpr const char* kTabTypes[] = {"left", "right", "center", "char"};

// Code 3 reads index 2, "center"; 0 or 5 is out of range and gives "left".
const char* AlignmentValue(int32_t code) {
    return code >= 1 && code <= static_cast<int32_t>(std::size(kAlignments)) ? kAlignments[code - 1]
                                                                             : kAlignments[0];
}

const char* TabTypeValue(int32_t type) {
    return type >= 1 && type <= static_cast<int32_t>(std::size(kTabTypes)) ? kTabTypes[type - 1]
                                                                           : kTabTypes[0];
}

double Inches(int32_t twips) {
    // The divisor is a double, so fractions survive: 720 twips give 0.5 inch.
    return twips / kTwipsPerInch;
}

librevenge::RVNGPropertyListVector TabStopList(const ParagraphFormat& format) {
    librevenge::RVNGPropertyListVector list;
    for (const TabStop& tab : format.tabs) {
        librevenge::RVNGPropertyList stop;
        stop.insert("style:type", TabTypeValue(tab.type));
        if (tab.type == 4) {
            // Only a printable ASCII character can be the alignment mark.
            const bool printable = tab.alignChar > 0x20 && tab.alignChar < 0x7F;
            // A one-character string; '.' stands in for a space, a control character or a value
            // beyond ASCII.
            const char mark[] = {printable ? static_cast<char>(tab.alignChar) : '.', '\0'};
            stop.insert("style:char", mark);
        }
        // ODF measures tab positions from the paragraph's left margin.
        stop.insert("style:position", Inches(tab.position - format.leftMargin),
                    librevenge::RVNG_INCH);
        // With a left margin of 720, a stop at 2880 is stored as 1.5 inches; one left of the
        // margin comes out negative.
        list.append(stop);
    }
    return list;
}

}  // namespace

librevenge::RVNGPropertyList SpanProperties(const AttributeSet& attributes) {
    librevenge::RVNGPropertyList properties;
    for (const AttributeMeaning& attribute : kAttributes) {
        // Codes in the table must stay below the 16 bits of AttributeSet, since test throws beyond
        // them.
        if (!attributes.test(static_cast<size_t>(attribute.code))) continue;
        for (const Property& property : attribute.properties) {
            if (property.key == nullptr) break;
            // Inserting an existing key replaces its value, but keys the later row lacks remain.
            // Word underline with double underline therefore gives type "double" and style
            // "solid", and still skips white space.
            properties.insert(property.key, property.value);
        }
    }
    return properties;
}

librevenge::RVNGPropertyList ParagraphProperties(const ParagraphFormat& format) {
    librevenge::RVNGPropertyList properties;
    properties.insert("fo:margin-left", Inches(format.leftMargin), librevenge::RVNG_INCH);
    properties.insert("fo:text-indent", Inches(format.firstIndent), librevenge::RVNG_INCH);
    properties.insert("fo:text-align", AlignmentValue(format.alignment));
    // A spacing of zero or less is no spacing a reader could show: single.
    const double lines = format.lineSpacing > 0 ? format.lineSpacing / kSingleSpacing : 1.0;
    // librevenge holds a percentage as a fraction: a spacing of 360 gives 360 / 240 = 1.5, written
    // as 150%.
    properties.insert("fo:line-height", lines, librevenge::RVNG_PERCENT);
    // With no tabs the key is left out altogether, which leaves the default stops in force.
    if (!format.tabs.empty()) properties.insert("style:tab-stops", TabStopList(format));
    return properties;
}

}  // namespace convert
