/*
 * Keeps one placed sprite in step with the button's flags. update tests the mouse against the
 * sprite's current size and changes hover and pressed, then updateImage derives the sprite name
 * and swaps the picture if the name differs. The packer is borrowed and must outlive the button,
 * whose destructor calls it.
 */
#include "gui/TexturePackerButton.h"

#include "gui/TexturePacker.h"

TexturePackerButton::TexturePackerButton(TexturePacker* packer_, const std::string& name, int x_, int y_)
    : baseName(name), currentName(name), packer(packer_), x(x_), y(y_) {
    instanceId = packer->addSprite(name, float(x), float(y), 0xFFFFFFFF);
    updateImage();
}

TexturePackerButton::~TexturePackerButton() {
    if (instanceId != 0) packer->removeSprite(instanceId);
}

void TexturePackerButton::updateImage() {
    std::string name = baseName;
    // Disabled wins over pressed, and pressed over hover: a pressed "ok" under the mouse shows
    // "ok_push".
    if (!enabled) name += "_dis";
    else if (pressed) name += "_push";
    else if (hover) name += "_over";
    if (name == currentName) return;
    currentName = name;
    // A sheet without the state's sprite keeps the previous picture.
    if (instanceId != 0) packer->changeSprite(instanceId, name);
}

void TexturePackerButton::setPosition(int x_, int y_) {
    x = x_;
    y = y_;
    if (instanceId != 0) packer->setSpritePosition(instanceId, float(x), float(y), 100);
}

int TexturePackerButton::getWidth() const { return int(packer->getSpriteWidth(instanceId)); }
int TexturePackerButton::getHeight() const { return int(packer->getSpriteHeight(instanceId)); }

void TexturePackerButton::update(int mouseX, int mouseY, bool clicked) {
    if (!enabled) return;
    // Both edges count: x = 100 with width 50 accepts 100 to 150.
    const bool inside = mouseX >= x && mouseX <= x + getWidth() && mouseY >= y && mouseY <= y + getHeight();
    if (!inside) {
        if (hover) {
            hover = false;
            updateImage();
        }
        return;
    }
    const bool began = !hover;
    hover = true;
    if (clicked) {
        pressed = !pressed;
        updateImage();
    } else if (began) {
        updateImage();
    }
}
