// Buffered byte reader over the host's I/O object: one-byte push-back, file
// offsets, repositioning and fixed-width decimal fields. Every parser fetches
// through the inline NextByte; the host is called only when a buffer is used up.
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

// Slow path of NextByte: the first byte of the next block, or kEndOfData.
uint16_t RefillBuffer(ByteReader* reader);

inline uint16_t NextByte(ByteReader* reader) {
    if (--reader->bytesLeft < 0) return RefillBuffer(reader);
    return *reader->readPtr++;
}

// Only directly after a fetch, and only once. Pushing back kEndOfData leaves
// the reader at the end, so the next fetch delivers kEndOfData again.
inline void UngetByte(ByteReader* reader) {
    if (reader->bytesInBuffer == 0) return;
    ++reader->bytesLeft;
    --reader->readPtr;
}

// Offset of the byte that the next fetch delivers, in 32-bit arithmetic.
inline uint32_t CurrentOffset(const ByteReader* reader) {
    return uint32_t(reader->bufferStart) + reader->bytesInBuffer - uint32_t(reader->bytesLeft);
}

// The next fetch delivers the byte at offset. No host call when it lies in
// the buffer; otherwise returns the host seek's result.
int32_t SeekReader(ByteReader* reader, uint32_t offset);

// The reader's place as a 64-bit offset: unlike CurrentOffset it does not
// wrap past 4 GiB, which a host with 64-bit positioning reads through.
inline uint64_t ReaderPosition(const ByteReader* reader) {
    return reader->bufferStart + reader->bytesInBuffer - uint32_t(reader->bytesLeft);
}
// SeekReader back to a place taken with ReaderPosition. A place past 4 GiB
// is not given to the host's 32-bit seek, where it would wrap: the next
// refill reads there through the 64-bit routines, or ends the data.
int32_t ReturnReader(ByteReader* reader, uint64_t position);

// The reader's place held in a parser's own variables for a stretch of
// fetches, so that a fetch touches nothing but the buffer: the record is
// written only around a refill and when the place is handed back. A cursor
// lives in one function and what is inlined into it; meanwhile the reader
// is used only through WithReader.
struct ReaderCursor {
    ByteReader* reader;
    const uint8_t* readPtr;
    int32_t bytesLeft;
};

inline ReaderCursor CursorOf(ByteReader* reader) {
    return {reader, reader->readPtr, reader->bytesLeft};
}
// Hands the place back to the reader.
inline void StoreCursor(const ReaderCursor& cursor) {
    cursor.reader->readPtr = cursor.readPtr;
    cursor.reader->bytesLeft = cursor.bytesLeft;
}
// Takes the place from the reader again.
inline void LoadCursor(ReaderCursor& cursor) {
    cursor.readPtr = cursor.reader->readPtr;
    cursor.bytesLeft = cursor.reader->bytesLeft;
}

inline uint16_t NextByte(ReaderCursor& cursor) {
    if (--cursor.bytesLeft < 0) {
        StoreCursor(cursor);
        uint16_t c = RefillBuffer(cursor.reader);
        LoadCursor(cursor);
        return c;
    }
    return *cursor.readPtr++;
}

inline void UngetByte(ReaderCursor& cursor) {
    if (cursor.reader->bytesInBuffer == 0) return;
    ++cursor.bytesLeft;
    --cursor.readPtr;
}

inline uint32_t CurrentOffset(const ReaderCursor& cursor) {
    const ByteReader* r = cursor.reader;
    return uint32_t(r->bufferStart) + r->bytesInBuffer - uint32_t(cursor.bytesLeft);
}

// Bytes the buffer holds past the last fetch. They can be looked at with
// PeekByte and then taken with SkipAhead, which fetches them all at once.
inline int32_t BytesAhead(const ReaderCursor& cursor) {
    return cursor.bytesLeft;
}
inline uint8_t PeekByte(const ReaderCursor& cursor, int32_t i) {
    return cursor.readPtr[i];
}
inline void SkipAhead(ReaderCursor& cursor, int32_t n) {
    cursor.bytesLeft -= n;
    cursor.readPtr += n;
}

// Calls fn with the reader, for parsers that take the reader itself; the
// cursor's place is handed over and taken back.
template <typename Fn>
inline auto WithReader(ByteReader* reader, Fn fn) {
    return fn(reader);
}
template <typename Fn>
inline auto WithReader(ReaderCursor& cursor, Fn fn) {
    StoreCursor(cursor);
    if constexpr (__is_same(decltype(fn(cursor.reader)), void)) {
        fn(cursor.reader);
        LoadCursor(cursor);
    } else {
        auto result = fn(cursor.reader);
        LoadCursor(cursor);
        return result;
    }
}

// At most maxDigits ASCII digits, accumulated modulo 65536; the first
// non-digit is pushed back. No digit gives 0. Inline like the fetch: every
// caller passes a constant width, and the call would cost as much as a digit.
// From a reader or a cursor.
template <typename Source>
inline uint16_t ReadDecimalField(Source&& source, int16_t maxDigits) {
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

}  // namespace manuscript
