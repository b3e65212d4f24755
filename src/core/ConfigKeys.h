#pragma once
// Every setting the game reads from "config.ini", "env.ini" and "data.ini",
// and the window settings carried in the resource "INFOFILE", each with the
// default its readers use. Read them through the TextProperty overloads:
//     g_config->getInt(cfg::windowFps)
//     g_config->setInt(cfg::windowMode, 0)
// Keys whose default is not a constant carry a comment saying where it comes
// from; their readers pass it with the explicit (section, key, default) call.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

namespace cfg {

// A stored value outside [minValue, maxValue] is read as the nearest bound,
// so that no reader meets a number it cannot compute with. Switches that are
// and choices that readers compare with their values keep the whole range.
struct IntKey {
    const char* section;
    const char* key;
    int defaultValue;
    int minValue = INT_MIN;
    int maxValue = INT_MAX;
};

struct TextKey {
    const char* section;
    const char* key;
    const char* defaultValue;  // may be null: no default
};

// ---- "config.ini" [window]
inline constexpr IntKey windowRestore{"window", "restore", 1};
inline constexpr IntKey windowX{"window", "x", 50, -65536, 65536};
inline constexpr IntKey windowY{"window", "y", 50, -65536, 65536};
inline constexpr IntKey windowMode{"window", "windowMode", 1};
inline constexpr IntKey windowFps{"window", "fps", 30, 0, 1000};
inline constexpr IntKey windowShowFps{"window", "showFPS", 0};
inline constexpr IntKey windowBgStop{"window", "bgstop", 1};
inline constexpr IntKey windowSize{"window", "size", 0};
inline constexpr IntKey windowWidth{"window", "width", 1280, 0, 7680};
inline constexpr IntKey windowHeight{"window", "height", 720, 0, 4320};  // written, never read
inline constexpr IntKey windowVsync{"window", "vsync", 1};
inline constexpr IntKey windowDComposition{"window", "dcomposition", 0};
inline constexpr IntKey windowLarge{"window", "large", 2};
inline constexpr IntKey windowFitMode{"window", "fitMode", 0};
inline constexpr IntKey windowAdapter{"window", "adapter", 0, 0, 63};
inline constexpr IntKey window32BitColor{"window", "32bitColor", 1};
// Default: the display's current width and height.
inline constexpr IntKey windowFullWidth{"window", "fullWidth", 0, 0, 16384};
inline constexpr IntKey windowFullHeight{"window", "fullHeight", 0, 0, 16384};
inline constexpr IntKey windowDrawTexture{"window", "drawtexture", 0};
inline constexpr IntKey windowFilter{"window", "filter", 1};
inline constexpr IntKey windowHal{"window", "hal", 1};
inline constexpr IntKey windowVertex{"window", "vertex", -1};
inline constexpr IntKey windowAntialias{"window", "antialias", 1};

// ---- "config.ini" [text]
inline constexpr IntKey textSpeed{"text", "speed", 1, 0, 3};
inline constexpr IntKey textReadSkip{"text", "readSkip", 0};
inline constexpr IntKey textReadColorChange{"text", "readColorChange", 1};
inline constexpr TextKey textReadColor{"text", "readColor", "0xffffffff"};
inline constexpr IntKey textSubColor{"text", "subColor", 1};
// Default: the option table's row for this key.
inline constexpr IntKey textContinueSkip{"text", "continueSkip", 0};
inline constexpr IntKey textAutoSpeed{"text", "autospeed", 2, 0, 3};
inline constexpr IntKey textWindowAlpha{"text", "windowAlpha", 2};
inline constexpr IntKey textVoiceStop{"text", "voiceStop", 0};
// One key, two readers: the glyph path reads a font file name, the GDI path
// a font face name.
inline constexpr TextKey textFontFile{"text", "font", "msgothic.ttc"};
inline constexpr TextKey textFontFace{"text", "font", "ＭＳ ゴシック"};
inline constexpr IntKey textCache{"text", "cache", 300, 1, 100000};

// ---- "config.ini" [mouse]
inline constexpr IntKey mouseAutoMove{"mouse", "autoMove", 1};
inline constexpr IntKey mouseSwapButton{"mouse", "swapButton", 0};
inline constexpr IntKey mouseSysCursor{"mouse", "sysCursor", 1};

// ---- "config.ini" [music] and [battle]
inline constexpr IntKey musicBgStop{"music", "bgstop", 1};
inline constexpr IntKey musicDevice{"music", "device", 0, 0, 63};
inline constexpr const char* musicSection = "music";
inline constexpr const char* battleSection = "battle";
// Per sound channel (the channel's key from "voice.csv"): "volume_<key>" in
// [music], default the channel's volume from that table; "mute_<key>" in
// [music] (ordinary mute) and in [battle] (battle mute), default 0.
inline constexpr int muteDefault = 0;
inline std::string volumeKey(std::string_view channel) { return "volume_" + std::string(channel); }
inline std::string muteKey(std::string_view channel) { return "mute_" + std::string(channel); }

// ---- "config.ini" [system], [log], [debug], [save], [game]
// Default: cacheSizeDefault() of the available physical memory. A configured
// value is used as it stands.
inline constexpr IntKey systemCacheSize{"system", "cacheSize", 0, 0, 1048576};
inline constexpr int cacheSizeDefault(std::uint64_t availableMiB) {
    return static_cast<int>(std::clamp<std::uint64_t>(availableMiB, 10, 100));
}
inline constexpr IntKey systemProfiler{"system", "profiler", 0};
// MiB an archive entry may unpack to; beyond it the entry counts as damaged.
inline constexpr IntKey systemArchiveEntryLimit{"system", "archiveEntryLimit", 256, 1, 4096};
inline constexpr IntKey logMain{"log", "main", 0};
inline constexpr IntKey logImage{"log", "image", 0};
inline constexpr IntKey debugBase{"debug", "base", 0};
// Not 0: every battle's random numbers start from this seed instead of the clock (replayable battles).
inline constexpr IntKey debugBattleSeed{"debug", "battleSeed", 0};
// Default: the option table's row for this key.
inline constexpr IntKey saveComment{"save", "comment", 0};
inline constexpr IntKey gameDifficulty{"game", "difficulty", 2};
inline constexpr IntKey gameMinimap{"game", "minimap", 2};
inline constexpr IntKey gameKeyAssist{"game", "keyAssist", 1};
inline constexpr IntKey gameHadaka{"game", "hadaka", 0};

// ---- "env.ini" beside the program
// 0: the state lives beside the program; 1: in the user folder.
inline constexpr IntKey envUserDirectory{"user", "directory", 0};

// ---- "data.ini" of category "data"
inline constexpr TextKey dataTitleVoice{"title", "voice", nullptr};

// ---- resource "INFOFILE"
inline constexpr TextKey infoClassName{"window", "className", "KorvenSystem"};
inline constexpr TextKey infoTitle{"window", "title", ""};

}  // namespace cfg
