// One paragraph of the HTML page: its format and span formats read from the
// librevenge properties the ODT gets too, its content as it came, and the
// markup that lays it out, tab stops included. A page cannot measure text
// without a script, so every piece after a tab is placed from its own stop.
#pragma once

#include <librevenge/librevenge.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace convert::html {

// CSS rule bodies, each under a class name of its own: the first one given
// is prefix1, the next new one prefix2, and so on.
class ClassNames {
  public:
    explicit ClassNames(std::string prefix) : prefix_(std::move(prefix)) {}
    const std::string& For(const std::string& declarations);
    // ".p1{...}" rules, one a line, in the order the names were made.
    std::string Rules() const;

  private:
    std::string prefix_;
    std::map<std::string, std::string> names_;  // by declarations
    std::vector<std::pair<std::string, std::string>> rules_;
};

enum class StopKind { kLeft, kRight, kCentre, kChar };

struct Stop {
    StopKind kind = StopKind::kLeft;
    std::string mark;       // for kChar: the character aligned on the stop
    double position = 0.0;  // inches from the paragraph's left margin
};

struct ParagraphStyle {
    double marginLeft = 0.0;  // inches
    double textIndent = 0.0;  // inches, the first line's start from the margin
    std::string align;        // a CSS text-align value, or empty
    double lineHeight = 0.0;  // times single spacing; 0 when not given
    std::vector<Stop> stops;  // by position; empty: the default stops
};

ParagraphStyle ParagraphStyleOf(const librevenge::RVNGPropertyList& properties);
std::string ParagraphDeclarations(const ParagraphStyle& format);

// A span's attributes as CSS. An underline that the span's own decoration
// cannot draw (words only, or of another style than a strike-through on the
// same text) is drawn by elements inside the span instead.
struct SpanStyle {
    std::string declarations;
    std::string underline;  // declarations of the inner elements, or empty
    bool wordsOnly = false;
};

SpanStyle SpanStyleOf(const librevenge::RVNGPropertyList& properties);

// What goes into a paragraph, in order.
struct Run {
    enum class Kind { kText, kTab, kLineBreak, kMarkup };
    Kind kind = Kind::kText;
    std::string text;  // kText: plain text; kMarkup: HTML written as it is
    int span = -1;     // index of the span format around it, or -1
};

struct Paragraph {
    ParagraphStyle format;
    std::string className;
    std::vector<Run> runs;
};

// What RenderParagraph needs of the page's span formats.
struct SpanClass {
    std::string name;
    std::string underlineName;  // empty unless the format has one
    bool wordsOnly = false;
};

struct RenderedParagraph {
    std::string html;
    // How far from the page's left edge the tab layout reaches: the margin
    // plus the last stop a tab goes to; 0 when no tab goes to a stop.
    double tabReach = 0.0;
};

// The paragraph as one <p> element, a blank one keeping a line's height.
// widths names the fixed widths of tab cells.
RenderedParagraph RenderParagraph(const Paragraph& paragraph, const std::vector<SpanClass>& spans,
                                  ClassNames& widths);

// The rules of the tab layout, the same for every page; narrowWidth is the
// viewport width, in inches, below which the pieces flow as text instead.
std::string TabRules(double narrowWidth);

}  // namespace convert::html
