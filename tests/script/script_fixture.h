/*
 * Puts a ScriptEngine into a closed world where files, values and flags live in maps and output
 * turns into text. ScriptWorld owns the transcript and the fakes, points the g_outer globals at
 * seven of them, and hands the pictures and the command handler to an engine directly. A test
 * fills the maps, gets an engine from start or makeEngine, runs it and compares calls. Because the
 * recording fakes share one list, the order between different adapters, such as a message and its
 * voice, can be checked too. The world has to outlive its engines, and two worlds must not be
 * alive at once.
 */
#pragma once
// Recording fakes of the script adapters, the standing pictures and the game's
// command handler. Every call is appended as one text to a shared transcript.

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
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
#include "script/ScriptPictures.h"

namespace testsupport {

using Transcript = std::vector<std::string>;

// Thrown by FakeDebug::error so that a test sees the report and the engine
// does not go on.
struct ScriptErrorReport : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The separator goes in front of each item but the first, so {"a", "b"} becomes "a|b" and an empty
// list becomes an empty text.
inline std::string join(const std::vector<std::string>& items) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) text += (i ? "|" : "") + items[i];
    return text;
}

class FakeInterface : public OuterInterface {
public:
    // Keeps a reference, not a copy, so the transcript must outlive the fake.
    explicit FakeInterface(Transcript& t) : m_transcript(t) {}
    void quit() override { m_transcript.push_back("quit"); }
    // The golden test recognises a pending choice by the prefix "select ", so changing this
    // wording changes what that test does as well.
    void select(const std::vector<std::string>& choices) override { m_transcript.push_back("select " + join(choices)); }
    void message(const char* text, const char* chara, const char* face, int lineNo) override {
        m_transcript.push_back("message " + std::to_string(lineNo) + " [" + chara + "] [" + face + "] " + text);
        // Runs after the message is recorded, so whatever the hook records follows its line. The
        // check is needed because calling an empty std::function throws.
        if (onMessage) onMessage(text, chara, lineNo);
    }
    void setFaceVisible(bool v) override { m_transcript.push_back(std::string("setFaceVisible ") + (v ? "1" : "0")); }
    void waitKey() override { m_transcript.push_back("waitKey"); }
    void alert(const char* text) override { m_transcript.push_back(std::string("alert ") + text); }
    void setSkip(bool v) override { m_transcript.push_back(std::string("setSkip ") + (v ? "1" : "0")); }
    void setAuto(bool v) override { m_transcript.push_back(std::string("setAuto ") + (v ? "1" : "0")); }
    bool isScriptRunning() override { return false; }
    void setMenuEnable(bool v) override { m_transcript.push_back(std::string("setMenuEnable ") + (v ? "1" : "0")); }

    // What the host does for every shown line (voices, marks), when a test needs it.
    std::function<void(const char*, const char*, int)> onMessage;

private:
    Transcript& m_transcript;
};

// Records loads, backgrounds and transitions, while moving, sizing, deleting and drawing leave no
// trace. Tests that depend on picture sizes or on drawing derive from it and override those
// methods.
class FakeImage : public OuterImage {
public:
    explicit FakeImage(Transcript& t) : m_transcript(t) {}
    int addImageSized(int, int, const char* file, int, int) override {
        m_transcript.push_back(std::string("addImageSized ") + file);
        // The same number for every picture, so pictures cannot be told apart by it here.
        return 1;
    }
    int addImage(int, int, const char* file) override {
        m_transcript.push_back(std::string("addImage ") + file);
        return 1;
    }
    // Both sizes are written as 0, so a caller does not go on with uninitialised values.
    void getImageSize(int, int* w, int* h) override { *w = *h = 0; }
    void getPosition(int, int* x, int* y) override { *x = *y = 0; }
    void setPosition(int, int, int) override {}
    void setImageSize(int, int, int) override {}
    void deleteImage(int) override {}
    void setBgScaled(const char* file, int x, int y, int scale) override {
        m_transcript.push_back(std::string("setBgScaled ") + file + " " + std::to_string(x) + " " + std::to_string(y) +
                               " " + std::to_string(scale));
    }
    void setBg(const char* file) override { m_transcript.push_back(std::string("setBg ") + file); }
    void deleteBg() override { m_transcript.push_back("deleteBg"); }
    void drawImage(int, int, int, unsigned, int, int) override {}
    void startTransition(const char* type, const char* src, const char* dst, int speed, int flag) override {
        m_transcript.push_back(std::string("startTransition ") + type + " " + src + " " + dst + " " +
                               std::to_string(speed) + " " + std::to_string(flag));
    }

private:
    Transcript& m_transcript;
};

