#pragma once
// The scripts' sound over the sound channels; outside battle always.

#include "script/OuterMusic.h"

class MusicLib;

class ImpleMusic : public OuterMusic {
public:
    explicit ImpleMusic(MusicLib& music) : m_music(music) {}
    void playBgm(const char* file) override;
    void playSe(const char* file) override;
    void playVoice(const char* chara, const char* file) override;
    void stopBgm() override;
    void stopSe() override;
    void stopVoice() override;

private:
    MusicLib& m_music;
};
