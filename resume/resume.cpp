// Position marks and the return to a saved position.
#include "resume/resume.h"

#include "definitions/control_parser.h"
#include "definitions/format_definitions.h"
#include "definitions/named_definitions.h"

namespace manuscript {
namespace {

// The scan before a run: the first byte that is one of stops, or the end.
template <typename OnByte>
uint16_t ScanToRun(ByteReader* reader, OnByte onOtherByte, const char* stops) {
    for (;;) {
        uint16_t c = NextByte(reader);
        if (c == kEndOfData) return c;
        for (const char* s = stops; *s; ++s)
            if (c == uint16_t(*s)) return c;
        onOtherByte(c);
    }
}

// Where a mark leads only to the end of the data, the run is left out when
// the return goes to the document's start.
int16_t RunMissing(const FilterInstance* inst) {
    return inst->save.resumeOffset != 0 ? kRereadFailed : kRereadOk;
}

}  // namespace

int16_t RereadBDefinitions(ByteReader* reader, FilterInstance* inst) {
    SeekReader(reader, uint32_t(inst->save.bDefOffset));
    uint16_t found = ScanToRun(
        reader, [](uint16_t) {}, "BCT*");
    if (found == kEndOfData) return RunMissing(inst);
    if (found != 'B') return kRereadOk;
    // Every line of the run is a "B" line, its leading "B" optional; the run
    // ends after a line that begins with "*", "C" or "T".
    for (bool more = true; more;) {
        uint16_t c = NextByte(reader);
        if (c == 'B') c = NextByte(reader);
        switch (c) {
            case kEndOfData:
                return kRereadFailed;
            case '*':
            case 'C':
            case 'T':
                more = false;
                break;
            case 'F':
                ParseFormatDefinition(reader, inst, DefinitionTarget::kBBlock, 0, true);
                break;
            case 'G':
                if (inst->state.namedDefsOffset >= 0) LookupNamedDefinition(reader, inst);
                break;
            case 'L':
                inst->state.bBlock.leftAdjust = int16_t(ReadDecimalField(reader, 2));
                break;
            case 'M':
            case 'R':
                ReadDecimalField(reader, 2);
                break;
            default:
                break;
        }
        SkipLineRest(reader, c);
    }
    return kRereadOk;
}

int16_t RereadCDefinitions(ByteReader* reader, FilterInstance* inst) {
    SeekReader(reader, uint32_t(inst->save.cDefOffset));
    // "B" lines on the way are passed over whole.
    uint16_t found = ScanToRun(
        reader,
        [reader](uint16_t c) {
            if (c == 'B') SkipLineRest(reader, c);
        },
        "CT*");
    if (found == kEndOfData) return RunMissing(inst);
    if (found != 'C') return kRereadOk;
    // The run ends after a line that begins with "*" or "T"; "CW" leaves
    // stateFlags as it is.
    for (bool more = true; more;) {
        uint16_t c = NextByte(reader);
        if (c == 'C') c = NextByte(reader);
        switch (c) {
            case kEndOfData:
                return kRereadFailed;
            case '*':
            case 'T':
                more = false;
                break;
            case 'F':
                ParseFormatDefinition(reader, inst, DefinitionTarget::kCBlock, 0, true);
                break;
            case 'L':
                inst->state.cBlock.leftAdjust = int16_t(ReadDecimalField(reader, 2));
                break;
            case 'R':
            case 'W':
                ReadDecimalField(reader, 2);
                break;
            default:
                break;
        }
        SkipLineRest(reader, c);
    }
    return kRereadOk;
}

}  // namespace manuscript

using namespace manuscript;

MSF_EXPORT int16_t VwStreamTell(ByteReader* reader, FilterInstance* instance) {
    if (reader == nullptr) return -1;
    instance->save.resumeOffset = int32_t(CurrentOffset(reader));
    return 0;
}

MSF_EXPORT int16_t VwStreamSeek(ByteReader* reader, FilterInstance* instance) {
    if (reader == nullptr) return -1;
    ResetFormatBlock(instance, kResetBBlock);
    ResetFormatBlock(instance, kResetCBlock);
    if (instance->save.bDefOffset >= 0 && RereadBDefinitions(reader, instance) != kRereadOk)
        return -1;
    if (instance->save.cDefOffset >= 0 && RereadCDefinitions(reader, instance) != kRereadOk)
        return -1;
    SeekReader(reader, uint32_t(instance->save.resumeOffset));
    return 0;
}
