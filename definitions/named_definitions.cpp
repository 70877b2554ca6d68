#include "definitions/named_definitions.h"

#include "definitions/format_definitions.h"

namespace manuscript {
namespace {

// Names are compared over at most 15 bytes.
constexpr int kNameLength = 15;

struct Name {
    uint8_t bytes[kNameLength + 1];
};

// Reads up to limit bytes into name, stopping after a NUL. A byte read at the
// end of data counts as 0xFF and does not end the name; returns false when
// the end of data was met.
bool ReadName(ByteReader* reader, Name* name, int start, int limit) {
    bool complete = true;
    int length = start;
    while (length < limit) {
        uint16_t c = NextByte(reader);
        if (c == 0) break;
        if (c == kEndOfData) complete = false;
        name->bytes[length++] = uint8_t(c);
    }
    name->bytes[length] = 0;
    return complete;
}

bool SameName(const Name& a, const Name& b) {
    for (int i = 0; i <= kNameLength; ++i) {
        if (a.bytes[i] != b.bytes[i]) return false;
        if (a.bytes[i] == 0) return true;
    }
    return true;
}

// The offset where the area ends: its end mark as the header's skip found
// it, or the end of the data when it found none. An entry's content can hide
// the end mark ("B" "F" "N" NUL reads as a definition), so no lookup reads
// past this.
struct AreaEnd {
    uint32_t offset;
    bool known;
};

bool InArea(const ByteReader* reader, AreaEnd end) {
    return !end.known || CurrentOffset(reader) < end.offset;
}

// Moves the reader to the entry named wanted, just after its name; false
// when the area ends first.
bool FindEntry(ByteReader* reader, const Name& wanted, AreaEnd end) {
    for (;;) {
        uint16_t c;
        do {
            if (!InArea(reader, end)) return false;
            c = NextByte(reader);
            if (c == kEndOfData) return false;
        } while (c != 'F');
        c = NextByte(reader);
        if (c == 0 || c == kEndOfData) return false;
        if (c != 'N') continue;  // that byte is not looked at again
        uint16_t first = NextByte(reader);
        if (first == 0 || first == kEndOfData) return false;  // an empty name ends the area
        Name entry;
        entry.bytes[0] = uint8_t(first);
        if (!ReadName(reader, &entry, 1, kNameLength)) return false;
        if (SameName(entry, wanted)) return true;
    }
}

// Each "B" "F" pair inside the entry starts one definition; "F" "N" ends it,
// and so does the area's end.
void ApplyEntry(ByteReader* reader, FilterInstance* inst, AreaEnd end) {
    while (InArea(reader, end)) {
        uint16_t c = NextByte(reader);
        if (c == kEndOfData) return;
        if (c == 'B') {
            uint16_t next = NextByte(reader);
            if (next == 'F')
                ParseFormatDefinition(reader, inst, DefinitionTarget::kBBlock, 0, false);
            else if (next == kEndOfData)
                return;
        } else if (c == 'F') {
            uint16_t next = NextByte(reader);
            if (next == 'N' || next == kEndOfData) return;
        }
    }
}

}  // namespace

void LookupNamedDefinition(ByteReader* reader, FilterInstance* inst) {
    Name wanted;
    ReadName(reader, &wanted, 0, kNameLength);
    // The place after the name in 64 bits: past 4 GiB its 32-bit offset
    // wraps, and going back there would read the document again up to this
    // line, and look the name up again, without end.
    uint64_t returnPosition = ReaderPosition(reader);
    AreaEnd end = {uint32_t(inst->state.namedDefsEnd), inst->state.namedDefsEnd >= 0};
    // When the seek to the area fails, the search is left out but the reader
    // still goes back after the name: a host whose failed seek moved it
    // anyway would otherwise read the document again up to this line, and
    // fail here again, without end.
    if (SeekReader(reader, uint32_t(inst->state.namedDefsOffset)) == 0 &&
        FindEntry(reader, wanted, end))
        ApplyEntry(reader, inst, end);
    ReturnReader(reader, returnPosition);
}

}  // namespace manuscript
