#include "text/attributes.h"

#include "interface/output_routines.h"

namespace manuscript {
namespace {

// The host attribute code of each bit of attrFlags, from bit 0x0001 up.
constexpr int32_t kAttributeCode[9] = {
    kAttributeBold,          kAttributeUnderline,       kAttributeItalic,
    kAttributeSuperscript,   kAttributeSubscript,       kAttributeDoubleUnderline,
    kAttributeWordUnderline, kAttributeDottedUnderline, kAttributeStrikeOut};

int32_t AttributeCode(uint16_t bit) {
    return kAttributeCode[__builtin_ctz(bit)];
}

// The four fixed orders in which attributes are reported, by bit.
constexpr uint16_t kStateOrder[] = {0x0001, 0x0080, 0x0100, 0x0004, 0x0020,
                                    0x0040, 0x0002, 0x0008, 0x0010};
constexpr uint16_t kTransitionOrder[] = {0x0001, 0x0080, 0x0100, 0x0020, 0x0040,
                                         0x0002, 0x0004, 0x0008, 0x0010};

// The attribute pair's target for each attribute, listed in pair order (the
// order in which the pair reports what changes): on when b1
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

constexpr int kAttributeCount = 9;
constexpr uint16_t kAttributeBits = 0x01FF;  // the nine bits; a restored block may hold others

struct Order {
    uint16_t bits[kAttributeCount];
};
constexpr Order PairOrder() {
    Order order{};
    for (int i = 0; i < kAttributeCount; ++i) order.bits[i] = kPairTargets[i].bit;
    return order;
}

// One of the orders as a walk over a set of attributes: bit i of ranked[set]
// stands for the order's i-th attribute, so the set bits of ranked[set],
// lowest first, are the set's attributes in that order. Only the attributes
// of the set are visited.
struct OrderWalk {
    uint16_t bitAt[kAttributeCount];
    uint16_t ranked[kAttributeBits + 1];
};

constexpr OrderWalk BuildOrderWalk(const uint16_t* order) {
    OrderWalk w{};
    for (int i = 0; i < kAttributeCount; ++i) w.bitAt[i] = order[i];
    for (int set = 0; set <= kAttributeBits; ++set)
        for (int i = 0; i < kAttributeCount; ++i)
            if (set & order[i]) w.ranked[set] |= uint16_t(1u << i);
    return w;
}

constexpr OrderWalk kStateWalk = BuildOrderWalk(kStateOrder);
constexpr OrderWalk kTransitionWalk = BuildOrderWalk(kTransitionOrder);
constexpr OrderWalk kPairWalk = BuildOrderWalk(PairOrder().bits);

// Calls each(bit) for the attributes of set, in the walk's order.
template <typename Each>
void Walk(const OrderWalk& walk, uint16_t set, Each each) {
    for (unsigned m = walk.ranked[set & kAttributeBits]; m != 0; m &= m - 1)
        each(walk.bitAt[__builtin_ctz(m)]);
}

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

constexpr bool PairTargetOn(const PairTarget& t, uint8_t b1, uint8_t b2) {
    return (t.b1Any == 0 || (b1 & t.b1Any)) && (t.b2Any == 0 || (b2 & t.b2Any)) && !(b2 & t.b2None);
}

// The pair's targets as one word, from three tables built from kPairTargets:
// each target depends on b1 alone or on b2 alone, and b2 may veto a target
// that b1 sets. So two lookups and a mask give the nine targets at once.
struct PairWords {
    uint16_t fromB1[256];  // targets that b1 turns on
    uint16_t vetoB2[256];  // targets that b2 keeps off
    uint16_t fromB2[256];  // targets that b2 turns on
};

constexpr PairWords BuildPairWords() {
    PairWords w{};
    for (int v = 0; v < 256; ++v) {
        for (const PairTarget& t : kPairTargets) {
            if (t.b1Any != 0 && (v & t.b1Any)) w.fromB1[v] |= t.bit;
            if (t.b1Any != 0 && (v & t.b2None)) w.vetoB2[v] |= t.bit;
            if (t.b1Any == 0 && PairTargetOn(t, 0, uint8_t(v))) w.fromB2[v] |= t.bit;
        }
    }
    return w;
}

constexpr PairWords kPairWords = BuildPairWords();

constexpr uint16_t PairTargets(uint8_t b1, uint8_t b2) {
    return uint16_t((kPairWords.fromB1[b1] & ~kPairWords.vetoB2[b2]) | kPairWords.fromB2[b2]);
}

// The tables give what the rule gives (over the six low bits of each byte,
// which hold every bit that the rule reads).
constexpr bool PairWordsMatchRule() {
    for (const PairTarget& t : kPairTargets)
        if (t.b1Any != 0 && t.b2Any != 0) return false;  // the split needs one side each
    for (int b1 = 0; b1 < 64; ++b1)
        for (int b2 = 0; b2 < 64; ++b2)
            for (const PairTarget& t : kPairTargets)
                if (PairTargetOn(t, uint8_t(b1), uint8_t(b2)) !=
                    bool(PairTargets(uint8_t(b1), uint8_t(b2)) & t.bit))
                    return false;
    return true;
}
static_assert(PairWordsMatchRule());

// The reset pair: b1 is 0, and b2 is 0 or has bit 0x80. All ones for it and
// 0 for any other pair, computed rather than tested.
constexpr uint16_t ResetMask(uint8_t b1, uint8_t b2) {
    return uint16_t(-int((b1 == 0) & ((b2 == 0) | (b2 >> 7))));
}

// Every attribute that is on goes off, reported in state order.
void ClearAttributes(FilterInstance* inst) {
    uint16_t& flags = inst->save.attrFlags;
    Walk(kStateWalk, flags, [&](uint16_t bit) { ReportAttribute(inst, bit, false); });
    flags = 0;
}

}  // namespace

void ReportAttributeState(FilterInstance* inst, bool reportOffs) {
    const uint16_t flags = inst->save.attrFlags;
    Walk(kStateWalk, reportOffs ? kAttributeBits : flags,
         [&](uint16_t bit) { ReportAttribute(inst, bit, flags & bit); });
}

void TransitionAttributes(FilterInstance* inst, uint16_t newWord) {
    Walk(kTransitionWalk, inst->save.attrFlags ^ newWord,
         [&](uint16_t bit) { ReportAttribute(inst, bit, newWord & bit); });
}

// The reports of a pair as one walk over 18 places: the nine attributes in
// state order (a reset pair turns off what is on), then the nine in pair
// order (what then changes). The pairs of a text come in no order that a
// predictor could learn, so the walk is chosen without a branch.
struct PairReports {
    int32_t code[2 * kAttributeCount];
};
constexpr PairReports BuildPairReports() {
    PairReports r{};
    for (int i = 0; i < kAttributeCount; ++i) {
        r.code[i] = kAttributeCode[__builtin_ctz(kStateWalk.bitAt[i])];
        r.code[kAttributeCount + i] = kAttributeCode[__builtin_ctz(kPairWalk.bitAt[i])];
    }
    return r;
}
constexpr PairReports kPairReports = BuildPairReports();

void ApplyAttributePair(FilterInstance* inst, uint8_t b1, uint8_t b2) {
    const uint16_t flags = inst->save.attrFlags;
    const uint16_t targets = PairTargets(b1, b2);
    const uint16_t resetMask = ResetMask(b1, b2);
    const uint16_t cleared = flags & resetMask;  // reported off first, in state order
    const uint16_t before = flags & uint16_t(~resetMask);
    const uint16_t changed = uint16_t(targets ^ before);
    // Bits beyond the nine, which only a restored block can bring, stay
    // unless the pair resets.
    inst->save.attrFlags = uint16_t((before & ~kAttributeBits) | targets);
    const uint32_t places = kStateWalk.ranked[cleared & kAttributeBits] |
                            uint32_t(kPairWalk.ranked[changed & kAttributeBits]) << kAttributeCount;
    const uint32_t on = uint32_t(kPairWalk.ranked[changed & targets]) << kAttributeCount;
    for (uint32_t m = places; m != 0; m &= m - 1) {
        const int i = __builtin_ctz(m);
        ReportProperty(inst, kPropertyAttribute, kPairReports.code[i], int32_t((on >> i) & 1), 0);
    }
}

void ApplyAttributeEscape(FilterInstance* inst, uint8_t e) {
    uint16_t& flags = inst->save.attrFlags;
    if (e == 0) {
        // The host hears what goes off, as for the reset form of the pair.
        ClearAttributes(inst);
        return;
    }
    for (const EscapeBit& entry : kEscapeBits) {
        if (!(e & entry.escapeBit)) continue;
        if (!(flags & entry.bit)) ReportAttribute(inst, entry.bit, true);
        flags |= entry.bit;
    }
}

}  // namespace manuscript
