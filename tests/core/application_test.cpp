/*
 * Checks the application object's path joining, angle lookups, embedded resources, address opening
 * and machine queries, and then the free block copy. Each test of the object builds its own
 * Application. The one piece of shared state is the process-wide URL opener, which a single test
 * swaps for a recorder and takes out again at its end. Buffers and size variables are filled with
 * junk beforehand, so a result that was never written shows up as a failure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "core/Application.h"
#include "platform/Folders.h"
#include "platform/OpenUrl.h"

namespace {

// Addresses in the order recordUrl received them. The test empties the list before each case, so
// its size tells whether that very case reached the opener.
std::vector<std::string> g_opened;
bool recordUrl(const std::string& url) {
    g_opened.push_back(url);
    return true;
}

}  // namespace

TEST(Application, JoinsNamesToTheProgramAndUserFolders) {
    Application app;
    const std::string folder = platform::programFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(app.getAppPath("log\\main.log"), folder + "log\\main.log");
    // One leading backslash is dropped, while the backslash inside the name above stays and is not
    // turned into a slash.
    EXPECT_EQ(app.getAppPath("\\env.ini"), folder + "env.ini");

    app.setUserFolder("/home/u/Documents/My Games/mireva");
    EXPECT_EQ(app.getUserPath("savedata", "config.ini"), "/home/u/Documents/My Games/mireva/savedata/config.ini");
    // An empty folder part adds no second slash, and in the next check an empty name adds none
    // after the folder part.
    EXPECT_EQ(app.getUserPath("", "x"), "/home/u/Documents/My Games/mireva/x");
    EXPECT_EQ(app.getUserPath("log\\", ""), "/home/u/Documents/My Games/mireva/log\\");
}

TEST(Application, AngleTables) {
    Application app;
    EXPECT_EQ(app.sinDegree(0), 0.0f);
    EXPECT_FLOAT_EQ(app.sinDegree(90), 1.0f);
    EXPECT_FLOAT_EQ(app.cosDegree(180), -1.0f);
    // Angles wrap by whole turns: -90 + 360 is 270 and 450 - 360 is 90. Both sides must be the
    // very same float, so no tolerance is allowed.
    EXPECT_EQ(app.sinDegree(-90), app.sinDegree(270));
    EXPECT_EQ(app.sinDegree(450), app.sinDegree(90));
    EXPECT_FLOAT_EQ(app.sinRadian100(157), static_cast<float>(std::sin(1.57)));
    // The argument counts hundredths of a radian, so 157 means 1.57. At 628 the lookup starts
    // again at 0; the true cosine of 6.28 is slightly below 1 and would fail this exact
    // comparison.
    EXPECT_EQ(app.cosRadian100(628), app.cosRadian100(0));
}

TEST(Application, ResourcesAreCopiesWithAClosingNul) {
    Application app;
    int size = -1;
    auto info = app.loadResource("INFOFILE", size);
    ASSERT_NE(info, nullptr);
    ASSERT_GT(size, 0);
    // The buffer is one byte longer than the reported size. The strstr call below depends on that
    // closing NUL to stop.
    EXPECT_EQ(info[size], '\0');
    EXPECT_NE(std::strstr(info.get(), "className"), nullptr);

    auto none = app.loadResource("NOSUCHRESOURCE", size);
    EXPECT_EQ(none, nullptr);
    // A name that is not found resets the size as well, so the earlier length cannot be mistaken
    // for valid data.
    EXPECT_EQ(size, 0);
}

TEST(Application, ExecuteOpensOnlyWebAddresses) {
    platform::setUrlOpener(&recordUrl);
    g_opened.clear();
    Application app;
    struct Case {
        std::string file, parameters;
        bool opened;
    };
    const Case cases[] = {
        {"https://example.com/mireva", "", true},
        {"HTTP://example.com/", "", true},
        {"http://example.com/?a=1&b=$(id)", "", true},  // handed over as one argument
        {"file:///etc/passwd", "", false},
        {"/usr/bin/xterm", "", false},
        {"mireva-config", "", false},
        {"https://", "", false},
        {"https://example.com/ -e", "", false},
        {"https://example.com/\nrm", "", false},
        {"https://example.com/", "--new-window", false},
        {"javascript:alert(1)", "", false},
    };
    for (const Case& c : cases) {
        g_opened.clear();
        EXPECT_EQ(app.execute(c.file, c.parameters, true, true), c.opened) << c.file;
        // The return value alone is not enough: a refused address must also never have reached the
        // opener.
        EXPECT_EQ(g_opened.size(), c.opened ? 1u : 0u) << c.file;
        if (c.opened && !g_opened.empty()) {
            EXPECT_EQ(g_opened[0], c.file);
        }
    }
    platform::setUrlOpener(nullptr);
}

TEST(Application, PlatformAnswers) {
    Application app;
    EXPECT_TRUE(app.isNotOnCdrom());
    EXPECT_EQ(app.checkDllVersion("shlwapi.dll", 5, 0), 5 * 65536);
    // The answer packs the version as major * 65536 + minor, so 6.1 gives 393217.
    EXPECT_EQ(app.checkDllVersion("shlwapi.dll", 6, 1), 6 * 65536 + 1);

    std::array<DriveRecord, Application::kMaxDrives> drives;
    // Stale names in all slots prove that getDrives also blanks the slots behind its last drive.
    drives.fill(DriveRecord{"stale", 1, 1, 1});
    app.getDrives(drives);
    EXPECT_EQ(drives[0].name, "/");
    EXPECT_EQ(drives[0].type, 3);
    const auto end = std::find_if(drives.begin(), drives.end(), [](const DriveRecord& d) { return d.name.empty(); });
    ASSERT_NE(end, drives.end());  // the list always ends with an empty name
    EXPECT_TRUE(std::all_of(end, drives.end(), [](const DriveRecord& d) { return d.name.empty(); }));

    const MemoryRecord m = app.getMemoryInfo();
    EXPECT_GT(m.totalPhysical, 0);
    EXPECT_LE(m.availablePhysical, m.totalPhysical);
    EXPECT_GE(app.getOsVersion(), 200);  // a kernel of version 2 or later
}

TEST(FastCopy, CopiesEverySizeAndAlignment) {
    // The sizes sit on, just below and just above 64 and 65536, where a block-wise copy would
    // change its path, and include zero.
    const std::size_t sizes[] = {0, 1, 3, 63, 64, 65, 4096, 65535, 65536, 65537, 201727, 300001};
    const std::size_t maxSize = 300001 + 32;
    // The room behind the largest size keeps the guard byte inside the vector: offset 8 plus
    // 300001 is still a valid index.
    std::vector<unsigned char> src(maxSize), dst(maxSize + 32);
    // Counting up from 7 with wrap at 256 makes neighbouring bytes differ, so a copy shifted by
    // one is noticed.
    std::iota(src.begin(), src.end(), static_cast<unsigned char>(7));
    for (std::size_t n : sizes) {
        for (std::size_t srcOff : {0, 1, 13}) {
            for (std::size_t dstOff : {0, 3, 8}) {
                std::fill(dst.begin(), dst.end(), 0xEE);
                void* r = fastCopy(dst.data() + dstOff, src.data() + srcOff, n);
                ASSERT_EQ(r, dst.data() + dstOff);
                ASSERT_EQ(std::memcmp(dst.data() + dstOff, src.data() + srcOff, n), 0) << n;
                ASSERT_EQ(dst[dstOff + n], 0xEE) << n;  // nothing beyond the end
                if (dstOff > 0) {
                    ASSERT_EQ(dst[dstOff - 1], 0xEE) << n;
                }
            }
        }
    }
}
