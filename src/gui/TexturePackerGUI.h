#pragma once
// One sprite sheet with its buttons, static images and sprite groups; feeds the
// buttons with the mouse once a frame.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/GuiContext.h"
#include "gui/TexturePacker.h"
#include "gui/TexturePackerButton.h"

class TexturePackerGUI {
public:
    struct StaticImage {
        int x = 0, y = 0, width = 0, height = 0;
        int instanceId = 0;
    };

    TexturePackerGUI(const GuiContext& gui, const std::string& picture, const std::string& sheet);
    virtual ~TexturePackerGUI();
    TexturePackerGUI(const TexturePackerGUI&) = delete;
    TexturePackerGUI& operator=(const TexturePackerGUI&) = delete;

    void update();
    void draw() { m_packer->draw(); }

    int addImage(const std::string& name, int x, int y);
    void removeImage(int imageId);
    void clearImages();
    void clearGroups();
    void deleteButtonGroups();

    TexturePacker* getPacker() { return m_packer.get(); }
    // Owned: created by the owner on getPacker() and appended here.
    std::vector<TexturePackerButton*> buttons;
    std::vector<int> groups;                                      // group ids of the packer, owned
    std::vector<std::vector<TexturePackerButton*>> buttonGroups;  // owned
    const std::map<int, StaticImage>& getImages() const { return m_images; }

private:
    GuiContext m_gui;
    std::unique_ptr<TexturePacker> m_packer;
    std::map<int, StaticImage> m_images;
    int m_nextImage = 1;
};
