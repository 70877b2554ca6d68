// The HTML pages as a reader sees them, laid out in headless Chromium when
// it is installed: tab pieces at their stops, the attributes' computed
// styles, blank lines, the running head and foot, narrow windows, and every
// sample converted by the program showing its text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "browser_layout.h"
#include "html_page.h"
#include "routine_script.h"

namespace convert_test {
namespace {

namespace fs = std::filesystem;
using librevenge::RVNGTextInterface;

// Feeds HTML from the converter to a real browser and compares measured boxes and computed styles
// with what the document calls for. Most tests draw a document through the RVNGTextInterface calls
// that PageOf hands them and pass the resulting page to LayOut with short probe texts; the last
// one converts the samples with the program itself. LayOut answers by key with a Finding in CSS
// pixels, taken from the first text node that holds the probe's text, so a probe must not occur
// earlier on the page than the piece it stands for. The helpers below build tabbed paragraphs and
// turn pixel positions into inches from a paragraph's margin.
constexpr double kPixelsPerInch = 96.0;
// How far a piece may stand from its stop: 4 of 96 pixels is 1/24 inch, far less than the half
// inch between the closest stops tested.
constexpr double kTolerance = 4.0;  // pixels

class Browser : public ::testing::Test {
  protected:
    // Skipping in SetUp keeps the test body from running, so a machine without Chromium reports
    // skipped tests and not failed ones.
    void SetUp() override {
        if (!HaveChromium()) GTEST_SKIP() << "chromium is not installed (Debian: chromium)";
    }
};

void Text(RVNGTextInterface& d, const std::string& text) {
    d.insertText(text.c_str());
}

// A line of text and tabs: "a\tb" as text, a tab, text.
void Pieces(RVNGTextInterface& d, const std::string& line) {
    size_t start = 0;
    // Each pass handles one tab and the text before it. Tabs in a row, or one that opens the line,
    // leave tab == start, and then no empty text is inserted: "\tB" gives a tab, then B from the
    // line after the loop.
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
        if (tab > start) Text(d, line.substr(start, tab - start));
        d.insertTab();
    }
    if (start < line.size()) Text(d, line.substr(start));
}

// Margin 0.5 in, the first line indented 0.25 in (firstIndent); stops, from
// the margin: left 1 in, right 2.5 in, centre 3.5 in, on "." 4.5 in.
convert::ParagraphFormat TabbedFormat(int firstIndent = 360, bool stops = true) {
    convert::ParagraphFormat format;
    format.leftMargin = 720;
    format.firstIndent = firstIndent;
    // Positions are 1440 to the inch and count from the same origin as leftMargin, not from the
    // margin itself: 2160 - 720 = 1440 is the stop 1 in from the margin, and 7200 - 720 = 6480 the
    // one at 4.5 in.
    if (stops) format.tabs = {{1, 0, 2160}, {2, 0, 4320}, {3, 0, 5760}, {4, '.', 7200}};
    return format;
}

// All lines share one paragraph and one span, parted by line breaks, so the first-line indent
// applies to lines[0] alone and later lines start at the margin.
void TabbedParagraph(RVNGTextInterface& d, const std::vector<std::string>& lines,
                     const convert::ParagraphFormat& format = TabbedFormat()) {
    d.openParagraph(convert::ParagraphProperties(format));
    d.openSpan({});
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) d.insertLineBreak();
        Pieces(d, lines[i]);
    }
    d.closeSpan();
    d.closeParagraph();
}

// The margin is the left edge of the paragraph's box as measured, so the result does not depend on
// where the page puts its body. A first-line indent lies inside that box: with 0.25 in, a text at
// margin + 24 px gives 24 / 96 = 0.25.
double FromMargin(double x, const Finding& finding) {
    return (x - finding.margin) / kPixelsPerInch;
}

// A stop of TabbedFormat's, or a default one: where a tab from x goes, as a
// word processor places it.
struct StopAt {
    char kind;  // 'L', 'R', 'C'
    double position;
};

StopAt StopAfter(const std::vector<StopAt>& stops, double x) {
    constexpr double kSlack = 0.5 / kPixelsPerInch;
    for (const StopAt& stop : stops) {
        if (stop.position <= x + kSlack) continue;
        if (x < -kSlack && stop.position > kSlack) break;
        return stop;
    }
    if (x < -kSlack) return {'L', 0.0};
    const double last = stops.empty() ? x : std::max(x, stops.back().position);
    return {'L', (std::floor(last / 0.5) + 1) * 0.5};
}

