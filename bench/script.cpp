// Reading and running a large generated scenario script, in lines per second.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "script/OuterDebug.h"
#include "script/OuterFile.h"
#include "script/OuterImage.h"
#include "script/OuterInterface.h"
#include "script/OuterMusic.h"
#include "script/OuterSystem.h"
#include "script/OuterValue.h"
#include "script/ScriptEngine.h"
#include "script/ScriptReader.h"

namespace {

// A scenario of about `blocks` x 12 physical lines: speakers, commands, if
// blocks, labels, comments and multi-line texts.
std::string makeScript(int blocks) {
    // Each block appends exactly 12 newlines, the narration holding two of them in one string. The
    // block number goes into names and texts so that blocks differ.
    std::string text;
    for (int i = 0; i < blocks; ++i) {
        const std::string n = std::to_string(i);
        text += "*scene" + n + "\n";
        text += "! block " + n + "\n";
        text += "[bg file=bg" + n + " x=0 y=0]\n";
        text += "[playSound se_step]\n";
        text += "ann@smile「おはよう、" + n + "回目だね。」<e>\n";
        text += "[setValue #count=" + n + "]\n";
        // The count was just set to i, which is never below i % 7, so the condition holds by value
        // in every block: block 9 compares 9 with 2.
        text += "[if #count>=" + std::to_string(i % 7) + "]\n";
        text += "bob「その通り。<w500>ではまた。」<e>\n";
        text += "[else]\n";
        text += "ナレーション……\n続き。<e>\n";
        text += "[endif]\n";
    }
    return text;
}

// Counts newlines, so a last line without one would be missed. makeScript ends every line with
// one, and 1000 blocks give 12000.
int physicalLines(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

// Drops whatever the script shows and returns at once, even from waitKey, so no time goes into a
// screen or into waiting for a player.
struct QuietInterface : OuterInterface {
    void quit() override {}
    void select(const std::vector<std::string>&) override {}
    void message(const char*, const char*, const char*, int) override {}
    void setFaceVisible(bool) override {}
    void waitKey() override {}
    void alert(const char*) override {}
    void setSkip(bool) override {}
    void setAuto(bool) override {}
    bool isScriptRunning() override { return true; }
    void setMenuEnable(bool) override {}
};

// Every added image gets the number 0. Sizes and positions are written as zeros so that the
// caller's variables are set.
struct QuietImage : OuterImage {
    int addImageSized(int, int, const char*, int, int) override { return 0; }
    int addImage(int, int, const char*) override { return 0; }
    void getImageSize(int, int* w, int* h) override { *w = *h = 0; }
    void getPosition(int, int* x, int* y) override { *x = *y = 0; }
    void setPosition(int, int, int) override {}
    void setImageSize(int, int, int) override {}
    void deleteImage(int) override {}
    void setBgScaled(const char*, int, int, int) override {}
    void setBg(const char*) override {}
    void deleteBg() override {}
    void drawImage(int, int, int, unsigned, int, int) override {}
    void startTransition(const char*, const char*, const char*, int, int) override {}
};

struct QuietMusic : OuterMusic {
    void playBgm(const char*) override {}
    void playSe(const char*) override {}
    void playVoice(const char*, const char*) override {}
    void stopBgm() override {}
    void stopSe() override {}
    void stopVoice() override {}
};

// Ordinary values are really stored, so what is set can be read back. System values and flags are
// dropped and read as empty or false.
struct MapValue : OuterValue {
    std::map<std::string, std::string> values;
    // Reading an unknown name returns an empty string and also adds that name to the map.
    std::string getValue(const char* n) override { return values[n]; }
    void setValue(const char* n, const char* v) override { values[n] = v; }
    std::string getSystemValue(const char*) override { return {}; }
    void setSystemValue(const char*, const char*) override {}
    void setFlag(int, bool) override {}
    bool getFlag(int) override { return false; }
};

// Serves files from memory, which keeps disk access out of the timing. Any script name yields the
// same text.
struct MemoryFile : OuterFile {
    std::string script;
    bool readDataFile(const char* file, std::string& out) override {
        // Only this exact name has contents; any other data file reads successfully as empty.
        out = std::string(file) == "cgevent.ini" ? "[system]\nmaxCG=0\n" : "";
        return true;
    }
    bool readScriptFile(const char*, std::string& out) override {
        out = script;
        return true;
    }
    std::string getFileName(const char* path) override { return path; }
    bool readDataCsv(const char*, std::vector<std::vector<std::string>>&) override { return false; }
    bool writeScriptFile(const char*, const char*, unsigned) override { return false; }
    std::vector<std::string> listScriptFiles() override { return {}; }
    bool writeDataFile(const char*, const char*, unsigned) override { return false; }
};

struct QuietSystem : OuterSystem {
    void getScreenSize(int* w, int* h) override { *w = 1280, *h = 720; }
    void goTitle() override {}
};

}  // namespace

// The text is built before the loop, so only parsing is timed. DoNotOptimize keeps the compiler
// from discarding the unused result.
static void BM_ReadScript(benchmark::State& state) {
    const std::string text = makeScript(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ScriptReader::parse(text));
    // The rate counter divides a total by the elapsed time, hence the product: 12000 lines over
    // 100 iterations count as 1200000.
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(physicalLines(text)) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadScript)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

static void BM_RunScript(benchmark::State& state) {
    QuietInterface ui;
    QuietImage image;
    QuietMusic music;
    MapValue value;
    MemoryFile file;
    QuietSystem system;
    OuterDebug debug;
    // The engine's surroundings are globals, set here to locals of this function before the engine
    // is constructed.
    g_outerInterface = &ui;
    g_outerImage = &image;
    g_outerMusic = &music;
    g_outerValue = &value;
    g_outerFile = &file;
    g_outerSystem = &system;
    g_outerDebug = &debug;
    file.script = makeScript(static_cast<int>(state.range(0)));
    ScriptEngine engine(nullptr);
    // Covers both speaker names that makeScript writes, ann and bob.
    engine.setSpeakerTable({{"ann", "an"}, {"bob", "bo"}});
    int64_t lines = 0;
    for (auto _ : state) {
        // Loading sits inside the loop, so its cost, including the copy of the script text, is
        // part of the measured time.
        engine.loadScript("bench.scr", true);
        // A call to run may return before the script is over, so it is repeated until it reports
        // the end. A script that never ended would hang the benchmark here.
        while (engine.run() != ScriptEngine::RunEnded) {}
        // Adds the reader's own line count, which need not equal the newlines that BM_ReadScript
        // counts, so compare the two rates with care.
        lines += static_cast<int64_t>(engine.getReader()->lines().size());
    }
    // The sum already covers all iterations, so it is not multiplied by them again.
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
    // The objects behind these pointers die with this function, which the library may call several
    // times. Clearing them leaves no dangling globals between calls.
    g_outerInterface = nullptr;
    g_outerImage = nullptr;
    g_outerMusic = nullptr;
    g_outerValue = nullptr;
    g_outerFile = nullptr;
    g_outerSystem = nullptr;
    g_outerDebug = nullptr;
}
// The arguments are blocks, so these runs cover 12000 and 120000 physical lines; comparing their
// rates shows whether speed holds as scripts grow.
BENCHMARK(BM_RunScript)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
