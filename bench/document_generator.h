// Large documents of realistic shape for the benchmarks: a header part, then
// paragraphs, each a definition group and a text with attribute pairs, tabs
// and inline groups. Generated in memory from a fixed seed, so every run of
// the same mix and size reads the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace bench {

enum class Mix {
    kTextHeavy,        // long paragraphs, few definition lines, rare attributes
    kDefinitionHeavy,  // short paragraphs behind groups of many definition lines
    kAttributeHeavy,   // attribute pairs every word or two
};

inline constexpr Mix kAllMixes[] = {Mix::kTextHeavy, Mix::kDefinitionHeavy, Mix::kAttributeHeavy};

std::string_view MixName(Mix mix);

struct Document {
    std::vector<uint8_t> bytes;
    // The bytes for each of which the filter makes one character report
    // (ReportChar or ReportSpecialChar): a check that the documents are what
    // they are meant to be.
    uint64_t characterReports = 0;
    // Chunk boundaries (offsets just after a paragraph terminator) at which
    // the same paragraph follows each time, one every 64 paragraphs: a
    // return to any of them reads the same bytes.
    std::vector<uint64_t> landmarks;
};

// At least size bytes: paragraphs are added until the size is reached, then
// the document ends with a "*E" line.
Document GenerateDocument(Mix mix, size_t size);

// One document per mix and size, generated at its first use.
const Document& CachedDocument(Mix mix, size_t size);

}  // namespace bench
