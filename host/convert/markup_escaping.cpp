#include "host/convert/markup_escaping.h"

#include <array>
#include <cstdint>

namespace convert {
namespace {

constexpr const char* kAsItIs = nullptr;
constexpr const char* kDropped = "";
constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The characters that some context writes otherwise than as they are; the
// first row that holds a character is its row.
struct EscapeRow {
    uint8_t first, last;     // code points
    const char* written[3];  // by Markup: HTML text, XML text, XML attribute
};
constexpr EscapeRow kRows[] = {
    // first, last, and as HTML text, XML text and an XML attribute value
    {'&', '&', {"&amp;", "&amp;", "&amp;"}},
    {'<', '<', {"&lt;", "&lt;", "&lt;"}},
    {'>', '>', {"&gt;", "&gt;", "&gt;"}},
    {'"', '"', {"&quot;", kAsItIs, "&quot;"}},
    {'\'', '\'', {"&#39;", kAsItIs, kAsItIs}},
    {'\t', '\t', {kAsItIs, kAsItIs, "&#9;"}},
    {'\n', '\n', {kAsItIs, kAsItIs, "&#10;"}},
    {'\r', '\r', {kReplacement, "&#13;", "&#13;"}},
    {0x00, 0x1F, {kReplacement, kDropped, kDropped}},  // the other C0 controls
    {0x7F, 0x7F, {kReplacement, kAsItIs, kAsItIs}},    // DEL
    {0x80, 0x9F, {kReplacement, kAsItIs, kAsItIs}},    // the C1 controls
};

constexpr uint8_t kNoRow = 0xFF;

// The row of each code point below U+0100, or kNoRow.
constexpr std::array<uint8_t, 0x100> kRowOf = [] {
    std::array<uint8_t, 0x100> rows{};
    for (unsigned code = 0; code < rows.size(); ++code) {
        rows[code] = kNoRow;
        for (uint8_t row = 0; row < std::size(kRows); ++row) {
            if (code >= kRows[row].first && code <= kRows[row].last) {
                rows[code] = row;
                break;
            }
        }
    }
    return rows;
}();

}  // namespace

void AppendEscaped(std::string& out, std::string_view text, Markup context) {
    const auto column = static_cast<size_t>(context);
    size_t plain = 0;  // where the bytes written as they are, not yet appended, start
    for (size_t i = 0; i < text.size();) {
        // The row of an ASCII character or of one from U+0080 to U+00BF (0xC2
        // and one byte); every other byte is written as it is.
        const auto byte = static_cast<unsigned char>(text[i]);
        size_t length = 1;
        uint8_t row = kNoRow;
        if (byte < 0x80) {
            row = kRowOf[byte];
        } else if (byte == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next < 0xC0) {
                length = 2;
                row = kRowOf[next];
            }
        }
        const char* written = row == kNoRow ? kAsItIs : kRows[row].written[column];
        if (written != kAsItIs) {
            out.append(text, plain, i - plain);
            out += written;
            plain = i + length;
        }
        i += length;
    }
    out.append(text, plain, text.size() - plain);
}

}  // namespace convert
