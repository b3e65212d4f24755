/*
 * Answers separate questions about the machine from processor instructions on x86, Linux system
 * calls, /proc files and, for the colour depth, SDL. Nothing is cached, so a call asks the system
 * anew; the functions share no state and need no order, except that the real colour depth is known
 * only once SDL's video system is up. A source that fails leaves the result at its default or
 * gives way to another source, without reporting an error. Memory and disk sizes pass through one
 * conversion to whole megabytes.
 */
#include "platform/SystemInfo.h"

#include <SDL.h>
#include <mntent.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define MIREVA_X86 1
#endif

namespace platform {
namespace {

constexpr long kIso9660Magic = 0x9660;
constexpr long kUdfMagic = 0x15013346;

std::string trimmed(const std::string& s) {
    const std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    const std::size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The value of the first "key : value" line of /proc/cpuinfo with that key.
std::string cpuinfoField(const char* key) {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        // The file pads its keys with tabs before the colon, so the key is trimmed before the
        // exact comparison.
        if (trimmed(line.substr(0, colon)) == key) return trimmed(line.substr(colon + 1));
    }
    return {};
}

long long toMb(unsigned long long units, unsigned long long unitSize) {
    // Multiplying before dividing keeps the precision: 1,000,000 units of 4096 bytes give 3906 MB,
    // the fraction dropped.
    return static_cast<long long>(units * unitSize / (1024ull * 1024ull));
}

}  // namespace

CpuFeatures cpuFeatures() {
    CpuFeatures f;
#ifdef MIREVA_X86
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Leaf 0 returns the highest basic leaf in EAX, so leaf 1 is read only when the processor has
    // it.
    if (__get_cpuid(0, &a, &b, &c, &d) && a >= 1) {
        __cpuid(1, a, b, c, d);
        f.featureWord = d;
    }
    f.mmx = (f.featureWord >> 23) & 1u;
    f.sse = f.mmx && ((f.featureWord >> 25) & 1u);
    f.sse2 = f.sse && ((f.featureWord >> 26) & 1u);
#endif
    return f;
}

CpuInfo cpuInfo() {
    CpuInfo info;
#ifdef MIREVA_X86
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(0, &a, &b, &c, &d)) {
        char vendor[13] = {};
        // The vendor text comes in the order EBX, EDX, ECX; the 13th byte stays zero and ends the
        // string.
        std::memcpy(vendor, &b, 4);
        std::memcpy(vendor + 4, &d, 4);
        std::memcpy(vendor + 8, &c, 4);
        info.vendor = vendor;
    }
    // Three extended leaves supply 16 bytes apiece, 48 in all, so the highest one must be
    // supported before reading; byte 49 stays zero as the terminator.
    if (__get_cpuid(0x80000000u, &a, &b, &c, &d) && a >= 0x80000004u) {
        char brand[49] = {};
        for (unsigned leaf = 0; leaf < 3; ++leaf) {
            __cpuid(0x80000002u + leaf, a, b, c, d);
            std::memcpy(brand + leaf * 16, &a, 4);
            std::memcpy(brand + leaf * 16 + 4, &b, 4);
            std::memcpy(brand + leaf * 16 + 8, &c, 4);
            std::memcpy(brand + leaf * 16 + 12, &d, 4);
        }
        info.name = brand;
    }
#endif
    if (info.name.empty()) info.name = cpuinfoField("model name");
    if (info.vendor.empty()) info.vendor = cpuinfoField("vendor_id");
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    info.count = n > 0 ? static_cast<int>(n) : 1;
    // atoi stops at the decimal point, so "2893.202" gives 2893, and a missing field gives 0.
    info.clockMhz = std::atoi(cpuinfoField("cpu MHz").c_str());
    return info;
}

