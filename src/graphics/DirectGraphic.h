#pragma once
// The one owner of the graphics device: adapter and formats, the device for the
// game window, the frame (the logical 1280 x 720 screen drawn into a 2048 x 2048
// render target and composed onto the back buffer in the chosen fit mode), device
// loss and resets, the shadowed device states, and the textures, vertex buffers,
// drawing operations, surfaces, thumbnails and screen captures every scene uses.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/TextureEntry.h"
#include "platform/gfx/Device.h"

// What the device needs from the window that shows it. The window manager fills
// these in before DirectGraphic::init; empty ones do nothing (false for isActive).
struct DirectGraphicWindow {
    // The size at which the 1280 x 720 picture is shown on the full screen.
    std::function<void(int width, int height)> setPictureSize;
    // The fit mode changed: recompute the mouse mapping, re-measure the monitor.
    std::function<void()> fitModeChanged;
    // Switches to a window mode (true: windowed) and resets the scene.
    std::function<void(bool windowed)> setWindowMode;
    // The current window mode (true: windowed).
    std::function<bool()> isWindowed;
    // Re-creates the device from scratch after repeated lost presents.
    std::function<void()> restartDirect;
    std::function<bool()> isActive;
};

class D3DFont;

class DirectGraphic {
public:
    static constexpr int kFrameSize = 2048;
    static constexpr int kTextTextureWidth = 1280, kTextTextureHeight = 720;
    static constexpr int kThumbnailWidth = 256;
    static constexpr int kThumbnailHeight = 144;
    static constexpr std::size_t kThumbnailBufferSize = 147456;  // 256 x 144 x 4
    static constexpr int kLostPresentLimit = 20;

    // Over OpenGL (SDL's video subsystem must be started).
    DirectGraphic();
    // Over the given system (tests pass a recording one).
    explicit DirectGraphic(std::unique_ptr<gfx::System> system);
    virtual ~DirectGraphic();

    DirectGraphic(const DirectGraphic&) = delete;
    DirectGraphic& operator=(const DirectGraphic&) = delete;

    void setWindow(const DirectGraphicWindow& window) { m_windowHooks = window; }

    // ----- device and frame
    std::string getDeviceReport();
    bool init(gfx::NativeWindow* window, int width, int height, bool windowed, bool vsync);
    void setupFitMode();
    void initDrawEffect(int large);
    void startDrawTexture();
    void endDrawTexture();
    bool present();
    void countFps();
    bool reset(bool windowed);
    void releaseDefaultPool();
    void recreateDirect3D();
    void release();
    void clear();
    void setViewport(int width, int height);
    gfx::Format chooseBackBufferFormat(int width, int height);
    gfx::Format chooseTextureFormat();
    gfx::Format chooseRenderTargetFormat();

    // ----- states through the shadows
    void setRenderState(gfx::RenderState state, uint32_t value);
    void setSamplerState(uint32_t sampler, gfx::SamplerState type, uint32_t value);
    void setTextureStageState(uint32_t stage, gfx::TextureStageState type, uint32_t value);
    void setTexture(gfx::Texture* texture);
    void restoreRenderState();
    void restoreTextureStageState();
    void restoreSamplerState();

    // ----- textures and buffers
    // Texture side for a picture side: a power of two from 1 (below 128) or from
    // 128 upward, at most 4096; 0 above that.
    static int roundUpPow2(int n);
    // With a name (empty counts) the entry goes into the texture table; with
    // none it is the caller's, released with releaseEntry.
    TextureEntry* createTexture(const char* name, int width, int height, int levels, gfx::Format format, gfx::Pool pool,
                                uint32_t usage);
    gfx::Texture* createDeviceTexture(int width, int height, gfx::Format format);
    // No bytes: read from category "image". None for no name.
    TextureEntry* loadTexture(const char* fileName, int flags, gfx::Format format, std::unique_ptr<char[]> bytes,
                              std::size_t size);
    void releaseTexture(int id);
    void releaseEntry(TextureEntry* entry);  // an entry made without a name
    TextureEntry* findTexture(int id) const;
    int createVertexBuffer(uint32_t length, uint32_t fvf, gfx::VertexBuffer** out, bool dynamic);
    gfx::VertexBuffer* getVertexBuffer(int id);
    void releaseVertexBuffer(int id);
    // The font of that size and antialias flag (0 or 1), made on first use.
    D3DFont* getFont(int size, int antialias);
    // The fonts' shared 1280 x 720 text texture (a lockable A8R8G8B8 texture
    // outside the texture table), made on first use; it belongs to this device
    // and goes with it, so a device made again makes it again.
    TextureEntry* getTextTexture();
    std::size_t getFontCount() const { return m_fonts.size(); }

