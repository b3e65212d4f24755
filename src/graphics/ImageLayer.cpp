/*
 * Keeps numbered image planes that share textures by file name, draws the visible ones and carries
 * them through device resets and save data. Adding a plane loads its texture or raises the
 * reference count of one already loaded, and removing the last user releases it. A plane starts
 * hidden; setVisible enters it in m_visible, whose order is the drawing order. Plane objects come
 * from a pool and go back on removal, so they must leave m_visible first. Loading a save gives
 * planes fresh numbers and translates the links to match, while a reset keeps the old numbers.
 */
#include "graphics/ImageLayer.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/BinaryReader.h"
#include "core/BinaryWriter.h"
#include "core/ConfigKeys.h"
#include "core/FileManager.h"
#include "core/Globals.h"
#include "core/Logger.h"
#include "core/Message.h"
#include "core/PathUtil.h"
#include "core/TextProperty.h"
#include "graphics/DirectGraphic.h"

ImageLayer* g_imageLayer = nullptr;

namespace {

// The tests run in a fixed order, so with several format bits set the first match decides; with
// none the image is 32-bit with alpha.
gfx::Format formatOf(int flags) {
    if (flags & IMAGE_FORMAT_A1R5G5B5) return gfx::FMT_A1R5G5B5;
    if (flags & IMAGE_FORMAT_R5G6B5) return gfx::FMT_R5G6B5;
    if (flags & IMAGE_FORMAT_A4R4G4B4) return gfx::FMT_A4R4G4B4;
    return gfx::FMT_A8R8G8B8;
}

void writeString(const std::string& s, std::vector<char>& out) {
    // The terminating zero is written too, since the name has no length in front of it.
    out.insert(out.end(), s.c_str(), s.c_str() + s.size() + 1);
}

}  // namespace

// The first matching bit decides the folder category, so battle wins over mapimage and sprite.
const char* ImageLayer::categoryOf(int flags) {
    if (flags & IMAGE_CATEGORY_BATTLE) return "battle";
    if (flags & IMAGE_CATEGORY_MAPIMAGE) return "mapimage";
    if (flags & IMAGE_CATEGORY_SPRITE) return "sprite";
    return "image";
}

ImageLayer::ImageLayer(DirectGraphic& graphic) : m_graphic(graphic), m_pool(kPoolSize) {
    // Without a configuration the log object still exists but is created as not enabled, so other
    // code can use m_log without a null check.
    const bool enabled = g_config && g_config->getInt(cfg::logImage) != 0;
    m_log = std::make_unique<Logger>(joinPath(g_mainLog.getDirectory(), "image.log"), enabled, 2048);
}

ImageLayer::~ImageLayer() {
    g_mainLog.writeLine(" ImageLayer::destruct start");
    // Printed before clearing, so the main log shows which planes and reference counts were still
    // held at shutdown.
    print(&g_mainLog);
    clearImage();
    clearSurfaceImage();
    g_mainLog.writeLine(" ImageLayer::destruct end");
}

// Attaches a texture to a plane and resets its drawing state. The plane is written only once the
// image is there, so a failed load returns false with the plane unchanged.
bool ImageLayer::fill(ImagePlane* p, std::string f, int x, int y, ImageListener* loader, int flags) {
    // A dot anywhere in the name counts as an extension. The completed name is the texture key, so
    // "bg" and "bg.png" share one texture.
    if (!f.empty() && f.find('.') == std::string::npos) f += ".png";
    TextureEntry* entry;
    auto it = m_textures.find(f);
    if (it != m_textures.end()) {
        entry = it->second;
        // A texture already loaded is reused whatever flags or loader this call brings; its pixel
        // format stays that of the first load.
        ++entry->refCount;
    } else {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
        if (loader) {
            int n = 0;
            bytes = loader->loadImageData(f, &n);
            // A negative size from the loader becomes 0 and is treated as a failed load.
            size = std::size_t(std::max(n, 0));
        } else {
            g_fileManager.getBinary(categoryOf(flags), f, bytes, size);
        }
        if (!bytes || size == 0) return false;
        entry = m_graphic.loadTexture(f.c_str(), flags, formatOf(flags), std::move(bytes), size);
        entry->refCount = 1;
        m_textures[f] = entry;
    }
    p->x = p->startX = x;
    p->y = p->startY = y;
    p->color = 0xFFFFFFFF;
    p->visible = false;
    p->reload = true;
    p->flags = flags;
    p->loader = loader;
    p->name = f;
    p->texture = entry;
    p->u0 = p->v0 = 0;
    p->scale = 1.0f;
    // The image may fill only part of its texture: 800 x 600 pixels in a 1024 x 1024 texture give
    // u1 = 0.78125 and v1 = 0.5859375. A texture size of 0 gives 0 and avoids the division.
    p->u1 = entry->textureWidth ? float(entry->imageWidth) / float(entry->textureWidth) : 0.0f;
    p->v1 = entry->textureHeight ? float(entry->imageHeight) / float(entry->textureHeight) : 0.0f;
    return true;
}

