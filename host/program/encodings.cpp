#include "host/program/encodings.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "host/convert/code_page.h"

namespace program {
namespace {

namespace fs = std::filesystem;

// Where glibc's iconv keeps its module lists: GCONV_PATH's folders first,
// then the one it was built with.
std::vector<fs::path> ModuleFolders() {
    std::vector<fs::path> folders;
    if (const char* path = std::getenv("GCONV_PATH")) {
        std::stringstream list(path);
        for (std::string folder; std::getline(list, folder, ':');)
            if (!folder.empty()) folders.emplace_back(folder);
    }
    for (const char* folder : {MSF_GCONV_DIR, "/usr/lib/gconv", "/usr/lib64/gconv"})
        folders.emplace_back(folder);
    return folders;
}

std::string Unslashed(std::string name) {
    if (name.ends_with("//")) name.resize(name.size() - 2);
    return name;
}

// The names that "module FROM// INTERNAL ..." lines convert from, each with
// the names that "alias ALIAS// FROM//" lines give it.
void ReadModules(const fs::path& file, std::map<std::string, std::set<std::string>>& names,
                 std::map<std::string, std::set<std::string>>& aliases) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string keyword, first, second;
        if (!(words >> keyword >> first >> second)) continue;
        if (keyword == "module" && second == "INTERNAL" && !Unslashed(first).empty())
            names[Unslashed(first)];
        else if (keyword == "alias")
            aliases[Unslashed(second)].insert(Unslashed(first));
    }
}

}  // namespace

std::vector<std::string> SingleByteEncodings() {
    std::map<std::string, std::set<std::string>> names, aliases;
    for (const fs::path& folder : ModuleFolders()) {
        std::error_code error;
        ReadModules(folder / "gconv-modules", names, aliases);
        for (const auto& entry : fs::directory_iterator(folder / "gconv-modules.d", error))
            if (entry.path().extension() == ".conf") ReadModules(entry.path(), names, aliases);
    }
    std::vector<std::string> singleByte;
    for (const auto& [name, unused] : names) {
        std::string ignored;
        const std::optional<convert::CodePage> page = convert::CodePage::Open(name, ignored);
        // A 7-bit encoding with shifts (ISO-2022) decodes no byte above 0x7F.
        bool decodesHighBytes = false;
        for (uint16_t byte = 0x80; page && byte < 0x100 && !decodesHighBytes; ++byte)
            decodesHighBytes = page->Decode(byte) != "\uFFFD";
        if (!decodesHighBytes) continue;
        std::string line = name;
        for (const std::string& alias : aliases[name]) line += " " + alias;
        singleByte.push_back(line);
    }
    return singleByte;
}

}  // namespace program
