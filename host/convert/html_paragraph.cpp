#include "host/convert/html_paragraph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/convert/fixed_pitch.h"
#include "host/convert/markup_escaping.h"

namespace convert::html {
namespace {

// Single spacing, as a multiple of the font size: the faces' own line
// spacing (ascent and descent), which the ODT's 100% stands for. In the
// fixed-pitch face a box's line characters of one line meet the next's.
constexpr double kSingleLineHeight = 1.15;
constexpr double kFixedPitchSingleLineHeight = 1.1328;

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

// The elements of a span format, outermost first, and their ends.
std::string OpeningTags(const SpanClass& format) {
    const SpanStyle& style = format.style;
    std::string tags;
    if (style.bold) tags += "<strong>";
    if (style.italic) tags += "<em>";
    if (!style.underline.empty() && !style.wordsOnly) {
        tags += format.underlineName.empty() ? "<u>" : "<u class=\"" + format.underlineName + "\">";
    }
    if (style.struck) tags += "<s>";
    if (style.super) {
        tags += "<sup>";
    } else if (style.sub) {
        tags += "<sub>";
    }
    return tags;
}

std::string ClosingTags(const SpanClass& format) {
    const SpanStyle& style = format.style;
    std::string tags;
    if (style.super) {
        tags += "</sup>";
    } else if (style.sub) {
        tags += "</sub>";
    }
    if (style.struck) tags += "</s>";
    if (!style.underline.empty() && !style.wordsOnly) tags += "</u>";
    if (style.italic) tags += "</em>";
    if (style.bold) tags += "</strong>";
    return tags;
}

class Writer {
  public:
    Writer(const std::vector<SpanClass>& spans, std::string& out) : spans_(spans), out_(out) {}

    void Runs(const std::vector<Run>& runs) {
        for (size_t i = 0; i < runs.size();) {
            const int span = runs[i].span;
            const SpanClass* format =
                span >= 0 && static_cast<size_t>(span) < spans_.size() ? &spans_[span] : nullptr;
            if (format) out_ += OpeningTags(*format);
            for (; i < runs.size() && runs[i].span == span; ++i) Content(runs[i], format);
            if (format) out_ += ClosingTags(*format);
        }
    }

  private:
    void Content(const Run& run, const SpanClass* format) {
        switch (run.kind) {
            case Run::Kind::kText:
                if (format != nullptr && format->style.wordsOnly) {
                    WordsUnderlined(run.text, *format);
                } else {
                    AppendEscaped(out_, run.text, Markup::kHtmlText);
                }
                break;
            case Run::Kind::kTab:
                out_ += kLiteralTab;
                break;
            case Run::Kind::kLineBreak:
                out_ += "<br/>";
                break;
            case Run::Kind::kMarkup:
                out_ += run.text;
                break;
        }
    }

    // Each run of other characters than spaces in an underline of its own,
    // the spaces between them outside.
    void WordsUnderlined(const std::string& text, const SpanClass& format) {
        const std::string open =
            format.underlineName.empty() ? "<u>" : "<u class=\"" + format.underlineName + "\">";
        for (size_t i = 0; i < text.size();) {
            const size_t end = text[i] == ' ' ? text.find_first_not_of(' ', i) : text.find(' ', i);
            const bool word = text[i] != ' ';
            if (word) out_ += open;
            AppendEscaped(out_, std::string_view(text).substr(i, end - i), Markup::kHtmlText);
            if (word) out_ += "</u>";
            i = end == std::string::npos ? text.size() : end;
        }
    }

    static constexpr const char* kLiteralTab = "\t";

