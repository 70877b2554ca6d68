#include "bench/document_generator.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace bench {
namespace {

constexpr std::string_view kCrLf = "\r\n";

// A literal with its NULs, without the one that ends it.
template <size_t n>
constexpr std::string_view Bytes(const char (&literal)[n]) {
    return std::string_view(literal, n - 1);
}

// splitmix64: a small generator whose sequence is the same on every machine.
class Random {
  public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [low, high].
    uint32_t Between(uint32_t low, uint32_t high) {
        return low + uint32_t(Next() % (uint64_t(high) - low + 1));
    }
    // True once in n on average.
    bool OneIn(uint32_t n) { return n != 0 && Next() % n == 0; }

  private:
    uint64_t state_;
};

// Appends bytes and counts those that get a character report.
class Builder {
  public:
    explicit Builder(Document& document) : doc_(document) {}

    void Silent(std::string_view bytes) { Append(bytes, false); }
    void Silent(uint8_t byte) {
        Append(std::string_view(reinterpret_cast<char*>(&byte), 1), false);
    }
    // Bytes for each of which the filter makes one character report.
    void Reported(std::string_view bytes) { Append(bytes, true); }
    void Reported(uint8_t byte) {
        Append(std::string_view(reinterpret_cast<char*>(&byte), 1), true);
    }
    void Line(std::string_view line) {
        Silent(line);
        Silent(kCrLf);
    }
    size_t size() const { return doc_.bytes.size(); }

  private:
    void Append(std::string_view bytes, bool reported) {
        if (bytes.empty()) return;
        doc_.bytes.insert(doc_.bytes.end(), bytes.begin(), bytes.end());
        if (reported) doc_.characterReports += bytes.size();
    }

