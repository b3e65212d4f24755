#pragma once
// The registry of pictures shown on screen: numbered image planes with a
// position, a colour, flags, a file name and a texture shared by name with a
// reference count. The visible planes form the drawing order. Planes are reloaded
// after a device reset and saved in the "image" block of a save file.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/DebugPrint.h"
#include "core/SaveBase.h"

class BinaryReader;
class DirectGraphic;
class Logger;
struct TextureEntry;

// Gives the bytes of a picture in place of the file manager (save thumbnails).
class ImageListener {
public:
    virtual ~ImageListener() = default;
    // The picture's bytes (size in *size), or null when there are none.
    virtual std::unique_ptr<char[]> loadImageData(const std::string& fileName, int* size) = 0;
};

// Bits of an image's flags.
enum ImageFlag : int {
    IMAGE_WHOLE_FILE_LOADER = 0x2,  // texture made at the file's own power-of-two size
    IMAGE_FORMAT_A4R4G4B4 = 0x100,
    IMAGE_SCREEN = 0x200,  // a packed full-screen picture, drawn before the others
    IMAGE_CATEGORY_BATTLE = 0x400,
    IMAGE_CATEGORY_MAPIMAGE = 0x800,
    IMAGE_FORMAT_R5G6B5 = 0x1000,
    IMAGE_FORMAT_A1R5G5B5 = 0x2000,
    IMAGE_CATEGORY_SPRITE = 0x8000,
};

// Free objects made in advance so that taking and giving back does not allocate.
template <class T>
class ObjectPool {
public:
    explicit ObjectPool(int capacity) { refill(capacity); }
    virtual ~ObjectPool() { clearFree(); }
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    T* take() {
        if (m_top == 0) return new T;
        return m_free[--m_top];
    }
    void give(T* object) {
        if (m_top == m_capacity) {
            m_capacity = m_capacity == 0 ? 1 : m_capacity * 2;
            m_free.resize(std::size_t(m_capacity), nullptr);
        }
        m_free[std::size_t(m_top++)] = object;
    }
    // Deletes the free objects and makes capacity new ones.
    void refill(int capacity) {
        clearFree();
        m_capacity = capacity;
        m_free.assign(std::size_t(capacity), nullptr);
        for (int i = 0; i < capacity; ++i) m_free[std::size_t(i)] = new T;
        m_top = capacity;
    }
    int getCapacity() const { return m_capacity; }
    int getTop() const { return m_top; }

private:
    void clearFree() {
        for (int i = 0; i < m_top; ++i) delete m_free[std::size_t(i)];
        m_top = 0;
    }
    std::vector<T*> m_free;
    int m_capacity = 0;
    int m_top = 0;
};

class ImageLayer : public SaveBase, public DebugPrintListener {
public:
    static constexpr int kPoolSize = 500;

    struct ImagePlane {
        int number = -1;  // -1 while the plane lies in the pool
        int x = 0, y = 0;
        int startX = 0, startY = 0;
        uint32_t color = 0xFFFFFFFF;
        int flags = 0;
        bool reload = false;
        std::string name;
        bool visible = false;
        ImageListener* loader = nullptr;
        TextureEntry* texture = nullptr;
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        float scale = 1.0f;  // a screen plane's drawn size against the screen it was packed for
    };

    explicit ImageLayer(DirectGraphic& graphic);
    ~ImageLayer() override;
    ImageLayer(const ImageLayer&) = delete;
    ImageLayer& operator=(const ImageLayer&) = delete;

    int addImage(const std::string& fileName, int x, int y, ImageListener* loader, int flags);
    int addImageAs(int number, const std::string& fileName, int x, int y, ImageListener* loader, int flags);
    void setVisible(int number, bool visible);
    int removeImage(int number, bool erase = true);
    void removeScreenImages();
    void removeVisibleImages();
    void clearImage();
    int findScreenImage() const;
    void drawImages();
    void reset();
    // The "image" block of a save file.
    int loadData(BinaryReader& reader, int version, Logger* log) override;
    bool checkData(BinaryReader& reader, int version, Logger* log) override;
    int saveData(std::vector<char>& out, Logger* log);
    void print(Logger* log) override;
    void clearSurfaceImage();

    // The plane of a number; a number the registry does not hold ends the program
    // with a message naming it.
    ImagePlane* getImage(int number) const;
    ImagePlane* findImage(int number) const;  // null when absent
    const std::unordered_map<int, ImagePlane*>& getImageTable() const { return m_table; }
    const std::vector<ImagePlane*>& getVisibleList() const { return m_visible; }
    std::map<int, int>& getLinkTable() { return m_links; }
    int getBackgroundNumber() const { return m_background; }
    void setBackgroundNumber(int number) { m_background = number; }
    int getNextNumber() const { return m_nextNumber; }
    const ObjectPool<ImagePlane>& getPool() const { return m_pool; }
    TextureEntry* findTextureByName(const std::string& name) const;

    int getImageWidth(int number) const;
    int getImageHeight(int number) const;
    TextureEntry* getImageTexture(int number) const;
    void drawImage(int number) const;
    void drawImageAt(int number, int x, int y) const;
    void drawImageAtColor(int number, int x, int y, uint32_t color) const;
    void drawImageStretched(int number, int x, int y, int width, int height) const;

    static const char* categoryOf(int flags);

private:
    bool fill(ImagePlane* plane, std::string fileName, int x, int y, ImageListener* loader, int flags);
    int add(int number, const std::string& fileName, int x, int y, ImageListener* loader, int flags);
    void hide(ImagePlane* plane);

    DirectGraphic& m_graphic;
    std::unique_ptr<Logger> m_log;
    ObjectPool<ImagePlane> m_pool;
    int m_nextNumber = 1;
    int m_background = -1;
    std::map<int, int> m_links;  // script image id -> image number
    std::unordered_map<int, ImagePlane*> m_table;
    std::vector<ImagePlane*> m_visible;
    std::unordered_map<std::string, TextureEntry*> m_textures;
};

// The image registry, published by the scene.
extern ImageLayer* g_imageLayer;