    const std::vector<SpanClass>& spans_;
    std::string& out_;
};

// Past the paragraph's last stop, tabs go to the multiples of this from the
// paragraph's left edge, as the ODT's default tab distance says.
constexpr double kDefaultStopDistance = 0.5;  // inches
// The room a tab box keeps beyond its furthest stop for the text there.
constexpr double kRoomPastLastStop = 1.0;  // inches

// The stop a tab goes to from position, the text before it taking no room:
// the first of the paragraph's stops past it, then the next default stop. A
// first line that starts left of the margin (a hanging indent) has a stop at
// the margin too, before any later one, as word processors have.
double NextStop(const std::vector<Stop>& stops, double position) {
    constexpr double kSlack = 1e-9;
    for (const Stop& stop : stops) {
        if (stop.position <= position + kSlack) continue;
        if (position < -kSlack && stop.position > kSlack) return 0.0;
        return stop.position;
    }
    if (position < -kSlack) return 0.0;
    const double last = stops.empty() ? position : std::max(position, stops.back().position);
    return (std::floor(last / kDefaultStopDistance + kSlack) + 1) * kDefaultStopDistance;
}

// "L1.0000 R2.5000 C3.5000 D4.5000:." : the stops for the page's script,
// each a kind letter and a position in inches from the margin, the aligning
// mark after a colon.
std::string StopList(const std::vector<Stop>& stops) {
    std::string list;
    for (const Stop& stop : stops) {
        if (!list.empty()) list += ' ';
        switch (stop.kind) {
            case StopKind::kLeft:
                list += 'L';
                break;
            case StopKind::kRight:
                list += 'R';
                break;
            case StopKind::kCentre:
                list += 'C';
                break;
            case StopKind::kChar:
                list += 'D';
                break;
        }
        list += Number(stop.position);
        if (stop.kind == StopKind::kChar) list += ":" + stop.mark;
    }
    return list;
}

// One line of a paragraph with tabs: each piece a cell, the tabs between
// them. Without the script a cell but the last is at least as wide as the
// room to the stop its tab would go to if it took no room, and grows with
// its text; the script lays the cells out as text and gives each tab the
// width that brings the next piece to its stop. Returns the furthest of
// those stops, from the margin.
double WriteLine(const std::vector<Run>& runs, const ParagraphStyle& format, double start,
                 Writer& writer, std::string& out, ClassNames& widths) {
    std::vector<std::vector<Run>> pieces(1);
    for (const Run& run : runs) {
        if (run.kind == Run::Kind::kTab) {
            pieces.emplace_back();
        } else {
            pieces.back().push_back(run);
        }
    }
    double position = start;
    double reach = 0.0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) out += "<span class=\"tab\">\t</span>";
        const bool last = i + 1 == pieces.size();
        if (last) {
            out += "<span class=\"tab-cell tab-last\">";
        } else {
            const double next = NextStop(format.stops, position);
            out += "<span class=\"tab-cell " + widths.For("min-width:" + Inches(next - position)) +
                   "\">";
            position = next;
            reach = std::max(reach, next);
        }
        writer.Runs(pieces[i]);
        out += "</span>";
    }
    return reach;
}

bool HasTab(const std::vector<Run>& runs) {
    return std::any_of(runs.begin(), runs.end(),
                       [](const Run& run) { return run.kind == Run::Kind::kTab; });
}

