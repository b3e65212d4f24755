#pragma once
// What the status menu lends to each of its tabs for one opening: the party
// state, the input, the device and picture registry, the shared text renderer,
// the shared sprite sheet with the tab icons, and the digit font.
#include "gui/GuiContext.h"

class FreeTypeTexture;
class Kari;
class SceneBase;
class TexturePackerGUI;

struct StatusContext {
    Kari& kari;
    GuiContext gui;
    SceneBase* scene;
    FreeTypeTexture* text;
    TexturePackerGUI* sheet;
    int digitImage;
};
