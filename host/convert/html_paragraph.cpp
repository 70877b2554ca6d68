#include "host/convert/html_paragraph.h"

#include <algorithm>
#include <cstdio>

#include "host/convert/markup_escaping.h"

namespace convert::html {
namespace {

// Single spacing, as a multiple of the font size: about what a serif font's
// own line spacing is, which the ODT's 100% stands for.
constexpr double kSingleLineHeight = 1.15;

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

std::string Inches(double value) {
    return Number(value) + "in";
}

std::string StringOf(const librevenge::RVNGPropertyList& properties, const char* key) {
    const librevenge::RVNGProperty* property = properties[key];
    return property ? property->getStr().cstr() : "";
}

// A length in inches, whatever unit it was given in.
double InchesOf(const librevenge::RVNGProperty& property) {
    switch (property.getUnit()) {
        case librevenge::RVNG_POINT:
            return property.getDouble() / 72.0;
        case librevenge::RVNG_TWIP:
            return property.getDouble() / 1440.0;
        default:
            return property.getDouble();
    }
}

double InchesOf(const librevenge::RVNGPropertyList& properties, const char* key) {
    const librevenge::RVNGProperty* property = properties[key];
    return property ? InchesOf(*property) : 0.0;
}

template <typename Value>
struct Pair {
    const char* from;
    Value to;
};

constexpr Pair<const char*> kAlignments[] = {
    {"left", "left"},   {"start", "left"},    {"end", "right"},
    {"right", "right"}, {"center", "center"}, {"justify", "justify"},
};

constexpr Pair<StopKind> kStopKinds[] = {
    {"left", StopKind::kLeft},
    {"right", StopKind::kRight},
    {"center", StopKind::kCentre},
    {"char", StopKind::kChar},
};

// ODF underline styles by their CSS names; any other is drawn solid.
constexpr Pair<const char*> kLineStyles[] = {
    {"dotted", "dotted"}, {"dash", "dashed"}, {"long-dash", "dashed"}, {"wave", "wavy"}};

template <typename Value, size_t N>
Value Lookup(const Pair<Value> (&table)[N], const std::string& key, Value otherwise) {
    for (const Pair<Value>& pair : table) {
        if (key == pair.from) return pair.to;
    }
    return otherwise;
}

// A tab-separated piece of one line, from the stop it was tabbed to (or the
// line's start) to the next piece.
struct Cell {
    Stop stop;
    std::vector<Run> runs;
};

class Writer {
  public:
    Writer(const std::vector<SpanClass>& spans, std::string& out) : spans_(spans), out_(out) {}

    // tabs: how a tab left among the runs is written.
    void Runs(const std::vector<Run>& runs, const char* tab) {
        for (size_t i = 0; i < runs.size();) {
            const int span = runs[i].span;
            const SpanClass* format =
                span >= 0 && static_cast<size_t>(span) < spans_.size() ? &spans_[span] : nullptr;
            if (format) out_ += "<span class=\"" + format->name + "\">";
            for (; i < runs.size() && runs[i].span == span; ++i) Content(runs[i], format, tab);
            if (format) out_ += "</span>";
        }
    }

  private:
    void Content(const Run& run, const SpanClass* format, const char* tab) {
        switch (run.kind) {
            case Run::Kind::kText:
                if (format == nullptr || format->underlineName.empty()) {
                    AppendEscaped(out_, run.text, Markup::kHtmlText);
                } else {
                    Underlined(run.text, *format);
                }
                break;
            case Run::Kind::kTab:
                out_ += tab;
                break;
            case Run::Kind::kLineBreak:
                out_ += "<br/>";
                break;
            case Run::Kind::kMarkup:
                out_ += run.text;
                break;
        }
    }

    // Words only: each run of other characters than spaces in an element of
    // its own, the spaces between them outside.
    void Underlined(const std::string& text, const SpanClass& format) {
        const std::string open = "<span class=\"" + format.underlineName + "\">";
        if (!format.wordsOnly) {
            out_ += open;
            AppendEscaped(out_, text, Markup::kHtmlText);
            out_ += "</span>";
            return;
        }
        for (size_t i = 0; i < text.size();) {
            const size_t end = text[i] == ' ' ? text.find_first_not_of(' ', i) : text.find(' ', i);
            const bool word = text[i] != ' ';
            if (word) out_ += open;
            AppendEscaped(out_, std::string_view(text).substr(i, end - i), Markup::kHtmlText);
            if (word) out_ += "</span>";
            i = end == std::string::npos ? text.size() : end;
        }
    }

