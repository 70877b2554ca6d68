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
bool ReadName(ReaderCursor& cursor, Name* name, int start, int limit) {
    bool complete = true;
    int length = start;
    while (length < limit) {
        uint16_t c = NextByte(cursor);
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

constexpr AreaEnd kEndUnknown = {0, false};

bool InArea(const ReaderCursor& cursor, AreaEnd end) {
    return !end.known || CurrentOffset(cursor) < end.offset;
}

// How an "F" followed by NUL counts on the way to the next entry mark: it
// ends a lookup's search, while the header's pass over the area reads on.
enum class NulAfterF { kEndsSearch, kReadOn };

// Moves past the next "F" "N" pair, the mark that opens an entry; the byte
// after an "F" is not looked at again when it is no "N". False when the
// data or the area ends first, or at an "F" NUL that ends the search.
bool PassEntryMark(ReaderCursor& cursor, NulAfterF nulAfterF, AreaEnd end) {
    uint16_t c;
    do {
        do {
            if (!InArea(cursor, end)) return false;
            c = NextByte(cursor);
            if (c == kEndOfData) return false;
        } while (c != 'F');
        c = NextByte(cursor);
        if (c == kEndOfData || (c == 0 && nulAfterF == NulAfterF::kEndsSearch)) return false;
    } while (c != 'N');
    return true;
}

// Moves the cursor to the entry named wanted, just after its name; false
// when the area ends first.
bool FindEntry(ReaderCursor& cursor, const Name& wanted, AreaEnd end) {
    for (;;) {
        if (!PassEntryMark(cursor, NulAfterF::kEndsSearch, end)) return false;
        uint16_t first = NextByte(cursor);
        if (first == 0 || first == kEndOfData) return false;  // an empty name ends the area
        Name entry;
        entry.bytes[0] = uint8_t(first);
        if (!ReadName(cursor, &entry, 1, kNameLength)) return false;
        if (SameName(entry, wanted)) return true;
    }
}

// Each "B" "F" pair inside the entry starts one definition; "F" "N" ends it,
// and so does the area's end.
void ApplyEntry(ReaderCursor& cursor, FilterInstance* inst, AreaEnd end) {
    while (InArea(cursor, end)) {
        uint16_t c = NextByte(cursor);
        if (c == kEndOfData) return;
        if (c == 'B') {
            uint16_t next = NextByte(cursor);
            if (next == 'F')
                ParseFormatDefinition(cursor, inst, DefinitionTarget::kBBlock, 0, false);
            else if (next == kEndOfData)
                return;
        } else if (c == 'F') {
            uint16_t next = NextByte(cursor);
            if (next == 'N' || next == kEndOfData) return;
        }
    }
}

}  // namespace

uint16_t PassNamedArea(ReaderCursor& cursor, FilterInstance* inst) {
    inst->state.namedDefsEnd = -1;
    for (;;) {
        uint16_t c;
        do {  // the entry's name, up to and including its NUL
            c = NextByte(cursor);
            if (c == kEndOfData) return c;
        } while (c != 0);
        if (!PassEntryMark(cursor, NulAfterF::kReadOn, kEndUnknown)) return kEndOfData;
        c = NextByte(cursor);
        if (c == 0) inst->state.namedDefsEnd = int32_t(CurrentOffset(cursor));
        if (c == 0 || c == kEndOfData) return c;
    }
}

void LookupNamedDefinition(ReaderCursor& cursor, FilterInstance* inst) {
    Name wanted;
    ReadName(cursor, &wanted, 0, kNameLength);
    // The place after the name in 64 bits: past 4 GiB its 32-bit offset
    // wraps, and going back there would read the document again up to this
    // line, and look the name up again, without end.
    uint64_t returnPosition = ReaderPosition(cursor);
    AreaEnd end = {uint32_t(inst->state.namedDefsEnd), inst->state.namedDefsEnd >= 0};
    // When the seek to the area fails, the search is left out but the reader
    // still goes back after the name: a host whose failed seek moved it
    // anyway would otherwise read the document again up to this line, and
    // fail here again, without end.
    if (SeekReader(cursor, uint32_t(inst->state.namedDefsOffset)) == 0 &&
        FindEntry(cursor, wanted, end))
        ApplyEntry(cursor, inst, end);
    ReturnReader(cursor, returnPosition);
}

}  // namespace manuscript
