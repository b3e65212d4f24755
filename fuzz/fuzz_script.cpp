// A scenario script: read, then run step by step with recording adapters, as
// the host runs it once a frame.
#include <string>

#include "FuzzInput.h"
#include "script/ScriptReader.h"
#include "script/script_fixture.h"

namespace {
// Enough steps to pass a few waits; a loop without a wait costs a whole step
// each, so steps are smaller than the game's.
constexpr int kSteps = 4;
constexpr int kLinesPerStep = 10000;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzSetUp();
    const std::string text(reinterpret_cast<const char*>(data), size);
    ScriptReader::parse(text);
    testsupport::ScriptWorld world;
    world.file.data["serifconv.ini"] = "[chara]\nann=Ann\n";
    try {
        auto engine = world.start(text, "fuzz.scr");
        engine->setMaxLinesPerRun(kLinesPerStep);
        for (int step = 0; step < kSteps && engine->isRunning(); ++step) {
            if (engine->run() == ScriptEngine::RunEnded) break;
            world.calls.clear();
        }
    } catch (const testsupport::ScriptErrorReport& report) {
        countFatal(report.what());  // the host's script error ends the program
    } catch (const FatalInput& fatal) {
        countFatal(fatal.text);
    }
    return 0;
}
