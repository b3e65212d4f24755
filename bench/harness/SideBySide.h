#pragma once
// Times frames of the game's drawing and of raw baselines side by side in one
// run: every frame is run in turn, round after round (the order reversed each
// round), so a busy machine slows each of them alike; each one's time is the
// median of its rounds. Prints a table of the medians and ratios of named pairs.
//
// Options: --rounds=N (default 21), --round-ms=M (a round's length, default 200),
// --filter=TEXT (only frames whose name contains TEXT, or starts with it after a '^').
#include <functional>
#include <string>
#include <vector>

namespace bench {

class BenchWindow;

class SideBySide {
public:
    SideBySide(BenchWindow& window, int argc, char** argv);

    // A frame of the game: startDrawTexture, `draw`, endDrawTexture, present, glFinish.
    void addFrame(const std::string& name, std::function<void()> draw);
    // Any work in the device's context, run as it is (it waits for OpenGL itself).
    void addDeviceWork(const std::string& name, std::function<void()> work);
    // A raw frame in the raw context; it waits for OpenGL itself (RawFrame::end).
    void addRaw(const std::string& name, std::function<void()> frame);

    // Runs the rounds and prints the table.
    void run();

    // The median milliseconds of a frame; 0 when it did not run.
    double ms(const std::string& name) const;
    // "<ours> 1.234 ms, <raw> 1.000 ms, ratio 1.23" with the names as labels unless
    // given; empty when either did not run.
    std::string ratio(const std::string& ours, const std::string& raw, const std::string& oursLabel = "",
                      const std::string& rawLabel = "") const;

private:
    struct Entry {
        std::string name;
        std::function<void()> work;
        bool raw;
        int framesPerRound = 1;
        std::vector<double> msPerFrame;
        double median = 0;
    };
    bool wanted(const std::string& name) const;
    void calibrate(Entry& e);
    double timeRound(Entry& e, int frames);

    BenchWindow& m_window;
    std::vector<Entry> m_entries;
    int m_rounds = 21;
    double m_roundMs = 200;
    std::string m_filter;
};

}  // namespace bench
