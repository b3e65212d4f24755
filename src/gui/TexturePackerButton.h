#pragma once
// A button made of one placed sprite of a sheet; its picture follows its state:
// the base name, or the name followed by "_dis", "_push" or "_over". A click
// inside it flips pressed, which its owner reads and clears.
#include <string>

class TexturePacker;

class TexturePackerButton {
public:
    TexturePackerButton(TexturePacker* packer, const std::string& name, int x, int y);
    virtual ~TexturePackerButton();
    TexturePackerButton(const TexturePackerButton&) = delete;
    TexturePackerButton& operator=(const TexturePackerButton&) = delete;

    void update(int mouseX, int mouseY, bool clicked);
    void updateImage();
    // Moves the button (and its sprite, at scale 100).
    void setPosition(int x, int y);
    int getWidth() const;
    int getHeight() const;

    // Read and written by owners, who call updateImage after a change.
    bool pressed = false;
    bool hover = false;
    bool enabled = true;
    std::string baseName;
    std::string currentName;
    TexturePacker* packer;
    int x, y;
    int instanceId = 0;  // 0 when the sheet lacks the sprite
};
