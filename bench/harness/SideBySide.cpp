/*
 * Collects named pieces of drawing work, then times them in alternating rounds and prints a table.
 * The add methods store each accepted piece as an entry. run first calibrates each entry, so that
 * slow and fast ones fill rounds of similar length, then gathers one sample per entry and round.
 * ms and ratio read the medians that run leaves in the entries, so they give nothing useful before
 * it.
 */
#include "harness/SideBySide.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/DirectGraphic.h"
#include "harness/BenchWindow.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

// Returns the text after the prefix, so "--rounds=5" gives "5". An empty value gives a pointer to
// the terminator, not null, and still counts as a match.
const char* option(const char* arg, const char* name) {
    const std::size_t n = std::strlen(name);
    return std::strncmp(arg, name, n) == 0 ? arg + n : nullptr;
}

// Sorts its own copy, so the caller's samples keep their round order. An even count averages the
// middle two: 1, 2, 4, 9 gives 3.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

SideBySide::SideBySide(BenchWindow& window, int argc, char** argv) : m_window(window) {
    for (int i = 1; i < argc; ++i) {
        if (const char* v = option(argv[i], "--rounds=")) m_rounds = std::max(1, std::atoi(v));
        else if (const char* v = option(argv[i], "--round-ms=")) m_roundMs = std::max(1.0, std::atof(v));
        else if (const char* v = option(argv[i], "--filter=")) m_filter = v;
        else std::fprintf(stderr, "unknown option %s (--rounds=N --round-ms=M --filter=TEXT or ^TEXT)\n", argv[i]);
    }
}

bool SideBySide::wanted(const std::string& name) const {
    if (m_filter.empty()) return true;
    // Compares the start of the name with the filter from its second character on. A lone "^"
    // compares nothing and so matches every name.
    if (m_filter[0] == '^') return name.compare(0, m_filter.size() - 1, m_filter, 1) == 0;
    return name.find(m_filter) != std::string::npos;
}

void SideBySide::addFrame(const std::string& name, std::function<void()> draw) {
    DirectGraphic& g = m_window.graphics();
    // The graphics object is held by reference, so the window must outlive the entries.
    addDeviceWork(name, [&g, draw = std::move(draw)] {
        g.startDrawTexture();
        draw();
        g.endDrawTexture();
        g.present();
        glFinish();
    });
}

void SideBySide::addDeviceWork(const std::string& name, std::function<void()> work) {
    if (wanted(name)) m_entries.push_back(Entry{name, std::move(work), false, 1, {}, 0});
}

void SideBySide::addRaw(const std::string& name, std::function<void()> frame) {
    if (wanted(name)) m_entries.push_back(Entry{name, std::move(frame), true, 1, {}, 0});
}

// The context is switched outside the timed span. The work must wait for OpenGL itself, or its
// queued commands would be charged to a later entry.
double SideBySide::timeRound(Entry& e, int frames) {
    if (e.raw) m_window.useRaw();
    else m_window.useDevice();
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) e.work();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    m_window.useDevice();
    return ms;
}

// Warms the frame up (caches, first uploads) and picks how many frames make a round.
void SideBySide::calibrate(Entry& e) {
    timeRound(e, 3);
    int frames = 1;
    for (;;) {
        const double ms = timeRound(e, frames);
        // A quarter round is long enough to scale from. With 200 ms rounds and 0.5 ms frames, the
        // trials double up to 128 frames (64 ms), which gives 400 frames a round.
        if (ms >= m_roundMs / 4 || frames >= 1 << 20) {
            e.framesPerRound = std::max(1, int(double(frames) * m_roundMs / std::max(ms, 1e-3)));
            return;
        }
        frames *= 2;
    }
}

void SideBySide::run() {
    for (Entry& e : m_entries) calibrate(e);
    for (int round = 0; round < m_rounds; ++round) {
        const bool forward = round % 2 == 0;
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            Entry& e = m_entries[forward ? i : m_entries.size() - 1 - i];
            e.msPerFrame.push_back(timeRound(e, e.framesPerRound) / e.framesPerRound);
        }
    }
    std::printf("%-24s %12s %12s %12s %10s\n", "frame", "median ms", "fastest ms", "slowest ms", "frames");
    for (Entry& e : m_entries) {
        e.median = median(e.msPerFrame);
        // Dereferencing both ends needs at least one sample, which the constructor's minimum of
        // one round provides.
        const auto [lo, hi] = std::minmax_element(e.msPerFrame.begin(), e.msPerFrame.end());
        std::printf("%-24s %12.3f %12.3f %12.3f %10d\n", e.name.c_str(), e.median, *lo, *hi,
                    e.framesPerRound * m_rounds);
    }
    // The machine may be shared: what else ran shows in the load, read at the end.
    double load[1] = {0};
    const bool loadKnown = getloadavg(load, 1) == 1;
    std::printf("(medians of %d alternating rounds of about %.0f ms each", m_rounds, m_roundMs);
    if (loadKnown) std::printf("; load average %.2f", load[0]);
    std::printf(")\n");
}

double SideBySide::ms(const std::string& name) const {
    for (const Entry& e : m_entries)
        if (e.name == name) return e.median;
    return 0;
}

std::string SideBySide::ratio(const std::string& ours, const std::string& raw, const std::string& oursLabel,
                              const std::string& rawLabel) const {
    const double a = ms(ours), b = ms(raw);
    // A name that was filtered out has the time 0, so this also keeps the division below from a
    // zero divisor.
    if (a <= 0 || b <= 0) return {};
    char line[256];
    std::snprintf(line, sizeof line, "%s %.3f ms, %s %.3f ms, ratio %.2f",
                  (oursLabel.empty() ? ours : oursLabel).c_str(), a, (rawLabel.empty() ? raw : rawLabel).c_str(), b,
                  a / b);
    return line;
}

}  // namespace bench
