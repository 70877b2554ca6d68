// JSON strings for what the program writes as JSON (--info --json, --report).
#pragma once

#include <string>
#include <string_view>

namespace program {

// text as a JSON string, quotes included, with JSON's own escapes; text is
// valid UTF-8 already (names come through convert::EscapedName).
inline void AppendJsonString(std::string& json, std::string_view text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    json += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 0x20) {
            json += "\\u00";
            json += kDigits[byte >> 4];
            json += kDigits[byte & 15];
        } else {
            json += c;
        }
    }
    json += '"';
}

}  // namespace program
