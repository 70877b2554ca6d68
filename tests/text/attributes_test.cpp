// The character attribute word and the exact order of its ReportProperty
// calls: the whole state, a transition to a new word, the body's attribute
// pair and the version-1 escape.
#include "text/attributes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "filter_harness.h"

using harness::Harness;
using Log = std::vector<std::string>;

namespace {

// The trace line of one attribute turned on or off.
std::string On(int code) {
    return driver::trace_line::Property(kPropertyAttribute, code, 1, 0);
}
std::string Off(int code) {
    return driver::trace_line::Property(kPropertyAttribute, code, 0, 0);
}

// Rows are filled by position, so the field order matters. An empty reports list demands that no
// call is made.
struct AttributeCase {
    const char* what;
    uint16_t start;  // attrFlags before
    std::function<void(FilterInstance*)> operation;
    Log reports;
    uint16_t after;  // attrFlags after
};

// A fresh harness for each case keeps words and log lines from carrying over. The starting word
// goes in after construction, which sets start values of its own. Comparing whole vectors checks
// the order and number of calls too.
void Check(const AttributeCase& c) {
    Harness h;
    h.save().attrFlags = c.start;
    c.operation(h.inst);
    EXPECT_EQ(h.log, c.reports) << c.what;
    EXPECT_EQ(h.save().attrFlags, c.after) << c.what;
}

// This and the factories below capture by value, because the lambda runs later in Check, when the
// factory's parameters are gone.
auto State(bool reportOffs) {
    return [=](FilterInstance* inst) { manuscript::ReportAttributeState(inst, reportOffs); };
}
auto Transition(uint16_t word) {
    return [=](FilterInstance* inst) { manuscript::TransitionAttributes(inst, word); };
}
auto Pair(uint8_t b1, uint8_t b2) {
    return [=](FilterInstance* inst) { manuscript::ApplyAttributePair(inst, b1, b2); };
}
// All bytes go to the same instance, so each sees the word the one before left: 03 then 04 takes 0
// to 0x0003, then 0x0007.
auto Escape(std::vector<uint8_t> bytes) {
    return [=](FilterInstance* inst) {
        for (uint8_t e : bytes) manuscript::ApplyAttributeEscape(inst, e);
    };
}

// The word is only read, so it stays as it was. 0x0105 holds 0x0001, 0x0004 and 0x0100, codes 2, 3
// and 12, yet 12 is reported before 3: state order is not bit order. With offs, all nine codes
// appear.
TEST(AttributeState, ReportsInStateOrder) {
    const AttributeCase cases[] = {
        {"chunk start", 0x0105, State(false), {On(2), On(12), On(3)}, 0x0105},
        {"chunk start, all on",
         0x01FF,
         State(false),
         {On(2), On(6), On(12), On(3), On(5), On(13), On(4), On(11), On(10)},
         0x01FF},
        {"chunk start, none on", 0, State(false), {}, 0},
        {"with offs",
         0x0005,
         State(true),
         {On(2), Off(6), Off(12), On(3), Off(5), Off(13), Off(4), Off(11), Off(10)},
         0x0005},
        {"inline region start",
         0,
         State(true),
         {Off(2), Off(6), Off(12), Off(3), Off(5), Off(13), Off(4), Off(11), Off(10)},
         0},
    };
    for (const AttributeCase& c : cases) Check(c);
}

// Only reports are made: attrFlags keeps the old word, not the one passed in. The order differs
// from state order in the place of 3, which follows 4 here instead of 12.
TEST(AttributeTransition, ReportsOnlyChangesInTransitionOrder) {
    const AttributeCase cases[] = {
        {"2 before 3", 0x0001, Transition(0x0004), {Off(2), On(3)}, 0x0001},
        {"all on",
         0,
         Transition(0x01FF),
         {On(2), On(6), On(12), On(5), On(13), On(4), On(3), On(11), On(10)},
         0},
        {"all off",
         0x01FF,
         Transition(0),
         {Off(2), Off(6), Off(12), Off(5), Off(13), Off(4), Off(3), Off(11), Off(10)},
         0x01FF},
        {"no change", 0x0042, Transition(0x0042), {}, 0x0042},
    };
    for (const AttributeCase& c : cases) Check(c);
}

TEST(AttributePair, StatesTheWholeAttributeSet) {
    const AttributeCase cases[] = {
        {"reset 00 00", 0x0081, Pair(0x00, 0x00), {Off(2), Off(6)}, 0},
        {"reset 00 80", 0x0081, Pair(0x00, 0x80), {Off(2), Off(6)}, 0},
        {"01 00 keeps 2", 0x0081, Pair(0x01, 0x00), {Off(6)}, 0x0001},
        {"02 00", 0, Pair(0x02, 0x00), {On(13)}, 0x0040},
        {"02 02", 0x0040, Pair(0x02, 0x02), {Off(13), On(4)}, 0x0002},
        {"00 0A", 0x0002, Pair(0x00, 0x0A), {Off(4), On(6)}, 0x0080},
        {"00 22", 0, Pair(0x00, 0x22), {}, 0},  // 0x20 keeps 4 off
        {"00 04", 0, Pair(0x00, 0x04), {On(5)}, 0x0020},
        {"00 10", 0, Pair(0x00, 0x10), {On(5)}, 0x0020},
        {"b1 bits", 0, Pair(0x3D, 0x00), {On(2), On(3), On(12), On(10), On(11)}, 0x011D},
        {"bits without effect", 0, Pair(0xC0, 0x41), {}, 0},
        {"end of data operands",
         0,
         Pair(0xFF, 0xFF),
         {On(2), On(3), On(12), On(10), On(11), On(5), On(6)},
         0x01BD},
        // The reset form reports the offs first, in state order; otherwise
        // offs and ons come interleaved in pair order.
        {"reset 00 82", 0x0081, Pair(0x00, 0x82), {Off(2), Off(6), On(4)}, 0x0002},
        {"plain 00 02", 0x0081, Pair(0x00, 0x02), {Off(2), On(4), Off(6)}, 0x0002},
        {"reset order",
         0x01FF,
         Pair(0x00, 0x80),
         {Off(2), Off(6), Off(12), Off(3), Off(5), Off(13), Off(4), Off(11), Off(10)},
         0},
        {"plain order",
         0x01FF,
         Pair(0xC0, 0x01),
         {Off(2), Off(13), Off(3), Off(12), Off(10), Off(11), Off(4), Off(5), Off(6)},
         0},
        // Bits beyond the nine come only from a restored block: a pair keeps
        // them, a reset clears them.
        {"bits beyond the nine stay", 0x0281, Pair(0x01, 0x00), {Off(6)}, 0x0201},
        {"a reset clears bits beyond the nine", 0x0281, Pair(0x00, 0x00), {Off(2), Off(6)}, 0},
        {"same pair twice",
         0,
         [](FilterInstance* inst) {
             manuscript::ApplyAttributePair(inst, 0x05, 0x08);
             harness::CurrentLog()->clear();
             manuscript::ApplyAttributePair(inst, 0x05, 0x08);
         },
         {},
         0x0085},
    };
    for (const AttributeCase& c : cases) Check(c);
}

// A nonzero byte only adds, so 0x02 on 0x00A0 gives 0x00A2 and 0xC0 changes nothing. 00 clears the
// whole word: 0x0281 becomes 0, though its bit 0x0200 brings no report.
TEST(AttributeEscape, AddsAttributesOrTurnsThemAllOff) {
    const AttributeCase cases[] = {
        {"03 then 04", 0, Escape({0x03, 0x04}), {On(2), On(4), On(3)}, 0x0007},
        {"00 turns off what is on, in state order, 01 turns 2 on again",
         0x0007,
         Escape({0x00, 0x01}),
         {Off(2), Off(3), Off(4), On(2)},
         0x0001},
        {"00 with nothing on", 0, Escape({0x00}), {}, 0},
        {"00 with bits beyond the nine", 0x0281, Escape({0x00}), {Off(2), Off(6)}, 0},
        {"escape order", 0, Escape({0x3F}), {On(2), On(4), On(3), On(10), On(11), On(12)}, 0x011F},
        {"end of data byte",
         0,
         Escape({0xFF}),
         {On(2), On(4), On(3), On(10), On(11), On(12)},
         0x011F},
        {"bits without effect", 0x0040, Escape({0xC0}), {}, 0x0040},
        {"already on", 0x0001, Escape({0x01}), {}, 0x0001},
        {"others kept", 0x00A0, Escape({0x02}), {On(4)}, 0x00A2},
    };
    for (const AttributeCase& c : cases) Check(c);
}

}  // namespace
