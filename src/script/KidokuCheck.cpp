/*
 * Tells whether a script line was shown before, by turning the script name into a number and
 * comparing the line with the mark stored under it. The name table has to be loaded first, since
 * until then each name gives 0.
 */
#include "script/KidokuCheck.h"

#include <algorithm>
#include <cstdlib>

#include "core/BinProperty.h"
#include "core/Globals.h"
#include "script/OuterFile.h"
#include "script/ScriptErrors.h"
#include "script/ScriptText.h"

void KidokuCheck::readFileNoText() {
    fileNo_.clear();
    std::string text;
    if (g_outerFile == nullptr || !g_outerFile->readDataFile("readfileno.txt", text))
        scriptFatal("KidokuCheck::readFileNoText error:%s", "readfileno.txt");
    // A text read in text mode ends with its NUL; nothing after it counts.
    text.resize(std::min(text.size(), text.find('\0')));
    for (const std::string& line : splitAtAnyOf(text, "\n")) {
        std::vector<std::string> pieces = splitAtAnyOf(line, "\t");
        // Blank or malformed lines are skipped.
        if (pieces.size() != 2) continue;
        // emplace keeps the first number when a name is repeated.
        fileNo_.emplace(pieces[0], std::atoi(pieces[1].c_str()));
    }
}

int KidokuCheck::getFileNo(const char* script) const {
    if (script == nullptr) return 0;
    auto found = fileNo_.find(script);
    return found != fileNo_.end() ? found->second : 0;
}

bool KidokuCheck::markRead(const char* script, int lineNo) {
    if (g_sysData == nullptr) return false;
    const int key = kReadMarkBase + getFileNo(script);
    const int stored = g_sysData->getInt(key, 0);
    if (stored < lineNo) g_sysData->setInt(key, lineNo);
    return lineNo <= stored;
}
