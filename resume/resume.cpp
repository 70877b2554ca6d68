// Position marks and the return to a saved position.
#include "resume/resume.h"

#include "definitions/control_parser.h"
#include "definitions/format_definitions.h"
#include "definitions/named_definitions.h"

namespace manuscript {
namespace {

// Stands for no letter where a rule names none; no byte has this value.
constexpr uint16_t kNoLetter = 0x100;

bool IsOneOf(uint16_t c, const char* letters) {
    for (const char* l = letters; *l; ++l)
        if (c == uint16_t(*l)) return true;
    return false;
}

// The two runs of definitions read again on return differ only by these
// rules. A run starts at the first lead letter that the scan from its mark
// meets; each of its lines is a line of that letter, the letter itself
// optional.
struct RunRules {
    int32_t SaveBlock::*mark;
    uint16_t lead;
    const char* scanStops;      // the scan ends at the first of these
    uint16_t passedOverLines;   // the scan skips the rest of such a line
    const char* lastLines;      // a line beginning with one of these ends the run
    const char* droppedFields;  // two-digit values read and not kept
    bool namedLookup;           // "G" applies a named definition
    DefinitionTarget target;
    FormatBlock ReadingState::*block;
};

// The "B" run ends after a line that begins with "*", "C" or "T"; text that
// starts with 0x13 or 0xFF ends neither run.
constexpr RunRules kBRun = {
    &SaveBlock::bDefOffset, 'B', "BCT*", kNoLetter, "*CT", "MR", true, DefinitionTarget::kBBlock,
    &ReadingState::bBlock};
// The "C" run passes over "B" lines on its way and ends after a line that
// begins with "*" or "T"; "CW" leaves stateFlags as it is.
constexpr RunRules kCRun = {
    &SaveBlock::cDefOffset, 'C', "CT*", 'B', "*T", "RW", false, DefinitionTarget::kCBlock,
    &ReadingState::cBlock};

int16_t RereadRun(ByteReader* reader, FilterInstance* inst, const RunRules& rules) {
    SeekReader(reader, uint32_t(inst->save.*rules.mark));
    uint16_t c;
    do {
        c = NextByte(reader);
        if (c == kEndOfData) {
            // The run is left out only when the return goes to the start.
            return inst->save.resumeOffset != 0 ? kRereadFailed : kRereadOk;
        }
        if (c == rules.passedOverLines) SkipLineRest(reader, c);
    } while (!IsOneOf(c, rules.scanStops));
    if (c != rules.lead) return kRereadOk;

    FormatBlock& block = inst->state.*rules.block;
    for (bool more = true; more;) {
        c = NextByte(reader);
        if (c == rules.lead) c = NextByte(reader);
        if (c == kEndOfData) return kRereadFailed;
        if (IsOneOf(c, rules.lastLines)) {
            more = false;
        } else if (c == 'F') {
            // Tab lists read again do not mark the tabs changed.
            ParseFormatDefinition(reader, inst, rules.target, 0, true);
        } else if (c == 'G' && rules.namedLookup) {
            if (inst->state.namedDefsOffset >= 0) LookupNamedDefinition(reader, inst);
        } else if (c == 'L') {
            block.leftAdjust = int16_t(ReadDecimalField(reader, 2));
        } else if (IsOneOf(c, rules.droppedFields)) {
            ReadDecimalField(reader, 2);
        }
        // The rest of the line, from the letter acted on.
        SkipLineRest(reader, c);
    }
    return kRereadOk;
}

}  // namespace

int16_t RereadBDefinitions(ByteReader* reader, FilterInstance* inst) {
    return RereadRun(reader, inst, kBRun);
}

int16_t RereadCDefinitions(ByteReader* reader, FilterInstance* inst) {
    return RereadRun(reader, inst, kCRun);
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