int ImageLayer::add(int number, const std::string& fileName, int x, int y, ImageListener* loader, int flags) {
    // The old plane goes before the new image is loaded, so when loading fails the number is left
    // without a plane.
    if (ImagePlane* old = findImage(number)) removeImage(old->number);
    ImagePlane* p = m_pool.take();
    if (!fill(p, fileName, x, y, loader, flags)) {
        p->number = -1;
        m_pool.give(p);
        return -1;
    }
    p->number = number;
    Logger::print(m_log.get(), "addImage filename:%s no:%d tex:%p", fileName.c_str(), number,
                  static_cast<void*>(p->texture->texture));
    m_table[number] = p;
    return number;
}

int ImageLayer::addImage(const std::string& fileName, int x, int y, ImageListener* loader, int flags) {
    // The number is used up even when loading fails, and the call then returns -1.
    const int number = m_nextNumber++;
    return add(number, fileName, x, y, loader, flags);
}

int ImageLayer::addImageAs(int number, const std::string& fileName, int x, int y, ImageListener* loader, int flags) {
    // Keeps automatic numbers above every explicit one: after an explicit 12, addImage continues
    // with 13, so it cannot replace that plane.
    if (number >= m_nextNumber) m_nextNumber = number + 1;
    return add(number, fileName, x, y, loader, flags);
}

ImageLayer::ImagePlane* ImageLayer::findImage(int number) const {
    auto it = m_table.find(number);
    return it == m_table.end() ? nullptr : it->second;
}

// For callers that require the plane to exist: an unknown number is reported as a fatal error,
// where findImage just returns null.
ImageLayer::ImagePlane* ImageLayer::getImage(int number) const {
    ImagePlane* p = findImage(number);
    if (!p) g_message.fatal("ImageLayer: no image number %d", number);
    return p;
}

TextureEntry* ImageLayer::findTextureByName(const std::string& name) const {
    auto it = m_textures.find(name);
    return it == m_textures.end() ? nullptr : it->second;
}

void ImageLayer::hide(ImagePlane* p) {
    auto it = std::find(m_visible.begin(), m_visible.end(), p);
    if (it != m_visible.end()) m_visible.erase(it);
    p->visible = false;
}

void ImageLayer::setVisible(int number, bool visible) {
    ImagePlane* p = findImage(number);
    // Leaving when nothing changes keeps a plane from entering m_visible twice. An unknown number,
    // such as the -1 of a failed add, is ignored.
    if (!p || p->visible == visible) return;
    if (visible) {
        p->visible = true;
        // A plane that is shown goes to the end of the list, so hiding and showing it again brings
        // it to the front of its group.
        m_visible.push_back(p);
    } else {
        hide(p);
    }
}

// Returns -1 for an unknown number. With erase false the table entry stays behind, pointing to a
// pooled plane, so the caller must clear the table itself, as clearImage does.
int ImageLayer::removeImage(int number, bool erase) {
    ImagePlane* p = number == -1 ? nullptr : findImage(number);
    if (!p) return -1;
    if (number == m_background) m_background = -1;
    if (p->texture && p->texture->texture) {
        // Only the last plane using the texture releases it. The name is dropped first, so a later
        // add cannot find the released entry, and only if it still leads to this same texture.
        if (--p->texture->refCount <= 0) {
            auto it = m_textures.find(p->name);
            if (it != m_textures.end() && it->second == p->texture) m_textures.erase(it);
            m_graphic.releaseTexture(p->texture->id);
        }
    }
    p->texture = nullptr;
    // The plane has to leave m_visible before the pool takes it back, or drawing would go on using
    // an object that may be handed out again.
    hide(p);
    p->number = -1;
    p->loader = nullptr;
    m_pool.give(p);
    if (erase) m_table.erase(number);
    return 0;
}

