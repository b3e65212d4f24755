/*
 * Ties a packer to the buttons, images and groups placed on it, passes mouse input to the buttons
 * and removes everything in the right order. Mouse input reaches the entries of buttons; those in
 * buttonGroups are not updated here.
 */
#include "gui/TexturePackerGUI.h"

#include "input/InputDevice.h"
#include "input/KeyBinding.h"

TexturePackerGUI::TexturePackerGUI(const GuiContext& gui, const std::string& picture, const std::string& sheet)
    : m_gui(gui), m_packer(std::make_unique<TexturePacker>(gui.graphic, gui.images, picture, sheet)) {}

// The buttons must go while m_packer is still alive, since their destructors remove sprites from
// it; members are destroyed only after this body.
TexturePackerGUI::~TexturePackerGUI() {
    for (TexturePackerButton* b : buttons) delete b;
    buttons.clear();
    clearGroups();
    deleteButtonGroups();
    clearImages();
}

void TexturePackerGUI::update() {
    const InputDevice& in = m_gui.input;
    // A click counts when the left button is let go, not when it goes down.
    const bool clicked = in.mouseLeft == BUTTON_RELEASED;
    for (TexturePackerButton* b : buttons)
        if (b->enabled) b->update(in.mouseX, in.mouseY, clicked);
}

int TexturePackerGUI::addImage(const std::string& name, int x, int y) {
    StaticImage image;
    image.x = x;
    image.y = y;
    // A name missing from the sheet gives instance 0 and size 0 x 0, yet the image still gets an
    // id.
    image.instanceId = m_packer->addSprite(name, float(x), float(y), 0xFFFFFFFF);
    image.width = int(m_packer->getSpriteWidth(image.instanceId));
    image.height = int(m_packer->getSpriteHeight(image.instanceId));
    const int id = m_nextImage++;
    m_images[id] = image;
    return id;
}

void TexturePackerGUI::removeImage(int imageId) {
    auto it = m_images.find(imageId);
    if (it == m_images.end() || it->second.instanceId == 0) return;
    m_packer->removeSprite(it->second.instanceId);
    it->second.instanceId = 0;  // the image id stays known until the images are cleared
}

void TexturePackerGUI::clearImages() {
    for (auto& [id, image] : m_images)
        if (image.instanceId != 0) m_packer->removeSprite(image.instanceId);
    m_images.clear();
}

void TexturePackerGUI::clearGroups() {
    for (int g : groups) m_packer->removeGroup(g);
    groups.clear();
}

void TexturePackerGUI::deleteButtonGroups() {
    for (auto& group : buttonGroups)
        for (TexturePackerButton* b : group) delete b;
    buttonGroups.clear();
}
