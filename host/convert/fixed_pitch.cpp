#include "host/convert/fixed_pitch.h"

#include <bit>
#include <cstdint>
#include <cstring>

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

constexpr uint64_t kOnes = 0x0101010101010101;
constexpr uint64_t kHighBits = 0x8080808080808080;

// The high bit of each byte of block that equals byte, and no other bit.
uint64_t BytesEqual(uint64_t block, unsigned char byte) {
    const uint64_t x = block ^ (kOnes * byte);
    return ~(((x & ~kHighBits) + ~kHighBits) | x | ~kHighBits);
}

}  // namespace

void FixedPitchScan::Step(std::string_view text, size_t i) {
    const char c = text[i];
    if (c == ' ') {
        ++spaces_;
    } else if (c == '\t' || c == '\n') {
        // What a tab leads to is placed by its stop; a line break starts afresh.
        spaces_ = 0;
        wordBefore_ = false;
    } else {
        if (BoxOrBlockAt(text, i) || (wordBefore_ && spaces_ >= kAligningSpaces)) found_ = true;
        spaces_ = 0;
        wordBefore_ = true;
    }
}

// Eight bytes at a time where they hold no blank but spaces, no first byte
// of a box or block character and no three spaces in a row, counting those
// before them: such bytes decide nothing, and leave the spaces they end
// with and a word before them.
bool FixedPitchScan::Block(const char* bytes) {
    uint64_t block;
    std::memcpy(&block, bytes, sizeof block);
    if constexpr (std::endian::native != std::endian::little) return false;
    if ((BytesEqual(block, 0xE2) | BytesEqual(block, '\t') | BytesEqual(block, '\n')) != 0)
        return false;
    if (spaces_ >= kAligningSpaces) return false;  // the next character may decide
    const uint64_t spaces = BytesEqual(block, ' ');
    if ((spaces & (spaces << 8) & (spaces << 16)) != 0) return false;
    // The leading spaces that make three with those before the block.
    const uint64_t lead = spaces_ == 2 ? 0x80 : spaces_ == 1 ? 0x8080 : 0;
    if (lead != 0 && (spaces & lead) == lead) return false;
    const uint64_t words = ~spaces & kHighBits;
    spaces_ = size_t(std::countl_zero(words)) / 8;
    wordBefore_ = true;
    return true;
}

void FixedPitchScan::Feed(std::string_view text) {
    const size_t size = text.size();
    size_t i = 0;
    while (!found_ && i + 8 <= size) {
        if (Block(text.data() + i)) {
            i += 8;
            continue;
        }
        for (const size_t end = i + 8; i < end && !found_; ++i) Step(text, i);
    }
    for (; i < size && !found_; ++i) Step(text, i);
}

bool LaidOutForFixedPitch(std::string_view text) {
    FixedPitchScan scan;
    scan.Feed(text);
    return scan.found();
}

}  // namespace convert
