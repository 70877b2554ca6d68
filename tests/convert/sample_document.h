// A small document as routine calls, with something of every kind the
// writers must carry: alignment, bold and italic, indents, spacing, tab
// stops, a footnote in a paragraph, a note where a paragraph starts,
// code-page bytes, characters that markup must escape, runs of spaces.
#pragma once

#include "host/convert/code_page.h"
#include "routine_script.h"

namespace convert_test {

inline const convert::CodePage& Cp437() {
    static const convert::CodePage page = [] {
        std::string error;
        return *convert::CodePage::Open("CP437", error);
    }();
    return page;
}

// Paragraph texts as they read once decoded (a footnote's text apart).
inline constexpr const char* kTitle = "Minutes";
inline constexpr const char* kCodePageText = "café § ¶ 1";
inline constexpr const char* kNoteText = "A note.";
inline constexpr const char* kMarkupText = "<&\"'>";
inline constexpr const char* kRegionText = "Region text";

inline Script SampleDocument() {
    return Script::DocumentStart()
        .Align(3)
        .On(kBold)
        .Text("Minutes")
        .Off(kBold)
        .ParagraphEnd()
        .Align(1)
        .Indents(720, -360)
        .Spacing(360)
        .Tabs({{2, 0, 0, 4320}, {4, 0x2E, 0, 5760}})
        .Text("Item\t")
        .On(kItalic)
        .Text("right")
        .Off(kItalic)
        .Text("\t3.14")
        .ParagraphEnd()
        .Indents(0, 0)
        .Spacing(240)
        .Text("caf\x82 \x15 \x14 1")
        .ParagraphEnd()
        .Text("Noted")
        .RegionStart()
        .AllOff()
        .Text("A note.")
        .RegionEnd()
        .Text(" here,\r\nSpaced   out")
        .ParagraphEnd()
        .Text(kMarkupText)
        .ParagraphEnd()
        .RegionStart()
        .Text(kRegionText)
        .RegionEnd()
        .ParagraphEnd()
        .Text("End")
        .ParagraphEnd()
        .DocumentEnd();
}

}  // namespace convert_test
