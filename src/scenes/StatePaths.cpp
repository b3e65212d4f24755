/*
 * Builds paths under "savedata", asking the application on each call whether the user or the
 * program folder applies, and using a relative path when there is no application.
 */
#include "scenes/StatePaths.h"

#include "core/Application.h"
#include "core/Globals.h"
#include "core/PathUtil.h"

std::string saveFolderFile(const std::string& file) {
    if (g_application == nullptr) return joinPath("savedata", file);
    if (g_application->isUserMode()) return g_application->getUserPath("savedata", file);
    return g_application->getAppPath(joinPath("savedata", file));
}

std::string saveFolderPath() { return saveFolderFile(""); }

bool hasSaveFile(const std::string& folder) { return !findFiles(folder, "save*.dat", false).empty(); }
