// The interpreter's own command words. The table is searched in order; an
// entry is taken when its word matches and the command has enough arguments
// (the else-if words also need an open if block). A word whose entries all
// refuse falls through to the game's command handler, as an unknown word does.
#include <algorithm>
#include <cstdlib>

#include "script/OuterImage.h"
#include "script/OuterInterface.h"
#include "script/OuterMusic.h"
#include "script/OuterSystem.h"
#include "script/ScriptEngine.h"
#include "script/ScriptErrors.h"
#include "script/ScriptPictures.h"
#include "script/ScriptReader.h"

namespace {

using Call = ScriptEngine::BuiltinCall;

// The picture commands give their scale in percent; none means unscaled.
float scaleOf(const std::string& scale) {
    // "50" gives 0.5. Text that is not a number gives 0, because atoi returns 0 for it.
    return scale.empty() ? 1.0f : static_cast<float>(std::atoi(scale.c_str())) / 100.0f;
}

// A command without a face asks for the one named "default".
std::string faceArg(const Call& c) {
    std::string face = ScriptEngine::getArg(c.args, "face", false);
    return face.empty() ? std::string("default") : face;
}

std::string required(const Call& c, const char* key) { return ScriptEngine::getArg(c.args, key, true); }
std::string optional(const Call& c, const char* key) { return ScriptEngine::getArg(c.args, key, false); }

// Calls a method without arguments if the adapter exists, and returns result either way. A pushKey
// with no interface set therefore still answers Wait.
template <typename Adapter>
ScriptResult tell(Adapter* adapter, void (Adapter::*what)(), ScriptResult result = ScriptResult::Continue) {
    if (adapter != nullptr) (adapter->*what)();
    return result;
}

// Returns Continue; commands that must end differently ignore this and return their own result.
ScriptResult deleteBg() { return tell(g_outerImage, &OuterImage::deleteBg); }

}  // namespace

