// Faults found by fuzzing and by reading the format's rules against it, each
// as a small document and host that show it, named after the fault. A case
// whose fault is not mended yet is disabled (DISABLED_) with a note.
#include <gtest/gtest.h>

#include <string>

#include "reading.h"

namespace reliability {
namespace {

using namespace std::string_literals;

size_t Count(const std::string& trace, const std::string& line) {
    size_t count = 0;
    for (size_t at = trace.find(line); at != std::string::npos; at = trace.find(line, at + 1))
        if (at == 0 || trace[at - 1] == '\n') ++count;
    return count;
}

// A named-definition area in the first buffer, a "BG" line beyond it.
std::string LookupBeyondTheFirstBuffer() {
    return "*R2\r\nFNa\0BFJ3FN\0\r\nX"s + std::string(2100, '.') + "\r\n*B\r\nBGa\0\r\nTx\0"s;
}

// Found by fuzz_hostile_host (regressions/hostile_host/
// lookup-seek-fails-reads-again). When the host's seek to the area reports a
// failure, the lookup stops and leaves the reader at the area, so reading
// goes on from the area: it reads the document again up to the same "BG"
// line, whose lookup fails again, and so on without end. A host whose seek
// answers the new offset, as lseek does, or whose 32-bit seek fails while
// seek64 works, never gets to the end of any document with a "BG" line
// beyond the reader's first buffer. Mended: the lookup goes back to the byte
// after the name on that failure too.
TEST(FoundByFuzzing, LookupWhoseSeekToTheAreaFailsReadsOnAfterTheName) {
    const std::string document = LookupBeyondTheFirstBuffer();
    for (bool likeLseek : {true, false}) {
        SCOPED_TRACE(likeLseek ? "seek answers like lseek" : "only seek64 works");
        driver::MemoryHostIo io(document,
                                likeLseek ? driver::IoFlavour::k32 : driver::IoFlavour::k64);
        if (likeLseek)
            io.faults.seekAnswersOffset = true;
        else
            io.faults.seekResult = 1;
        io.faults.fuse = 1000;  // a reading that goes round ends here, at the end of the data
        Reading reading = Read(io);
        EXPECT_FALSE(io.Blown()) << io.counts.Total() << " host calls";
        EXPECT_EQ(Count(reading.trace, "ReportChar 120"), 1u);
        EXPECT_EQ(Count(reading.trace, "ReportBreak 2 0"), 1u);
    }
}

// Found by reading the lookup's rules against the area's. An entry's content
// ends at the next "F" "N"; but a "B" right before that pair makes "B" "F" a
// definition, whose letter is the "N". When that happens at the area's end
// mark ("FN" NUL), the last entry runs on past the area into the document,
// and its lookup applies every "BF" line of the body as its own definition,
// reading up to the next "F" "N" or the end of the document: wrong formats,
// and work that grows with lookups times the document (BoundedWork).
// Mended: the header's skip of the area records where its end mark lies, and
// no lookup reads past it.
TEST(FoundByReading, LookupOfTheLastEntryStopsAtTheEndOfTheArea) {
    // "last" sets line spacing 150; its content ends in " B" (or in "BFJ",
    // whose value is the mark's "F") before the end mark. "CW" keeps each
    // group's B block in force for its whole paragraph.
    for (const std::string& ending : {" B"s, " BFJ"s}) {
        SCOPED_TRACE("the entry ends in \"" + ending + "\"");
        const std::string document = "*R2\r\nFNlast\0BFL0150"s + ending +
                                     "FN\0\r\n*B\r\n"
                                     "BGlast\0\r\nCW\r\nTone\0\r\n"
                                     "BFJ3\r\nCW\r\nTtwo\0"s;
        const std::string trace = Read(document).trace;
        // "one" gets the lookup's spacing alone; "two" the right alignment of
        // its own group's "BFJ3", and single spacing.
        EXPECT_NE(trace.find("ReportLineSpacing 3 360 0 0\nReportChar 111\nReportChar 110\n"),
                  std::string::npos)
            << trace;
        EXPECT_NE(trace.find("ReportBreak 1 0 => 0\nReportProperty 12 4 0 0\nReportLineSpacing 3 "
                             "240 0 0\nReportChar 116\n"),
                  std::string::npos)
            << trace;
    }
}

}  // namespace
}  // namespace reliability
