// What the format version of the "*R" line changes, in one table: versions 1
// and 2 differ in a few body bytes and in how a text may start a line; any
// other version reads as version 2 but for those.
#pragma once

#include <stdint.h>

namespace manuscript {

enum FormatVersionKind : uint8_t { kVersion1, kVersion2, kOtherVersion, kFormatVersionKinds };

struct VersionTraits {
    // The body byte 0xFF is an escape (attributes, the region marker) and 0x11
    // a break; otherwise 0xFF is dropped and 0x11 is a character.
    bool escapes;
    // 0x13 opens an inline group; otherwise it is dropped.
    bool groups;
    // A group begins with a code (regions, bracketed characters); otherwise
    // it is skipped whole.
    bool groupCodes;
    // Bytes after the special tab 0x10 left unread.
    uint8_t tabOperands;
    // The byte that, at the start of a line, begins a text without a "T"
    // line; kNoTextStart where none does.
    uint16_t lineTextStart;
};

inline constexpr uint16_t kNoTextStart = 0x100;  // no byte has this value

inline constexpr VersionTraits kVersionTraits[kFormatVersionKinds] = {
    /* 1 */ {true, false, false, 0, 0xFF},
    /* 2 */ {false, true, true, 2, 0x13},
    /* other */ {false, true, false, 0, kNoTextStart},
};

constexpr FormatVersionKind FormatVersionKindOf(int32_t formatVersion) {
    return formatVersion == 1 ? kVersion1 : formatVersion == 2 ? kVersion2 : kOtherVersion;
}

constexpr const VersionTraits& VersionTraitsOf(int32_t formatVersion) {
    return kVersionTraits[FormatVersionKindOf(formatVersion)];
}

}  // namespace manuscript