void ImageLayer::removeScreenImages() {
    // The background goes whatever its flags are.
    if (m_background != -1) {
        removeImage(m_background);
        m_background = -1;
    }
    // Numbers are collected first because removeImage erases from m_visible, which would
    // invalidate the loop over it.
    std::vector<int> numbers;
    for (ImagePlane* p : m_visible)
        if (p->flags & IMAGE_SCREEN) numbers.push_back(p->number);
    for (int n : numbers) removeImage(n);
}

void ImageLayer::removeVisibleImages() {
    std::vector<int> numbers;
    // Hidden planes are not in m_visible and so survive this call, while the links are dropped for
    // all planes.
    for (ImagePlane* p : m_visible)
        if (!(p->flags & IMAGE_SCREEN)) numbers.push_back(p->number);
    for (int n : numbers) removeImage(n);
    m_links.clear();
}

void ImageLayer::clearImage() {
    g_mainLog.writeLine(" ImageLayer::clearImage start");
    std::vector<int> numbers;
    for (const auto& [n, p] : m_table) numbers.push_back(n);
    // The table is left alone during the loop and emptied in one step below.
    for (int n : numbers) removeImage(n, false);
    m_visible.clear();
    m_table.clear();
    m_pool.refill(m_pool.getCapacity());
    // Numbering starts again, so a plane number kept from before this call can later mean a
    // different image.
    m_nextNumber = 1;
    m_textures.clear();
    m_background = -1;
    m_links.clear();
    g_mainLog.writeLine(" ImageLayer::clearImage end");
}

void ImageLayer::clearSurfaceImage() {
    g_mainLog.writeLine(" ImageLayer::clearSurfaceImage start");
    g_mainLog.writeLine(" ImageLayer::clearSurfaceImage end");
}

// Gives the rearmost visible screen plane whose texture height is not 512, or -1 when there is
// none.
int ImageLayer::findScreenImage() const {
    for (ImagePlane* p : m_visible)
        if ((p->flags & IMAGE_SCREEN) && p->texture && p->texture->textureHeight != 512) return p->number;
    return -1;
}

void ImageLayer::drawImages() {
    DirectGraphic* g = &m_graphic;
    // Two passes put every screen plane behind all the others, whatever order they were shown in;
    // within a pass, later entries cover earlier ones. Only screen planes are drawn with their
    // scale.
    for (ImagePlane* p : m_visible) {
        if (!(p->flags & IMAGE_SCREEN) || !p->texture) continue;
        g->drawScreenPicture(p->texture, p->x, p->y, p->color, p->scale);
    }
    for (ImagePlane* p : m_visible) {
        if ((p->flags & IMAGE_SCREEN) || !p->texture) continue;
        g->drawTexture(p->texture, p->x, p->y, p->u0, p->v0, p->u1, p->v1, p->color);
    }
}

