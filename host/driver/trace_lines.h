// The trace's line for each routine call, without the newline: the one
// place that says how a report is written. Every number is a signed integer
// of its own width, the region kind alone in hex (0xA00A0000).
//
// Header only, so that a test program built from the filter's own objects
// can record in the same lines without the host's libraries.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "manuscript_filter.h"

namespace driver::trace_line {

inline std::string Num(int64_t value) {
    return std::to_string(value);
}
inline std::string Num16(uint16_t value) {
    return std::to_string(int16_t(value));
}
inline std::string Kind(uint32_t kind) {
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", unsigned(kind));
    return text;
}

inline std::string Char(uint16_t code) {
    return "ReportChar " + Num16(code);
}
inline std::string SpecialChar(uint16_t code) {
    return "ReportSpecialChar " + Num16(code);
}
inline std::string CharHeight(uint16_t height) {
    return "ReportCharHeight " + Num16(height);
}
inline std::string TabStop(const TabStopRecord& tab) {
    return "ReportTabStop " + Num(tab.tabType) + ' ' + Num(tab.alignChar) + ' ' + Num(tab.third) +
           ' ' + Num(tab.position);
}
// The answer is shown after a paragraph break only: it is read only there.
inline std::string Break(uint16_t code, uint16_t second, int16_t answer) {
    std::string line = "ReportBreak " + Num16(code) + ' ' + Num16(second);
    if (code == kBreakParagraph) line += " => " + Num(answer);
    return line;
}
inline std::string SectionStart(int32_t a, int32_t b, int32_t c) {
    return "ReportSectionStart " + Num(a) + ' ' + Num(b) + ' ' + Num(c);
}
inline std::string LineSpacing(int32_t a, int32_t spacing, int32_t c, int32_t d) {
    return "ReportLineSpacing " + Num(a) + ' ' + Num(spacing) + ' ' + Num(c) + ' ' + Num(d);
}
inline std::string RegionStart(uint32_t kind, int32_t offset, int32_t c) {
    return "ReportRegionStart " + Kind(kind) + ' ' + Num(offset) + ' ' + Num(c);
}
inline std::string RegionEnd(uint32_t kind, int32_t b) {
    return "ReportRegionEnd " + Kind(kind) + ' ' + Num(b);
}
inline std::string Property(int32_t kind, int32_t v1, int32_t v2, int32_t v3) {
    return "ReportProperty " + Num(kind) + ' ' + Num(v1) + ' ' + Num(v2) + ' ' + Num(v3);
}

// A call that lacked the two user values of VwSetUser says so.
inline std::string MarkUser(std::string line, bool userOk) {
    if (!userOk) line += " !user";
    return line;
}

}  // namespace driver::trace_line
