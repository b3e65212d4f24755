#pragma once
// What the interpreter needs of the standing-picture manager: the operations of
// the picture commands and the face of a speaker that names one.

#include <string>

class ScriptPictures {
public:
    virtual ~ScriptPictures() = default;
    // type 0 for the command im, 1 for fim; scale 1.0 is unscaled.
    virtual void addIm(const char* chara, const char* face, int type, const char* xText, const char* yText,
                       float scale) = 0;
    virtual void chgIm(const char* chara, const char* face) = 0;
    virtual void delIm(const char* chara) = 0;
    virtual void clearIm() = 0;
    virtual void startKutipaku(const char* chara) = 0;
    // The face shown for a line whose speaker (chara) names face.
    virtual std::string getSpeakerFace(const char* chara, const char* face) = 0;
};
