#pragma once
// The system environment: the program folder and the user folder with the
// path operations that join names to them, the processor's features and the
// block copy chosen from them, angle tables, the machine queries that the
// system log reports, the resources carried by the program and opening a web
// address.
#include <array>
#include <cstddef>
#include <memory>
#include <string>

struct CpuRecord {
    std::string name;
    std::string vendor;
    int clockMhz = 0;
    int count = 0;
};

// Megabytes, except load (percent of physical memory in use).
struct MemoryRecord {
    int load = 0;
    int totalPhysical = 0;
    int availablePhysical = 0;
    int totalPageFile = 0;
    int availablePageFile = 0;
    int totalVirtual = 0;
    int availableVirtual = 0;
};

// One mounted disk; an empty name ends the list.
struct DriveRecord {
    std::string name;
    int type = 0;  // 3: a fixed disk
    int totalMb = 0;
    int freeMb = 0;
};

using BlockCopy = void* (*)(void* destination, const void* source, std::size_t n);

class Application {
public:
    static constexpr int kDegreeSteps = 360;
    static constexpr int kRadianSteps = 628;
    static constexpr int kMaxDrives = 26;

    // The instance handle has no meaning here and may be null.
    explicit Application(void* instance = nullptr);
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The program folder (ending with a separator) joined with the file.
    std::string getAppPath(const std::string& file) const;
    // The user folder joined with the sub folder and then with the file.
    std::string getUserPath(const std::string& subFolder, const std::string& file) const;
    void setUserFolder(const std::string& folder) { userFolder_ = folder; }
    const std::string& getUserFolder() const { return userFolder_; }
    // "user"/"directory" of "env.ini": the state lives in the user folder.
    void setUserMode(bool userMode) { userMode_ = userMode; }
    bool isUserMode() const { return userMode_; }

    // False only when the program runs from a CD or DVD file system; drive
    // letters mean nothing here, so the program's own file system is tested.
    bool isNotOnCdrom(char drive = 0) const;
    // There is no system library to check here: the request always passes and
    // gives major * 65536 + minor.
    int checkDllVersion(const char* library, int major, int minor) const;

    CpuRecord getCpuInfo() const;
    // Processor clock ticks over one second of sleep, in MHz.
    int measureClock() const;
    MemoryRecord getMemoryInfo();
    // Fills the list with the mounted disks; the entry after the last has an
    // empty name.
    void getDrives(std::array<DriveRecord, kMaxDrives>& drives) const;
    int getKeyboardType() const;
    bool hasMouse() const;
    bool hasMouseWheel() const;
    // The kernel's version as major * 100 + minor (cached), its patch level as
    // the build and 0 as the service pack; -1 when the version cannot be read.
    int getOsVersion();
    int getOsBuild() const;
    int getServicePack() const;

    bool hasMmx() const { return mmx_; }
    bool hasSse() const { return sse_; }
    bool hasSse2() const { return sse2_; }
    // Bit 0 MMX, bit 1 feature-word bit 31 (bit 2 with bit 30 as well), bit 3 SSE, bit 4 SSE2.
    int getFeatureFlags() const { return featureFlags_; }
    // The program's block copy: fastCopy when the processor offers it, else memcpy.
    BlockCopy getBlockCopy() const { return blockCopy_; }

    // Sine and cosine by whole degree and by hundredth of a radian; the index
    // is taken modulo the table size.
    float sinDegree(int degree) const { return sinDeg_[wrap(degree, kDegreeSteps)]; }
    float cosDegree(int degree) const { return cosDeg_[wrap(degree, kDegreeSteps)]; }
    float sinRadian100(int step) const { return sinRad_[wrap(step, kRadianSteps)]; }
    float cosRadian100(int step) const { return cosRad_[wrap(step, kRadianSteps)]; }

    // A copy of the resource of that name with a NUL after its size bytes, or
    // null with size 0 when it is missing or empty.
    std::unique_ptr<char[]> loadResource(const char* name, int& size) const;

    // Opens an http:// or https:// address with the desktop's handler; never
    // elevates and never waits. Anything else is refused and logged. True when
    // the handler was started.
    bool execute(const std::string& file, const std::string& parameters, bool elevate, bool wait);

    // The system's accessibility short-cut keys are not the game's to change
    // here: both directions do nothing.
    void setAccessibilityShortcuts(bool restore);

private:
    static int wrap(int i, int n) {
        const int r = i % n;
        return r < 0 ? r + n : r;
    }

    std::string programFolder_;
    std::string userFolder_;
    bool userMode_ = false;
    std::array<float, kDegreeSteps> sinDeg_{};
    std::array<float, kDegreeSteps> cosDeg_{};
    std::array<float, kRadianSteps> sinRad_{};
    std::array<float, kRadianSteps> cosRad_{};
    int osVersion_ = -1;
    bool mmx_ = false;
    bool sse_ = false;
    bool sse2_ = false;
    int featureFlags_ = 0;
    BlockCopy blockCopy_ = nullptr;
    MemoryRecord memory_;
};

// Bits per pixel of the desktop.
int getScreenBitDepth();
// The user's documents folder and the system's font folder; "" when there is none.
std::string getMyDocumentsFolder();
std::string getFontsFolder();

// Copies n bytes like memcpy (the areas must not overlap): copies from 64 KiB
// up bypass the cache with streaming stores.
void* fastCopy(void* destination, const void* source, std::size_t n);
