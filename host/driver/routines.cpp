#include "host/driver/routines.h"

#include <iterator>

#include "host/driver/filter_entries.h"

namespace driver {
namespace {

thread_local RoutineTarget* currentTarget = nullptr;

// The current target with the call's user check recorded, or null when no
// listener is to hear the call.
RoutineTarget* Enter(uint32_t user1, uint32_t user2) {
    RoutineTarget* target = currentTarget;
    if (target == nullptr || target->listener == nullptr || target->thrown) return nullptr;
    target->userOk = user1 == kUserValue1 && user2 == kUserValue2;
    return target;
}

// Calls the listener; what it throws is kept for the session.
template <typename Call>
auto Deliver(RoutineTarget* target, Call call) -> decltype(call()) {
    try {
        return call();
    } catch (...) {
        target->thrown = std::current_exception();
        return decltype(call())();
    }
}

// Each routine with the type its id stands for, so that a signature that
// drifts from the header does not compile.
struct Registration {
    int16_t id;
    VwRoutine routine;
};
template <typename Fn>
constexpr Registration Routine(int16_t id, Fn fn) {
    return {id, reinterpret_cast<VwRoutine>(fn)};
}
const Registration kRegistrations[] = {
    Routine<ReportCharFn>(kReportChar, HostReportChar),
    Routine<ReportSpecialCharFn>(kReportSpecialChar, HostReportSpecialChar),
    Routine<ReportCharHeightFn>(kReportCharHeight, HostReportCharHeight),
    Routine<ReportTabStopFn>(kReportTabStop, HostReportTabStop),
    Routine<ReportBreakFn>(kReportBreak, HostReportBreak),
    Routine<ReportSectionStartFn>(kReportSectionStart, HostReportSectionStart),
    Routine<ReportLineSpacingFn>(kReportLineSpacing, HostReportLineSpacing),
    Routine<ReportRegionStartFn>(kReportRegionStart, HostReportRegionStart),
    Routine<ReportRegionEndFn>(kReportRegionEnd, HostReportRegionEnd),
    Routine<ReportPropertyFn>(kReportProperty, HostReportProperty),
};
static_assert(std::size(kRegistrations) == std::size(kRoutineIds));

}  // namespace

RoutineScope::RoutineScope(RoutineTarget& target) : previous_(currentTarget) {
    currentTarget = &target;
}

RoutineScope::~RoutineScope() {
    currentTarget = previous_;
}

bool CurrentCallUserOk() {
    return currentTarget == nullptr || currentTarget->userOk;
}

void RegisterRoutines(const FilterEntries& filter, FilterInstance* instance) {
    for (const Registration& r : kRegistrations) filter.setSoRtn(r.id, r.routine, instance);
}

}  // namespace driver

using driver::Deliver;
using driver::Enter;

extern "C" {

void HostReportChar(uint16_t code, uint32_t user1, uint32_t user2) {
    if (auto* t = Enter(user1, user2)) Deliver(t, [&] { t->listener->Char(code); });
}

void HostReportSpecialChar(uint16_t code, uint32_t user1, uint32_t user2) {
    if (auto* t = Enter(user1, user2)) Deliver(t, [&] { t->listener->SpecialChar(code); });
}

void HostReportCharHeight(uint16_t height, uint32_t user1, uint32_t user2) {
    if (auto* t = Enter(user1, user2)) Deliver(t, [&] { t->listener->CharHeight(height); });
}

void HostReportTabStop(const TabStopRecord* tab, uint32_t user1, uint32_t user2) {
    if (auto* t = Enter(user1, user2)) Deliver(t, [&] { t->listener->TabStop(*tab); });
}

int16_t HostReportBreak(uint16_t code, uint16_t second, uint32_t user1, uint32_t user2) {
    auto* t = Enter(user1, user2);
    if (t == nullptr) return 0;
    if (code == kBreakDocument) t->documentEnded = true;
    const int16_t answer = Deliver(t, [&] { return t->listener->Break(code, second); });
    return t->passBreakAnswers ? answer : 0;
}

void HostReportSectionStart(int32_t a, int32_t b, int32_t c, uint32_t user1, uint32_t user2) {
    if (auto* t = Enter(user1, user2)) Deliver(t, [&] { t->listener->SectionStart(a, b, c); });
}

void HostReportLineSpacing(int32_t a, int32_t spacing, int32_t c, int32_t d, uint32_t user1,
                           uint32_t user2) {
    if (auto* t = Enter(user1, user2))
        Deliver(t, [&] { t->listener->LineSpacing(a, spacing, c, d); });
}

void HostReportRegionStart(uint32_t kind, int32_t offset, int32_t c, uint32_t user1,
                           uint32_t user2) {
    if (auto* t = Enter(user1, user2))
        Deliver(t, [&] { t->listener->RegionStart(kind, offset, c); });
}

void HostReportRegionEnd(uint32_t kind, int32_t b, uint32_t user1, uint32_t user2) {
    if (auto* t = Enter(user1, user2)) Deliver(t, [&] { t->listener->RegionEnd(kind, b); });
}

void HostReportProperty(int32_t kind, int32_t v1, int32_t v2, int32_t v3, uint32_t user1,
                        uint32_t user2) {
    if (auto* t = Enter(user1, user2)) Deliver(t, [&] { t->listener->Property(kind, v1, v2, v3); });
}

}  // extern "C"
