// What the program looks at before it hands a file to the filter: its size
// and its first bytes. The format has no signature of its own, but every
// document starts with a version line or a body line: a file that does not
// is refused, naming the format it looks like when it is a common one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace convert {

// The format's offsets are signed 32-bit numbers: no document reaches 2 GiB.
inline constexpr uint64_t kInputSizeLimit = uint64_t(1) << 31;
inline constexpr char kTooLargeReason[] = "the format's offsets cannot address 2 GiB or more";

// How many of the first bytes the checks look at.
inline constexpr size_t kHeadSize = 512;

// What a file that starts with head looks like ("a PDF document"), or none.
std::optional<std::string_view> OtherFormat(std::string_view head);

// Whether head starts as a document does: "*R" or "*B", at most one digit,
// then CR LF. The LibreOffice extension's type detection states the same rule.
bool StartsAsDocument(std::string_view head);

// Why a file of size bytes that starts with head is not converted, as one
// line without the file's name, or "": 2 GiB or more, and when detect is
// set, empty, another format, or no version or body line at its start.
std::string InputRefusal(uint64_t size, std::string_view head, bool detect);

// The document on standard input as a file (driver::OpenStandardInput),
// read only up to the size limit: a longer one is refused, as a file of that
// size is. -1, with a one-line reason in error, when it cannot be had.
int OpenStandardInputDocument(std::string& error);

// The digit of a "*R" version line that starts the file, or none.
std::optional<int> VersionDigit(std::string_view head);

}  // namespace convert
