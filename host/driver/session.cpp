#include "host/driver/session.h"

#include <cstring>
#include <set>

namespace driver {
namespace {

// Once an entry point has returned, what the listener threw goes on (again
// at every later one: the listener hears no more).
template <typename Result>
Result Passed(const RoutineTarget& target, Result result) {
    if (target.thrown) std::rethrow_exception(target.thrown);
    return result;
}

}  // namespace

Session::Session(const FilterEntries& filter, RoutineListener& listener) : filter_(filter) {
    target_.listener = &listener;
}

std::unique_ptr<Session> Session::Start(const FilterEntries& filter, HostIo* io,
                                        RoutineListener& listener, std::string& error) {
    std::unique_ptr<Session> session(new Session(filter, listener));
    RoutineScope scope(session->target_);
    session->instance_ = filter.allocProc();
    if (session->instance_ == nullptr) {
        error = "the filter could not allocate an instance";
        return nullptr;
    }
    filter.localUp(io, &session->reader_, session->instance_);
    if (session->reader_ == nullptr) {
        error = "the filter could not create its reader";
        return nullptr;  // the destructor frees the instance
    }
    RegisterRoutines(filter, session->instance_);
    filter.setUser(kUserValue1, kUserValue2, session->instance_);
    return session;
}

Session::~Session() {
    RoutineScope scope(target_);
    if (reader_ != nullptr) {
        HostIo* io = nullptr;
        filter_.localDown(reader_, &io);
    }
    if (instance_ != nullptr) filter_.freeProc(instance_);
}

int16_t Session::Open(FilterInfo& info) {
    RoutineScope scope(target_);
    info = FilterInfo{};
    return Passed(target_, filter_.streamOpen(reader_, nullptr, nullptr, &info, instance_));
}

int16_t Session::Section() {
    RoutineScope scope(target_);
    return Passed(target_, filter_.streamSection(reader_, instance_));
}

int16_t Session::Read() {
    RoutineScope scope(target_);
    target_.documentEnded = false;
    return Passed(target_, filter_.streamRead(reader_, instance_));
}

SaveData Session::Mark() {
    RoutineScope scope(target_);
    SaveData mark{};
    tellResult_ = filter_.streamTell(reader_, instance_);
    filter_.getData(mark.data(), instance_);
    return mark;
}

int16_t Session::Seek(const SaveData& mark) {
    RoutineScope scope(target_);
    filter_.setData(mark.data(), instance_);
    return Passed(target_, filter_.streamSeek(reader_, instance_));
}

int32_t Session::MarkOffset(const SaveData& mark) {
    int32_t offset;
    std::memcpy(&offset, mark.data(), sizeof offset);
    return offset;
}

void Session::Trace(DriverObserver& observer, const TracePlan& plan) {
    target_.passBreakAnswers = true;
    FilterInfo info;
    const int16_t opened = Open(info);
    observer.Opened(info, opened);
    observer.SectionDone(Section());

    // Only the marks that the plan returns to are kept.
    std::set<uint64_t> wanted;
    for (const auto& [k, m] : plan.seeks) wanted.insert(m);
    std::map<uint64_t, SaveData> kept;
    auto mark = [&](uint64_t k) {
        SaveData data = Mark();
        observer.Marked(k, MarkOffset(data));
        if (wanted.count(k) != 0) kept[k] = data;
    };

    mark(0);
    for (uint64_t k = 1;; ++k) {
        observer.ReadDone(Read());
        mark(k);
        auto seek = plan.seeks.find(k);
        if (seek != plan.seeks.end() && k < plan.maxReads) {
            observer.SeekDone(seek->second, Seek(kept.at(seek->second)));
            continue;
        }
        if (documentEnded()) return;
        if (k >= plan.maxReads) {
            observer.Stopped(k);
            return;
        }
    }
}

ReadOutcome Session::ReadAll(uint64_t maxReads) {
    target_.passBreakAnswers = false;
    ReadOutcome outcome;
    FilterInfo info;
    Open(info);
    Section();
    while (outcome.reads < maxReads) {
        outcome.lastResult = Read();
        ++outcome.reads;
        outcome.documentEnded = documentEnded();
        if (outcome.documentEnded || outcome.lastResult == -1) break;
    }
    target_.passBreakAnswers = true;
    return outcome;
}

}  // namespace driver
