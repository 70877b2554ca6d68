// The HTML pages as a reader sees them, laid out in headless Chromium when
// it is installed: tab pieces at their stops, the attributes' computed
// styles, blank lines, the running head and foot, narrow windows, and every
// sample converted by the program showing its text.
#include <gtest/gtest.h>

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

TEST_F(Browser, TabPiecesStandAtTheirStops) {
    // In the first paragraph's second line the three tabs after "Second line" pass the stops at
    // 2.5 and 3.5 in, so 7.25 lands on the one at 4.5 in. The last two paragraphs start 0.25 in
    // left of the margin, which makes the margin the first stop their tab can reach.
    const std::string page = PageOf([](RVNGTextInterface& d) {
        TabbedParagraph(d, {"A\tLeftpiece\tRightpiece\tMiddle\t123.50",
                            "\tSecond line\t\t\t7.25\tpast the last"});
        // A first piece wider than the room to its stop does not push the others.
        TabbedParagraph(d, {"A first piece far wider than its room\tNext"});
        // A hanging first line has a stop at the margin, as have the default stops.
        TabbedParagraph(d, {"1.\tHanging\tthen"}, TabbedFormat(-360));
        TabbedParagraph(d, {"2.\tDef\tstops"}, TabbedFormat(-360, false));
    });
    // The probes ".50" and ".25" begin at the decimal point, so their left edge is the spot that
    // must stand on the "." stop.
    const Layout layout = LayOut(page, {{"start", "A"},
                                        {"left", "Leftpiece"},
                                        {"right", "Rightpiece"},
                                        {"centre", "Middle"},
                                        {"mark", ".50"},
                                        {"second", "Second line"},
                                        {"mark2", ".25"},
                                        {"past", "past the last"},
                                        {"next", "Next"},
                                        {"hanging", "Hanging"},
                                        {"then", "then"},
                                        {"default", "Def"},
                                        {"stops", "stops"}});
    // The edge measured follows the kind of stop: the left edge for a left stop, the right edge
    // for a right one, the middle of the box for a centred one. Without stops of its own the last
    // paragraph goes to 0.0 and then 0.5 in.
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
        {"next", FromMargin(layout["next"].left, layout["next"]), 1.0},
        {"hanging", FromMargin(layout["hanging"].left, layout["hanging"]), 0.0},
        {"then", FromMargin(layout["then"].left, layout["then"]), 1.0},
        {"default", FromMargin(layout["default"].left, layout["default"]), 0.0},
        {"stops", FromMargin(layout["stops"].left, layout["stops"]), 0.5},
    };
    for (const auto& stop : stops) {
        // A text missing from the page yields a Finding of zeros, whose distance from the margin
        // is 0.0; without this check the rows that expect 0.0 would pass on it.
        ASSERT_TRUE(layout[stop.key].found) << stop.key;
        EXPECT_NEAR(stop.x * kPixelsPerInch, stop.expected * kPixelsPerInch, kTolerance)
            << stop.key;
    }
    // The first line's pieces on one line, the second line's below them.
    for (const char* key : {"left", "right", "centre", "mark"}) {
        EXPECT_NEAR(layout[key].top, layout["start"].top, 1.0) << key;
    }
    EXPECT_GT(layout["second"].top, layout["start"].bottom - 1.0);
    // Past the last stop, a tab is about a space wide.
    const double gap = layout["past"].left - layout["mark2"].right;
    EXPECT_GT(gap, 1.0);
    EXPECT_LT(gap, 8.0);
    EXPECT_NEAR(layout["past"].top, layout["second"].top, 1.0);
}

// In a window too narrow for the stops the pieces flow as text, one after
// the other, and stay in the window.
TEST_F(Browser, PiecesFlowInOrderInANarrowWindow) {
    const std::string page = PageOf([](RVNGTextInterface& d) {
        TabbedParagraph(d, {"A\tLeftpiece\tRightpiece\tMiddle piece\t123.50 and more text"});
    });
    // The last stop lies at 7200 / 1440 = 5 in, or 480 px, which leaves at most 20 px of this
    // window for the text that follows the decimal point.
    const int width = 500;  // headless Chromium's narrowest window
    // Each probe is a single word or less. A range that wrapped would be measured as one box
    // around both of its lines, and the comparisons below would mean nothing.
    const Layout layout = LayOut(page,
                                 {{"a", "A"},
                                  {"left", "Leftpiece"},
                                  {"right", "Rightpiece"},
                                  {"centre", "Middle"},
                                  {"number", "123"}},
                                 width);
    // Reading order; the loop compares each piece with the one before it.
    const char* order[] = {"a", "left", "right", "centre", "number"};
    for (size_t i = 0; i < std::size(order); ++i) {
        const Finding& piece = layout[order[i]];
        ASSERT_TRUE(piece.found) << order[i];
        EXPECT_LE(piece.right, width) << order[i];
        if (i == 0) continue;
        const Finding& before = layout[order[i - 1]];
        const bool sameLine = std::abs(piece.top - before.top) < 1.0;
        // Tops less than 1 px apart count as one line, where a piece must start at or after the
        // end of the last. Otherwise it must have moved down past the last one's foot, with 1 px
        // allowed for rounding.
        EXPECT_TRUE(sameLine ? piece.left >= before.right : piece.top >= before.bottom - 1.0)
            << order[i] << " overlaps " << order[i - 1];
    }
}

