// Bounded work: the host I/O calls and routine calls of a complete reading
// grow at most linearly with the document. Each shape below is generated at
// growing sizes (the pathological ones nest, repeat or leave open what the
// format lets them); doubling the document may at most double the calls,
// give or take a few refills. A named lookup per "BG" line costs at most the
// named-definition area, so lookups times area is the one product of sizes.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "reading.h"

namespace reliability {
namespace {

using namespace std::string_literals;

constexpr uint32_t kBufferSize = 2048;  // no option store: the reader takes 2 kB

// A header with level formats and an indent step, a named-definition area of
// `entries` entries followed by the entry "last", and a running head.
std::string Header(int entries = 3) {
    std::string area = "FN";
    for (int i = 0; i < entries; ++i)
        area += "entry" + std::to_string(i) + "\0BFI2 BFL0150 BFT08,16R24 FN"s;
    area += "last\0BFJ3 BFT10,20FN\0\r\n"s;
    return "*R2\r\nFTL0100\r\nF1TI2\r\nFI05\r\nF1HJ2\r\n"s + area +
           "PHB\r\nTRunning head\0\r\n*B1\r\n"s;
}

// Body bytes, spelled out.
const std::string kGroup = "\x13";       // an inline group opens
const std::string kClose = "\x13)";      // and closes
const std::string kMarker = "\xff\x82";  // a version 1 region marker
std::string Pair(char b1, char b2) {     // attribute pair
    return std::string("\x12") + b1 + b2;
}

// A paragraph that uses most of the format: nesting, definition lines and a
// lookup, attribute pairs, skipped and reporting groups, an inline region
// with a paragraph of its own, special characters and an in-text break.
std::string Paragraph() {
    return "+\r\nBFT05,10R15\r\nBGlast\0\r\nCFJ1\r\nCL03\r\nS\r\nTText "s + Pair(1, 0) + "bold" +
           Pair(0, 0) + " " + kGroup + "25skip" + kGroup + "4in" + kClose + kClose + kGroup +
           "17a3Q" + kClose + " tab\x10\0\0 soft\x1fhard\x1e\x1dnext"s + kGroup + "1 \r\nTnote\0"s +
           kClose + " after\0\r\n-\r\n"s;
}

std::string Repeat(const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

struct Shape {
    const char* name;
    std::function<std::string(int)> make;
    int base;  // the smallest n
};

const Shape kShapes[] = {
    {"paragraphs using every feature", [](int n) { return Header() + Repeat(Paragraph(), n); }, 32},
    {"inline groups nested in a paragraph",
     [](int n) { return "*B\r\nT" + Repeat(kGroup + "x", n) + Repeat(kClose, n + 1) + "end\0"s; },
     1000},
    {"inline groups nested in a control line",
     [](int n) {
         return "*B\r\n+" + kGroup + Repeat(kGroup + "y", n) + Repeat(kClose, n + 1) + "\r\nTx\0"s;
     },
     1000},
    {"a control line that lone line feeds keep going",
     [](int n) { return "*B\r\nX" + Repeat("\n", n) + "\r\nTx\0"s; }, 1000},
    {"a tab list far beyond 50 entries",
     [](int n) { return "*B\r\nBFT" + Repeat("07,", n) + "\r\nTx\0"s; }, 1000},
    {"nesting levels in and out",
     [](int n) { return "*B\r\n" + Repeat("+\r\n", n) + "Tx\0"s + Repeat("-\r\nTy\0"s, n); }, 500},
    {"a named-definition area that grows, looked up for a name it lacks",
     [](int n) { return Header(n) + Repeat("BGmissing\0\r\nTx\0\r\n"s, 8); }, 200},
    {"an inline group that never closes",
     [](int n) { return "*B\r\nTopen" + kGroup + "25" + Repeat("a\0\r\n"s, n); }, 1000},
    {"version 1 region markers and escapes",
     [](int n) {
         return "*R1\r\n*B\r\nT" +
                Repeat(kMarker + " \r\nTin\0"s + kMarker + "\xff\x03x\xff\0"s, n);
     },
     300},
    {"attribute pairs",
     [](int n) {
         return "*B\r\nT" + Repeat(Pair(1, 0) + "a" + Pair(2, 10) + "b" + Pair(0, '\x80'), n);
     },
     500},
    {"header regions",
     [](int n) { return "PFB\r\n" + Repeat("CFA00005\r\nThead\0\r\n"s, n) + "*B\r\n"; }, 300},
};

// Over n, 2n, 4n, 8n and 16n, each increase in calls is at most twice the
// one before, give or take a few refills: the growth of a linear function
// with any constant part (a product of sizes would give four times).
void ExpectLinear(const Shape& shape, const std::string& breaks) {
    constexpr int64_t kSlack = 32;
    int64_t previousCalls = -1;
    int64_t previousIncrease = -1;
    for (int n = shape.base; n <= 16 * shape.base; n *= 2) {
        std::string document = shape.make(n);
        Reading reading = Read(document, breaks);
        SCOPED_TRACE(std::string(shape.name) + ", breaks " + breaks + ", n " + std::to_string(n) +
                     ", " + std::to_string(document.size()) +
                     " bytes: " + std::to_string(reading.lines) + " lines, " +
                     std::to_string(reading.hostCalls) + " host calls");
        EXPECT_NE(reading.trace.find("ReportBreak 2 0\n"), std::string::npos);
        const int64_t calls = int64_t(reading.Calls());
        if (previousCalls >= 0) {
            const int64_t increase = calls - previousCalls;
            if (previousIncrease >= 0) {
                EXPECT_LE(increase, 2 * previousIncrease + kSlack);
            }
            previousIncrease = increase;
        }
        previousCalls = calls;
    }
}

TEST(BoundedWork, CallsGrowAtMostLinearlyWithTheDocument) {
    for (const Shape& shape : kShapes) {
        ExpectLinear(shape, "0");
        ExpectLinear(shape, "1");
    }
}

// A document whose area lies in its first buffer and whose "BG" lines lie
// far beyond it and far apart, so that each lookup goes to the host.
std::string FarLookups(const std::string& area, int lookups) {
    return "*R2\r\n"s + area + "\r\n" + Repeat("X" + std::string(200, '.') + "\r\n", 12) +
           "*B\r\n" + Repeat("BGlast\0\r\nT"s + std::string(1000, 'w') + "\0\r\n"s, lookups);
}

// What the host delivers is the document once, plus, per lookup, the area and
// the two buffers around the seeks.
void ExpectLookupsBoundedByTheArea(const std::string& area) {
    for (int lookups : {10, 40}) {
        const std::string document = FarLookups(area, lookups);
        driver::MemoryHostIo io(document);
        Reading reading = Read(io);
        uint64_t bound = io.document.size() + lookups * (area.size() + 2 * kBufferSize);
        EXPECT_LE(reading.bytesDelivered, bound) << lookups << " lookups";
    }
}

TEST(BoundedWork, EachLookupReadsNoMoreThanTheArea) {
    ExpectLookupsBoundedByTheArea("FNfirst\0BFI2FNlast\0BFJ3 BFT10,20FN\0"s);
}

// When the last entry's content ends in "B" right before the area's end mark,
// "B" "F" reads as a definition and the mark is missed; the lookup still stops
// at the area's end (see regression_test.cpp,
// LookupOfTheLastEntryStopsAtTheEndOfTheArea).
TEST(BoundedWork, EachLookupReadsNoMoreThanTheAreaWhenTheLastEntryEndsInB) {
    ExpectLookupsBoundedByTheArea("FNfirst\0BFI2FNlast\0BFJ3 BFN\0"s);
}

}  // namespace
}  // namespace reliability