const std::vector<ScriptEngine::BuiltinWord>& ScriptEngine::builtinWords() {
    using E = ScriptEngine;
    // Shared by "chgIm" and "cim", which are two words for the same command. It captures nothing,
    // so the copies in the table depend on no local variable.
    auto changePicture = [](E& e, const Call& c) {
        std::string chara = required(c, "chara");
        std::string face = faceArg(c);
        if (e.pictures_ != nullptr) e.pictures_->chgIm(chara.c_str(), face.c_str());
        return ScriptResult::Continue;
    };
    // Built once, on the first call, and shared by all engines, which is why each handler receives
    // its engine as a parameter. The fields are the word, the least number of arguments, whether
    // an open if block is needed, and the handler. No word appears twice at present, so the order
    // has no effect until one does.
    static const std::vector<BuiltinWord> words = {
        {"alert", 1, false,
         [](E&, const Call& c) {
             std::string msg = required(c, "msg");
             if (g_outerInterface != nullptr) g_outerInterface->alert(msg.c_str());
             // Wait is returned even when no interface is set to show the alert.
             return ScriptResult::Wait;
         }},
        {"andif", 1, false,
         [](E& e, const Call& c) {
             // "if", "andif" and "orif" differ only in the evaluator they pass on; each opens a
             // block that "endif" must close.
             e.pushIf(c.ifStack, &E::evalAndList, c.joined);
             return ScriptResult::Continue;
         }},
        {"bg", 1, false, [](E& e, const Call& c) { return e.commandBg(c.args); }},
        {"chgIm", 1, false, changePicture},
        {"cim", 1, false, changePicture},
        {"clearImage", 0, false,
         [](E& e, const Call&) {
             e.clearPictures();
             return deleteBg();
         }},
        {"changeScene", 1, false,
         [](E& e, const Call& c) {
             // The name is stored before ChangeScene is returned, so whoever acts on that result
             // can find it in sceneName_.
             e.sceneName_ = required(c, "name");
             e.clearPictures();
             deleteBg();
             return ScriptResult::ChangeScene;
         }},
        {"delBg", 0, false, [](E&, const Call&) { return deleteBg(); }},
        {"delIm", 0, false,
         [](E& e, const Call& c) {
             // Without arguments all pictures go; with arguments chara is required and only that
             // character's picture is deleted.
             if (c.args.empty()) {
                 e.clearPictures();
             } else {
                 std::string chara = required(c, "chara");
                 if (e.pictures_ != nullptr) e.pictures_->delIm(chara.c_str());
             }
             return ScriptResult::Continue;
         }},
        {"dispKao", 1, false,
         [](E&, const Call& c) {
             std::string flag = required(c, "flag");
             // "0" hides the face, and so does text that is not a number; other numbers show it.
             if (g_outerInterface != nullptr) g_outerInterface->setFaceVisible(std::atoi(flag.c_str()) != 0);
             return ScriptResult::Continue;
         }},
        {"endif", 0, false,
         [](E&, const Call& c) {
             // The check must come before pop_back, which needs an entry to remove.
             if (c.ifStack.empty()) scriptFatal("endif ifpop error");
             c.ifStack.pop_back();
             return ScriptResult::Continue;
         }},
        {"elseif", 1, true,
         [](E& e, const Call& c) {
             // The table takes this word only while a block is open, so elseIf finds an entry to
             // work on.
             e.elseIf(c.ifStack, &E::evalCondition, c.joined);
             return ScriptResult::Continue;
         }},
        {"elseandif", 1, true,
         [](E& e, const Call& c) {
             e.elseIf(c.ifStack, &E::evalAndList, c.joined);
             return ScriptResult::Continue;
         }},
        {"elseorif", 1, true,
         [](E& e, const Call& c) {
             e.elseIf(c.ifStack, &E::evalOrList, c.joined);
             return ScriptResult::Continue;
         }},
        {"else", 0, false,
         [](E&, const Call& c) {
             // Unlike "endif", a stray "else" is ignored rather than fatal.
             if (!c.ifStack.empty()) {
                 IfEntry& last = c.ifStack.back();
                 // Once a branch of the block has been chosen, "else" switches the block off.
                 // Otherwise the else part becomes the chosen branch, and both members are set so
                 // that a further "else" would switch it off again.
                 if (last.decided) last.active = false;
                 else last = {true, true};
             }
             return ScriptResult::Continue;
         }},
        {"endScript", 0, false,
         [](E& e, const Call&) {
             // Besides returning End, this clears the running flag and removes the background and
             // the pictures, so nothing of the script stays on screen.
             e.running_ = false;
             deleteBg();
             e.clearPictures();
             return ScriptResult::End;
         }},
        {"fim", 1, false,
         [](E& e, const Call& c) {
             std::string chara = required(c, "chara");
             std::string face = faceArg(c);
             std::string x = optional(c, "x");
             std::string y = optional(c, "y");
             float s = scaleOf(optional(c, "scale"));
             // Calls addIm even without position or scale, with 1 as the third argument where "im"
             // passes 0.
             if (e.pictures_ != nullptr) e.pictures_->addIm(chara.c_str(), face.c_str(), 1, x.c_str(), y.c_str(), s);
             return ScriptResult::Continue;
         }},
        {"goto", 1, false,
         [](E& e, const Call& c) {
             std::string label = required(c, "label");
             // Needs a reader to be set, as reader_ is used without a test. The jump happens
             // inside this call, and Continue lets the script go on from there.
             e.reader_->jumpToLabel(label.c_str());
             return ScriptResult::Continue;
         }},
        {"goTitle", 0, false,
         [](E& e, const Call&) {
             // Ignored without an error while scene changes are disabled; the script then simply
             // goes on.
             if (e.sceneChangeEnabled_ && g_outerSystem != nullptr) g_outerSystem->goTitle();
             return ScriptResult::Continue;
         }},
        {"im", 1, false,
         [](E& e, const Call& c) {
             std::string chara = required(c, "chara");
             std::string face = faceArg(c);
             std::string x = optional(c, "x");
             std::string y = optional(c, "y");
             float s = scaleOf(optional(c, "scale"));
             if (e.pictures_ != nullptr) {
                 // Without position or scaling the picture is changed rather than added. A scale
                 // of "100" gives exactly 1.0 and counts as unscaled, while "50" gives 0.5 and
                 // leads to addIm.
                 if (x.empty() && y.empty() && s == 1.0f) e.pictures_->chgIm(chara.c_str(), face.c_str());
                 else e.pictures_->addIm(chara.c_str(), face.c_str(), 0, x.c_str(), y.c_str(), s);
             }
             return ScriptResult::Continue;
         }},
        {"if", 1, false,
         [](E& e, const Call& c) {
             e.pushIf(c.ifStack, &E::evalCondition, c.joined);
             return ScriptResult::Continue;
         }},
        {"orif", 1, false,
         [](E& e, const Call& c) {
             e.pushIf(c.ifStack, &E::evalOrList, c.joined);
             return ScriptResult::Continue;
         }},
        {"pushKey", 0, false,
         [](E&, const Call&) { return tell(g_outerInterface, &OuterInterface::waitKey, ScriptResult::Wait); }},
        {"playSound", 1, false,
         [](E&, const Call& c) {
             std::string file = required(c, "file");
             if (g_outerMusic != nullptr) g_outerMusic->playSe(file.c_str());
             return ScriptResult::Continue;
         }},
        {"playMusic", 1, false,
         [](E&, const Call& c) {
             std::string file = required(c, "file");
             if (g_outerMusic != nullptr) g_outerMusic->playBgm(file.c_str());
             return ScriptResult::Continue;
         }},
        {"playVoice", 2, false,
         [](E&, const Call& c) {
             // Two arguments are needed for the word to be taken, but only chara is fetched as
             // required.
             std::string chara = required(c, "chara");
             std::string file = optional(c, "file");
             if (g_outerMusic != nullptr) g_outerMusic->playVoice(chara.c_str(), file.c_str());
             return ScriptResult::Continue;
         }},
        {"quit", 0, false, [](E&, const Call&) { return tell(g_outerInterface, &OuterInterface::quit); }},
        {"select", 1, false,
         [](E&, const Call& c) {
             // The arguments are handed over unparsed, as each one is a whole choice with its
             // label.
             if (g_outerInterface != nullptr) g_outerInterface->select(c.args);
             return ScriptResult::Wait;
         }},
        {"setValue", 1, false,
         [](E& e, const Call& c) {
             // The assignment is parsed from the joined text, not from single arguments; if it is
             // refused, the whole command appears in the error message.
             if (!e.setValue(c.joined)) scriptFatal("setValue error:%s", c.command.c_str());
             return ScriptResult::Continue;
         }},
        {"script", 1, false,
         [](E& e, const Call& c) {
             // Only notes the file name. The current script is not stopped here, and while scene
             // changes are disabled the command does nothing.
             if (e.sceneChangeEnabled_) e.pendingScript_ = required(c, "file");
             return ScriptResult::Continue;
         }},
        {"stopMusic", 0, false, [](E&, const Call&) { return tell(g_outerMusic, &OuterMusic::stopBgm); }},
        {"stopSound", 0, false, [](E&, const Call&) { return tell(g_outerMusic, &OuterMusic::stopSe); }},
        {"stopVoice", 0, false, [](E&, const Call&) { return tell(g_outerMusic, &OuterMusic::stopVoice); }},
        {"startKutipaku", 0, false,
         [](E& e, const Call& c) {
             // The table accepts this word without arguments, so a missing chara is left to getArg
             // and does not fall through to the game's handler.
             std::string chara = required(c, "chara");
             if (e.pictures_ != nullptr) e.pictures_->startKutipaku(chara.c_str());
             return ScriptResult::Continue;
         }},
        {"setMenuEnable", 0, false,
         [](E&, const Call& c) {
             std::string flag = required(c, "flag");
             // Only the exact text "false" disables the menu; "0" enables it, unlike the flag of
             // "dispKao".
             if (g_outerInterface != nullptr) g_outerInterface->setMenuEnable(flag != "false");
             return ScriptResult::Continue;
         }},
        {"trans", 4, false,
         [](E&, const Call& c) {
             std::string type = required(c, "type");
             std::string src = optional(c, "src");
             // A transition that names no source uses the literal name "src".
             if (src.empty()) src = "src";
             std::string next = optional(c, "next");
             std::string speed = optional(c, "speed");
             std::string flag = optional(c, "flag");
             // An empty speed becomes 0 through atoi. The flag is on unless its text is exactly
             // "false", so leaving it out turns it on.
             if (g_outerImage != nullptr)
                 g_outerImage->startTransition(type.c_str(), src.c_str(), next.c_str(), std::atoi(speed.c_str()),
                                               flag != "false");
             return ScriptResult::Continue;
         }},
    };
    return words;
}

std::optional<ScriptResult> ScriptEngine::execBuiltin(const std::string& word, const BuiltinCall& call) {
    const std::vector<BuiltinWord>& words = builtinWords();
    auto taken = std::find_if(words.begin(), words.end(), [&](const BuiltinWord& entry) {
        // The comparison is case-sensitive, and both limits belong to the match: "trans" with
        // three arguments is refused because 3 is below 4, and "elseif" is refused while no block
        // is open.
        return word == entry.word && call.args.size() >= entry.minArgs && (!entry.needsOpenIf || !call.ifStack.empty());
    });
    // An empty optional means that no entry took the word, which the caller can tell apart from a
    // command that ran and returned Continue.
    if (taken == words.end()) return std::nullopt;
    return taken->run(*this, call);
}