void ImageLayer::reset() {
    m_log->writeLine("*** ImageLayer::reset start");
    // Visible planes first, in drawing order, so the stacking survives; then the
    // hidden ones by number.
    std::vector<ImagePlane*> aside(m_visible.begin(), m_visible.end());
    std::vector<ImagePlane*> hidden;
    for (const auto& [n, p] : m_table)
        if (!p->visible) hidden.push_back(p);
    std::sort(hidden.begin(), hidden.end(), [](ImagePlane* a, ImagePlane* b) { return a->number < b->number; });
    aside.insert(aside.end(), hidden.begin(), hidden.end());
    // The old planes are now held only by the local list, so pool and tables can start afresh.
    // They are not given back to the pool but deleted at the end of the loop.
    m_pool.refill(m_pool.getCapacity());
    m_table.clear();
    m_visible.clear();
    m_textures.clear();  // the device has released every texture
    // addImageAs raises this above each restored number, so new images do not collide with them.
    m_nextNumber = 1;
    for (ImagePlane* old : aside) {
        Logger::print(m_log.get(), "reload filename:%s no:%d reload:%d", old->name.c_str(), old->number,
                      old->reload ? 1 : 0);
        if (old->reload) {
            // The first plane of a name loads the texture again and later ones share it. A plane
            // whose reload flag is off is dropped.
            const int n = addImageAs(old->number, old->name, old->x, old->y, old->loader, old->flags);
            if (n == -1) {
                Logger::print(m_log.get(), "* reset addImage error filename:%s no:%d", old->name.c_str(), old->number);
            } else {
                // The old visible flag is still set although m_visible was emptied. Re-showing in
                // list order rebuilds the stacking; colour and scale follow because fill has reset
                // them.
                setVisible(n, old->visible);
                m_table[n]->color = old->color;
                m_table[n]->scale = old->scale;
            }
        }
        delete old;
    }
    print(m_log.get());
    m_log->writeLine("*** ImageLayer::reset end");
}

// Writes only visible planes, from back to front, so the saved visible field is the constant 1.
// Colour and scale are not saved. A plane named "bg.png" takes 5 * 4 + 7 = 27 bytes.
int ImageLayer::saveData(std::vector<char>& out, Logger* log) {
    if (log) log->writeLine("ImageLayer saveData start");
    writeInt32(int(m_visible.size()), out);
    for (ImagePlane* p : m_visible) {
        writeInt32(p->number, out);
        writeInt32(p->x, out);
        writeInt32(p->y, out);
        writeInt32(p->flags, out);
        writeInt32(1, out);
        writeString(p->name, out);
    }
    writeInt32(m_background, out);
    writeInt32(int(m_links.size()), out);
    for (const auto& [imNo, number] : m_links) {
        writeInt32(imNo, out);
        writeInt32(number, out);
    }
    if (log) log->writeLine("ImageLayer saveData end");
    return 0;
}

namespace {

// The "image" block read whole before anything changes.
struct SavedPlane {
    int old = 0, x = 0, y = 0, flags = 0, visible = 0;
    std::string name;
};
struct SavedImages {
    std::vector<SavedPlane> planes;
    std::vector<std::pair<int, int>> links;  // image number, old plane number
};

// Checks the whole block without touching the layer. On false, out may hold part of the data and
// must not be used.
bool readImages(BinaryReader& reader, SavedImages& out, Logger* log) {
    // Each plane record takes at least 21 bytes, each link 8: larger counts are
    // damaged data.
    const int count = reader.readInt();
    // Dividing the remaining bytes avoids the overflow that multiplying a damaged count could
    // cause: with 100 bytes left at most 4 planes are accepted.
    if (reader.failed() || count < 0 || count > reader.remaining() / 21) {
        Logger::print(log, "ImageLayer loadData: bad plane count %d", count);
        return false;
    }
    std::set<int> olds;
    for (int i = 0; i < count; ++i) {
        SavedPlane p;
        p.old = reader.readInt();
        p.x = reader.readInt();
        p.y = reader.readInt();
        p.flags = reader.readInt();
        p.visible = reader.readInt();
        const char* name = reader.readString();
        if (reader.failed() || name == nullptr) {
            Logger::print(log, "ImageLayer loadData: plane %d is cut short", i);
            return false;
        }
        // The name is copied into the record before the reader moves on.
        p.name = name;
        olds.insert(p.old);
        out.planes.push_back(std::move(p));
    }
    // The value must still be read, or the link count would be taken from the wrong place.
    reader.readInt();  // the background number is not restored
    const int links = reader.readInt();
    if (reader.failed() || links < 0 || links > reader.remaining() / 8) {
        Logger::print(log, "ImageLayer loadData: bad link count %d", links);
        return false;
    }
    for (int i = 0; i < links; ++i) {
        const int imNo = reader.readInt();
        const int old = reader.readInt();
        // A link has to name a plane from this same block, so the lookup in loadData finds an
        // entry for each one.
        if (reader.failed() || olds.count(old) == 0) {
            Logger::print(log, "ImageLayer::loadData error imNo:%d imageNo:%d", imNo, old);
            return false;
        }
        out.links.emplace_back(imNo, old);
    }
    return true;
}

}  // namespace