    const std::vector<SpanClass>& spans_;
    std::string& out_;
};

constexpr const char* kLiteralTab = "\t";
// Past the last stop a tab is one space wide.
constexpr const char* kTabPastStops = "<span class=\"tab-over\">\t</span>";
// Between cells: the tab itself, taking no room while the cells stand.
constexpr const char* kTabBetweenCells = "<span class=\"tab\">\t</span>";

// A first line that starts left of the margin (a hanging indent) has a
// stop at the margin too, before any later one, as word processors have.
const Stop kMarginStop;

// The first stop that a tab from position goes to, or null past the last.
const Stop* NextStop(const std::vector<Stop>& stops, double position) {
    constexpr double kSlack = 1e-9;
    for (const Stop& stop : stops) {
        if (stop.position <= position + kSlack) continue;
        if (position < -kSlack && stop.position > kSlack) return &kMarginStop;
        return &stop;
    }
    return position < -kSlack ? &kMarginStop : nullptr;
}

// Splits runs before the first mark in their text; runs keeps what is
// before it, the rest is returned.
std::vector<Run> SplitAtMark(std::vector<Run>& runs, const std::string& mark) {
    for (size_t i = 0; i < runs.size(); ++i) {
        if (runs[i].kind != Run::Kind::kText) continue;
        const size_t at = runs[i].text.find(mark);
        if (at == std::string::npos) continue;
        std::vector<Run> after(runs.begin() + static_cast<long>(i), runs.end());
        after.front().text.erase(0, at);
        runs.resize(i + 1);
        runs.back().text.resize(at);
        return after;
    }
    return {};
}

// One line of a paragraph with stops: the piece before the first tab from
// the line's start, each later one from its stop. Each cell but the last
// has the fixed width to the next stop, so the next piece starts there
// whatever the width of this one's text; a right, centred or aligned piece
// stands in a box of no width at its stop and is moved back over it.
void WriteLine(const std::vector<Run>& runs, const ParagraphStyle& format, double start,
               Writer& writer, std::string& out, ClassNames& widths, double& reach) {
    std::vector<Cell> cells(1);
    cells[0].stop.position = start;
    for (const Run& run : runs) {
        const Stop* stop = run.kind == Run::Kind::kTab
                               ? NextStop(format.stops, cells.back().stop.position)
                               : nullptr;
        if (stop == nullptr) {
            cells.back().runs.push_back(run);
            continue;
        }
        cells.push_back({*stop, {}});
        reach = std::max(reach, format.marginLeft + stop->position);
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        Cell& cell = cells[i];
        const bool last = i + 1 == cells.size();
        if (i > 0) out += kTabBetweenCells;
        if (!last) {
            const double width = cells[i + 1].stop.position - cell.stop.position;
            out += "<span class=\"tab-cell " + widths.For("width:" + Inches(width)) + "\">";
        }
        std::vector<Run> after;
        const char* anchored = nullptr;
        switch (cell.stop.kind) {
            case StopKind::kLeft:
                break;
            case StopKind::kRight:
                anchored = "tab-right";
                break;
            case StopKind::kCentre:
                anchored = "tab-centre";
                break;
            case StopKind::kChar:
                anchored = "tab-right";
                after = SplitAtMark(cell.runs, cell.stop.mark);
                break;
        }
        if (anchored) {
            out += "<span class=\"tab-anchor\"><span class=\"" + std::string(anchored) + "\">";
            writer.Runs(cell.runs, kTabPastStops);
            out += "</span></span>";
            writer.Runs(after, kTabPastStops);
        } else {
            writer.Runs(cell.runs, kTabPastStops);
        }
        if (!last) out += "</span>";
    }
}

}  // namespace

const std::string& ClassNames::For(const std::string& declarations) {
    auto found = names_.find(declarations);
    if (found != names_.end()) return found->second;
    const std::string name = prefix_ + std::to_string(rules_.size() + 1);
    rules_.emplace_back(name, declarations);
    return names_.emplace(declarations, name).first->second;
}

std::string ClassNames::Rules() const {
    std::string rules;
    for (const auto& [name, declarations] : rules_)
        rules += "." + name + "{" + declarations + "}\n";
    return rules;
}

ParagraphStyle ParagraphStyleOf(const librevenge::RVNGPropertyList& properties) {
    ParagraphStyle format;
    format.marginLeft = InchesOf(properties, "fo:margin-left");
    format.textIndent = InchesOf(properties, "fo:text-indent");
    format.align = Lookup(kAlignments, StringOf(properties, "fo:text-align"), "");
    if (const librevenge::RVNGProperty* height = properties["fo:line-height"]) {
        if (height->getUnit() == librevenge::RVNG_PERCENT && height->getDouble() > 0) {
            format.lineHeight = height->getDouble();
        }
    }
    if (const librevenge::RVNGPropertyListVector* stops = properties.child("style:tab-stops")) {
        for (unsigned long i = 0; i < stops->count(); ++i) {
            const librevenge::RVNGPropertyList& entry = (*stops)[i];
            Stop stop;
            stop.kind = Lookup(kStopKinds, StringOf(entry, "style:type"), StopKind::kLeft);
            stop.mark = StringOf(entry, "style:char");
            if (stop.kind == StopKind::kChar && stop.mark.empty()) stop.mark = ".";
            stop.position = InchesOf(entry, "style:position");
            format.stops.push_back(stop);
        }
        std::stable_sort(format.stops.begin(), format.stops.end(),
                         [](const Stop& a, const Stop& b) { return a.position < b.position; });
    }
    return format;
}

std::string ParagraphDeclarations(const ParagraphStyle& format) {
    std::string css =
        "margin-left:" + Inches(format.marginLeft) + ";text-indent:" + Inches(format.textIndent);
    if (!format.align.empty()) css += ";text-align:" + format.align;
    if (format.lineHeight > 0)
        css += ";line-height:" + Number(format.lineHeight * kSingleLineHeight);
    return css;
}

SpanStyle SpanStyleOf(const librevenge::RVNGPropertyList& properties) {
    SpanStyle format;
    std::string& css = format.declarations;
    for (const char* key : {"fo:font-weight", "fo:font-style"}) {
        const std::string value = StringOf(properties, key);
        if (!value.empty()) css += std::string(key + 3) + ":" + value + ";";
    }
    const std::string position = StringOf(properties, "style:text-position");
    if (!position.empty()) {
        const bool sub = position.rfind("sub", 0) == 0 || position[0] == '-';
        const size_t size = position.find(' ');
        css += sub ? "vertical-align:sub;" : "vertical-align:super;";
        if (size != std::string::npos) css += "font-size:" + position.substr(size + 1) + ";";
    }

    const std::string through = StringOf(properties, "style:text-line-through-type");
    const bool struck = !through.empty() && through != "none";
    const std::string type = StringOf(properties, "style:text-underline-type");
    const bool underlined = !type.empty() && type != "none";
    if (underlined) {
        const std::string style =
            type == "double"
                ? "double"
                : Lookup(kLineStyles, StringOf(properties, "style:text-underline-style"), "solid");
        std::string underline = "text-decoration-line:underline";
        if (style != "solid") underline += ";text-decoration-style:" + style;
        format.wordsOnly = StringOf(properties, "style:text-underline-mode") == "skip-white-space";
        if (format.wordsOnly || (struck && style != "solid")) {
            format.underline = underline;
        } else {
            css += struck ? "text-decoration-line:underline line-through" : underline;
            return format;
        }
    }
    if (struck) css += "text-decoration-line:line-through";
    if (!css.empty() && css.back() == ';') css.pop_back();
    return format;
}

RenderedParagraph RenderParagraph(const Paragraph& paragraph, const std::vector<SpanClass>& spans,
                                  ClassNames& widths) {
    RenderedParagraph rendered;
    std::string& out = rendered.html;
    out = "<p class=\"" + paragraph.className + "\">";
    Writer writer(spans, out);
    if (paragraph.runs.empty()) {
        out += "<br/>";  // a blank line keeps its height
    } else if (paragraph.format.stops.empty()) {
        writer.Runs(paragraph.runs, kLiteralTab);  // the default stops are the page's tab size
    } else {
        // Each line from its own start: the first indented, the others at the margin.
        double start = paragraph.format.textIndent;
        std::vector<Run> line;
        for (const Run& run : paragraph.runs) {
            if (run.kind != Run::Kind::kLineBreak) {
                line.push_back(run);
                continue;
            }
            WriteLine(line, paragraph.format, start, writer, out, widths, rendered.tabReach);
            out += "<br/>";
            line.clear();
            start = 0.0;
        }
        WriteLine(line, paragraph.format, start, writer, out, widths, rendered.tabReach);
    }
    out += "</p>\n";
    return rendered;
}

std::string TabRules(double narrowWidth) {
    return ".tab-cell{display:inline-block;vertical-align:top;text-indent:0;text-align:left;"
           "overflow-wrap:normal}\n"
           ".tab-anchor{display:inline-block;width:0;text-indent:0}\n"
           ".tab-right,.tab-centre{display:inline-block;white-space:pre}\n"
           ".tab-right{transform:translateX(-100%)}\n"
           ".tab-centre{transform:translateX(-50%)}\n"
           ".tab,.tab-over{display:inline-block;width:0;height:0;overflow:hidden}\n"
           ".tab-over{width:0.25em}\n"
           "@media (max-width:" +
           Inches(narrowWidth) +
           "){.tab-cell,.tab-anchor,.tab-right,.tab-centre,.tab,.tab-over{display:inline;"
           "vertical-align:baseline;transform:none}}\n";
}

}  // namespace convert::html
