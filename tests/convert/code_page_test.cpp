// Bytes to text: the DOS code pages through iconv, the glyphs of the control
// bytes, and nothing an XML document may not hold.
#include "host/convert/code_page.h"

#include <gtest/gtest.h>

namespace convert_test {
namespace {

using convert::CodePage;

CodePage Open(const char* encoding) {
    std::string error;
    std::optional<CodePage> page = CodePage::Open(encoding, error);
    EXPECT_TRUE(page) << error;
    return *page;
}

TEST(CodePage, DecodesHighBytesOfTheNamedCodePage) {
    // Byte 0x9B appears under both CP437 and CP850 with different results, so a decoder that
    // ignored the encoding's name would fail.
    const struct {
        const char* encoding;
        uint16_t byte;
        const char* text;
    } cases[] = {
        {"CP437", 0x82, "é"},           {"CP437", 0x9B, "¢"},  {"CP437", 0xE1, "ß"},
        {"CP437", 0xB3, "│"},           {"CP850", 0x9B, "ø"},  {"CP850", 0xD5, "ı"},
        {"CP852", 0xA5, "ą"},           {"CP1252", 0x80, "€"}, {"CP1252", 0xE9, "é"},
        {"CP1252", 0x81, "\uFFFD"},      // undefined in the code page
        {"ISO-8859-1", 0x85, "\uFFFD"},  // a C1 control
        {"CP437", 0x41, "A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Open(c.encoding).Decode(c.byte), c.text) << c.encoding << " " << c.byte;
    }
}

TEST(CodePage, ControlBytesAreTheGlyphsDosShowed) {
    // The glyphs take the place of the control codes themselves, and 0x7F is among them although
    // it lies above the usual control range.
    const CodePage page = Open("CP850");
    const std::pair<uint16_t, const char*> glyphs[] = {
        {0x14, "¶"}, {0x15, "§"}, {0x03, "♥"}, {0x01, "☺"}, {0x1B, "←"}, {0x1F, "▼"}, {0x7F, "⌂"},
    };
    for (const auto& [byte, glyph] : glyphs) EXPECT_EQ(page.Decode(byte), glyph) << byte;
    // Tab, CR and LF are the exceptions: they stay as they are, because they stand for layout and
    // not for a glyph.
    EXPECT_EQ(page.Decode('\t'), "\t");
    EXPECT_EQ(page.Decode('\r'), "\r");
    EXPECT_EQ(page.Decode('\n'), "\n");
    // Codes are 16 bits wide, so one past the last byte value can arrive and must give the
    // replacement character.
    EXPECT_EQ(page.Decode(0x100), "\uFFFD");
}

// Whatever the code page, every code decodes to characters XML allows.
TEST(CodePage, NoCodeDecodesToWhatXmlForbids) {
    for (const char* encoding : {"CP437", "CP850", "CP852", "CP1252", "ISO-8859-1", "KOI8-R"}) {
        const CodePage page = Open(encoding);
        for (unsigned code = 0; code < 0x120; ++code) {
            const std::string_view text = page.Decode(static_cast<uint16_t>(code));
            ASSERT_FALSE(text.empty()) << encoding << " " << code;
            for (unsigned char byte : text) {
                const bool allowed = byte >= 0x20 || byte == '\t' || byte == '\n' || byte == '\r';
                EXPECT_TRUE(allowed) << encoding << " " << code;
            }
        }
    }
}

TEST(CodePage, UnknownEncodingIsRefusedWithItsName) {
    std::string error;
    EXPECT_FALSE(CodePage::Open("CP-NONESUCH", error));
    EXPECT_NE(error.find("CP-NONESUCH"), std::string::npos) << error;
}

// A lone byte above 0x7F starts a longer sequence in these: no DOS page.
TEST(CodePage, MultiByteEncodingsAreRefusedAndUndefinedBytesAccepted) {
    for (const char* encoding : {"SHIFT_JIS", "UTF-8", "EUC-JP", "GB18030", "UTF-16LE"}) {
        std::string error;
        EXPECT_FALSE(CodePage::Open(encoding, error)) << encoding;
        EXPECT_NE(error.find(encoding), std::string::npos) << error;
        EXPECT_NE(error.find("single-byte"), std::string::npos) << error;
    }
    // CP1252 leaves 0x81, 0x8D, 0x8F, 0x90 and 0x9D undefined.
    const CodePage page = Open("CP1252");
    for (uint16_t byte : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(page.Decode(byte), "\uFFFD");
    EXPECT_EQ(page.Decode(0x80), "\u20AC");
}

// The browser build compiles Open's decodings in as tables: a page made
// from them is the page Open made.
TEST(CodePage, APageFromItsTableIsThePageItWasMadeFrom) {
    for (const char* name : {"CP437", "CP1252"}) {
        const CodePage opened = Open(name);
        std::array<std::string_view, 256> table;
        for (unsigned code = 0; code < 256; ++code) table[code] = opened.Decode(code);
        const CodePage page = CodePage::FromTable(name, table);
        EXPECT_EQ(page.name(), name);
        for (unsigned code = 0; code < 300; ++code) {
            EXPECT_EQ(page.Decode(code), opened.Decode(code)) << name << " " << code;
            EXPECT_EQ(page.Undefined(code), opened.Undefined(code)) << name << " " << code;
        }
    }
}

}  // namespace
}  // namespace convert_test
