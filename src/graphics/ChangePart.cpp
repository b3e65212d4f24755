/*
 * Runs the transition from one picture to the next. A call to init obtains the source and
 * destination pictures and sets their first state, then update advances the progress and draw
 * shows the two for that progress. The pictures are either planes registered in g_imageLayer,
 * named by a handle, or textures copied from a captured frame and owned here. Most effects advance
 * by g_timer, which must be kept updated elsewhere, while the opening effect takes one step per
 * update. At the end the source is let go, and the destination plane stays registered only when it
 * was loaded to be kept.
 */
#include "graphics/ChangePart.h"

#include <cstring>
#include <string>

#include "core/Globals.h"
#include "core/Message.h"
#include "core/Timer.h"
#include "graphics/DirectGraphic.h"
#include "graphics/ImageLayer.h"
#include "graphics/TextureEntry.h"

namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;
// Screen plane (packed full-screen picture), 16-bit R5G6B5.
constexpr int kTransitionFlags = IMAGE_SCREEN | IMAGE_FORMAT_R5G6B5;

// Maps a script word to an effect, to how the destination is drawn and, for slides, to where it
// starts.
struct TypeEntry {
    const char* word;
    int type;
    int destinationKind;
    int startX, startY;
};

// Several words share kSlide and differ only in the start offset: "rslide" enters from x = -1280
// and "uslide" from y = 720, both ending at 0, 0.
const TypeEntry kTypes[] = {
    {"slide", ChangePart::kSlide, ChangeImage::kPlane, -kScreenWidth, -kScreenHeight / 2},
    {"rslide", ChangePart::kSlide, ChangeImage::kPlane, -kScreenWidth, 0},
    {"lslide", ChangePart::kSlide, ChangeImage::kPlane, kScreenWidth, 0},
    {"uslide", ChangePart::kSlide, ChangeImage::kPlane, 0, kScreenHeight},
    {"dslide", ChangePart::kSlide, ChangeImage::kPlane, 0, -kScreenHeight},
    {"small", ChangePart::kSmall, ChangeImage::kScaled, 0, 0},
    {"white", ChangePart::kWhite, ChangeImage::kPlain, 0, 0},
    {"fade", ChangePart::kFade, ChangeImage::kPlane, 0, 0},
    {"open", ChangePart::kOpen, ChangeImage::kPlain, 0, 0},
    {"shake", ChangePart::kShake, ChangeImage::kPlain, 0, 0},
};

const TypeEntry* findType(const char* word) {
    for (const TypeEntry& entry : kTypes) {
        // The match is exact, including case.
        if (std::strcmp(entry.word, word) == 0) return &entry;
    }
    return nullptr;
}

// White with the given opacity, so the picture's own colours are kept: 127 gives 0x7FFFFFFF. Only
// the low eight bits count, so 256 would come out as transparent.
std::uint32_t withAlpha(int alpha) { return (static_cast<std::uint32_t>(alpha & 0xFF) << 24) | 0x00FFFFFF; }

void sizesOf(ChangeImage& image) {
    // -1 is the handle for no picture. Otherwise width and height are the picture's size, and
    // width2 and height2 that of the texture holding it.
    if (image.image == -1 || g_imageLayer == nullptr) {
        image.width = image.height = image.width2 = image.height2 = 0;
        return;
    }
    image.width = g_imageLayer->getImageWidth(image.image);
    image.height = g_imageLayer->getImageHeight(image.image);
    const TextureEntry* texture = g_imageLayer->getImageTexture(image.image);
    image.width2 = texture ? texture->textureWidth : 0;
    image.height2 = texture ? texture->textureHeight : 0;
}

// Makes an independent texture with the same size and format, which the caller must release. Null
// when there is nothing to copy or no device to copy with.
gfx::Texture* copyTexture(DirectGraphic* graphic, gfx::Texture* source) {
    if (source == nullptr || graphic == nullptr) return nullptr;
    const gfx::SurfaceDesc desc = source->getLevelDesc(0);
    gfx::Texture* copy =
        graphic->createDeviceTexture(static_cast<int>(desc.width), static_cast<int>(desc.height), desc.format);
    gfx::Surface* from = nullptr;
    gfx::Surface* to = nullptr;
    if (copy && gfx::succeeded(source->getSurfaceLevel(0, &from)) && gfx::succeeded(copy->getSurfaceLevel(0, &to))) {
        graphic->copySurface(from, to, static_cast<int>(desc.width), static_cast<int>(desc.height));
    }
    // getSurfaceLevel hands out a reference of its own, so both are returned even when only the
    // first call succeeded.
    if (from) from->release();
    if (to) to->release();
    return copy;
}