TEST_F(Browser, AttributesHaveTheirComputedStyles) {
    // The text serves as both key and probe, and a probe takes the first node that contains it. So
    // "bold" has to come before "boldword", and "struck" and "doubled" before "struckdoubled"; in
    // another order they would measure the longer word.
    const struct {
        const char* text;
        std::initializer_list<int> codes;
        const char* weight;
        const char* style;
        const char* verticalAlign;
        const char* decorations;
    } cases[] = {
        {"plain", {}, "400", "normal", "baseline", ""},
        {"bold", {kBold}, "700", "normal", "baseline", ""},
        {"italic", {kItalic}, "400", "italic", "baseline", ""},
        {"underlined", {kUnderline}, "400", "normal", "baseline", "underline solid"},
        {"doubled", {kDoubleUnderline}, "400", "normal", "baseline", "underline double"},
        {"dotted", {kDottedUnderline}, "400", "normal", "baseline", "underline dotted"},
        {"lowered", {kSubscript}, "400", "normal", "sub", ""},
        {"raised", {kSuperscript}, "400", "normal", "super", ""},
        {"struck", {kStrikeThrough}, "400", "normal", "baseline", "line-through solid"},
        {"struckdoubled",
         {kStrikeThrough, kDoubleUnderline},
         "400",
         "normal",
         "baseline",
         "underline double,line-through solid"},
        {"boldword", {kBold, kWordUnderline}, "700", "normal", "baseline", "underline solid"},
    };
    const std::string page = PageOf([&](RVNGTextInterface& d) {
        for (const auto& c : cases) {
            d.openParagraph({});
            SpanText(d, c.text, c.codes);
            d.closeParagraph();
        }
        d.openParagraph({});
        // Word underlining marks the words but not the gap, so the three spaces are probed by
        // themselves and must show no decoration.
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
        // Decorations are listed from the innermost element outwards, so the struckdoubled row
        // also fixes the nesting: the double underline sits inside the strike-through.
        EXPECT_EQ(finding.decorations, c.decorations) << c.text;
    }
    // Raised text ends above the line's foot, lowered text starts below its head.
    const auto bottom = [](const Finding& f) { return f.bottom - f.paragraphTop; };
    const auto top = [](const Finding& f) { return f.top - f.paragraphTop; };
    // The texts stand in different paragraphs down the page; offsets from each one's own paragraph
    // top make them comparable.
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
        // The same two output names serve every sample, and each conversion is given --force. A
        // failed conversion ends the test here, before an earlier sample's page could be read in
        // its place.
        ASSERT_EQ(
            std::system(
                (convert + "html -o " + html.string() + " " + sample.path().string()).c_str()),
            0);
        ASSERT_EQ(
            std::system(
                (convert + "text -o " + text.string() + " " + sample.path().string()).c_str()),
            0);
        // No probes: only innerText is wanted.
        const Layout layout = LayOut(ReadFile(html), {});
        // The text output marks a note's place "[1]", the page with a link "1".
        std::string written = ReadFile(text);
        // Removes each bracketed piece whole, so "archive[1]." becomes "archive.", as on the page
        // once the link is set aside. A "[" that is never closed loses just itself; every pass
        // erases at least one character, so the loop ends.
        for (size_t open; (open = written.find('[')) != std::string::npos;) {
            const size_t close = written.find(']', open);
            written.erase(open, close == std::string::npos ? 1 : close + 1 - open);
        }
        std::istringstream words(written);
        int count = 0;
        // Words are looked up one by one because the two outputs break lines and space their text
        // differently. Presence is checked, not order.
        for (std::string word; words >> word; ++count) {
            EXPECT_NE(layout.innerText.find(word), std::string::npos)
                << sample.path().filename() << ": " << word << " in\n"
                << layout.innerText;
        }
        // An empty text output would have no words to miss and so would pass unnoticed.
        EXPECT_GT(count, 0) << sample.path().filename();
    }
    // Guards against a samples folder without any .msc file, where the loop would check nothing.
    EXPECT_GT(samples, 0);
}

}  // namespace
}  // namespace convert_test
