// The trace: one line per routine call and per driver step, in the fixed
// form that `manuscript-convert --to trace` prints.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "host/driver/io_counts.h"
#include "host/driver/routine_listener.h"
#include "host/driver/session.h"

namespace driver {

class TraceWriter : public RoutineListener, public DriverObserver {
  public:
    // breaks: the answers to ReportBreak code 1, '0' or '1' each, taken in
    // turn over the whole run and from the start again; not empty.
    explicit TraceWriter(std::ostream& out, std::string breaks = "0");

    void Char(uint16_t code) override;
    void SpecialChar(uint16_t code) override;
    void CharHeight(uint16_t height) override;
    void TabStop(const TabStopRecord& tab) override;
    int16_t Break(uint16_t code, uint16_t second) override;
    void SectionStart(int32_t a, int32_t b, int32_t c) override;
    void LineSpacing(int32_t a, int32_t spacing, int32_t c, int32_t d) override;
    void RegionStart(uint32_t kind, int32_t offset, int32_t c) override;
    void RegionEnd(uint32_t kind, int32_t b) override;
    void Property(int32_t kind, int32_t v1, int32_t v2, int32_t v3) override;

    void Opened(const FilterInfo& info, int16_t result) override;
    void SectionDone(int16_t result) override;
    void Marked(uint64_t mark, int32_t offset) override;
    void ReadDone(int16_t result) override;
    void SeekDone(uint64_t mark, int16_t result) override;
    void Stopped(uint64_t reads) override;

    // The closing line, after VwLocalDown and VwFreeProc.
    void HostIoLine(const HostIoCounts& counts);

  private:
    // A routine's line: " !user" is added when the call lacked the user values.
    void RoutineLine(std::string line);
    void DriverLine(const std::string& line);

    std::ostream& out_;
    std::string breaks_;
    uint64_t paragraphBreaks_ = 0;
};

}  // namespace driver
