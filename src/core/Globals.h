#pragma once
// Program-wide objects that start-up (init) makes and shut-down (drop) releases.
// Start-up sets these pointers in its fixed order; tests set the ones they need.
// Objects that live from static initialisation to process end are declared
// next to their class instead: g_mainLog (Logger.h), g_message (Message.h),
// g_fileManager (FileManager.h), g_timer (Timer.h).

class TextProperty;
class BinProperty;
class Application;
class FlagValue;
class MersenneTwister;
class WindowManager;
class DirectGraphic;
class ImageLayer;
class MusicLib;

extern TextProperty* g_errorTable;  // resource "ERRORFILE"
extern TextProperty* g_infoTable;   // resource "INFOFILE": window and dialog settings
extern TextProperty* g_soundTable;  // resource "SOUNDFILE": the sound-effect table
extern Application* g_application;
extern TextProperty* g_config;   // "config.ini", saved after every accepted change
extern BinProperty* g_sysData;   // "sys.dat"
extern TextProperty* g_dataIni;  // "data.ini" of category "data"
extern WindowManager* g_windowManager;
extern DirectGraphic* g_directGraphic;
extern ImageLayer* g_imageLayer;   // published by the scene
extern MusicLib* g_musicLib;       // published by the scene
extern MersenneTwister* g_random;  // published by the scene
extern FlagValue* g_flagValue;     // published by the scene
