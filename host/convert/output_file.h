// Putting an output file in place without ever leaving half a file behind or
// replacing what the user did not ask to replace.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace convert {

// Writes bytes to a new file beside target and renames it to target. Without
// replace an existing target is kept, and the write fails. False, with a
// one-line reason in error, on any failure; target is then untouched.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes, bool replace,
                         std::string& error);

// Whether both paths name one existing file (links and symlinks followed).
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace convert