    // ----- drawing (positions in logical pixels)
    void drawLine(int x1, int y1, int x2, int y2, uint32_t color);
    void drawRect(int x, int y, int width, int height, uint32_t color, bool filled);
    void drawGradientRect(int x, int y, int width, int height, uint32_t topLeft, uint32_t topRight, uint32_t bottomLeft,
                          uint32_t bottomRight);
    void drawTexture(const TextureEntry* entry, int x, int y, float u0, float v0, float u1, float v1, uint32_t color);
    void drawTextureRect(const TextureEntry* entry, int x, int y, uint32_t color, int width, int height, float u,
                         float v, float du, float dv);
    void drawTextureQuad(int x, int y, int width, int height, gfx::Texture* texture, uint32_t color, float u, float v,
                         float du, float dv);
    void drawImage(const TextureEntry* entry, int x, int y, uint32_t color);
    void drawTexture512(const TextureEntry* entry, int x, int y, uint32_t color);
    // A packed screen picture (either packing) at scale times the screen it was made for.
    void drawImageScaled(const TextureEntry* entry, int x, int y, uint32_t color, float scale);
    void drawTexture800x600(const TextureEntry* entry, int x, int y, uint32_t color, float scale);
    // A full-screen picture comes packed (1280 x 720 in a 1024 x 1024 file, 800 x 600
    // in 1024 x 512) or plain at its own size; this draws either kind at scale.
    static bool isPackedPicture(const TextureEntry& entry);
    void drawScreenPicture(const TextureEntry* entry, int x, int y, uint32_t color, float scale = 1.0f);
    void drawTriangles(const gfx::ScreenVertex* vertices, int triangles, gfx::Texture* texture);
    void drawTrianglesTex(const gfx::ScreenVertex* vertices, int triangles, const TextureEntry* entry);
    void drawVertexList(const gfx::Vertex3D* vertices, int count, const TextureEntry* entry, gfx::PrimitiveType type);
    void drawVertexBuffer(int id, int triangles, const TextureEntry* entry);
    // One string through the plain text path: white with an outline of the
    // colour and a shadow, queued on the font for the shared text texture.
    void drawFontText(int x, int y, const char* text, int unused1, int size, uint32_t color, int unused2);

    // ----- surfaces
    gfx::Surface* createSurface(int width, int height, gfx::Format format);
    void clearSurface(gfx::Surface* surface);
    void copySurface(gfx::Surface* source, gfx::Surface* dest, int width, int height);
    void copySurfaceToTexture(gfx::Surface* surface, gfx::Texture* texture);
    gfx::Surface* getBackBufferSurface();
    gfx::Surface* captureScreenSurface();
    void storeScreen();
    void makeThumbnail();
    bool writeScreenImageToFile(const std::string& prefix);

