// The ten output routines that the host registers with the filter. The filter
// calls them synchronously on the thread that called the entry point, so each
// call finds its listener through this thread's current RoutineTarget, which
// the session sets around every entry-point call.
#pragma once

#include <cstdint>
#include <exception>

#include "host/driver/routine_listener.h"
#include "manuscript_filter.h"

namespace driver {

struct FilterEntries;

// The values the host gives VwSetUser; every routine call must carry them
// last. Every driver of ours, the tests' and benchmarks' too, gives these.
inline constexpr uint32_t kUserValue1 = 0x5EED0001;
inline constexpr uint32_t kUserValue2 = 0x5EED0002;

// The ids registered, in the order they are registered.
inline constexpr int16_t kRoutineIds[] = {
    kReportChar,         kReportSpecialChar, kReportCharHeight,  kReportTabStop,   kReportBreak,
    kReportSectionStart, kReportLineSpacing, kReportRegionStart, kReportRegionEnd, kReportProperty};

// Where one document's routine calls go.
struct RoutineTarget {
    RoutineListener* listener = nullptr;  // null: calls are dropped (and breaks answered 0)
    // Whether the call in progress, or else the last one, carried both user values.
    bool userOk = true;
    // Set by ReportBreak with code 2; the driver clears it.
    bool documentEnded = false;
    // False: the filter gets 0 from ReportBreak whatever the listener answers.
    bool passBreakAnswers = true;
    // What a listener threw (out of memory, say): it does not cross the
    // filter, whose code has no unwinding. Later calls are dropped and the
    // session throws it again once the entry point has returned.
    std::exception_ptr thrown;
};

// Makes target the current one of this thread for the scope's lifetime;
// scopes nest and restore the previous target.
class RoutineScope {
  public:
    explicit RoutineScope(RoutineTarget& target);
    ~RoutineScope();
    RoutineScope(const RoutineScope&) = delete;
    RoutineScope& operator=(const RoutineScope&) = delete;

  private:
    RoutineTarget* previous_;
};

// Inside a listener method: whether the routine call that led to it carried
// kUserValue1 and kUserValue2. True on a thread without a current target.
bool CurrentCallUserOk();

// VwSetSoRtn for each of kRoutineIds.
void RegisterRoutines(const FilterEntries& filter, FilterInstance* instance);

}  // namespace driver

// The routines themselves, with the signatures of manuscript_filter.h.
extern "C" {
void HostReportChar(uint16_t code, uint32_t user1, uint32_t user2);
void HostReportSpecialChar(uint16_t code, uint32_t user1, uint32_t user2);
void HostReportCharHeight(uint16_t height, uint32_t user1, uint32_t user2);
void HostReportTabStop(const TabStopRecord* tab, uint32_t user1, uint32_t user2);
int16_t HostReportBreak(uint16_t code, uint16_t second, uint32_t user1, uint32_t user2);
void HostReportSectionStart(int32_t a, int32_t b, int32_t c, uint32_t user1, uint32_t user2);
void HostReportLineSpacing(int32_t a, int32_t spacing, int32_t c, int32_t d, uint32_t user1,
                           uint32_t user2);
void HostReportRegionStart(uint32_t kind, int32_t offset, int32_t c, uint32_t user1,
                           uint32_t user2);
void HostReportRegionEnd(uint32_t kind, int32_t b, uint32_t user1, uint32_t user2);
void HostReportProperty(int32_t kind, int32_t v1, int32_t v2, int32_t v3, uint32_t user1,
                        uint32_t user2);
}
