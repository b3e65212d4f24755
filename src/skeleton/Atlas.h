#pragma once
// The text atlas: pages (one picture each) and the named regions cut from them.
// The atlas reads no files itself; the program creates and releases the page
// textures through an AtlasTextureLoader.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace skel {

struct AtlasPage {
    std::string name;
    int width = 0, height = 0;
    std::string format = "RGBA8888";
    std::string minFilter = "Nearest", magFilter = "Nearest";
    std::string repeat = "none";
    int rendererObject = -1;  // what the texture loader made for the page
    bool loaded = false;      // the loader was asked for its texture
};

struct AtlasRegion {
    std::string name;
    const AtlasPage* page = nullptr;
    int x = 0, y = 0, width = 0, height = 0;  // in the page, unrotated size
    float u = 0, v = 0, u2 = 0, v2 = 0;
    int offsetX = 0, offsetY = 0;  // whitespace stripped from the original, from its bottom-left
    int originalWidth = 0, originalHeight = 0;
    int index = -1;
    bool rotate = false;  // stored a quarter turn counter-clockwise in the page
};

class AtlasTextureLoader {
public:
    virtual ~AtlasTextureLoader() = default;
    // Makes the page's texture from the picture at path; may set the page's
    // rendererObject, width and height.
    virtual void loadPage(AtlasPage& page, const std::string& path) = 0;
    virtual void unloadPage(AtlasPage& page) = 0;
};

class Atlas {
public:
    ~Atlas();
    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;

    // Parses the atlas text. Each page's picture is dir + '/' + page name (no
    // slash for an empty dir or one that ends in a slash), or pictureOverride for
    // every page when it is not empty. Null with error set (naming fileName and
    // the line) when the text is malformed; pages already loaded are released.
    static std::unique_ptr<Atlas> parse(std::string_view text, const std::string& fileName, const std::string& dir,
                                        const std::string& pictureOverride, AtlasTextureLoader* loader,
                                        std::string& error);

    const AtlasRegion* findRegion(const std::string& name) const;
    const std::vector<std::unique_ptr<AtlasPage>>& getPages() const { return m_pages; }
    const std::vector<std::unique_ptr<AtlasRegion>>& getRegions() const { return m_regions; }

private:
    explicit Atlas(AtlasTextureLoader* loader) : m_loader(loader) {}

    AtlasTextureLoader* m_loader;
    std::vector<std::unique_ptr<AtlasPage>> m_pages;
    std::vector<std::unique_ptr<AtlasRegion>> m_regions;
};

}  // namespace skel
