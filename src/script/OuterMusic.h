#pragma once
// Sound for scripts: music, effects and the characters' voice channels.

class OuterMusic {
public:
    virtual ~OuterMusic() = default;
    virtual void playBgm(const char* file) = 0;
    virtual void playSe(const char* file) = 0;
    // Plays file on chara's voice channel ("v" followed by the chara id).
    virtual void playVoice(const char* chara, const char* file) = 0;
    virtual void stopBgm() = 0;
    virtual void stopSe() = 0;
    // Stops every channel whose name begins with "v".
    virtual void stopVoice() = 0;
};

extern OuterMusic* g_outerMusic;
