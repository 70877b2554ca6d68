// Buffered byte reader over the host's I/O object: one-byte push-back, file
// offsets, repositioning and fixed-width decimal fields. Parsers read through
// a ReaderCursor, the reader's place held in their own variables; the reader
// record is written only at a refill and where an entry point takes the
// cursor and hands it back. The host is called only when a buffer is used up.
#pragma once

#include <stdint.h>

#include "manuscript_filter.h"

// The record behind the reader handle. Between fetches, while the buffer
// holds delivered bytes: readPtr == buffer + (bytesInBuffer - bytesLeft).
struct ByteReader {
    int32_t bytesLeft;       // unread bytes in the buffer
    uint32_t bytesInBuffer;  // bytes the last read delivered
    uint64_t bufferStart;    // file offset of buffer[0]
    const uint8_t* readPtr;
    HostIo* hostIo;  // borrowed
    ByteReader* self;
    uint8_t* buffer;
    uint32_t bufferSize;
};

namespace manuscript {

// Delivered in place of a byte when the host has no more data.
inline constexpr uint16_t kEndOfData = 0xFFFF;

// Null when no memory could be had.
ByteReader* CreateByteReader(HostIo* io);
// Frees the buffer and the record; returns the wrapped HostIo.
HostIo* DestroyByteReader(ByteReader* reader);

// Slow path of the fetch: the first byte of the next block, or kEndOfData.
uint16_t RefillBuffer(ByteReader* reader);

// The file offset of the byte that the next fetch delivers while bytesLeft
// bytes of the buffer are unread: in 32-bit arithmetic, and as a 64-bit
// place, which does not wrap past 4 GiB where a host with 64-bit
// positioning reads on.
inline uint32_t OffsetAt(const ByteReader* reader, int32_t bytesLeft) {
    return uint32_t(reader->bufferStart) + reader->bytesInBuffer - uint32_t(bytesLeft);
}
inline uint64_t PositionAt(const ByteReader* reader, int32_t bytesLeft) {
    return reader->bufferStart + reader->bytesInBuffer - uint32_t(bytesLeft);
}

// Offset of the byte that the next fetch delivers, in 32-bit arithmetic.
inline uint32_t CurrentOffset(const ByteReader* reader) {
    return OffsetAt(reader, reader->bytesLeft);
}

// The reader's place held in a parser's own variables, so that a fetch
// touches nothing but the buffer. An entry point takes it from the reader
// and hands it back before it returns; meanwhile the reader's own place is
// stale, and every parser reads through the cursor.
struct ReaderCursor {
    ByteReader* reader;
    const uint8_t* readPtr;
    int32_t bytesLeft;
};

inline ReaderCursor TakeCursor(ByteReader* reader) {
    return {reader, reader->readPtr, reader->bytesLeft};
}
// Hands the place back to the reader.
inline void HandBack(const ReaderCursor& cursor) {
    cursor.reader->readPtr = cursor.readPtr;
    cursor.reader->bytesLeft = cursor.bytesLeft;
}
// Takes the place from the reader again, after the reader itself moved.
inline void Retake(ReaderCursor& cursor) {
    cursor.readPtr = cursor.reader->readPtr;
    cursor.bytesLeft = cursor.reader->bytesLeft;
}

// The fetch: the next byte, or kEndOfData when the host has no more. A
// 32-bit value, so that a byte handed on to the host needs no widening.
inline uint32_t NextByte(ReaderCursor& cursor) {
    if (--cursor.bytesLeft < 0) {
        HandBack(cursor);
        uint32_t c = RefillBuffer(cursor.reader);
        Retake(cursor);
        return c;
    }
    return *cursor.readPtr++;
}

// Only directly after a fetch, and only once. Pushing back kEndOfData leaves
// the reader at the end, so the next fetch delivers kEndOfData again.
inline void UngetByte(ReaderCursor& cursor) {
    if (cursor.reader->bytesInBuffer == 0) return;
    ++cursor.bytesLeft;
    --cursor.readPtr;
}

inline uint32_t CurrentOffset(const ReaderCursor& cursor) {
    return OffsetAt(cursor.reader, cursor.bytesLeft);
}
// The place as a 64-bit offset, for ReturnReader.
inline uint64_t ReaderPosition(const ReaderCursor& cursor) {
    return PositionAt(cursor.reader, cursor.bytesLeft);
}

// The next fetch delivers the byte at offset. No host call when it lies in
// the buffer; otherwise returns the host seek's result.
int32_t SeekReader(ReaderCursor& cursor, uint32_t offset);
// SeekReader back to a place taken with ReaderPosition. A place past 4 GiB
// is not given to the host's 32-bit seek, where it would wrap: the next
// refill reads there through the 64-bit routines, or ends the data.
int32_t ReturnReader(ReaderCursor& cursor, uint64_t position);

// At most maxDigits ASCII digits, accumulated modulo 65536; the first
// non-digit is pushed back. No digit gives 0. Inline like the fetch: every
// caller passes a constant width, and the call would cost as much as a digit.
inline uint16_t ReadDecimalField(ReaderCursor& source, int16_t maxDigits) {
    uint16_t value = 0;
    for (int16_t i = 0; i < maxDigits; ++i) {
        uint16_t c = NextByte(source);
        if (c < '0' || c > '9') {
            UngetByte(source);
            break;
        }
        value = uint16_t(value * 10 + (c - '0'));
    }
    return value;
}

// One fetch straight from the record, for drivers that take a byte at a time
// (the benchmarks' floor, tests); the parsers read through a cursor.
inline uint16_t NextByte(ByteReader* reader) {
    ReaderCursor cursor = TakeCursor(reader);
    uint16_t c = uint16_t(NextByte(cursor));
    HandBack(cursor);
    return c;
}

}  // namespace manuscript