const std::vector<StopAt> kTabbedStops = {{'L', 1.0}, {'R', 2.5}, {'C', 3.5}, {'L', 4.5}};

// Pieces of one line in order: each after a tab (but the first) stands at
// the stop that the text before it reaches, and none overlaps the one before.
struct Piece {
    const char* key;
    const char* text;
};

void ExpectPlacedLine(const Layout& layout, const std::vector<Piece>& pieces,
                      const std::vector<StopAt>& stops, const std::string& name) {
    for (size_t i = 1; i < pieces.size(); ++i) {
        const Finding& before = layout[pieces[i - 1].key];
        const Finding& piece = layout[pieces[i].key];
        ASSERT_TRUE(before.found && piece.found) << name << ": " << pieces[i].key;
        EXPECT_NEAR(piece.top, before.top, 1.0) << name << ": " << pieces[i].key;
        EXPECT_GE(piece.left, before.right - 1.0) << name << ": " << pieces[i].key << " overlaps";
        const double from = FromMargin(before.right, before);
        const StopAt stop = StopAfter(stops, from);
        const double width = (piece.right - piece.left) / kPixelsPerInch;
        const double left = stop.kind == 'R'   ? stop.position - width
                            : stop.kind == 'C' ? stop.position - width / 2
                                               : stop.position;
        EXPECT_NEAR(FromMargin(piece.left, piece) * kPixelsPerInch,
                    std::max(left, from) * kPixelsPerInch, kTolerance)
            << name << ": " << pieces[i].key << " after " << from << " in";
    }
}

// Paragraphs with tabs: the stops of their own, then the default stops
// every half inch; a memo's labels wider than the start value's one stop.
void TabbedPage(RVNGTextInterface& d) {
    TabbedParagraph(
        d, {"A\tLeftpiece\tRightpiece\tMiddle\t123.50", "\tSecond line\t\t\t7.25\tpast the last"});
    TabbedParagraph(d, {"A first piece far wider than its room\tNext"});
    TabbedParagraph(d, {"1.\tHanging\tthen"}, TabbedFormat(-360));
    TabbedParagraph(d, {"2.\tDef\tstops"}, TabbedFormat(-360, false));
    convert::ParagraphFormat memo;
    memo.tabs = {{1, 0, 720}};
    TabbedParagraph(d, {"Subject:\tQuarterly figures"}, memo);
    TabbedParagraph(d, {"Total amount due:\t$510.50"}, memo);
}

const std::vector<Probe> kTabbedProbes = {{"start", "A"},
                                          {"left", "Leftpiece"},
                                          {"right", "Rightpiece"},
                                          {"centre", "Middle"},
                                          {"whole", "123"},
                                          {"mark", ".50"},
                                          {"second", "Second line"},
                                          {"mark2", ".25"},
                                          {"past", "past the last"},
                                          {"wide", "A first piece far wider than its room"},
                                          {"next", "Next"},
                                          {"one", "1."},
                                          {"hanging", "Hanging"},
                                          {"then", "then"},
                                          {"two", "2."},
                                          {"default", "Def"},
                                          {"stops", "stops"},
                                          {"subject", "Subject:"},
                                          {"figures", "Quarterly figures"},
                                          {"total", "Total amount due:"},
                                          {"due", "$510.50"}};

