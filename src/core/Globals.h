#pragma once
// Program-wide objects that start-up (init) makes and shut-down (drop) releases.
// Start-up sets these pointers in its fixed order; tests set the ones they need.
// Objects that live from static initialisation to process end are declared
// next to their class instead: g_mainLog (Logger.h), g_message (Message.h),
// g_fileManager (FileManager.h), g_timer (Timer.h). The program-wide objects
// of the higher layers are declared in their own layers: g_directGraphic
// (graphics/DirectGraphic.h), g_imageLayer (graphics/ImageLayer.h), g_musicLib
// (sound/MusicLib.h), g_windowManager (app/WindowManager.h).

class TextProperty;
class BinProperty;
class Application;
class FlagValue;
class MersenneTwister;

extern TextProperty* g_errorTable;  // resource "ERRORFILE"
extern TextProperty* g_infoTable;   // resource "INFOFILE": window and dialog settings
extern TextProperty* g_soundTable;  // resource "SOUNDFILE": the sound-effect table
extern Application* g_application;
extern TextProperty* g_config;     // "config.ini", saved after every accepted change
extern BinProperty* g_sysData;     // "sys.dat"
extern TextProperty* g_dataIni;    // "data.ini" of category "data"
extern MersenneTwister* g_random;  // published by the scene
extern FlagValue* g_flagValue;     // published by the scene