// A packed full-screen picture drawn at x, y with every side scaled.
void drawPackedScaled(DirectGraphic& graphic, const TextureEntry* entry, float x, float y, float s,
                      std::uint32_t color) {
    if (entry->textureHeight == 512) {
        graphic.drawTexture800x600(entry, static_cast<int>(x), static_cast<int>(y), color, s);
        return;
    }
    // The picture is stored in two pieces: the left 1024 by 720 pixels upright, and the remaining
    // 256 columns turned by a quarter and laid beneath. For the strip, going down the screen
    // lowers u from 720 to 1, and going right raises v from 719 to 975, which is the 256 columns.
    const float t = 1.0f / 1024.0f;
    // Screen rectangle, then the texture coordinates at the top-left, top-right,
    // bottom-left and bottom-right corners (the right strip lies turned).
    const float pieces[2][12] = {
        {x, y, x + 1024 * s, y + 720 * s, 0, 0, 1, 0, 0, 719 * t, 1, 719 * t},
        {x + 1024 * s, y, x + 1280 * s, y + 720 * s, 720 * t, 719 * t, 720 * t, 975 * t, 1 * t, 719 * t, 1 * t,
         975 * t},
    };
    gfx::ScreenVertex v[12];
    int n = 0;
    for (const float* p : pieces) {
        const gfx::ScreenVertex tl{p[0], p[1], 0.0f, 1.0f, color, p[4], p[5]};
        const gfx::ScreenVertex tr{p[2], p[1], 0.0f, 1.0f, color, p[6], p[7]};
        const gfx::ScreenVertex bl{p[0], p[3], 0.0f, 1.0f, color, p[8], p[9]};
        const gfx::ScreenVertex br{p[2], p[3], 0.0f, 1.0f, color, p[10], p[11]};
        // Two triangles per piece sharing the edge from bottom left to top right: six vertices
        // each, twelve in all.
        v[n++] = tl;
        v[n++] = tr;
        v[n++] = bl;
        v[n++] = bl;
        v[n++] = tr;
        v[n++] = br;
    }
    graphic.drawTrianglesTex(v, 4, entry);
}

}  // namespace

// ----- ChangeImage

ChangeImage::ChangeImage(const ChangeImage& other) { copyFrom(other); }

ChangeImage& ChangeImage::operator=(const ChangeImage& other) {
    // Without this, self-assignment would release the texture and then try to copy from it.
    if (this == &other) return *this;
    if (surface) surface->release();
    surface = nullptr;
    copyFrom(other);
    return *this;
}

ChangeImage::~ChangeImage() {
    // Frees only the owned texture. A registered plane is removed by release, which the owner has
    // to call.
    if (surface) surface->release();
}

// The image handle is shared with the other object while the texture is duplicated. The surface
// field is overwritten without being released, so an assignment must free the old one first.
void ChangeImage::copyFrom(const ChangeImage& other) {
    image = other.image;
    x = other.x;
    y = other.y;
    width = other.width;
    height = other.height;
    kind = other.kind;
    width2 = other.width2;
    height2 = other.height2;
    color = other.color;
    keep = other.keep;
    capturedOn = other.capturedOn;
    // Copied on the device taken over just above, so capturedOn has to be set before this line.
    surface = copyTexture(capturedOn, other.surface);
}

void ChangeImage::load(const char* file, int kind_, bool keep_) {
    image = g_imageLayer->addImage(file ? file : "", 0, 0, nullptr, kTransitionFlags);
    // Only a plane that is to outlive the transition is made visible here.
    if (keep_ && image != -1) g_imageLayer->setVisible(image, true);
    kind = kind_;
    keep = keep_;
    x = y = 0;
    sizesOf(*this);
    color = 0xFFFFFFFF;
    if (surface) surface->release();
    surface = nullptr;
}

void ChangeImage::fromScreenImage() {
    kind = kPlane;
    // Not kept, so the release at the end of the transition takes the old screen picture out of
    // the layer.
    keep = false;
    x = y = 0;
    image = g_imageLayer->findScreenImage();
    sizesOf(*this);
}

