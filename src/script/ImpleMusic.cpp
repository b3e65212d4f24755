/*
 * Maps script sound requests to named channels of the sound library.
 */
#include "script/ImpleMusic.h"

#include <string>

#include "sound/MusicLib.h"

void ImpleMusic::playBgm(const char* file) { m_music.play("bgm", file, 0, false); }
void ImpleMusic::playSe(const char* file) { m_music.play("se", file, 0, false); }
// Each character has a separate channel: id "01" plays on "v01". chara must not be null.
void ImpleMusic::playVoice(const char* chara, const char* file) {
    m_music.play(std::string("v") + chara, file, 0, false);
}
void ImpleMusic::stopBgm() { m_music.stop("bgm"); }
void ImpleMusic::stopSe() { m_music.stop("se"); }
void ImpleMusic::stopVoice() { m_music.stop("v"); }