// The paragraph's own text, a line break as LF, for the fixed-pitch rule.
std::string PlainText(const std::vector<Run>& runs) {
    std::string text;
    for (const Run& run : runs) {
        switch (run.kind) {
            case Run::Kind::kText:
                text += run.text;
                break;
            case Run::Kind::kTab:
                text += '\t';
                break;
            case Run::Kind::kLineBreak:
                text += '\n';
                break;
            case Run::Kind::kMarkup:
                break;
        }
    }
    return text;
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

std::string ParagraphDeclarations(const ParagraphStyle& format, bool fixedPitch) {
    std::string css =
        "margin-left:" + Inches(format.marginLeft) + ";text-indent:" + Inches(format.textIndent);
    if (!format.align.empty()) css += ";text-align:" + format.align;
    if (format.lineHeight > 0)
        css +=
            ";line-height:" + Number(format.lineHeight * (fixedPitch ? kFixedPitchSingleLineHeight
                                                                     : kSingleLineHeight));
    return css;
}

SpanStyle SpanStyleOf(const librevenge::RVNGPropertyList& properties) {
    SpanStyle style;
    style.bold = StringOf(properties, "fo:font-weight") == "bold";
    style.italic = StringOf(properties, "fo:font-style") == "italic";
    const std::string position = StringOf(properties, "style:text-position");
    if (!position.empty()) {
        style.sub = position.rfind("sub", 0) == 0 || position[0] == '-';
        style.super = !style.sub;
    }
    const std::string through = StringOf(properties, "style:text-line-through-type");
    style.struck = !through.empty() && through != "none";
    const std::string type = StringOf(properties, "style:text-underline-type");
    if (!type.empty() && type != "none") {
        style.underline =
            type == "double"
                ? "double"
                : Lookup(kLineStyles, StringOf(properties, "style:text-underline-style"), "solid");
        style.wordsOnly = StringOf(properties, "style:text-underline-mode") == "skip-white-space";
    }
    return style;
}

RenderedParagraph RenderParagraph(const Paragraph& paragraph, const std::vector<SpanClass>& spans,
                                  PageClasses& pageClasses) {
    RenderedParagraph rendered;
    std::string& out = rendered.html;
    const bool fixedPitch = LaidOutForFixedPitch(PlainText(paragraph.runs));
    std::string classes =
        pageClasses.paragraphs.For(ParagraphDeclarations(paragraph.format, fixedPitch));
    if (fixedPitch) classes += " fixed";
    ClassNames& widths = pageClasses.widths;
    const bool tabbed = HasTab(paragraph.runs);
    if (!tabbed) {
        out = "<p class=\"" + classes + "\">";
        Writer writer(spans, out);
        if (paragraph.runs.empty()) out += "<br/>";  // a blank line keeps its height
        writer.Runs(paragraph.runs);
        out += "</p>\n";
        return rendered;
    }
    // Each line from its own start: the first indented, the others at the margin.
    std::string lines;
    Writer writer(spans, lines);
    double start = paragraph.format.textIndent;
    double reach = 0.0;
    std::vector<Run> line;
    for (const Run& run : paragraph.runs) {
        if (run.kind != Run::Kind::kLineBreak) {
            line.push_back(run);
            continue;
        }
        reach = std::max(reach, WriteLine(line, paragraph.format, start, writer, lines, widths));
        lines += "<br/>";
        line.clear();
        start = 0.0;
    }
    reach = std::max(reach, WriteLine(line, paragraph.format, start, writer, lines, widths));
    rendered.tabReach = paragraph.format.marginLeft + reach;
    rendered.tabbed = true;
    out = "<p class=\"" + classes + " tabs\"";
    if (!paragraph.format.stops.empty()) {
        out += " data-stops=\"";
        AppendEscaped(out, StopList(paragraph.format.stops), Markup::kHtmlText);
        out += "\"";
    }
    out += "><span class=\"tab-box " +
           widths.For("min-width:" + Inches(reach + kRoomPastLastStop)) + "\">" + lines +
           "</span></p>\n";
    return rendered;
}

// Narrower than its box a paragraph with tabs scrolls sideways and keeps its
// columns.
std::string TabRules() {
    return ".tabs{overflow-x:auto}\n"
           ".tab-box{display:block}\n"
           ".tab-cell{display:inline-block;vertical-align:top;text-indent:0}\n"
           ".tab-last,.placed .tab-cell{display:inline;min-width:0}\n"
           ".tab{display:inline-block;width:0;height:0;overflow:hidden;white-space:pre}\n"
           "@media print{.tabs{overflow:visible}}\n";
}

std::string TabScript() {
    return R"JS(
(function () {
  "use strict";  // written without less-than signs or ampersands: the page reads as XML too
  const inch = 96, defaultStop = 0.5, slack = 0.5 / inch;
  function stopsOf(p) {
    return (p.dataset.stops || "").split(" ").filter(Boolean).map(function (s) {
      const colon = s.indexOf(":");
      return {kind: s[0], at: parseFloat(0 > colon ? s.slice(1) : s.slice(1, colon)),
              mark: 0 > colon ? "" : s.slice(colon + 1)};
    });
  }
  // The first stop past x: the paragraph's, the margin for a hanging first
  // line, then the default stops beyond the last of the paragraph's.
  function stopAfter(stops, x) {
    for (const stop of stops) {
      if (x + slack >= stop.at) continue;
      if (-slack > x) { if (stop.at > slack) break; }
      return stop;
    }
    if (-slack > x) return {kind: "L", at: 0};
    const last = stops.length ? Math.max(x, stops[stops.length - 1].at) : x;
    return {kind: "L", at: (Math.floor(last / defaultStop + 1e-6) + 1) * defaultStop};
  }
  function width(node, range) {
    range.selectNodeContents(node);
    return range.getBoundingClientRect().width / inch;
  }
  // The width of piece up to the mark, or all of it without one.
  function beforeMark(piece, mark, range) {
    const walker = document.createTreeWalker(piece, NodeFilter.SHOW_TEXT);
    while (walker.nextNode()) {
      const at = walker.currentNode.data.indexOf(mark);
      if (0 > at) continue;
      range.setStart(piece, 0);
      range.setEnd(walker.currentNode, at);
      return range.getBoundingClientRect().width / inch;
    }
    return width(piece, range);
  }
  // The width that brings the piece after a tab at x to its stop.
  function room(stops, x, piece, range) {
    const stop = stopAfter(stops, x);
    let room = stop.at - x;
    if (stop.kind === "R") room -= width(piece, range);
    else if (stop.kind === "C") room -= width(piece, range) / 2;
    else if (stop.kind === "D") room -= beforeMark(piece, stop.mark, range);
    return Math.max(0, room);
  }
  // One tab after the other, measuring each: for a paragraph whose lines
  // wrap differently once its tabs are wide.
  function placeEach(p, range) {
    const box = p.firstElementChild, stops = stopsOf(p);
    for (const tab of box.querySelectorAll(":scope > .tab")) {
      const x = (tab.getBoundingClientRect().left - box.getBoundingClientRect().left) / inch;
      tab.style.width = room(stops, x, tab.nextElementSibling, range) * inch + "px";
    }
  }
  // Every paragraph from one measure of the page with its tabs taking no
  // room: on a line, each tab moves what follows by its width. A second
  // measure finds the paragraphs where that did not hold.
  function place() {
    const range = document.createRange();
    const paragraphs = Array.from(document.querySelectorAll("p.tabs"));
    for (const p of paragraphs) {
      p.classList.add("placed");
      for (const tab of p.firstElementChild.querySelectorAll(":scope > .tab"))
        tab.style.width = "0px";
    }
    const plans = paragraphs.map(function (p) {
      const box = p.firstElementChild, stops = stopsOf(p);
      const left = box.getBoundingClientRect().left;
      let top = null, shift = 0;
      return Array.from(box.querySelectorAll(":scope > .tab"), function (tab) {
        const rect = tab.getBoundingClientRect();
        if (rect.top !== top) shift = 0;
        top = rect.top;
        const x = (rect.left - left) / inch + shift;
        const w = room(stops, x, tab.nextElementSibling, range);
        shift += w;
        return {tab: tab, x: x, w: w};
      });
    });
    for (const plan of plans) for (const t of plan) t.tab.style.width = t.w * inch + "px";
    paragraphs.forEach(function (p, i) {
      const left = p.firstElementChild.getBoundingClientRect().left;
      const moved = plans[i].some(function (t) {
        return Math.abs((t.tab.getBoundingClientRect().left - left) / inch - t.x) > slack;
      });
      if (moved) placeEach(p, range);
    });
  }
  place();
  let pending = false;
  addEventListener("resize", function () {
    if (pending) return;
    pending = true;
    requestAnimationFrame(function () { pending = false; place(); });
  });
  if (document.fonts) document.fonts.ready.then(place);
})();
)JS";
}

}  // namespace convert::html
