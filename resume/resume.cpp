// Position marks and the return to a saved position.
#include "resume/resume.h"

#include "definitions/control_parser.h"
#include "definitions/format_definitions.h"
#include "definitions/lines.h"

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
// rules and by their block's line letters. A run starts at the first lead
// letter that the scan from its mark meets; each of its lines is a line of
// that letter, the letter itself optional.
struct RunRules {
    int32_t SaveBlock::*mark;
    PendingBlock block;
    uint16_t lead;
    const char* scanStops;     // the scan ends at the first of these
    uint16_t passedOverLines;  // the scan skips the rest of such a line
    const char* lastLines;     // a line beginning with one of these ends the run
};

// The "B" run ends after a line that begins with "*", "C" or "T"; text that
// starts with 0x13 or 0xFF ends neither run.
constexpr RunRules kBRun = {&SaveBlock::bDefOffset, kBBlock, 'B', "BCT*", kNoLetter, "*CT"};
// The "C" run passes over "B" lines on its way and ends after a line that
// begins with "*" or "T".
constexpr RunRules kCRun = {&SaveBlock::cDefOffset, kCBlock, 'C', "CT*", 'B', "*T"};

int16_t RereadRun(ReaderCursor& cursor, FilterInstance* inst, const RunRules& rules) {
    SeekReader(cursor, uint32_t(inst->save.*rules.mark));
    uint16_t c;
    do {
        c = NextByte(cursor);
        if (c == kEndOfData) {
            // The run is left out only when the return goes to the start.
            return inst->save.resumeOffset != 0 ? kReturnFailed : kReturned;
        }
        if (c == rules.passedOverLines) SkipLineRest(cursor, c);
    } while (!IsOneOf(c, rules.scanStops));
    if (c != rules.lead) return kReturned;

    for (bool more = true; more;) {
        c = NextByte(cursor);
        if (c == rules.lead) c = NextByte(cursor);
        if (c == kEndOfData) return kReturnFailed;
        if (IsOneOf(c, rules.lastLines))
            more = false;
        else
            ReadBlockLine(cursor, inst, rules.block, c, true);
        // The rest of the line, from the letter acted on.
        SkipLineRest(cursor, c);
    }
    return kReturned;
}

}  // namespace

int16_t ReturnToMark(ReaderCursor& cursor, FilterInstance* inst) {
    ResetFormatBlock(inst, kBBlock);
    ResetFormatBlock(inst, kCBlock);
    if (inst->save.bDefOffset >= 0 && RereadRun(cursor, inst, kBRun) != kReturned)
        return kReturnFailed;
    if (inst->save.cDefOffset >= 0 && RereadRun(cursor, inst, kCRun) != kReturned)
        return kReturnFailed;
    SeekReader(cursor, uint32_t(inst->save.resumeOffset));
    return kReturned;
}

}  // namespace manuscript