// Copies the pixels and takes no ownership of the source surface, which the caller still releases.
void ChangeImage::fromSurface(DirectGraphic& graphic, gfx::Surface* source) {
    capturedOn = &graphic;
    kind = kPlain;
    keep = true;
    image = -1;
    x = y = 0;
    if (surface) surface->release();
    surface = nullptr;
    if (source == nullptr) {
        width = height = width2 = height2 = 0;
        return;
    }
    const gfx::SurfaceDesc desc = source->getDesc();
    width2 = static_cast<int>(desc.width);
    height2 = static_cast<int>(desc.height);
    // Here width and height are the rounded-up size and width2 and height2 the true one. Drawing
    // stretches the whole texture over width by height, and the opening effect works out its
    // texture share from height.
    width = DirectGraphic::roundUpPow2(width2);
    height = DirectGraphic::roundUpPow2(height2);
    if (width == 0 || height == 0) return;
    surface = graphic.createDeviceTexture(width2, height2, desc.format);
    if (surface) graphic.copySurfaceToTexture(source, surface);
}

void ChangeImage::release() {
    // A kept plane stays registered and its handle stays valid. Otherwise the handle becomes -1,
    // which makes a second call harmless.
    if (!keep && image != -1 && g_imageLayer) {
        g_imageLayer->removeImage(image, true);
        image = -1;
    }
    if (surface) surface->release();
    surface = nullptr;
}

void ChangeImage::setColor(std::uint32_t c) {
    // Stored here as well as in the plane, because draw writes this field back into the plane on
    // every call.
    color = c;
    if (image != -1 && g_imageLayer) {
        if (ImageLayer::ImagePlane* plane = g_imageLayer->findImage(image)) plane->color = c;
    }
}

void ChangeImage::setPosition(int px, int py) {
    x = px;
    y = py;
    // A registry plane moves with its picture, so a kept plane ends where the
    // transition put it.
    if (kind == kPlane && image != -1 && g_imageLayer) {
        if (ImageLayer::ImagePlane* plane = g_imageLayer->findImage(image)) {
            plane->x = px;
            plane->y = py;
        }
    }
}

void ChangeImage::drawOver(DirectGraphic& graphic) {
    ImageLayer::ImagePlane* plane = image == -1 ? nullptr : g_imageLayer->findImage(image);
    if (plane == nullptr || plane->texture == nullptr) return;
    // Screen pictures may be stored packed, so they need their own drawing routine.
    if (plane->flags & IMAGE_SCREEN) {
        graphic.drawScreenPicture(plane->texture, x, y, color);
    } else {
        g_imageLayer->drawImageAtColor(image, x, y, color);
    }
}

void ChangeImage::draw(DirectGraphic& graphic) {
    if (image == -1) {
        if (surface) graphic.drawTextureQuad(x, y, width, height, surface, color, 0.0f, 0.0f, 1.0f, 1.0f);
        return;
    }
    ImageLayer::ImagePlane* plane = g_imageLayer->findImage(image);
    if (plane == nullptr) return;
    plane->color = color;
    // Plain and scaled pictures are drawn at once. A registry plane is only moved here, and the
    // image layer draws it in its own pass.
    switch (kind) {
        case kPlain:
            drawOver(graphic);
            break;
        case kScaled:
            // A whole-number scale: 4, 3 or 2 while "small" runs, never a fraction.
            drawImageScaled(graphic, image, x, y, static_cast<float>(width / kScreenWidth));
            break;
        default:
            plane->x = x;
            plane->y = y;
            break;
    }
}

void drawImageScaled(DirectGraphic& graphic, int image, int x, int y, float scale) {
    ImageLayer::ImagePlane* plane = g_imageLayer ? g_imageLayer->findImage(image) : nullptr;
    if (plane == nullptr || plane->texture == nullptr) return;
    // A packed picture has to be put together from its pieces, so it cannot be drawn as a single
    // rectangle like the others.
    if ((plane->flags & IMAGE_SCREEN) && DirectGraphic::isPackedPicture(*plane->texture)) {
        drawPackedScaled(graphic, plane->texture, static_cast<float>(x), static_cast<float>(y), scale, plane->color);
        return;
    }
    const int width = static_cast<int>(plane->texture->imageWidth * scale);
    const int height = static_cast<int>(plane->texture->imageHeight * scale);
    graphic.drawTextureRect(plane->texture, x, y, plane->color, width, height, 0.0f, 0.0f, plane->u1, plane->v1);
}

// ----- ChangePart

