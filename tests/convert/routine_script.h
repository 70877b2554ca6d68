// Routine calls written by hand, as the filter would make them for a small
// document, and played into any listener; shown (and printed by the tests)
// as the trace shows them.
#pragma once

#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/driver/routine_listener.h"
#include "host/driver/trace_writer.h"
#include "manuscript_filter.h"

namespace convert_test {

// Attribute codes as the filter reports them.
enum Attribute {
    kBold = 2,
    kItalic = 3,
    kUnderline = 4,
    kDoubleUnderline = 5,
    kDottedUnderline = 6,
    kSubscript = 10,
    kSuperscript = 11,
    kStrikeThrough = 12,
    kWordUnderline = 13,
};

class Script {
  public:
    using Call = std::function<void(driver::RoutineListener&)>;

    // What every document begins with: the first paragraph settings (left,
    // single spacing, one tab at 720) and the character height.
    static Script DocumentStart() {
        return Script().Align(1).Spacing(240).Tabs({{1, 0, 0, 720}}).Add([](auto& l) {
            l.CharHeight(24);
        });
    }

    Script& Add(Call call) {
        calls_.push_back(std::move(call));
        return *this;
    }
    // One ReportChar per byte.
    Script& Text(std::string_view bytes) {
        for (unsigned char byte : bytes) Add([byte](auto& l) { l.Char(byte); });
        return *this;
    }
    Script& Special(uint16_t code) {
        return Add([code](auto& l) { l.SpecialChar(code); });
    }
    Script& On(int code) {
        return Add([code](auto& l) { l.Property(kPropertyAttribute, code, 1, 0); });
    }
    Script& Off(int code) {
        return Add([code](auto& l) { l.Property(kPropertyAttribute, code, 0, 0); });
    }
    Script& Indents(int left, int first) {
        return Add([=](auto& l) { l.Property(kPropertyIndents, left, 0, first); });
    }
    Script& Align(int code) {
        return Add([code](auto& l) { l.Property(kPropertyAlignment, code, 0, 0); });
    }
    Script& Spacing(int value) {
        return Add([value](auto& l) { l.LineSpacing(3, value, 0, 0); });
    }
    Script& Tabs(std::vector<TabStopRecord> tabs) {
        return Add([tabs](auto& l) {
            l.Property(kPropertyTabsBegin, 0, 0, 0);
            for (const TabStopRecord& tab : tabs) l.TabStop(tab);
            l.Property(kPropertyTabsEnd, 0, 0, 0);
        });
    }
    Script& ParagraphEnd() {
        return Add([](auto& l) { l.Break(1, 0); });
    }
    Script& DocumentEnd() {
        return Add([](auto& l) { l.Break(2, 0); });
    }
    Script& RegionStart(int32_t offset = 100) {
        return Add([offset](auto& l) { l.RegionStart(MSF_REGION_KIND, offset, 0); });
    }
    Script& RegionEnd() {
        return Add([](auto& l) { l.RegionEnd(MSF_REGION_KIND, -1); });
    }
    // What an inline region start reports after itself: all nine attributes off.
    Script& AllOff() {
        for (int code : {2, 6, 12, 3, 5, 13, 4, 11, 10}) Off(code);
        return *this;
    }

    void PlayInto(driver::RoutineListener& listener) const {
        for (const Call& call : calls_) call(listener);
    }
    // The calls as the trace's lines, each paragraph break answered 0 as the
    // trace answers it by default.
    std::string Trace() const {
        std::ostringstream lines;
        driver::TraceWriter writer(lines);
        PlayInto(writer);
        return lines.str();
    }
    size_t size() const { return calls_.size(); }
    // The first count calls: the same document cut short.
    Script Prefix(size_t count) const {
        Script cut;
        cut.calls_.assign(calls_.begin(), calls_.begin() + static_cast<long>(count));
        return cut;
    }

  private:
    std::vector<Call> calls_;
};

// How a failing test shows a script.
inline void PrintTo(const Script& script, std::ostream* out) {
    *out << "\n" << script.Trace();
}

}  // namespace convert_test
