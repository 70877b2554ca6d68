#include "host/convert/input_checks.h"

#include <cctype>
#include <cstdio>

#include "host/driver/file_host_io.h"

namespace convert {
namespace {

using namespace std::string_view_literals;

// bytes needs the sv literals: a view made from a plain C string would end at the first NUL,
// cutting the xz signature from 6 bytes to 5.
struct Signature {
    size_t offset;
    std::string_view bytes;
    std::string_view looksLike;
};

// Files that turn up beside documents: programs and archives from the same
// floppies, documents of other word processors, pictures, and the outputs
// of this program (ZIP, XML, HTML) given back to it.
constexpr Signature kSignatures[] = {
    {0,
     "\x7F"
     "ELF"sv,
     "an ELF program or library"},
    {0, "MZ"sv, "a DOS or Windows program"},
    {0, "PK\x03\x04"sv, "a ZIP archive (or an OpenDocument or Office file)"},
    {0, "PK\x05\x06"sv, "an empty ZIP archive"},
    {0, "%PDF-"sv, "a PDF document"},
    {0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv, "an OLE compound document (an older Office file)"},
    {0, "\x1F\x8B"sv, "gzip-compressed data"},
    {0,
     "\xFD"
     "7zXZ\x00"sv,
     "xz-compressed data"},
    {0, "7z\xBC\xAF\x27\x1C"sv, "a 7-Zip archive"},
    {0, "Rar!\x1A\x07"sv, "a RAR archive"},
    {257, "ustar"sv, "a tar archive"},
    {0, "\x89PNG\r\n\x1A\n"sv, "a PNG image"},
    {0, "\xFF\xD8\xFF"sv, "a JPEG image"},
    {0, "GIF87a"sv, "a GIF image"},
    {0, "GIF89a"sv, "a GIF image"},
    {0, "\xFF\xFE"sv, "UTF-16 text"},
    {0, "\xFE\xFF"sv, "UTF-16 text"},
    {0, "\xEF\xBB\xBF"sv, "UTF-8 text"},
    {0, "{\\rtf"sv, "an RTF document"},
    {0, "<?xml"sv, "an XML document"},
    {0, "\xFFWPC"sv, "a WordPerfect document"},
    {0, "\x31\xBE\x00\x00\x00\xAB"sv, "a Word for DOS document"},
};

// Only text is lowered, so prefix must be given in lower case: "<HTML>" matches "<html".
bool StartsWithCaseless(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

std::string Gibibytes(uint64_t size) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f GiB", double(size) / double(uint64_t(1) << 30));
    return text;
}

}  // namespace

std::optional<std::string_view> OtherFormat(std::string_view head) {
    for (const Signature& s : kSignatures) {
        // A head too short for the signature is passed over, which also keeps substr within range:
        // tar needs 257 + 5 = 262 bytes.
        if (head.size() >= s.offset + s.bytes.size() &&
            head.substr(s.offset, s.bytes.size()) == s.bytes)
            return s.looksLike;
    }
    if (StartsWithCaseless(head, "<!doctype html") || StartsWithCaseless(head, "<html"))
        return "an HTML page";
    return std::nullopt;
}

bool StartsAsDocument(std::string_view head) {
    if (!head.starts_with("*R") && !head.starts_with("*B")) return false;
    std::string_view rest = head.substr(2);
    if (!rest.empty() && std::isdigit(static_cast<unsigned char>(rest[0]))) rest.remove_prefix(1);
    return rest.starts_with("\r\n");
}

std::string InputRefusal(uint64_t size, std::string_view head, bool detect) {
    if (size >= kInputSizeLimit) return "too large (" + Gibibytes(size) + "): " + kTooLargeReason;
    if (!detect) return "";
    if (size == 0) return "not a Lotus Manuscript document (it is empty)";
    if (const std::optional<std::string_view> other = OtherFormat(head))
        return "not a Lotus Manuscript document (looks like " + std::string(*other) + ")";
    if (!StartsAsDocument(head))
        return "not a Lotus Manuscript document (no version or body line at its start)";
    return "";
}

int OpenStandardInputDocument(std::string& error) {
    const int fd = driver::OpenStandardInput(error, kInputSizeLimit - 1);
    if (fd < 0 && error == driver::kTooLarge) error = std::string("too large: ") + kTooLargeReason;
    return fd;
}

std::optional<int> VersionDigit(std::string_view head) {
    // The length test comes first, as head[2] is read after it. "*R3" gives 3, and "*R12" gives 1.
    if (head.size() < 3 || !head.starts_with("*R") ||
        !std::isdigit(static_cast<unsigned char>(head[2])))
        return std::nullopt;
    return head[2] - '0';
}

}  // namespace convert
