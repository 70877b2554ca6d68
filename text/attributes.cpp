#include "text/attributes.h"

#include "interface/output_routines.h"

namespace manuscript {
namespace {

// The host attribute code of each bit of attrFlags, from bit 0x0001 up.
constexpr int32_t kAttributeCode[9] = {2, 4, 3, 11, 10, 5, 13, 6, 12};

int32_t AttributeCode(uint16_t bit) {
    return kAttributeCode[__builtin_ctz(bit)];
}

// The four fixed orders in which attributes are reported, by bit.
constexpr uint16_t kStateOrder[] = {0x0001, 0x0080, 0x0100, 0x0004, 0x0020,
                                    0x0040, 0x0002, 0x0008, 0x0010};
constexpr uint16_t kTransitionOrder[] = {0x0001, 0x0080, 0x0100, 0x0020, 0x0040,
                                         0x0002, 0x0004, 0x0008, 0x0010};

// The attribute pair's target for each attribute, in pair order: on when b1
// has one of b1Any (or b1Any is 0), b2 has one of b2Any (or b2Any is 0) and
// b2 has none of b2None.
struct PairTarget {
    uint16_t bit;
    uint8_t b1Any;
    uint8_t b2Any;
    uint8_t b2None;
};
constexpr PairTarget kPairTargets[] = {
    {0x0001, 0x01, 0x00, 0x00}, {0x0040, 0x02, 0x00, 0x02}, {0x0004, 0x04, 0x00, 0x00},
    {0x0100, 0x20, 0x00, 0x00}, {0x0010, 0x08, 0x00, 0x00}, {0x0008, 0x10, 0x00, 0x00},
    {0x0002, 0x00, 0x02, 0x28}, {0x0020, 0x00, 0x14, 0x00}, {0x0080, 0x00, 0x08, 0x00},
};

// The version-1 escape byte's bits, in escape order, and the attributes they set.
struct EscapeBit {
    uint8_t escapeBit;
    uint16_t bit;
};
constexpr EscapeBit kEscapeBits[] = {{0x01, 0x0001}, {0x02, 0x0002}, {0x04, 0x0004},
                                     {0x08, 0x0010}, {0x10, 0x0008}, {0x20, 0x0100}};

void ReportAttribute(FilterInstance* inst, uint16_t bit, bool on) {
    ReportProperty(inst, kPropertyAttribute, AttributeCode(bit), on ? 1 : 0, 0);
}

bool PairTargetOn(const PairTarget& t, uint8_t b1, uint8_t b2) {
    return (t.b1Any == 0 || (b1 & t.b1Any)) && (t.b2Any == 0 || (b2 & t.b2Any)) && !(b2 & t.b2None);
}

bool IsResetPair(uint8_t b1, uint8_t b2) {
    return b1 == 0 && (b2 == 0 || (b2 & 0x80));
}

}  // namespace

void ReportAttributeState(FilterInstance* inst, bool reportOffs) {
    for (uint16_t bit : kStateOrder) {
        bool on = inst->save.attrFlags & bit;
        if (on || reportOffs) ReportAttribute(inst, bit, on);
    }
}

void TransitionAttributes(FilterInstance* inst, uint16_t newWord) {
    for (uint16_t bit : kTransitionOrder) {
        bool was = inst->save.attrFlags & bit;
        bool will = newWord & bit;
        if (was != will) ReportAttribute(inst, bit, will);
    }
}

void ApplyAttributePair(FilterInstance* inst, uint8_t b1, uint8_t b2) {
    uint16_t& flags = inst->save.attrFlags;
    if (IsResetPair(b1, b2)) {
        for (uint16_t bit : kStateOrder)
            if (flags & bit) ReportAttribute(inst, bit, false);
        flags = 0;
    }
    for (const PairTarget& target : kPairTargets) {
        bool on = PairTargetOn(target, b1, b2);
        if (on && !(flags & target.bit)) {
            flags |= target.bit;
            ReportAttribute(inst, target.bit, true);
        } else if (!on && (flags & target.bit)) {
            flags &= uint16_t(~target.bit);
            ReportAttribute(inst, target.bit, false);
        }
    }
}

void ApplyAttributeEscape(FilterInstance* inst, uint8_t e) {
    uint16_t& flags = inst->save.attrFlags;
    if (e == 0) {
        flags = 0;  // silently, unlike the reset form of the pair
        return;
    }
    for (const EscapeBit& entry : kEscapeBits) {
        if (!(e & entry.escapeBit)) continue;
        if (!(flags & entry.bit)) ReportAttribute(inst, entry.bit, true);
        flags |= entry.bit;
    }
}

}  // namespace manuscript