void ExpectTabbedPage(const Layout& layout, const std::string& name) {
    // The defined stops: left, right, centre, on the decimal point.
    const struct {
        const char* key;
        double x;         // where on the line, in inches from the margin
        double expected;  // the stop
    } stops[] = {
        {"start", FromMargin(layout["start"].left, layout["start"]), 0.25},
        {"left", FromMargin(layout["left"].left, layout["left"]), 1.0},
        {"right", FromMargin(layout["right"].right, layout["right"]), 2.5},
        {"centre",
         FromMargin((layout["centre"].left + layout["centre"].right) / 2, layout["centre"]), 3.5},
        {"mark", FromMargin(layout["mark"].left, layout["mark"]), 4.5},
        {"second", FromMargin(layout["second"].left, layout["second"]), 1.0},
        {"mark2", FromMargin(layout["mark2"].left, layout["mark2"]), 4.5},
        {"hanging", FromMargin(layout["hanging"].left, layout["hanging"]), 0.0},
        {"then", FromMargin(layout["then"].left, layout["then"]), 1.0},
        {"default", FromMargin(layout["default"].left, layout["default"]), 0.0},
        {"stops", FromMargin(layout["stops"].left, layout["stops"]), 0.5},
    };
    for (const auto& stop : stops) {
        ASSERT_TRUE(layout[stop.key].found) << name << ": " << stop.key;
        EXPECT_NEAR(stop.x * kPixelsPerInch, stop.expected * kPixelsPerInch, kTolerance)
            << name << ": " << stop.key;
    }
    for (const char* key : {"left", "right", "centre", "mark"}) {
        EXPECT_NEAR(layout[key].top, layout["start"].top, 1.0) << name << ": " << key;
    }
    EXPECT_GT(layout["second"].top, layout["start"].bottom - 1.0) << name;
    // Past the last stop, at the default stops; past the text before.
    ExpectPlacedLine(layout, {{"mark2", ".25"}, {"past", "past the last"}}, kTabbedStops, name);
    ExpectPlacedLine(layout, {{"wide", ""}, {"next", ""}}, kTabbedStops, name);
    ExpectPlacedLine(layout, {{"subject", ""}, {"figures", ""}}, {{'L', 0.5}}, name);
    ExpectPlacedLine(layout, {{"total", ""}, {"due", ""}}, {{'L', 0.5}}, name);
    // The labels are wider than the room to the one stop: a default stop.
    EXPECT_GT(FromMargin(layout["figures"].left, layout["figures"]), 0.99) << name;
}

TEST_F(Browser, TabPiecesStandAtTheirStops) {
    const std::string page = PageOf(TabbedPage);
    ExpectTabbedPage(LayOut(page, kTabbedProbes), "wide window");
}

// In a window narrower than the tab layout, a paragraph with tabs keeps its
// columns and scrolls sideways in its own box.
TEST_F(Browser, ANarrowWindowKeepsTheColumns) {
    const std::string page = PageOf(TabbedPage);
    const int width = 500;  // headless Chromium's narrowest window
    const Layout layout = LayOut(page, kTabbedProbes, width);
    ExpectTabbedPage(layout, "narrow window");
    EXPECT_GT(layout["mark"].right, width - 0.5 * kPixelsPerInch) << "the columns stay as wide";
}

// Without the page's script, each piece starts at the stop its tab would
// reach if the text took no room, or after the piece before it: in order on
// its line, never overlapping.
TEST_F(Browser, WithoutScriptPiecesNeverOverlap) {
    std::string page = PageOf(TabbedPage);
    const size_t script = page.find("<script>");
    ASSERT_NE(script, std::string::npos);
    page.erase(script, page.find("</script>") + 9 - script);
    const Layout layout = LayOut(page, kTabbedProbes);
    const std::vector<std::vector<const char*>> lines = {
        {"start", "left", "right", "centre", "whole"},
        {"wide", "next"},
        {"one", "hanging", "then"},
        {"two", "default", "stops"},
        {"subject", "figures"},
        {"total", "due"}};
    for (const auto& line : lines) {
        for (size_t i = 1; i < line.size(); ++i) {
            const Finding& before = layout[line[i - 1]];
            const Finding& piece = layout[line[i]];
            ASSERT_TRUE(before.found && piece.found) << line[i];
            EXPECT_NEAR(piece.top, before.top, 1.0) << line[i];
            EXPECT_GE(piece.left, before.right - 1.0) << line[i] << " overlaps " << line[i - 1];
        }
    }
    EXPECT_NEAR(FromMargin(layout["left"].left, layout["left"]) * kPixelsPerInch, kPixelsPerInch,
                kTolerance);
}