class FakeMusic : public OuterMusic {
public:
    explicit FakeMusic(Transcript& t) : m_transcript(t) {}
    void playBgm(const char* f) override { m_transcript.push_back(std::string("playBgm ") + f); }
    void playSe(const char* f) override { m_transcript.push_back(std::string("playSe ") + f); }
    void playVoice(const char* c, const char* f) override {
        m_transcript.push_back(std::string("playVoice ") + c + " " + f);
    }
    void stopBgm() override { m_transcript.push_back("stopBgm"); }
    void stopSe() override { m_transcript.push_back("stopSe"); }
    void stopVoice() override { m_transcript.push_back("stopVoice"); }

private:
    Transcript& m_transcript;
};

// The maps are public so that a test can preset or inspect them without leaving an entry in the
// transcript; only the setters record.
class FakeValue : public OuterValue {
public:
    explicit FakeValue(Transcript& t) : m_transcript(t) {}
    std::string getValue(const char* n) override { return lookup(values, n); }
    void setValue(const char* n, const char* v) override {
        values[n] = v;
        m_transcript.push_back(std::string("setValue ") + n + "=" + v);
    }
    std::string getSystemValue(const char* n) override { return lookup(system, n); }
    void setSystemValue(const char* n, const char* v) override {
        system[n] = v;
        m_transcript.push_back(std::string("setSystemValue ") + n + "=" + v);
    }
    void setFlag(int no, bool v) override {
        flags[no] = v;
        m_transcript.push_back("setFlag " + std::to_string(no) + "=" + (v ? "1" : "0"));
    }
    // The count check comes first because operator[] would insert an entry for an unset flag. An
    // unset flag therefore reads as false and the map stays as it was.
    bool getFlag(int no) override { return flags.count(no) != 0 && flags[no]; }

    std::map<std::string, std::string> values, system;
    std::map<int, bool> flags;

private:
    // An unknown name gives an empty text, which a caller cannot tell from a stored empty value.
    static std::string lookup(const std::map<std::string, std::string>& m, const char* n) {
        auto f = m.find(n);
        return f != m.end() ? f->second : std::string();
    }
    Transcript& m_transcript;
};

// Serves files from memory and has no transcript: reads show up only in scriptReads, and both
// write methods report failure.
class FakeFile : public OuterFile {
public:
    bool readDataFile(const char* file, std::string& out) override { return read(data, file, out); }
    bool readScriptFile(const char* file, std::string& out) override { return read(scripts, file, out); }
    std::string getFileName(const char* path) override { return path; }
    // Appends to rows instead of replacing them, and leaves them alone when the file is not in
    // csv.
    bool readDataCsv(const char* file, std::vector<std::vector<std::string>>& rows) override {
        auto f = csv.find(file);
        if (f == csv.end()) return false;
        rows.insert(rows.end(), f->second.begin(), f->second.end());
        return true;
    }
    bool writeScriptFile(const char*, const char*, unsigned) override { return false; }
    std::vector<std::string> listScriptFiles() override { return {}; }
    bool writeDataFile(const char*, const char*, unsigned) override { return false; }

    std::map<std::string, std::string> data, scripts;
    std::map<std::string, std::vector<std::vector<std::string>>> csv;
    // Counts successful script reads only, which lets a test prove that loading a save does not
    // read the script again.
    int scriptReads = 0;

private:
    // A missing file returns false with out untouched.
    bool read(const std::map<std::string, std::string>& m, const char* file, std::string& out) {
        auto f = m.find(file);
        if (f == m.end()) return false;
        // Both maps have the same type, so the address tells which one is being read; data files
        // are not counted.
        if (&m == &scripts) ++scriptReads;
        // Text mode hands out the bytes followed by a NUL.
        out = f->second;
        // A stored "ab" is thus handed out as three bytes.
        out.push_back('\0');
        return true;
    }
};

class FakeSystem : public OuterSystem {
public:
    explicit FakeSystem(Transcript& t) : m_transcript(t) {}
    // The expected coordinates in the picture tests rest on this size: the horizontal centre is
    // 640 and the lower edge 720.
    void getScreenSize(int* w, int* h) override { *w = 1280, *h = 720; }
    void goTitle() override { m_transcript.push_back("goTitle"); }

private:
    Transcript& m_transcript;
};

