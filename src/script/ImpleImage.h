#pragma once
// The scripts' pictures over the image registry, the drawing device and the
// scene's transition part.

#include <map>
#include <string>

#include "script/OuterImage.h"

class ChangePart;
class DirectGraphic;
class ImageLayer;
struct TextureEntry;

class ImpleImage : public OuterImage {
public:
    ImpleImage(ImageLayer& layer, DirectGraphic& graphic, ChangePart* change);

    int addImageSized(int x, int y, const char* file, int width, int height) override;
    int addImage(int x, int y, const char* file) override;
    void getImageSize(int no, int* width, int* height) override;
    void getPosition(int no, int* x, int* y) override;
    void setPosition(int no, int x, int y) override;
    void setImageSize(int no, int width, int height) override;
    void deleteImage(int no) override;
    void setBgScaled(const char* file, int x, int y, int scale) override;
    void setBg(const char* file) override;
    void deleteBg() override;
    void drawImage(int no, int x, int y, unsigned colour, int width, int height) override;
    void startTransition(const char* type, const char* src, const char* dst, int speed, int flag) override;

private:
    // What a picture file's texture really holds, kept before its entry's sizes
    // are first rewritten. Keyed by file: planes of one file share the entry,
    // and plane numbers are handed out again after the registry is emptied.
    struct Extent {
        int imageWidth, imageHeight, textureWidth, textureHeight;
    };

    void keepExtent(const TextureEntry& entry);
    int addBackground(const char* file);
    void showPlane(int no);

    ImageLayer& m_layer;
    DirectGraphic& m_graphic;
    ChangePart* m_change;
    std::map<std::string, Extent> m_loaded;
};