ChangePart::ChangePart(DirectGraphic& graphic, InputDevice* input) : m_graphic(graphic), m_input(input) {}

ChangePart::~ChangePart() {
    m_source.release();
    m_destination.release();
    m_saved.release();
}

void ChangePart::init(const char* src, const char* dst, const char* type, int value, bool keep) {
    // A transition still running is dropped without its last step, and its pictures are let go
    // before the fields are filled again.
    if (m_active) {
        m_source.release();
        m_destination.release();
    }
    const TypeEntry* entry = findType(type ? type : "");
    if (entry == nullptr) {
        g_message.fatal("ChangePart::init error src:%s dst:%s type:%s", src ? src : "", dst ? dst : "",
                        type ? type : "");
    }
    m_timed = true;
    m_active = true;

    const std::string source = src ? src : "";
    if (source == "capture") {
        gfx::Surface* frame = m_graphic.captureScreenSurface();
        m_source.fromSurface(m_graphic, frame);
        // fromSurface made its own copy, so the captured frame can go at once.
        if (frame) frame->release();
    } else if (source == "src") {
        // Looked up before the destination is loaded, since that is added with the screen flag too
        // and must not be found in place of the old picture.
        m_source.fromScreenImage();
        if (m_source.image == -1) {
            // No picture on the screen (a script that ended cleared it just
            // before the next one began): the last frame stands in, so that
            // nothing behind the story (or a stale frame) shows through.
            gfx::Surface* frame = m_graphic.captureScreenSurface();
            m_source.fromSurface(m_graphic, frame);
            if (frame) frame->release();
        }
    } else if (source == "save") {
        // Copies the texture, so the saved frame stays available for later transitions.
        m_source = m_saved;
    } else {
        m_source.load(src, ChangeImage::kPlain, false);
    }

    m_progress = 0;
    // At least 1, because update divides by it. It is a time in milliseconds for the timed effects
    // and a distance per step for kOpen.
    m_value = value > 0 ? value : 1;
    m_destination.load(dst, entry->destinationKind, keep);
    m_type = entry->type;
    // Sets the state for a draw that comes before the first update. Colour 0 has zero alpha, so
    // the destination starts invisible.
    switch (m_type) {
        case kSlide:
            m_startX = entry->startX;
            m_startY = entry->startY;
            m_destination.setPosition(m_startX, m_startY);
            m_destination.setColor(0);
            break;
        case kSmall:
            m_destination.x = -kScreenWidth;
            m_destination.y = -kScreenHeight;
            m_destination.width = kScreenWidth * 2;
            m_destination.height = kScreenHeight * 2;
            m_destination.setColor(0);
            break;
        case kFade:
        case kOpen:
            m_destination.setColor(0);
            break;
        default:
            break;
    }
    // Taken after the pictures are loaded, and with a fresh clock reading, so that loading time
    // does not count as part of the transition.
    m_startTime = static_cast<std::uint32_t>(g_timer.update());
}

void ChangePart::capture() {
    // Only one frame is saved at a time; a new capture replaces the earlier one.
    m_saved.release();
    gfx::Surface* frame = m_graphic.captureScreenSurface();
    m_saved.fromSurface(m_graphic, frame);
    if (frame) frame->release();
}

