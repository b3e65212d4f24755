#pragma once
// The interpreter of scenario scripts. It asks its reader for one line after
// another and runs them until something has to wait: a text line goes to the
// host (OuterInterface::message), a command runs as one of the built-in words
// or goes to the game's command handler (ScriptEngineOuter). All other effects
// go through the program-wide Outer* adapters and the standing pictures.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/SaveBase.h"

class OuterDebug;
class OuterFile;
class PropertyIni;
class ScriptPictures;
class ScriptReader;

// One open if block: decided when one of its branches has run (or none may run),
// active while the lines under the current branch are executed.
struct IfEntry {
    bool decided = false;
    bool active = false;
    bool operator==(const IfEntry&) const = default;
};

// Result of ScriptEngine::execCommand.
enum class ScriptResult { End = 0, Continue = 1, ChangeScene = 2, Wait = 3, Skipped = 4 };

class ScriptEngine : public SaveBase {
public:
    // The game's handler of every command word the interpreter does not take.
    class ScriptEngineOuter {
    public:
        // Results of command; any other value counts as Done.
        enum CommandResult { Done = 0, Wait = 1, Unknown = 2, EndScript = 3 };
        virtual ~ScriptEngineOuter() = default;
        // args are the tokens after word, each trimmed of white space.
        virtual int command(ScriptEngine* engine, OuterDebug* debug, const std::string& word,
                            const std::vector<std::string>& args) = 0;
    };

    // Results of run.
    enum RunResult { RunEnded = 0, RunWaiting = 1, RunSceneChange = 2 };
    // Lines one run step executes at most (unless set otherwise); a step that
    // reaches it returns RunWaiting and the script goes on at the next step.
    static constexpr int kMaxLinesPerRun = 100000;

    // Reads "serifconv.ini", "serifcount.csv" and "cgevent.ini" through the
    // program-wide OuterFile.
    explicit ScriptEngine(ScriptPictures* pictures);
    ~ScriptEngine() override;

    void setOuter(ScriptEngineOuter* outer) { outer_ = outer; }
    void setSceneChangeEnabled(bool enabled) { sceneChangeEnabled_ = enabled; }
    // Harnesses that run many scripts under sanitizers take smaller steps.
    void setMaxLinesPerRun(int lines) { maxLinesPerRun_ = lines > 0 ? lines : kMaxLinesPerRun; }
    // Speaker name -> chara id, from the standing pictures' "tatie.csv".
    void setSpeakerTable(const std::map<std::string, std::string>& table) { speakers_ = table; }
    bool isRunning() const { return running_; }
    std::string sceneName() const { return sceneName_; }
    ScriptReader* getReader() const { return reader_.get(); }

    // Starts name; while a script runs and force is false, name waits as the
    // pending script until the end of the current run step.
    void loadScript(const char* name, bool force);
    // Runs commands until a wait, the end or a scene change (RunResult).
    int run();
    // Runs text as a whole script at once, as the host's inline commands do.
    int runInline(const char* text);
    ScriptResult execCommand(const std::string& command, std::vector<IfEntry>& ifStack);

    static std::vector<std::string> tokenize(const std::string& command);
    // The value of key=value, or of the first bare argument for "default"; a
    // required key falls back to "default" and ends the program when both are empty.
    static std::string getArg(const std::vector<std::string>& args, const char* key, bool required);

    // Conditions and values.
    bool setValue(const std::string& joined);
    bool evalCondition(const std::string& condition);
    bool evalAndList(const std::string& text);
    bool evalOrList(const std::string& text);

    // Speakers and voices.
    void splitSpeaker(std::string& charaId, std::string& line, std::string& face);
    std::string nextVoiceFile(const char* charaId);
    void readVoiceNameList();
    void readEventCGFlagList();

    const std::vector<IfEntry>& ifStack() const { return ifStack_; }

    // What a built-in word's handler gets of its command.
    struct BuiltinCall {
        const std::vector<std::string>& args;
        const std::string& joined;
        const std::string& command;
        std::vector<IfEntry>& ifStack;
    };

    int loadData(BinaryReader& reader, int version, Logger* log) override;
    int saveData(std::vector<char>& out, Logger* log) override;
    bool checkData(BinaryReader& reader, int version, Logger* log) override;

private:
    ScriptResult callOuter(const std::string& word, const std::vector<std::string>& args);
    // One built-in word: taken when the command has at least minArgs arguments
    // and, for the else-if words, an open if block.
    struct BuiltinWord {
        const char* word;
        size_t minArgs;
        bool needsOpenIf;
        ScriptResult (*run)(ScriptEngine& engine, const BuiltinCall& call);
    };
    static const std::vector<BuiltinWord>& builtinWords();
    // Nothing when no built-in word takes the command.
    std::optional<ScriptResult> execBuiltin(const std::string& word, const BuiltinCall& call);
    ScriptResult commandBg(const std::vector<std::string>& args);
    void pushIf(std::vector<IfEntry>& ifStack, bool (ScriptEngine::*eval)(const std::string&),
                const std::string& joined);
    void elseIf(std::vector<IfEntry>& ifStack, bool (ScriptEngine::*eval)(const std::string&),
                const std::string& joined);
    std::string resolveSide(const std::string& side);
    void rebuildIfStack();
    void clearPictures();
    void reportBusyLoop(int lineNo);

    std::vector<IfEntry> ifStack_;
    std::unique_ptr<PropertyIni> displayNames_;
    OuterFile* file_;
    std::map<std::string, std::map<std::string, int>> voiceStart_;
    std::map<std::string, int> voiceCounters_;
    std::map<std::string, std::string> cgImageFlags_;
    std::map<std::string, std::string> eventScriptFlags_;
    std::unique_ptr<ScriptReader> reader_;
    ScriptPictures* pictures_;
    ScriptEngineOuter* outer_ = nullptr;
    bool running_ = false;
    bool sceneChangeEnabled_ = true;
    std::string sceneName_;
    std::string pendingScript_;
    std::map<std::string, std::string> speakers_;
    // Scripts whose loop without a wait has been logged.
    std::set<std::string> busyLoopsReported_;
    int maxLinesPerRun_ = kMaxLinesPerRun;
};