// Turns a reported error into an exception, so error does not return to its caller and a test can
// use EXPECT_THROW on the call that reports.
class FakeDebug : public OuterDebug {
public:
    void error(const char* format, ...) override {
        char text[4096];
        va_list args;
        va_start(args, format);
        // vsnprintf cuts a longer report to 4095 characters and ends it with a NUL.
        std::vsnprintf(text, sizeof text, format, args);
        // Has to come before the throw, which leaves the function.
        va_end(args);
        throw ScriptErrorReport(text);
    }
};

class FakePictures : public ScriptPictures {
public:
    explicit FakePictures(Transcript& t) : m_transcript(t) {}
    void addIm(const char* chara, const char* face, int type, const char* x, const char* y, float scale) override {
        char s[32];
        // Two fixed decimals give the scale one spelling, so 1.0f is recorded as "1.00".
        std::snprintf(s, sizeof s, "%.2f", scale);
        m_transcript.push_back(std::string("addIm ") + chara + " " + face + " " + std::to_string(type) + " [" + x +
                               "] [" + y + "] " + s);
    }
    void chgIm(const char* chara, const char* face) override {
        m_transcript.push_back(std::string("chgIm ") + chara + " " + face);
    }
    void delIm(const char* chara) override { m_transcript.push_back(std::string("delIm ") + chara); }
    void clearIm() override { m_transcript.push_back("clearIm"); }
    void startKutipaku(const char* chara) override { m_transcript.push_back(std::string("startKutipaku ") + chara); }
    // Not recorded. The answer is built from both arguments, "smile" for "an" giving
    // "smile_of_an", so wherever it turns up the text shows which speaker and face were asked for.
    std::string getSpeakerFace(const char* chara, const char* face) override {
        return std::string(face) + "_of_" + chara;
    }

private:
    Transcript& m_transcript;
};

// The game's command handler: records each word and answers with the result
// set for it (Done when none is set).
class FakeHandler : public ScriptEngine::ScriptEngineOuter {
public:
    explicit FakeHandler(Transcript& t) : m_transcript(t) {}
    int command(ScriptEngine*, OuterDebug* debug, const std::string& word,
                const std::vector<std::string>& args) override {
        // Arguments are joined with a bar, and the blank before them is left out when there are
        // none: "outer word a|b" or just "outer word".
        m_transcript.push_back("outer " + word + (args.empty() ? "" : " " + join(args)));
        auto r = results.find(word);
        return r != results.end() ? r->second : Done;
    }
    std::map<std::string, int> results;

private:
    Transcript& m_transcript;
};

// Installs every fake as the program-wide adapter for one test and removes them again.
struct ScriptWorld {
    // Declared first because the fakes below bind to it: it is built before them and destroyed
    // after them.
    Transcript calls;
    FakeInterface ui{calls};
    FakeImage image{calls};
    FakeMusic music{calls};
    FakeValue value{calls};
    FakeFile file;
    FakeSystem system{calls};
    FakeDebug debug;
    FakePictures pictures{calls};
    FakeHandler handler{calls};

    ScriptWorld() {
        // A default with both counts at zero. A test that needs more replaces the entry before it
        // makes an engine, as the golden test does.
        file.data["cgevent.ini"] = "[system]\nmaxCG=0\nmaxEvent=0\n";
        g_outerInterface = &ui;
        g_outerImage = &image;
        g_outerMusic = &music;
        g_outerValue = &value;
        g_outerFile = &file;
        g_outerSystem = &system;
        g_outerDebug = &debug;
    }
    ~ScriptWorld() {
        // The pointers go back to null, not to an earlier value, so the end of one world would
        // also cut off a second one still in use.
        g_outerInterface = nullptr;
        g_outerImage = nullptr;
        g_outerMusic = nullptr;
        g_outerValue = nullptr;
        g_outerFile = nullptr;
        g_outerSystem = nullptr;
        g_outerDebug = nullptr;
    }

    // An engine on the fakes, with the handler set.
    std::unique_ptr<ScriptEngine> makeEngine() {
        // The engine receives plain pointers to members of this world, so declare it after the
        // world to have it destroyed first.
        auto engine = std::make_unique<ScriptEngine>(&pictures);
        engine->setOuter(&handler);
        return engine;
    }

    // Loads text as the script name and clears the transcript.
    std::unique_ptr<ScriptEngine> start(const std::string& text, const std::string& name = "test.scr") {
        // The text must be in the map before loadScript asks for it by name. A second start with
        // the same name replaces the first text.
        file.scripts[name] = text;
        auto engine = makeEngine();
        engine->loadScript(name.c_str(), false);
        // Drops what loading may have recorded, so a test sees only the calls of its own runs.
        calls.clear();
        return engine;
    }
};

}  // namespace testsupport
