/*
 * Tells the game about the machine it runs on, turning the platform layer's replies into the
 * records and text encoding the game uses. The constructor does the work needed once: it reads the
 * processor features, picks the block copy routine, stores the program folder and fills the sine
 * and cosine tables. Most later queries ask the platform afresh, while a known OS version is kept.
 * Requests to open something outside the game go through execute, which passes on web addresses
 * only.
 */
#include "core/Application.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/Logger.h"
#include "core/PathUtil.h"
#include "platform/Encoding.h"
#include "platform/Folders.h"
#include "platform/OpenUrl.h"
#include "platform/Resource.h"
#include "platform/SystemInfo.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Values beyond the int range stop at its ends: 3000000000 becomes 2147483647 instead of wrapping
// to a negative number.
int clampToInt(long long v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int>(v);
}

// Has the same signature as fastCopy, so blockCopy_ can point to either.
void* libraryCopy(void* destination, const void* source, std::size_t n) { return std::memcpy(destination, source, n); }

// Only the text is lowered, and only A to Z, so the prefix must be given in lower case.
bool startsWithNoCase(const std::string& text, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// An address the desktop may open: http or https, something after the
// scheme, and no blank or control character that would make it more than one
// address.
bool isWebAddress(const std::string& text) {
    std::size_t scheme;
    if (startsWithNoCase(text, "http://")) {
        scheme = 7;
    } else if (startsWithNoCase(text, "https://")) {
        scheme = 8;
    } else {
        return false;
    }
    if (text.size() == scheme) return false;
    // Read as unsigned, so that bytes from 0x80 up, as in Shift-JIS text, do not turn negative and
    // fail the test for blanks.
    for (unsigned char c : text) {
        if (c <= 0x20 || c == 0x7F) return false;
    }
    return true;
}

void logRefusal(const std::string& file, const char* reason) {
    Logger::print(&g_mainLog, "Application::execute refused (%s): %s", reason, file.c_str());
    debugOutput("Application::execute refused (" + std::string(reason) + "): " + file + "\n");
}

}  // namespace

Application::Application(void* /*instance*/) {
    const platform::CpuFeatures features = platform::cpuFeatures();
    mmx_ = features.mmx;
    sse_ = features.sse;
    sse2_ = features.sse2;
    const std::uint32_t word = features.featureWord;
    // Each feature adds one bit, and the bit worth 4 is set only together with the one worth 2.
    // MMX, SSE and SSE2 alone give 1 + 8 + 16 = 25.
    if (mmx_) featureFlags_ |= 1;
    if ((word >> 31) & 1u) {
        featureFlags_ |= 2;
        if ((word >> 30) & 1u) featureFlags_ |= 4;
    }
    if (sse_) featureFlags_ |= 8;
    if (sse2_) featureFlags_ |= 16;
    // Either the 2 or the 8 bit selects fastCopy: 25 & 10 is 8, so it is chosen.
    blockCopy_ = (featureFlags_ & (2 | 8)) != 0 ? &fastCopy : &libraryCopy;

    programFolder_ = fromDiskPath(platform::programFolder());

    for (int i = 0; i < kDegreeSteps; ++i) {
        // The index is in whole degrees: 30 becomes about 0.5236 radians, with a sine of about
        // 0.5.
        const float angle = static_cast<float>(i) * 0.017453289f;
        sinDeg_[i] = static_cast<float>(std::sin(static_cast<double>(angle)));
        cosDeg_[i] = static_cast<float>(std::cos(static_cast<double>(angle)));
    }
    for (int i = 0; i < kRadianSteps; ++i) {
        // The index is in hundredths of a radian, so 100 stands for 1.0, with a sine of about
        // 0.841.
        sinRad_[i] = static_cast<float>(std::sin(i / 100.0));
        cosRad_[i] = static_cast<float>(std::cos(i / 100.0));
    }
}

Application::~Application() = default;

std::string Application::getAppPath(const std::string& file) const { return joinPath(programFolder_, file); }

std::string Application::getUserPath(const std::string& subFolder, const std::string& file) const {
    return joinPath(joinPath(userFolder_, subFolder), file);
}

// The drive argument is ignored; the program's own path decides. An unknown path counts as not on
// a disc.
bool Application::isNotOnCdrom(char /*drive*/) const {
    const std::string program = platform::programPath();
    return program.empty() || !platform::isOnOpticalDisc(program);
}

// Looks up no library: it reports exactly the version asked for, so a caller's check for at least
// that version passes. 9 and 1 give 9 * 65536 + 1 = 589825.
int Application::checkDllVersion(const char* /*library*/, int major, int minor) const { return major * 65536 + minor; }

CpuRecord Application::getCpuInfo() const {
    const platform::CpuInfo info = platform::cpuInfo();
    return CpuRecord{fromDiskPath(info.name), fromDiskPath(info.vendor), info.clockMhz, info.count};
}

int Application::measureClock() const { return platform::measureCpuClock(); }