    // ----- what others read and set
    gfx::Device* getDevice() const { return m_device; }
    gfx::System* getSystem() const { return m_system.get(); }
    int getFitMode() const { return m_fitMode; }
    int getFullWidth() const { return m_fullWidth; }
    int getFullHeight() const { return m_fullHeight; }
    int getPictureX() const { return m_pictureX; }
    int getPictureY() const { return m_pictureY; }
    void setPictureY(int y) { m_pictureY = y; }  // edge scrolling in fit mode 2
    float getFps() const { return m_fps; }
    void setCapturePrefix(const std::string& prefix) { m_capturePrefix = prefix; }
    const std::string& getCapturePrefix() const { return m_capturePrefix; }
    gfx::Surface* getStoredScreen() const { return m_storedScreen; }
    const unsigned char* getThumbnail() const { return m_thumbnail.data(); }
    int getThumbnailSize() const { return m_thumbnailSize; }
    TextureEntry* getFrameTarget() const { return m_frameTarget; }
    gfx::Format getBackBufferFormat() const { return m_backBufferFormat; }
    gfx::Format getTextureFormat() const { return m_textureFormat; }
    gfx::Format getRenderTargetFormat() const { return m_renderTargetFormat; }
    gfx::Format getDepthFormat() const { return m_depthFormat; }
    bool isWindowed() const { return m_windowed; }
    bool is32BitColor() const { return m_color32; }
    uint32_t getAdapter() const { return m_adapter; }
    const gfx::PresentParameters& getPresentParameters() const { return m_params; }
    std::size_t getTextureCount() const { return m_textures.size(); }
    std::size_t getVertexBufferCount() const { return m_vertexBuffers.size(); }
    // Consecutive lost presents while the window was active.
    int getLostPresentCount() const { return m_lostPresentCount; }

private:
    void construct();
    bool parameter(bool windowed, bool vsync);
    gfx::Device* createDevice(uint32_t adapter, bool hal, int vertex);
    // Where the frame texture lands on the back buffer.
    struct ComposeRect {
        float x, y, w, h;
    };
    ComposeRect composeRect() const;
    bool composesByCopy(gfx::Surface* backBuffer) const;
    // The frame target's depth buffer is made when a draw first needs it.
    bool depthMatters() const;
    void makeFrameDepth();
    uint32_t frameClearFlags() const;
    bool copyFrame();
    void composeFrame();
    void drawScreenQuads(const TextureEntry* entry, const float (*pieces)[12], int count, uint32_t color);
    void recreateDynamicBuffers();
    bool readFrame(std::vector<uint32_t>& pixels);

    std::unique_ptr<gfx::System> m_system;
    gfx::Device* m_device = nullptr;
    uint32_t m_adapter = 0;
    gfx::DeviceType m_deviceType = gfx::DEVTYPE_HAL;
    gfx::DisplayMode m_desktop;
    gfx::NativeWindow* m_window = nullptr;
    gfx::PresentParameters m_params;
    gfx::Caps m_caps;
    int m_width = 1280, m_height = 720;
    bool m_windowed = true;
    bool m_color32 = true;
    gfx::Format m_backBufferFormat = gfx::FMT_UNKNOWN;
    gfx::Format m_textureFormat = gfx::FMT_UNKNOWN;
    gfx::Format m_renderTargetFormat = gfx::FMT_UNKNOWN;
    gfx::Format m_depthFormat = gfx::FMT_UNKNOWN;
    int m_fitMode = 0;
    int m_fullWidth = 0, m_fullHeight = 0;
    int m_pictureX = 0, m_pictureY = 0;
    bool m_antialias = false;
    uint32_t m_magFilter = gfx::TEXF_POINT, m_minFilter = gfx::TEXF_POINT;
    int m_large = 0;
    TextureEntry* m_frameTarget = nullptr;
    gfx::Surface* m_frameDepth = nullptr;
    gfx::Surface* m_backBufferSurface = nullptr;
    gfx::Surface* m_frameSurface = nullptr;
    gfx::Effect* m_effect = nullptr;
    gfx::Surface* m_storedScreen = nullptr;
    std::vector<unsigned char> m_thumbnail;
    int m_thumbnailSize = 0;
    std::string m_capturePrefix;
    float m_fps = 0.0f;
    int m_fpsFrames = 0;
    uint32_t m_fpsPrevious = 0;
    bool m_fpsHasPrevious = false;
    int m_lostPresentCount = 0;

    int m_renderStateShadow[gfx::RENDER_STATE_COUNT];
    int m_samplerShadow[gfx::SAMPLER_COUNT][gfx::SAMPLER_STATE_COUNT];
    int m_stageShadow[gfx::STAGE_COUNT][gfx::STAGE_STATE_COUNT];
    gfx::Texture* m_boundTexture = nullptr;

    std::map<int, TextureEntry*> m_textures;
    int m_nextTextureId = 1;
    std::map<int, gfx::VertexBuffer*> m_vertexBuffers;
    std::map<int, std::pair<uint32_t, uint32_t>> m_dynamicBuffers;  // id -> (length, format)
    TextureEntry* m_textTexture = nullptr;
    std::map<int, std::unique_ptr<D3DFont>> m_fonts;  // size + 10000 x antialias
    int m_vertexBufferCounter = 1;

    DirectGraphicWindow m_windowHooks;
};

// The device of the game window; start-up makes it.
extern DirectGraphic* g_directGraphic;
