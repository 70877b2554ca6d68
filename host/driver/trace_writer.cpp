#include "host/driver/trace_writer.h"

#include <cstring>

#include "host/driver/routines.h"
#include "host/driver/trace_lines.h"

namespace driver {

using trace_line::Num;

TraceWriter::TraceWriter(std::ostream& out, std::string breaks)
    : out_(out), breaks_(breaks.empty() ? "0" : std::move(breaks)) {}

void TraceWriter::RoutineLine(std::string line) {
    line = trace_line::MarkUser(std::move(line), CurrentCallUserOk());
    line += '\n';
    out_ << line;
}

void TraceWriter::DriverLine(const std::string& line) {
    out_ << line << '\n';
}

void TraceWriter::Char(uint16_t code) {
    RoutineLine(trace_line::Char(code));
}

void TraceWriter::SpecialChar(uint16_t code) {
    RoutineLine(trace_line::SpecialChar(code));
}

void TraceWriter::CharHeight(uint16_t height) {
    RoutineLine(trace_line::CharHeight(height));
}

void TraceWriter::TabStop(const TabStopRecord& tab) {
    RoutineLine(trace_line::TabStop(tab));
}

int16_t TraceWriter::Break(uint16_t code, uint16_t second) {
    int16_t answer = 0;
    if (code == kBreakParagraph)
        answer = breaks_[paragraphBreaks_++ % breaks_.size()] == '1' ? 1 : 0;
    RoutineLine(trace_line::Break(code, second, answer));
    return answer;
}

void TraceWriter::SectionStart(int32_t a, int32_t b, int32_t c) {
    RoutineLine(trace_line::SectionStart(a, b, c));
}

void TraceWriter::LineSpacing(int32_t a, int32_t spacing, int32_t c, int32_t d) {
    RoutineLine(trace_line::LineSpacing(a, spacing, c, d));
}

void TraceWriter::RegionStart(uint32_t kind, int32_t offset, int32_t c) {
    RoutineLine(trace_line::RegionStart(kind, offset, c));
}

void TraceWriter::RegionEnd(uint32_t kind, int32_t b) {
    RoutineLine(trace_line::RegionEnd(kind, b));
}

void TraceWriter::Property(int32_t kind, int32_t v1, int32_t v2, int32_t v3) {
    RoutineLine(trace_line::Property(kind, v1, v2, v3));
}

void TraceWriter::Opened(const FilterInfo& info, int16_t) {
    const std::string name(info.typeName, strnlen(info.typeName, sizeof info.typeName));
    DriverLine("FilterInfo " + Num(int32_t(info.word0)) + ' ' + Num(int32_t(info.word1)) + ' ' +
               name);
}

void TraceWriter::SectionDone(int16_t result) {
    DriverLine("VwStreamSection => " + Num(result));
}

void TraceWriter::Marked(uint64_t mark, int32_t offset) {
    DriverLine("Mark " + std::to_string(mark) + " @" + Num(offset));
}

void TraceWriter::ReadDone(int16_t result) {
    DriverLine("VwStreamRead => " + Num(result));
}

void TraceWriter::SeekDone(uint64_t mark, int16_t result) {
    DriverLine("Seek " + std::to_string(mark) + " => " + Num(result));
}

void TraceWriter::Stopped(uint64_t reads) {
    DriverLine("Stopped " + std::to_string(reads));
}

void TraceWriter::HostIoLine(const HostIoCounts& c) {
    DriverLine("HostIo reads=" + std::to_string(c.reads) + " seeks=" + std::to_string(c.seeks) +
               " tells=" + std::to_string(c.tells) + " infos=" + std::to_string(c.infos) +
               " seeks64=" + std::to_string(c.seeks64) + " tells64=" + std::to_string(c.tells64));
}

}  // namespace driver