// Runs the same parse as loadData and throws the result away; the reader's position still moves
// forward.
bool ImageLayer::checkData(BinaryReader& reader, int, Logger* log) {
    SavedImages saved;
    return readImages(reader, saved, log);
}

int ImageLayer::loadData(BinaryReader& reader, int, Logger* log) {
    SavedImages saved;
    // Nothing is removed until the whole block has parsed, so damaged data returns -1 and leaves
    // the current images in place.
    if (!readImages(reader, saved, log)) return -1;
    removeVisibleImages();
    removeScreenImages();
    std::map<int, int> renumbered;
    for (const SavedPlane& p : saved.planes) {
        // Hidden planes stayed, so the old numbers may be taken and new ones are given. The images
        // come from files, without a listener. A failed load records -1, which its links then
        // carry.
        const int n = addImage(p.name, p.x, p.y, nullptr, p.flags);
        setVisible(n, p.visible != 0);
        renumbered[p.old] = n;
    }
    // If saved plane 7 came back as 3, a link from image number 2 to 7 is stored as 2 to 3.
    for (const auto& [imNo, old] : saved.links) m_links[imNo] = renumbered[old];
    return 0;
}

void ImageLayer::print(Logger* log) {
    Logger::print(log, "### ImageLayer print start ###");
    Logger::print(log, "# image size:%d", int(m_table.size()));
    std::vector<ImagePlane*> planes;
    for (const auto& [n, p] : m_table) planes.push_back(p);
    // Sorted by number so the listing does not depend on the table's own order.
    std::sort(planes.begin(), planes.end(), [](ImagePlane* a, ImagePlane* b) { return a->number < b->number; });
    for (ImagePlane* p : planes)
        Logger::print(log, "no:%d filename:%s x:%d y:%d tex:%p refCount:%d", p->number, p->name.c_str(), p->x, p->y,
                      p->texture ? static_cast<void*>(p->texture->texture) : nullptr,
                      p->texture ? p->texture->refCount : 0);
    Logger::print(log, "# image end");
    Logger::print(log, "# surface size:%d", 0);
    Logger::print(log, "# surface end");
    Logger::print(log, "# pool size:%d pos:%d", kPoolSize, m_pool.getTop());
    Logger::print(log, "### ImageLayer print end ###");
}

// Here and in the two getters below, -1 means no image and gives an empty result; any other
// unknown number is a fatal error.
int ImageLayer::getImageWidth(int number) const {
    return number == -1 ? 0 : int(getImage(number)->texture->imageWidth);
}

int ImageLayer::getImageHeight(int number) const {
    return number == -1 ? 0 : int(getImage(number)->texture->imageHeight);
}

TextureEntry* ImageLayer::getImageTexture(int number) const {
    return number == -1 ? nullptr : getImage(number)->texture;
}

// Draws the plane at its own position and colour whether or not it is visible. There is no
// exception for -1 in the drawing calls, so it is fatal like any unknown number.
void ImageLayer::drawImage(int number) const {
    const ImagePlane* p = getImage(number);
    m_graphic.drawTexture(p->texture, p->x, p->y, p->u0, p->v0, p->u1, p->v1, p->color);
}

void ImageLayer::drawImageAt(int number, int x, int y) const {
    const ImagePlane* p = getImage(number);
    m_graphic.drawTexture(p->texture, x, y, p->u0, p->v0, p->u1, p->v1, p->color);
}

void ImageLayer::drawImageAtColor(int number, int x, int y, uint32_t color) const {
    const ImagePlane* p = getImage(number);
    m_graphic.drawTexture(p->texture, x, y, p->u0, p->v0, p->u1, p->v1, color);
}

void ImageLayer::drawImageStretched(int number, int x, int y, int width, int height) const {
    const ImagePlane* p = getImage(number);
    // The source starts at the texture's origin, not at the plane's u0 and v0, and its part up to
    // u1, v1 is scaled to width x height.
    m_graphic.drawTextureRect(p->texture, x, y, p->color, width, height, 0, 0, p->u1, p->v1);
}
