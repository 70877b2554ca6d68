// The ODF package: a zip file whose first entry is the uncompressed
// "mimetype", so that readers can tell the type from the file's first bytes.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace convert {

inline constexpr const char* kOdtMimeType = "application/vnd.oasis.opendocument.text";

struct PackagePart {
    std::string path;  // within the package, e.g. "content.xml"
    std::string data;
};

// The zip file holding "mimetype" (stored) and then parts in order
// (deflated). False, with a one-line reason in error, when libzip fails.
bool BuildOdfPackage(const std::string& mimeType, const std::vector<PackagePart>& parts,
                     std::string& zip, std::string& error);

}  // namespace convert
