#include "host/convert/fixed_pitch.h"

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

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

}  // namespace

void FixedPitchScan::Feed(std::string_view text) {
    for (size_t i = 0; i < text.size() && !found_; ++i) {
        if (BoxOrBlockAt(text, i)) {
            found_ = true;
            break;
        }
        const char c = text[i];
        if (c == ' ') {
            ++spaces_;
            continue;
        }
        if (!IsBlank(c) && wordBefore_ && spaces_ >= kAligningSpaces) found_ = true;
        spaces_ = 0;
        // What a tab leads to is placed by its stop; a line break starts afresh.
        wordBefore_ = !IsBlank(c);
    }
}

bool LaidOutForFixedPitch(std::string_view text) {
    FixedPitchScan scan;
    scan.Feed(text);
    return scan.found();
}

}  // namespace convert
