// The code pages that -e takes on this machine.
#pragma once

#include <string>
#include <vector>

namespace program {

// Every single-byte encoding that iconv's modules offer here, sorted by its
// module name: a line each, the name, then its other names; what
// --list-encodings prints. -e takes any of them.
std::vector<std::string> SingleByteEncodings();

}  // namespace program
