// Turns the bytes that the filter reports into Unicode text: the document's
// DOS code page for 0x80-0xFF, the glyphs DOS showed for control bytes.
#pragma once

#include <array>
#include <cstdint>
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

    // UTF-8 for one reported character code. Never empty and never a
    // character that XML forbids; tab, CR and LF come back as themselves
    // (the listener gives them their layout meaning).
    std::string_view Decode(uint16_t code) const;
    // Whether code has no character here and decodes to U+FFFD.
    bool Undefined(uint16_t code) const { return code >= undefined_.size() || undefined_[code]; }
    // The name it was opened by.
    const std::string& name() const { return name_; }

  private:
    CodePage() = default;
    std::array<std::string, 256> utf8_;
    std::array<bool, 256> undefined_{};
    std::string name_;
};

// The glyph DOS showed for a byte below 0x20, as UTF-8.
std::string_view DosGlyph(uint8_t byte);

}  // namespace convert
