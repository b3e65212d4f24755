#include "core/Globals.h"

TextProperty* g_errorTable = nullptr;
TextProperty* g_infoTable = nullptr;
TextProperty* g_soundTable = nullptr;
Application* g_application = nullptr;
TextProperty* g_config = nullptr;
BinProperty* g_sysData = nullptr;
TextProperty* g_dataIni = nullptr;
MersenneTwister* g_random = nullptr;
FlagValue* g_flagValue = nullptr;
