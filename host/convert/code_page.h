// Turns the bytes that the filter reports into Unicode text: the document's
// DOS code page for 0x80-0xFF, the glyphs DOS showed for control bytes.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace convert {

inline constexpr const char* kDefaultEncoding = "CP437";

class CodePage {
  public:
    // The code page that iconv knows by name ("CP437", "CP850", "CP1252", ...);
    // nothing, with a one-line reason in error, when iconv does not know it.
    static std::optional<CodePage> Open(const std::string& encoding, std::string& error);
    // The page called name, from its 256 decodings as Decode gives them for the
    // codes 0 to 255: a table made by Open where iconv is, compiled into a
    // build that has none (the browser's).
    static CodePage FromTable(const std::string& name,
                              const std::array<std::string_view, 256>& utf8);

    // UTF-8 for one reported character code. Never empty and never a
    // character that XML forbids; tab, CR and LF come back as themselves
    // (the listener gives them their layout meaning).
    std::string_view Decode(uint16_t code) const {
        if (code >= kCodes) return kReplacementCharacter;
        return {utf8_[code].bytes, utf8_[code].size};
    }
    // Writes code's UTF-8 at out, which has room for four bytes; the end
    // of what was written.
    char* DecodeInto(char* out, uint16_t code) const {
        const Utf8& utf8 = code < kCodes ? utf8_[code] : kReplacementUtf8;
        std::memcpy(out, utf8.bytes, sizeof utf8.bytes);
        return out + utf8.size;
    }
    // Whether code has no character here and decodes to U+FFFD.
    bool Undefined(uint16_t code) const { return code >= undefined_.size() || undefined_[code]; }
    // The name it was opened by.
    const std::string& name() const { return name_; }

  private:
    static constexpr size_t kCodes = 256;
    static constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";
    // One character's UTF-8, held in place: decoding is one lookup.
    struct Utf8 {
        char bytes[4];
        uint8_t size;
    };
    static constexpr Utf8 kReplacementUtf8 = {{'\xEF', '\xBF', '\xBD', 0}, 3};
    CodePage() = default;
    // A byte's decoding, and whether it is U+FFFD.
    void Set(size_t byte, std::string_view utf8);
    std::array<Utf8, kCodes> utf8_{};
    std::array<bool, kCodes> undefined_{};
    std::string name_;
};

// The glyph DOS showed for a byte below 0x20, as UTF-8.
std::string_view DosGlyph(uint8_t byte);

}  // namespace convert