// Refreshes memory_ on every call and returns a copy of it.
MemoryRecord Application::getMemoryInfo() {
    const platform::MemoryInfo m = platform::memoryInfo();
    memory_ = MemoryRecord{m.load,
                           clampToInt(m.totalPhysical),
                           clampToInt(m.availablePhysical),
                           clampToInt(m.totalPageFile),
                           clampToInt(m.availablePageFile),
                           clampToInt(m.totalVirtual),
                           clampToInt(m.availableVirtual)};
    return memory_;
}

void Application::getDrives(std::array<DriveRecord, kMaxDrives>& drives) const {
    drives.fill(DriveRecord{});
    std::size_t n = 0;
    for (const platform::DriveInfo& d : platform::drives()) {
        // At most one entry fewer than the array holds is filled, so a reader can stop at the
        // first empty name. Drives without a name take no entry.
        if (n + 1 >= drives.size()) break;  // keep the closing empty entry
        const std::string name = fromDiskPath(d.name);
        if (name.empty()) continue;
        drives[n++] = DriveRecord{name, 3, clampToInt(d.totalMb), clampToInt(d.freeMb)};
    }
}

// The game reads keys by scan code; the type is only reported. 4: the
// enhanced 101/102-key keyboard.
int Application::getKeyboardType() const { return 4; }

// A desktop session always offers a pointer with a wheel.
bool Application::hasMouse() const { return true; }
bool Application::hasMouseWheel() const { return true; }

// 10.4 is reported as 1004. An unknown version leaves -1 in place, so the next call asks again.
int Application::getOsVersion() {
    if (osVersion_ == -1) {
        const platform::OsVersion v = platform::osVersion();
        if (v.major >= 0) osVersion_ = v.major * 100 + v.minor;
    }
    return osVersion_;
}

int Application::getOsBuild() const {
    const platform::OsVersion v = platform::osVersion();
    return v.major >= 0 ? v.patch : -1;
}

int Application::getServicePack() const { return platform::osVersion().major >= 0 ? 0 : -1; }

// The caller owns the copy. It has a closing zero that size does not count: 5 bytes of data take
// 6, and size is 5. On failure the result is null and size is 0.
std::unique_ptr<char[]> Application::loadResource(const char* name, int& size) const {
    size = 0;
    if (name == nullptr) return nullptr;
    const platform::ResourceView view = platform::findResource(name);
    if (!view || view.size > static_cast<std::size_t>(INT32_MAX) - 1) return nullptr;
    std::unique_ptr<char[]> copy(new char[view.size + 1]);
    std::memcpy(copy.get(), view.data, view.size);
    copy[view.size] = '\0';
    size = static_cast<int>(view.size);
    return copy;
}

// The elevate and wait arguments have no effect. The address is checked in the game's encoding and
// converted to UTF-8 only when handed over.
bool Application::execute(const std::string& file, const std::string& parameters, bool /*elevate*/, bool /*wait*/) {
    if (!isWebAddress(file)) {
        logRefusal(file, "not a web address");
        return false;
    }
    if (!parameters.empty()) {
        logRefusal(file, "parameters given");
        return false;
    }
    return platform::openUrl(platform::sjisToUtf8(file));
}

void Application::setAccessibilityShortcuts(bool /*restore*/) {}

int getScreenBitDepth() { return platform::screenBitDepth(); }

std::string getMyDocumentsFolder() { return fromDiskPath(platform::documentsFolder()); }

std::string getFontsFolder() {
    const std::vector<std::string> folders = platform::fontFolders();
    return folders.empty() ? std::string() : fromDiskPath(folders.front());
}

// The ranges must not overlap. Blocks under 64 KB go to memcpy; larger ones are written past the
// cache, so that they do not push other data out of it.
void* fastCopy(void* destination, const void* source, std::size_t n) {
#if defined(__SSE2__)
    constexpr std::size_t kUncachedFrom = 65536;
    if (n < kUncachedFrom) return std::memcpy(destination, source, n);
    auto* d = static_cast<unsigned char*>(destination);
    const auto* s = static_cast<const unsigned char*>(source);
    // Streaming stores need an aligned destination.
    const std::size_t head = (16 - (reinterpret_cast<std::uintptr_t>(d) & 15u)) & 15u;
    std::memcpy(d, s, head);
    d += head;
    s += head;
    n -= head;
    // Only the destination is aligned, hence the unaligned loads. The prefetch runs 512 bytes
    // ahead and may pass the end of the source, which raises no fault.
    for (; n >= 64; n -= 64, d += 64, s += 64) {
        _mm_prefetch(reinterpret_cast<const char*>(s) + 512, _MM_HINT_NTA);
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
        const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(d), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + 48), e);
    }
    // The remaining 0 to 63 bytes: of 65536 with a head of 11, 1023 blocks leave 53.
    std::memcpy(d, s, n);
    // Streaming stores are weakly ordered; the fence completes them before any later store, which
    // matters when another thread reads the data.
    _mm_sfence();
    return destination;
#else
    return std::memcpy(destination, source, n);
#endif
}
