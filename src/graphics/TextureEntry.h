#pragma once
// One texture owned by DirectGraphic.
#include <cstdint>
#include <string>

#include "platform/gfx/Device.h"

struct TextureEntry {
    gfx::Texture* texture = nullptr;
    uint32_t imageWidth = 0, imageHeight = 0;     // the picture it holds
    int32_t textureWidth = 0, textureHeight = 0;  // the texture's power-of-two size
    // The picture's size as made or read: a script may resize the entry above,
    // but how a full-screen picture is stored stays what it was.
    uint32_t loadedWidth = 0, loadedHeight = 0;
    int32_t id = 0;        // key in the texture table, from 1 upward
    std::string name;      // file name, or empty
    int32_t refCount = 1;  // counted by the image registry
};
