// The driver's order over the stand-in filter, whose reads report one byte
// each: marks, returns to marks, the document end and the read limit.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>
#include <vector>

#include "host/driver/file_host_io.h"
#include "host/driver/filter_library.h"
#include "host/driver/session.h"
#include "host/driver/trace_writer.h"
#include "test_files.h"

namespace {

class Driver : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string error;
        filter = driver::FilterLibrary::Load(MSF_FAKE_FILTER, error).release();
        ASSERT_NE(filter, nullptr) << error;
    }
    static void TearDownTestSuite() { delete filter; }

    std::string Trace(const std::string& bytes, const driver::TracePlan& plan) {
        TempFile file(bytes);
        std::string error;
        auto io = driver::FileHostIo::Open(file.path(), driver::IoFlavour::k32, error);
        std::ostringstream out;
        driver::TraceWriter writer(out);
        {
            auto session = driver::Session::Start(filter->entries(), io->io(), writer, error);
            EXPECT_NE(session, nullptr) << error;
            if (session) session->Trace(writer, plan);
        }
        writer.HostIoLine(io->counts);
        return out.str();
    }

    static driver::FilterLibrary* filter;
};
driver::FilterLibrary* Driver::filter = nullptr;

TEST_F(Driver, ReturnsToAMarkAndReadsOnToTheEnd) {
    driver::TracePlan plan;
    plan.seeks = {{2, 1}};
    EXPECT_EQ(Trace("ab", plan),
              "FilterInfo 1 -2 Fake\n"
              "ReportSectionStart 0 0 0\n"
              "VwStreamSection => 0\n"
              "Mark 0 @0\n"
              "ReportChar 97\n"
              "ReportBreak 1 0 => 0\n"
              "VwStreamRead => 0\n"
              "Mark 1 @1\n"
              "ReportChar 98\n"
              "ReportBreak 1 0 => 0\n"
              "VwStreamRead => 0\n"
              "Mark 2 @2\n"
              "Seek 1 => 0\n"
              "ReportChar 98\n"
              "ReportBreak 1 0 => 0\n"
              "VwStreamRead => 0\n"
              "Mark 3 @2\n"
              "ReportBreak 2 0\n"
              "VwStreamRead => -1\n"
              "Mark 4 @2\n"
              "HostIo reads=4 seeks=1 tells=5 infos=0 seeks64=0 tells64=0\n");
}

TEST_F(Driver, SeeksAlsoAfterTheDocumentEnd) {
    driver::TracePlan plan;
    plan.seeks = {{2, 0}};
    const std::string trace = Trace("a", plan);
    EXPECT_NE(trace.find("VwStreamRead => -1\nMark 2 @1\nSeek 0 => 0\nReportChar 97\n"),
              std::string::npos)
        << trace;
    EXPECT_NE(trace.find("Mark 4 @1\nHostIo"), std::string::npos) << trace;
}

