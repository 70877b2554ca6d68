#include "input/byte_reader.h"

#include <stdlib.h>

// The host's utility library may be absent: then the option counts as failed.
#pragma weak UTGetGlobalOption

namespace manuscript {
namespace {

constexpr uint32_t kDefaultBufferKb = 2;
// Sizes whose byte count does not fit 32 bits are taken as a failed option.
constexpr uint32_t kBufferKbLimit = 4194304;
// The last offset that the host's 32-bit seek can be given. Over a host with
// 32-bit positioning only, the data ends after it.
constexpr uint64_t kLast32BitOffset = UINT32_MAX;

uint32_t BufferKilobytes() {
    uint32_t result[4] = {0, 0, 0, 0};
    uint32_t resultSize = sizeof result;
    if (&UTGetGlobalOption == nullptr) return kDefaultBufferKb;  // no host provides it
    if (UTGetGlobalOption(MSF_OPTION_BUFFER_KB, result, &resultSize) != 0) return kDefaultBufferKb;
    if (result[0] == 0 || result[0] >= kBufferKbLimit) return kDefaultBufferKb;
    return result[0];
}

// Puts the host at bufferStart if it is elsewhere; returns the seek's result.
int32_t PositionHost(ByteReader* reader, bool use64) {
    HostIo* io = reader->hostIo;
    if (use64) {
        uint64_t position = 0;
        io->tell64(io, &position);
        if (position == reader->bufferStart) return 0;
        return io->seek64(io, 0, reader->bufferStart);
    }
    // The 32-bit seek cannot reach past 4 GiB: it would wrap to the start of
    // the file and the document would be read again without end.
    if (reader->bufferStart > kLast32BitOffset) return 1;
    uint32_t position = 0;
    io->tell(io, &position);
    if (position == uint32_t(reader->bufferStart)) return 0;
    return io->seek(io, 0, uint32_t(reader->bufferStart));
}

}  // namespace

ByteReader* CreateByteReader(HostIo* io) {
    uint32_t bufferSize = BufferKilobytes() << 10;
    ByteReader* reader = static_cast<ByteReader*>(malloc(sizeof(ByteReader)));
    if (reader == nullptr) return nullptr;
    reader->self = reader;
    reader->buffer = static_cast<uint8_t*>(malloc(bufferSize));
    if (reader->buffer == nullptr) {
        free(reader->self);
        return nullptr;
    }
    reader->bufferSize = bufferSize;
    reader->bufferStart = 0;
    reader->bytesInBuffer = 0;
    reader->bytesLeft = 0;
    reader->readPtr = reader->buffer;
    reader->hostIo = io;
    return reader;
}

HostIo* DestroyByteReader(ByteReader* reader) {
    HostIo* io = reader->hostIo;
    if (reader->buffer != nullptr) free(reader->buffer);
    free(reader->self);
    return io;
}

uint16_t RefillBuffer(ByteReader* reader) {
    HostIo* io = reader->hostIo;
    // Asked at every refill: the host may change its answer.
    bool use64 = io->getInfo(io, MSF_IO_QUERY_POSITIONING, nullptr) == 0 && io->seek64 != nullptr &&
                 io->tell64 != nullptr;
    reader->bufferStart += reader->bytesInBuffer;
    uint32_t delivered = 0;
    if (PositionHost(reader, use64) == 0 &&
        io->read(io, reader->buffer, reader->bufferSize, &delivered) == 0) {
        // A host that claims more than it was asked for delivered the capacity.
        if (delivered > reader->bufferSize) delivered = reader->bufferSize;
        // Bytes past 4 GiB would have offsets that wrap.
        if (!use64 && delivered > kLast32BitOffset + 1 - reader->bufferStart)
            delivered = uint32_t(kLast32BitOffset + 1 - reader->bufferStart);
    } else {
        delivered = 0;
    }
    reader->bytesInBuffer = delivered;
    reader->readPtr = reader->buffer + 1;
    if (delivered == 0) {
        reader->bytesLeft = 0;
        return kEndOfData;
    }
    reader->bytesLeft = int32_t(delivered - 1);
    return reader->buffer[0];
}

namespace {

int32_t Reposition(ByteReader* reader, uint64_t target) {
    if (target >= reader->bufferStart && target < reader->bufferStart + reader->bytesInBuffer) {
        uint32_t inBuffer = uint32_t(target - reader->bufferStart);
        reader->bytesLeft = int32_t(reader->bytesInBuffer - inBuffer);
        reader->readPtr = reader->buffer + inBuffer;
        return 0;
    }
    reader->bytesInBuffer = 0;
    reader->bytesLeft = 0;
    reader->bufferStart = target;
    // Beyond the 32-bit seek the next refill positions the host with its
    // 64-bit seek, or ends the data.
    if (target > kLast32BitOffset) return 0;
    HostIo* io = reader->hostIo;
    return io->seek(io, 0, uint32_t(target));
}

}  // namespace

int32_t SeekReader(ReaderCursor& cursor, uint32_t offset) {
    return ReturnReader(cursor, offset);
}

int32_t ReturnReader(ReaderCursor& cursor, uint64_t position) {
    HandBack(cursor);
    int32_t result = Reposition(cursor.reader, position);
    Retake(cursor);
    return result;
}

}  // namespace manuscript