    Document& doc_;
};

// How a mix shapes its paragraphs.
struct Shape {
    uint32_t minGroupLines, maxGroupLines;  // definition lines before each text
    uint32_t minText, maxText;              // text bytes per paragraph
    uint32_t wordsPerPair;                  // an attribute pair every n words on average
    uint32_t wordsPerTab;
    uint32_t wordsPerGroup;      // inline groups: a character group or a skipped one
    uint32_t paragraphsPerNote;  // an inline region holding a paragraph of its own
    uint32_t wordsPerSpecial;    // soft and hard hyphens, the special tab
    uint32_t paragraphsPerInTextBreak;
};

Shape ShapeOf(Mix mix) {
    switch (mix) {
        case Mix::kTextHeavy:
            return {0, 2, 300, 2000, 40, 60, 150, 25, 120, 8};
        case Mix::kDefinitionHeavy:
            return {5, 14, 10, 50, 12, 20, 40, 40, 60, 20};
        case Mix::kAttributeHeavy:
        default:
            return {0, 2, 200, 800, 2, 30, 80, 30, 80, 10};
    }
}

constexpr std::array<std::string_view, 48> kWords = {
    "the",   "widget",    "quarter", "report",   "of",      "and",     "shipped", "orders",
    "a",     "sprocket",  "gadget",  "company",  "archive", "in",      "1987",    "was",
    "first", "described", "has",     "changed",  "little",  "since",   "every",   "order",
    "left",  "on",        "time",    "revenue",  "units",   "$14,400", "board",   "reader",
    "dear",  "quality",   "never",   "accident", "is",      "planned", "twice",   "as",
    "many",  "Acme",      "Ltd.",    "sales",    "(see",    "below)",  "note:",   "\"quoted\"",
};

// The attribute pairs a writer uses: bold, italic, underline, bold italic,
// double underline, and the reset pair.
constexpr std::array<std::array<uint8_t, 2>, 6> kPairs = {
    {{0x01, 0x00}, {0x04, 0x00}, {0x00, 0x02}, {0x05, 0x00}, {0x00, 0x08}, {0x00, 0x00}}};

// Definition lines of a paragraph's group; "+" and "-" are chosen apart.
constexpr std::array<std::string_view, 22> kGroupLines = {
    "BFJ1",     "BFJ2",     "BFJ3",    "BFI0",        "BFI1",
    "BFI2",     "BFL0120",  "BFL0100", "BFT10,20R40", "BFT05,15C30D45I60R70",
    "BL05",     "BM02",     "CFJ2",    "CFL0150",     "CFI1",
    "CL03",     "CR04",     "CW",      "S",           "SB3",
    "CFA00004", "BFA00001",
};

void Pair(Builder& b, Random& random) {
    const auto& pair = kPairs[random.Between(0, kPairs.size() - 1)];
    b.Silent(0x12);
    b.Silent(pair[0]);
    b.Silent(pair[1]);
}

// An inline group: a character with its closing bracket, or a group that is
// skipped (sometimes with a nested one).
void InlineGroup(Builder& b, Random& random) {
    switch (random.Between(0, 2)) {
        case 0:
            // Code 17: one byte, the digit 1, the character; the filter reports
            // it and a "]" of its own, so two bytes stand for those two reports.
            b.Silent(
                "\x13"
                "17 ");
            b.Reported("1");
            b.Reported(uint8_t('a' + random.Between(0, 25)));
            b.Silent("ref\x13)");
            break;
        case 1:
            b.Silent(
                "\x13"
                "99 not shown\x13)");
            break;
        default:
            b.Silent(
                "\x13"
                "25a\x13"
                "4b\x13)c\x13)");
            break;
    }
}

void Special(Builder& b, Random& random) {
    switch (random.Between(0, 2)) {
        case 0:
            b.Reported(0x1F);  // soft hyphen
            break;
        case 1:
            b.Reported(0x1E);  // hard hyphen
            break;
        default:
            b.Reported(0x10);  // special tab; its two bytes are not read as text
            b.Silent(Bytes("\0\0"));
            break;
    }
}

// Inside an inline region a group opener would be read as a nested group and
// skipped, so a region's text has no groups.
void Text(Builder& b, Random& random, const Shape& shape, uint32_t length, bool inRegion = false) {
    size_t end = b.size() + length;
    bool first = true;
    while (b.size() < end) {
        if (!first) b.Reported(random.OneIn(shape.wordsPerTab) ? "\t" : " ");
        first = false;
        if (random.OneIn(shape.wordsPerPair)) Pair(b, random);
        if (!inRegion && random.OneIn(shape.wordsPerGroup)) InlineGroup(b, random);
        if (random.OneIn(shape.wordsPerSpecial)) Special(b, random);
        b.Reported(kWords[random.Between(0, kWords.size() - 1)]);
    }
}

void Header(Builder& b) {
    b.Line("*R2");
    b.Line("FTL0100");
    b.Line("FTT05,15C30D45R60");
    b.Line("F1TT06");
    b.Line("F1TI2");
    b.Line("F2TI2");
    b.Line("FI05");
    b.Line("FHA00001");
    b.Silent("FNquote");
    b.Silent(Bytes("\0BFI2 BFL0150 BFT08FNsign\0BFJ3FNwide\0BFL0200FN\0"));
    b.Silent(kCrLf);
    b.Line("PHB");
    // The running head: a region whose text is reported like body text.
    b.Silent("T");
    b.Reported("Acme Widgets Ltd. - quarterly report");
    b.Silent(Bytes("\0"));
    b.Silent(kCrLf);
    b.Line("*B");
}

void Paragraph(Builder& b, Random& random, const Shape& shape, int& level) {
    uint32_t lines = random.Between(shape.minGroupLines, shape.maxGroupLines);
    for (uint32_t i = 0; i < lines; ++i) {
        if (random.OneIn(6)) {
            bool deeper = level == 0 || (level < 3 && random.OneIn(2));
            level += deeper ? 1 : -1;
            b.Line(deeper ? "+" : "-");
        } else {
            b.Line(kGroupLines[random.Between(0, kGroupLines.size() - 1)]);
        }
    }
    b.Silent("T");
    Text(b, random, shape, random.Between(shape.minText, shape.maxText));
    if (random.OneIn(shape.paragraphsPerInTextBreak)) {
        b.Silent(0x1D);  // a break inside the text, without definition lines
        Text(b, random, shape, random.Between(shape.minText, shape.maxText) / 2);
    }
    if (random.OneIn(shape.paragraphsPerNote)) {
        // An inline region (group code 1) holding a paragraph of its own,
        // closed in the middle of the paragraph around it.
        b.Silent(
            "\x13"
            "1 \r\nT");
        Text(b, random, shape, random.Between(40, 200), true);
        b.Silent(Bytes("\0\x13)"));
        Text(b, random, shape, random.Between(20, 100));
    }
    b.Silent(Bytes("\0"));
    b.Silent(kCrLf);
}

// The same paragraph every time: a few definition lines and 1500 bytes of
// text from a generator of its own.
void Landmark(Builder& b, const Shape& shape) {
    Random random(0x4C414E44);
    b.Line("BFJ1");
    b.Line("CFL0120");
    b.Line("CW");
    b.Silent("T");
    Text(b, random, shape, 1500);
    b.Silent(Bytes("\0"));
    b.Silent(kCrLf);
}

constexpr int kParagraphsPerLandmark = 64;

}  // namespace

std::string_view MixName(Mix mix) {
    switch (mix) {
        case Mix::kTextHeavy:
            return "text";
        case Mix::kDefinitionHeavy:
            return "definitions";
        case Mix::kAttributeHeavy:
        default:
            return "attributes";
    }
}

Document GenerateDocument(Mix mix, size_t size) {
    Document doc;
    doc.bytes.reserve(size + 8192);
    Builder b(doc);
    Random random(0x4D534346 + uint64_t(mix));
    const Shape shape = ShapeOf(mix);
    Header(b);
    int level = 0;
    for (int n = 1; b.size() < size; ++n) {
        if (n % kParagraphsPerLandmark == 0) {
            // The chunk before it ended at the terminator, before CR LF.
            doc.landmarks.push_back(b.size() - kCrLf.size());
            Landmark(b, shape);
        } else {
            Paragraph(b, random, shape, level);
        }
    }
    b.Line("*E");
    return doc;
}

const Document& CachedDocument(Mix mix, size_t size) {
    static std::mutex mutex;
    static std::map<std::pair<Mix, size_t>, std::unique_ptr<Document>> cache;
    std::lock_guard lock(mutex);
    auto& slot = cache[{mix, size}];
    if (!slot) slot = std::make_unique<Document>(GenerateDocument(mix, size));
    return *slot;
}

}  // namespace bench
