/*
 * Checks the reported processor, memory, drives and system version against bounds that hold on
 * differing machines, not exact values.
 */
#include <gtest/gtest.h>

#include "platform/SystemInfo.h"

TEST(SystemInfo, DescribesThisMachine) {
    const platform::CpuInfo cpu = platform::cpuInfo();
    EXPECT_GE(cpu.count, 1);
    // The x86 brand string is at most 48 bytes: three CPUID leaves of 16 bytes each.
    EXPECT_LE(cpu.name.size(), 48u);
#if defined(__x86_64__)
    EXPECT_EQ(cpu.vendor.size(), 12u);
    const platform::CpuFeatures f = platform::cpuFeatures();
    EXPECT_TRUE(f.mmx && f.sse && f.sse2);  // every x86-64 processor has them
#endif
    const platform::MemoryInfo m = platform::memoryInfo();
    EXPECT_GT(m.totalPhysical, 0);
    EXPECT_GE(m.totalVirtual, m.totalPhysical);
    EXPECT_GE(m.load, 0);
    EXPECT_LE(m.load, 100);

    const std::vector<platform::DriveInfo> drives = platform::drives();
    // Stops the test here when the list is empty, since the next lines index its first entry.
    ASSERT_FALSE(drives.empty());
    EXPECT_EQ(drives[0].name, "/");
    EXPECT_LE(drives[0].freeMb, drives[0].totalMb);

    EXPECT_GE(platform::osVersion().major, 2);
    EXPECT_FALSE(platform::isOnOpticalDisc("/"));
}
