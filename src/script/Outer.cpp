/*
 * Defines the program-wide pointers through which script code reaches its host. They start as
 * null, so the built-in commands test them before use.
 */
#include "script/OuterDebug.h"
#include "script/OuterFile.h"
#include "script/OuterImage.h"
#include "script/OuterInterface.h"
#include "script/OuterMusic.h"
#include "script/OuterSystem.h"
#include "script/OuterValue.h"

OuterInterface* g_outerInterface = nullptr;
OuterImage* g_outerImage = nullptr;
OuterMusic* g_outerMusic = nullptr;
OuterValue* g_outerValue = nullptr;
OuterFile* g_outerFile = nullptr;
OuterSystem* g_outerSystem = nullptr;
OuterDebug* g_outerDebug = nullptr;