// Puts the destination into the state for the current progress. Returns true when the effect has
// advanced itself and update must leave the clock alone, which only kOpen does.
bool ChangePart::apply() {
    const double e = m_progress / 100.0;
    const int p = m_progress;
    switch (m_type) {
        case kSlide: {
            // The fourth power makes the slide start slowly and finish fast. At progress 50 it is
            // 0.0625: a start of -1280 has moved only to -1200 and alpha is 15. At 100 the offset
            // is 0 and alpha 255.
            const double e4 = e * e * e * e;
            m_destination.setPosition(static_cast<int>(m_startX * (1.0 - e4)), static_cast<int>(m_startY * (1.0 - e4)));
            m_destination.setColor(withAlpha(static_cast<int>(e4 * 255)));
            return false;
        }
        case kSmall:
            m_destination.x = 8 * p - kScreenWidth;
            m_destination.y = 6 * p - kScreenHeight;
            // The width falls from 5120 to 2720 over the run, and draw derives its whole-number
            // scale from it: 4 at progress 0, 3 at 50 and 2 at 100.
            m_destination.width = (kScreenWidth - 6 * p) * 4;
            m_destination.height = kScreenHeight * 4 - 18 * p;
            m_destination.setColor(withAlpha(p * 255 / 100));
            return false;
        case kWhite:
            return false;
        case kFade:
            m_destination.setColor(withAlpha(p * 255 / 100));
            return false;
        case kOpen:
            // Here progress is a distance in pixels. The square term makes each step larger than
            // the last, and m_value gets the halves moving from 0.
            m_progress = static_cast<int>(p + p * (p / static_cast<double>(kHalfHeight)) + m_value);
            // This effect ends itself and does not pass through finish. A kept destination keeps
            // its handle through the release, so the colour set afterwards still reaches its plane
            // and makes it opaque.
            if (m_progress > kHalfHeight) {
                m_progress = kHalfHeight;
                m_source.release();
                m_destination.release();
                m_destination.setColor(0xFFFFFFFF);
                m_active = false;
            }
            return true;
        case kShake:
            if (p >= 100) {
                m_destination.setPosition(0, 0);
            } else {
                // The low four bits of the progress choose the jolt: 5 gives -30, -30, then 6
                // gives 30, -30, and 8 gives 0, 30. Bit 1 wins over bit 2, and bit 4 over bit 8.
                const int x = (p & 1) ? -30 : (p & 2) ? 30 : 0;
                const int y = (p & 4) ? -30 : (p & 8) ? 30 : 0;
                m_destination.setPosition(x, y);
            }
            return false;
        default:
            return false;
    }
}

void ChangePart::finish() {
    m_progress = 100;
    // Progress can jump past 100, so the effect is applied once more at exactly 100 to leave the
    // destination in its end position.
    apply();
    m_source.release();
    // Done before the release, while the handle is still valid, so that a kept plane is left fully
    // opaque.
    m_destination.setColor(0xFFFFFFFF);
    m_destination.release();
    m_active = false;
}

// Returns true while a transition runs, including the call that ends it; the next call returns
// false.
bool ChangePart::update() {
    if (!m_active) return false;
    // Applied before the progress advances, so each frame shows the progress reached by the
    // previous update.
    if (apply()) return true;
    const std::uint32_t now = g_timer.getTime();
    if (now < m_startTime + static_cast<std::uint32_t>(m_value)) return true;
    // The time is counted from the start and not from the last update, so the steps grow: with
    // m_value 10, updates at 20 and 40 ms add 2 and then 4, reaching 6.
    m_progress += static_cast<int>((now - m_startTime) / static_cast<std::uint32_t>(m_value));
    if (m_progress >= 100) finish();
    return true;
}

void ChangePart::draw() {
    if (!m_active) return;
    switch (m_type) {
        case kWhite: {
            const int p = m_progress;
            if (p < 50) {
                m_source.draw(m_graphic);
            } else {
                m_destination.draw(m_graphic);
            }
            // The white cover rises to full at progress 50, exactly where the pictures are
            // swapped, and so hides the change. It is back to 127 at 75 and to 0 at 100.
            const int alpha = p < 50 ? p * 255 / 50 : (100 - p) * 255 / 50;
            m_graphic.drawRect(0, 0, kScreenWidth, kScreenHeight, withAlpha(alpha), true);
            break;
        }
        case kOpen:
            if (m_source.surface && m_source.height > 0) {
                const int p = m_progress;
                // The share of the texture height that half a screen takes up: with a height of
                // 1024 it is 360 / 1024, about 0.35.
                const float v = static_cast<float>(kScreenHeight) / m_source.height * 0.5f;
                m_source.color = withAlpha((kHalfHeight - p) * 255 / kHalfHeight);
                // The upper half moves up by p and the lower half down by p, both fading as the
                // gap widens. The lower half begins at v in the texture, where the upper one ends.
                m_graphic.drawTextureQuad(0, -p, m_source.width, kHalfHeight, m_source.surface, m_source.color, 0.0f,
                                          0.0f, 1.0f, v);
                m_graphic.drawTextureQuad(0, kHalfHeight + p, m_source.width, kHalfHeight, m_source.surface,
                                          m_source.color, 0.0f, v, 1.0f, v);
            }
            m_destination.draw(m_graphic);
            break;
        default:
            m_source.draw(m_graphic);
            m_destination.draw(m_graphic);
            // A registry plane is drawn by the layers beneath, under a captured
            // source: it is drawn once more over it.
            if (m_source.surface && m_destination.kind == ChangeImage::kPlane) m_destination.drawOver(m_graphic);
            break;
    }
}
