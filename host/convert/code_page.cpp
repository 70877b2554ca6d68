#include "host/convert/code_page.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace convert {
namespace {

// What DOS drew for the bytes 0x00-0x1F in every IBM PC code page; the
// documents use them as symbols (0x14 pilcrow, 0x15 section sign).
constexpr std::string_view kDosGlyphs[32] = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
};
// DOS drew 0x7F (DEL) as a house.
constexpr std::string_view kDosDelGlyph = "⌂";
// For bytes the code page leaves undefined and codes above a byte.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Whether the UTF-8 text is one character that may stand in a document:
// not a C0/C1 control or DEL (XML 1.0 allows C1 and DEL, but no reader
// wants them).
bool IsOneTextCharacter(std::string_view utf8) {
    if (utf8.empty()) return false;
    const auto lead = static_cast<unsigned char>(utf8[0]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (utf8.size() != length) return false;
    if (length == 1) return lead >= 0x20 && lead != 0x7F;
    if (length == 2) {
        const unsigned codePoint = ((lead & 0x1Fu) << 6) | (utf8[1] & 0x3Fu);
        return codePoint >= 0xA0;
    }
    return true;
}

// The byte alone as UTF-8; none when iconv takes it for the start of a
// longer sequence (the page is a multi-byte one).
std::optional<std::string> DecodeHighByte(iconv_t converter, unsigned char byte) {
    char input = static_cast<char>(byte);
    char output[8];
    char* in = &input;
    char* out = output;
    size_t inLeft = 1;
    size_t outLeft = sizeof output;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);  // fresh shift state
    if (iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) {
        if (errno == EINVAL) return std::nullopt;
        return std::string(kReplacement);  // a byte the page leaves undefined
    }
    std::string utf8(output, out);
    return IsOneTextCharacter(utf8) ? utf8 : std::string(kReplacement);
}

}  // namespace

std::string_view DosGlyph(uint8_t byte) {
    return byte < 32 ? kDosGlyphs[byte] : kReplacement;
}

std::optional<CodePage> CodePage::Open(const std::string& encoding, std::string& error) {
    iconv_t converter = iconv_open("UTF-8", encoding.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        error = "unknown encoding '" + encoding + "' (iconv knows: iconv --list)";
        return std::nullopt;
    }
    CodePage page;
    for (unsigned byte = 0; byte < 256; ++byte) {
        std::string utf8;
        if (byte == '\t' || byte == '\n' || byte == '\r') {
            utf8 = std::string(1, static_cast<char>(byte));
        } else if (byte < 0x20) {
            utf8 = std::string(kDosGlyphs[byte]);
        } else if (byte == 0x7F) {
            utf8 = std::string(kDosDelGlyph);
        } else if (byte < 0x80) {
            utf8 = std::string(1, static_cast<char>(byte));  // the documents' own syntax is ASCII
        } else if (std::optional<std::string> decoded =
                       DecodeHighByte(converter, static_cast<unsigned char>(byte))) {
            utf8 = std::move(*decoded);
        } else {
            iconv_close(converter);
            error = "'" + encoding +
                    "' is a multi-byte encoding: the documents' DOS code pages are single-byte";
            return std::nullopt;
        }
        page.Set(byte, utf8);
    }
    iconv_close(converter);
    page.name_ = encoding;
    return page;
}

CodePage CodePage::FromTable(const std::string& name,
                             const std::array<std::string_view, 256>& utf8) {
    CodePage page;
    for (size_t byte = 0; byte < utf8.size(); ++byte) page.Set(byte, utf8[byte]);
    page.name_ = name;
    return page;
}

// One character: at most four bytes.
void CodePage::Set(size_t byte, std::string_view utf8) {
    Utf8& held = utf8_[byte];
    held.size = static_cast<uint8_t>(utf8.copy(held.bytes, sizeof held.bytes));
    undefined_[byte] = utf8 == kReplacement;
}

}  // namespace convert