int measureCpuClock() {
#ifdef MIREVA_X86
    const unsigned long long start = __rdtsc();
    timespec second{1, 0};
    // An interrupted sleep writes the time left back into second, so the loop sleeps the remainder
    // rather than a full second again.
    while (nanosleep(&second, &second) != 0) {}
    return static_cast<int>((__rdtsc() - start) / 1000000ull);
#else
    return 0;
#endif
}

MemoryInfo memoryInfo() {
    MemoryInfo m;
    struct sysinfo si {};
    if (sysinfo(&si) != 0) return m;
    const unsigned long long unit = si.mem_unit != 0 ? si.mem_unit : 1;
    m.totalPhysical = toMb(si.totalram, unit);
    m.availablePhysical = toMb(si.freeram + si.bufferram, unit);
    // MemAvailable counts the page cache the kernel can give back; prefer it.
    std::ifstream in("/proc/meminfo");
    std::string key;
    unsigned long long kb = 0;
    std::string suffix;
    while (in >> key >> kb >> suffix) {
        if (key == "MemAvailable:") {
            m.availablePhysical = static_cast<long long>(kb / 1024);
            break;
        }
    }
    m.totalPageFile = toMb(si.totalswap, unit);
    m.availablePageFile = toMb(si.freeswap, unit);
    m.totalVirtual = m.totalPhysical + m.totalPageFile;
    m.availableVirtual = m.availablePhysical + m.availablePageFile;
    if (m.totalPhysical > 0) {
        // With 16000 MB in total and 4000 available, 4000 * 100 / 16000 is 25, so the load is 75.
        m.load = static_cast<int>(100 - m.availablePhysical * 100 / m.totalPhysical);
    }
    return m;
}

std::vector<DriveInfo> drives() {
    std::vector<DriveInfo> result;
    std::set<dev_t> seen;
    auto add = [&](const char* mountPoint) {
        struct stat st {};
        struct statvfs vfs {};
        if (stat(mountPoint, &st) != 0 || statvfs(mountPoint, &vfs) != 0) return;
        if (!seen.insert(st.st_dev).second) return;
        const unsigned long long frag = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
        result.push_back({mountPoint, toMb(vfs.f_blocks, frag), toMb(vfs.f_bavail, frag)});
    };
    // Added first so that root leads the list even when its mount source is not under /dev/; a
    // later table entry for the same device is then dropped as seen.
    add("/");
    FILE* table = setmntent("/proc/self/mounts", "r");
    if (table == nullptr) return result;
    mntent entry{};
    char buf[4096];
    while (getmntent_r(table, &entry, buf, sizeof buf) != nullptr) {
        if (std::strncmp(entry.mnt_fsname, "/dev/", 5) != 0) continue;
        if (std::strcmp(entry.mnt_type, "iso9660") == 0 || std::strcmp(entry.mnt_type, "udf") == 0) {
            continue;
        }
        add(entry.mnt_dir);
    }
    endmntent(table);
    return result;
}

OsVersion osVersion() {
    OsVersion v;
    utsname u{};
    if (uname(&u) != 0) return v;
    int major = 0, minor = 0, patch = 0;
    const int n = std::sscanf(u.release, "%d.%d.%d", &major, &minor, &patch);
    // A release such as "6.8.0-45-generic" gives 6, 8 and 0. A missing second or third number
    // becomes 0, but without a first number the defaults stay.
    if (n < 1) return v;
    v.major = major;
    v.minor = n >= 2 ? minor : 0;
    v.patch = n >= 3 ? patch : 0;
    return v;
}

bool isOnOpticalDisc(const std::string& path) {
    struct statfs fs {};
    if (statfs(path.c_str(), &fs) != 0) return false;
    const long type = static_cast<long>(fs.f_type);
    return type == kIso9660Magic || type == kUdfMagic;
}

int screenBitDepth() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_DisplayMode mode{};
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
            return static_cast<int>(SDL_BITSPERPIXEL(mode.format));
        }
    }
    return 32;
}

}  // namespace platform
