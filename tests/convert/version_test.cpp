// The version in the public header is the one the pkg-config file and
// manuscript-convert --version give: the build takes all three from one place.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "manuscript_filter.h"
#include "program_run.h"
#include "temp_folder.h"

namespace {

using convert_test::RunIn;
using convert_test::TempFolder;

TEST(Version, HeaderPkgConfigAndProgramAgree) {
    const std::string numbers = std::to_string(MSF_VERSION_MAJOR) + "." +
                                std::to_string(MSF_VERSION_MINOR) + "." +
                                std::to_string(MSF_VERSION_PATCH);
    EXPECT_EQ(std::string(MSF_VERSION), numbers);

    std::ifstream pc(MSF_PC_FILE);
    ASSERT_TRUE(pc) << MSF_PC_FILE;
    std::string line;
    std::string pcVersion;
    while (std::getline(pc, line))
        if (line.rfind("Version: ", 0) == 0) pcVersion = line.substr(9);
    EXPECT_EQ(pcVersion, MSF_VERSION);

    TempFolder folder;
    const convert_test::Outcome version = RunIn(folder.path(), {MSF_CONVERT, "--version"});
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, std::string("manuscript-convert ") + MSF_VERSION + "\n");
}

}  // namespace
