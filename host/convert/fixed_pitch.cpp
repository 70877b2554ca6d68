#include "host/convert/fixed_pitch.h"

#include <array>

namespace convert {
namespace {

constexpr size_t kAligningSpaces = 3;

// U+2500 to U+259F is E2 94 80 to E2 96 9F in UTF-8.
bool BoxOrBlockAt(std::string_view text, size_t i) {
    if (i + 2 >= text.size() || static_cast<unsigned char>(text[i]) != 0xE2) return false;
    const auto second = static_cast<unsigned char>(text[i + 1]);
    const auto third = static_cast<unsigned char>(text[i + 2]);
    return second == 0x94 || second == 0x95 || (second == 0x96 && third <= 0x9F);
}

// The bytes that can change the scan's state other than as a character of
// a word does: the blanks and the first byte of a box or block character.
constexpr std::array<bool, 256> kStopsWord = [] {
    std::array<bool, 256> stops{};
    stops[' '] = stops['\t'] = stops['\n'] = stops[0xE2] = true;
    return stops;
}();

}  // namespace

// One pass: a word's bytes after its first change nothing, and are skipped
// as a run.
void FixedPitchScan::Feed(std::string_view text) {
    const size_t size = text.size();
    for (size_t i = 0; i < size && !found_;) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == ' ') {
            ++spaces_;
            ++i;
            continue;
        }
        if (c == '\t' || c == '\n') {
            // What a tab leads to is placed by its stop; a line break starts afresh.
            spaces_ = 0;
            wordBefore_ = false;
            ++i;
            continue;
        }
        if (BoxOrBlockAt(text, i) || (wordBefore_ && spaces_ >= kAligningSpaces)) {
            found_ = true;
            break;
        }
        spaces_ = 0;
        wordBefore_ = true;
        for (++i; i < size && !kStopsWord[static_cast<unsigned char>(text[i])];) ++i;
    }
}

bool LaidOutForFixedPitch(std::string_view text) {
    FixedPitchScan scan;
    scan.Feed(text);
    return scan.found();
}

}  // namespace convert
