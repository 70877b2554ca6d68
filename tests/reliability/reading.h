// One document read through the filter library, loaded as a host loads it,
// with the trace host's driver and trace lines; and what the reading cost.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "host/driver/filter_library.h"
#include "host/driver/memory_host_io.h"
#include "host/driver/session.h"
#include "host/driver/trace_writer.h"

namespace reliability {

// The entry table of the library, loaded once for the whole test program.
inline const driver::FilterEntries& Filter() {
    static std::unique_ptr<driver::FilterLibrary> library = [] {
        std::string error;
        auto loaded = driver::FilterLibrary::Load(MSF_FILTER, error);
        if (loaded == nullptr) ADD_FAILURE() << error;
        return loaded;
    }();
    return library->entries();
}

struct Reading {
    std::string trace;       // the trace host's lines, without the HostIo line
    uint64_t lines = 0;      // routine calls and driver steps
    uint64_t hostCalls = 0;  // host I/O calls
    uint64_t bytesDelivered = 0;

    uint64_t Calls() const { return lines + hostCalls; }
};

// Open, section, mark 0, then reads with a mark after each and the returns of
// the plan, until the document end (the trace host's driver).
inline Reading Read(driver::MemoryHostIo& io, const std::string& breaks = "0",
                    const driver::TracePlan& plan = {}) {
    std::ostringstream out;
    driver::TraceWriter writer(out, breaks);
    std::string error;
    auto session = driver::Session::Start(Filter(), io.io(), writer, error);
    if (session == nullptr) {
        ADD_FAILURE() << error;
        return {};
    }
    session->Trace(writer, plan);
    session.reset();
    Reading reading;
    reading.trace = out.str();
    reading.lines = uint64_t(std::count(reading.trace.begin(), reading.trace.end(), '\n'));
    reading.hostCalls = io.counts.Total();
    reading.bytesDelivered = io.bytesDelivered;
    return reading;
}

inline Reading Read(const std::string& document, const std::string& breaks = "0",
                    const driver::TracePlan& plan = {}) {
    driver::MemoryHostIo io(document);
    return Read(io, breaks, plan);
}

}  // namespace reliability
