// File names as the program writes them: in messages, reports, --info and
// the documents' titles and metadata. Names are bytes; what is written must
// be valid UTF-8 on one line and must lead back to the file.
#pragma once

#include <string>
#include <string_view>

namespace convert {

// The name with every byte that is not part of valid UTF-8, and every byte
// of a control character (C0, DEL, C1), written as \xHH, and a backslash as
// \\; all else as it is. A valid UTF-8 name without controls or backslashes
// comes back unchanged, and undoing the two escapes gives the bytes again.
std::string EscapedName(std::string_view bytes);

}  // namespace convert