TEST_F(Driver, TheLastReadAllowedStopsWithoutSeeking) {
    driver::TracePlan plan;
    plan.seeks = {{1, 0}, {2, 0}};
    plan.maxReads = 2;
    const std::string trace = Trace("abc", plan);
    EXPECT_NE(trace.find("Mark 1 @1\nSeek 0 => 0\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("Mark 2 @1\nStopped 2\nHostIo"), std::string::npos) << trace;
}

class Recorder : public driver::RoutineListener {
  public:
    std::string chars;
    void Char(uint16_t code) override { chars += char(code); }
    void SpecialChar(uint16_t) override {}
    void CharHeight(uint16_t) override {}
    void TabStop(const TabStopRecord&) override {}
    int16_t Break(uint16_t, uint16_t) override { return 1; }
    void SectionStart(int32_t, int32_t, int32_t) override {}
    void LineSpacing(int32_t, int32_t, int32_t, int32_t) override {}
    void RegionStart(uint32_t, int32_t, int32_t) override {}
    void RegionEnd(uint32_t, int32_t) override {}
    void Property(int32_t, int32_t, int32_t, int32_t) override {}
};

TEST_F(Driver, ReadAllGoesOnToTheDocumentEndOrTheLimit) {
    TempFile file("abc");
    std::string error;
    auto io = driver::FileHostIo::Open(file.path(), driver::IoFlavour::k32, error);
    Recorder recorder;
    auto session = driver::Session::Start(filter->entries(), io->io(), recorder, error);
    ASSERT_NE(session, nullptr) << error;
    driver::ReadOutcome outcome = session->ReadAll();
    EXPECT_EQ(recorder.chars, "abc");
    EXPECT_EQ(outcome.reads, 4u);
    EXPECT_TRUE(outcome.documentEnded);
    EXPECT_EQ(outcome.lastResult, -1);

    TempFile longer("abcdef");
    auto io2 = driver::FileHostIo::Open(longer.path(), driver::IoFlavour::k32, error);
    Recorder second;
    auto limited = driver::Session::Start(filter->entries(), io2->io(), second, error);
    outcome = limited->ReadAll(2);
    EXPECT_EQ(second.chars, "ab");
    EXPECT_EQ(outcome.reads, 2u);
    EXPECT_FALSE(outcome.documentEnded);
}

// A listener that runs out of memory: the exception waits for the entry
// point to return, and the filter's later calls no longer reach the listener.
TEST_F(Driver, WhatAListenerThrowsComesOutOfTheRead) {
    struct Exhausted : Recorder {
        int16_t Break(uint16_t, uint16_t) override {
            if (chars.size() == 2) throw std::bad_alloc();
            return 0;
        }
    };
    TempFile file("abcd");
    std::string error;
    auto io = driver::FileHostIo::Open(file.path(), driver::IoFlavour::k32, error);
    Exhausted listener;
    auto session = driver::Session::Start(filter->entries(), io->io(), listener, error);
    ASSERT_NE(session, nullptr) << error;
    EXPECT_EQ(session->Read(), 0);
    EXPECT_THROW(session->Read(), std::bad_alloc);
    EXPECT_THROW(session->Read(), std::bad_alloc);
    EXPECT_EQ(listener.chars, "ab");
}

TEST_F(Driver, SessionsOnSeveralThreadsKeepTheirOwnListeners) {
    std::vector<std::string> texts;
    for (char letter : std::string("abcdefgh")) texts.emplace_back(5000, letter);
    std::vector<std::string> heard(texts.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < texts.size(); ++i) {
        threads.emplace_back([&, i] {
            TempFile file(texts[i]);
            std::string error;
            auto io = driver::FileHostIo::Open(file.path(), driver::IoFlavour::k64, error);
            Recorder recorder;
            auto session = driver::Session::Start(filter->entries(), io->io(), recorder, error);
            if (session) session->ReadAll();
            heard[i] = recorder.chars;
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(heard, texts);
}

// A filter linked into the program (the browser build's) is checked as a
// loaded one: every entry a session calls must be there.
void NoRoutine() {}
template <int kMissing>
void GetRtns(VwRoutine* table, uint16_t count) {
    for (int i = 0; i < count; ++i) table[i] = i == kMissing ? nullptr : &NoRoutine;
}

TEST(FilterLibrary, TakesALinkedFiltersTableAsALoadedOnes) {
    std::string reason;
    const auto whole = driver::FilterLibrary::Linked(&GetRtns<-1>, reason);
    ASSERT_NE(whole, nullptr) << reason;
    EXPECT_EQ(reinterpret_cast<VwRoutine>(whole->entries().streamSeek), &NoRoutine);
    EXPECT_EQ(driver::FilterLibrary::Linked(&GetRtns<kEntryStreamSeek>, reason), nullptr);
    EXPECT_EQ(reason, "its entry " + std::to_string(kEntryStreamSeek) + " is null");
}

TEST(FilterLibrary, ExplainsALibraryThatCannotBeLoaded) {
    std::string error;
    EXPECT_EQ(driver::FilterLibrary::Load("/nonexistent/libfilter.so", error), nullptr);
    EXPECT_NE(error.find("/nonexistent/libfilter.so"), std::string::npos) << error;
}

}  // namespace