// A paragraph laid out for a fixed-pitch screen is in a fixed-pitch face:
// a box's right edges and a column lined up with spaces line up; the rest
// of the page keeps the serif, and notes are smaller than the body.
TEST_F(Browser, FixedPitchLayoutsLineUpAndNotesAreSmaller) {
    const std::string page = PageOf([](RVNGTextInterface& d) {
        Paragraph(d,
                  "\u250C\u2500\u2500\u2500\u2500\u2500\u2500\u252C\u2500\u2500\u2500\u2500"
                  "\u2500\u2500\u2500\u2500\u2500\u2500\u2510");
        Paragraph(d, "\u2502 Ref. \u2502   Amount \u2502");
        Paragraph(d, "\u2502 A-17 \u2502  $310.50 \u2502");
        Paragraph(d,
                  "\u2514\u2500\u2500\u2500\u2500\u2500\u2500\u2534\u2500\u2500\u2500\u2500"
                  "\u2500\u2500\u2500\u2500\u2500\u2500\u2518");
        d.openParagraph({});
        d.insertText("Branch      Units");
        d.insertLineBreak();
        d.insertText("North         120");
        d.closeParagraph();
        FramedBody(d);
    });
    const Layout layout = LayOut(page, {{"top", "\u2510"},
                                        {"heading", "Amount \u2502"},
                                        {"row", "$310.50 \u2502"},
                                        {"bottom", "\u2518"},
                                        {"units", "Units"},
                                        {"number", "120"},
                                        {"body", "Body first"},
                                        {"note", "The note"}});
    for (const char* key : {"heading", "row", "bottom"}) {
        ASSERT_TRUE(layout[key].found) << key;
        EXPECT_NEAR(layout[key].right, layout["top"].right, 2.0) << key;
    }
    EXPECT_NEAR(layout["units"].right, layout["number"].right, 2.0);
    for (const char* key : {"top", "units"}) {
        EXPECT_EQ(layout[key].fontFamily.rfind("\"Liberation Mono\"", 0), 0u)
            << key << ": " << layout[key].fontFamily;
    }
    EXPECT_EQ(layout["body"].fontFamily.rfind("\"Liberation Serif\"", 0), 0u)
        << layout["body"].fontFamily;
    EXPECT_NEAR(layout["body"].fontSize, 16.0, 0.1);  // 12 pt
    EXPECT_NEAR(layout["note"].fontSize, 10 * 96 / 72.0, 0.1);
}

TEST_F(Browser, AttributesHaveTheirComputedStyles) {
    const struct {
        const char* text;
        std::initializer_list<int> codes;
        const char* weight;
        const char* style;
        const char* verticalAlign;
        const char* decorations;
        const char* tag;  // the text's element
    } cases[] = {
        {"plain", {}, "400", "normal", "baseline", "", "P"},
        {"bold", {kBold}, "700", "normal", "baseline", "", "STRONG"},
        {"italic", {kItalic}, "400", "italic", "baseline", "", "EM"},
        {"underlined", {kUnderline}, "400", "normal", "baseline", "underline solid", "U"},
        {"doubled", {kDoubleUnderline}, "400", "normal", "baseline", "underline double", "U"},
        {"dotted", {kDottedUnderline}, "400", "normal", "baseline", "underline dotted", "U"},
        {"lowered", {kSubscript}, "400", "normal", "sub", "", "SUB"},
        {"raised", {kSuperscript}, "400", "normal", "super", "", "SUP"},
        {"struck", {kStrikeThrough}, "400", "normal", "baseline", "line-through solid", "S"},
        {"struckdoubled",
         {kStrikeThrough, kDoubleUnderline},
         "400",
         "normal",
         "baseline",
         "line-through solid,underline double",
         "S"},
        {"boldword", {kBold, kWordUnderline}, "700", "normal", "baseline", "underline solid", "U"},
    };
    const std::string page = PageOf([&](RVNGTextInterface& d) {
        for (const auto& c : cases) {
            d.openParagraph({});
            SpanText(d, c.text, c.codes);
            d.closeParagraph();
        }
        d.openParagraph({});
        SpanText(d, "only   words", {kWordUnderline});
        d.closeParagraph();
    });
    std::vector<Probe> probes;
    for (const auto& c : cases) probes.push_back({c.text, c.text});
    probes.push_back({"spaces", "   "});
    const Layout layout = LayOut(page, probes);
    for (const auto& c : cases) {
        const Finding& finding = layout[c.text];
        ASSERT_TRUE(finding.found) << c.text;
        EXPECT_EQ(finding.fontWeight, c.weight) << c.text;
        EXPECT_EQ(finding.fontStyle, c.style) << c.text;
        EXPECT_EQ(finding.verticalAlign, c.verticalAlign) << c.text;
        EXPECT_EQ(finding.decorations, c.decorations) << c.text;
        EXPECT_EQ(finding.tag, c.tag) << c.text;
    }
    // Raised text ends above the line's foot, lowered text starts below its head.
    const auto bottom = [](const Finding& f) { return f.bottom - f.paragraphTop; };
    const auto top = [](const Finding& f) { return f.top - f.paragraphTop; };
    EXPECT_LT(bottom(layout["raised"]), bottom(layout["plain"]) - 2);
    EXPECT_GT(top(layout["lowered"]), top(layout["plain"]) + 2);
    EXPECT_EQ(layout["spaces"].decorations, "");
}

