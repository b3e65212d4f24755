/*
 * Checks that a detached program receives its arguments unchanged and that a failed start is
 * reported to the caller. A small script records what it was given, and the test compares that
 * file with what it passed.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/OpenUrl.h"
#include "support/file_bytes.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"

using namespace testsupport;

using testsupport::readFileBytes;
using testsupport::ScratchDir;
using testsupport::writeFileBytes;

TEST(SpawnDetached, PassesArgumentsWithoutAShell) {
    ScratchDir dir;
    const std::string script = dir / "record.sh";
    const std::string out = dir / "args.txt";
    // Writes its arguments one a line, then renames the file into place.
    writeFileBytes(
        script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + out + ".part\" && mv \"" + out + ".part\" \"" + out + "\"\n");
    chmod(script.c_str(), 0700);

    // A shell would run the touch after the semicolon and expand both id substitutions; passed
    // directly, the text arrives literally and no pwned file appears.
    const std::string tricky = "http://x/?a=1;touch " + (dir / "pwned") + "&b=$(id)`id`";
    ASSERT_TRUE(platform::spawnDetached({script, tricky, "two words"}));
    // The child is not waited for: poll for its output.
    for (int i = 0; i < 1000 && !std::filesystem::exists(out); ++i) {
        // At 10 ms a round the poll gives up after about ten seconds.
        usleep(10000);
    }
    EXPECT_EQ(readFileBytes(out), tricky + "\ntwo words\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
}

TEST(SpawnDetached, AMissingProgramIsAFailure) {
    EXPECT_FALSE(platform::spawnDetached({"/nonexistent/mireva-no-such-program"}));
    EXPECT_FALSE(platform::spawnDetached({}));
}
