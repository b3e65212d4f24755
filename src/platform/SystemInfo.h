#pragma once
// What the system log and the system environment ask of the machine.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct CpuFeatures {
    std::uint32_t featureWord = 0;  // EDX of processor-information leaf 1 (0 when absent)
    bool mmx = false;
    bool sse = false;   // tested only with MMX present
    bool sse2 = false;  // tested only with SSE present
};

struct CpuInfo {
    std::string name;    // the processor brand string (48 bytes at most)
    std::string vendor;  // the 12-character vendor of leaf 0
    int count = 0;       // processors online
    int clockMhz = 0;    // from /proc/cpuinfo, 0 when unknown
};

// Memory figures in megabytes; load is the percentage of physical memory in use.
// The page file is the swap space; virtual memory is physical memory and swap together.
struct MemoryInfo {
    int load = 0;
    long long totalPhysical = 0;
    long long availablePhysical = 0;
    long long totalPageFile = 0;
    long long availablePageFile = 0;
    long long totalVirtual = 0;
    long long availableVirtual = 0;
};

struct DriveInfo {
    std::string name;  // mount point
    long long totalMb = 0;
    long long freeMb = 0;  // available to this user
};

struct OsVersion {
    int major = -1;  // kernel release numbers; -1 when uname fails
    int minor = -1;
    int patch = -1;
};

CpuFeatures cpuFeatures();
CpuInfo cpuInfo();
// Time-stamp counter ticks over one second of sleep, in MHz; 0 without a counter.
int measureCpuClock();
MemoryInfo memoryInfo();
// The mounted block-device file systems (the root always first), without
// optical discs, pseudo file systems and repeats of the same device.
std::vector<DriveInfo> drives();
OsVersion osVersion();
// True when the file system holding the path is a CD or DVD one (iso9660, udf).
bool isOnOpticalDisc(const std::string& path);
// Bits per pixel of the desktop when the video system is up, else 32.
int screenBitDepth();

}  // namespace platform