TEST_F(Browser, BlankParagraphKeepsOneLinesHeight) {
    convert::ParagraphFormat wide;
    wide.lineSpacing = 360;
    const std::string page = PageOf([&](RVNGTextInterface& d) {
        Paragraph(d, "Above");
        Paragraph(d, "");
        Paragraph(d, "Below");
        Paragraph(d, "Wide above", wide);
        Paragraph(d, "", wide);
        Paragraph(d, "Wide below", wide);
    });
    const Layout layout = LayOut(page, {{"above", "Above"},
                                        {"below", "Below"},
                                        {"wideAbove", "Wide above"},
                                        {"wideBelow", "Wide below"}});
    for (const auto& [above, below] : {std::pair{"above", "below"}, {"wideAbove", "wideBelow"}}) {
        const Finding& first = layout[above];
        const Finding& last = layout[below];
        ASSERT_TRUE(first.found && last.found) << above;
        // One line's height, since each of these paragraphs holds a single line. The lower limit
        // of 10 px keeps a collapsed height of 0 from satisfying the next check.
        const double line = first.paragraphBottom - first.paragraphTop;
        EXPECT_GT(line, 10.0) << above;
        // From the top of the paragraph above to the top of the one below there must be two lines,
        // its own and the blank one: 40 px for lines of 20 px. A blank paragraph that collapsed
        // would leave only 20.
        EXPECT_NEAR(last.paragraphTop - first.paragraphTop, 2 * line, 1.0) << above;
    }
    EXPECT_NEAR(layout["wideAbove"].paragraphBottom - layout["wideAbove"].paragraphTop,
                1.5 * (layout["above"].paragraphBottom - layout["above"].paragraphTop), 1.0);
}

TEST_F(Browser, RunningHeadAboveTheBodyAndRunningFootBelowIt) {
    const std::string page = PageOf(FramedBody);
    const Layout layout = LayOut(page, {{"head", "Running head"},
                                        {"first", "Body first"},
                                        {"last", "Body last"},
                                        {"note", "The note"},
                                        {"foot", "Running foot"}});
    // Expected order from top to bottom, the note's text between the end of the body and the
    // running foot. Comparing neighbours is enough to fix the whole order.
    const char* order[] = {"head", "first", "last", "note", "foot"};
    for (size_t i = 1; i < std::size(order); ++i) {
        ASSERT_TRUE(layout[order[i]].found) << order[i];
        EXPECT_GE(layout[order[i]].top, layout[order[i - 1]].bottom - 1.0) << order[i];
    }
}

// Every sample as the program converts it: the page loads and shows every
// word of the document's text.
TEST_F(Browser, EverySamplePageShowsItsText) {
    TempFolder folder;
    int samples = 0;
    for (const auto& sample : fs::directory_iterator(MSF_SAMPLES_DIR)) {
        if (sample.path().extension() != ".msc") continue;
        ++samples;
        const fs::path html = folder / "page.html";
        const fs::path text = folder / "page.txt";
        const std::string convert = std::string(MSF_CONVERT) + " --force --to ";
        ASSERT_EQ(
            std::system(
                (convert + "html -o " + html.string() + " " + sample.path().string()).c_str()),
            0);
        ASSERT_EQ(
            std::system(
                (convert + "text -o " + text.string() + " " + sample.path().string()).c_str()),
            0);
        const Layout layout = LayOut(ReadFile(html), {});
        // The text output marks a note's place "[1]", the page with a link "1";
        // it sets the notes under a rule of its own.
        std::string written = ReadFile(text);
        for (size_t rule; (rule = written.find("\n----------\n")) != std::string::npos;)
            written.erase(rule, 12);
        for (size_t open; (open = written.find('[')) != std::string::npos;) {
            const size_t close = written.find(']', open);
            written.erase(open, close == std::string::npos ? 1 : close + 1 - open);
        }
        std::istringstream words(written);
        int count = 0;
        for (std::string word; words >> word; ++count) {
            EXPECT_NE(layout.innerText.find(word), std::string::npos)
                << sample.path().filename() << ": " << word << " in\n"
                << layout.innerText;
        }
        EXPECT_GT(count, 0) << sample.path().filename();
    }
    EXPECT_GT(samples, 0);
}

}  // namespace
}  // namespace convert_test
