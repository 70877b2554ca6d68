// One paragraph of the HTML page: its format and span formats read from the
// librevenge properties the ODT gets too, its content as it came, and the
// markup that lays it out. Emphasis is in elements (<strong>, <em>, <u>,
// <s>, <sub>, <sup>). A paragraph with tabs is a box of pieces that the
// page's script places at their stops, as a word processor does; without
// the script each piece starts at its stop or after the piece before it.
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
// fixedPitch: in the fixed-pitch face, whose single spacing is its own.
std::string ParagraphDeclarations(const ParagraphStyle& format, bool fixedPitch = false);

// A span's attributes, as the elements that carry them.
struct SpanStyle {
    bool bold = false;
    bool italic = false;
    bool struck = false;
    bool sub = false;
    bool super = false;
    // A CSS text-decoration-style ("solid", "double", "dotted", "dashed",
    // "wavy"), or empty without an underline.
    std::string underline;
    bool wordsOnly = false;  // the underline under words, not the spaces between
    bool operator==(const SpanStyle&) const = default;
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
    std::vector<Run> runs;
};

// The classes a page's paragraphs are given, by their declarations.
struct PageClasses {
    ClassNames paragraphs{"p"};
    ClassNames widths{"w"};  // least widths of tab pieces and boxes
};

// A span format of the page: its elements and the class of an underline
// other than a solid one.
struct SpanClass {
    SpanStyle style;
    std::string underlineName;  // empty for a solid underline or none
};

struct RenderedParagraph {
    std::string html;
    // How far from the page's left edge the tab layout reaches: the margin
    // plus the furthest stop a tab goes to when the text takes no room; 0
    // without tabs.
    double tabReach = 0.0;
    bool tabbed = false;  // it has tabs, which the page's script places
};

// The paragraph as one <p> element, a blank one keeping a line's height; in
// the fixed-pitch face (class "fixed") when its text was laid out for one.
RenderedParagraph RenderParagraph(const Paragraph& paragraph, const std::vector<SpanClass>& spans,
                                  PageClasses& classes);

// The rules of the tab layout, the same for every page.
std::string TabRules();

// The page's one script: it places each piece after a tab at the first stop
// past where the text before it ends (the paragraph's stops, then the
// default stops every half inch), again when the window's width changes.
std::string TabScript();

}  // namespace convert::html
