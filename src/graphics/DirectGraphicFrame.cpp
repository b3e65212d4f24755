// DirectGraphic frame: drawing into the frame target, composing it and presenting.
#include "graphics/DirectGraphic.h"

#include "core/FatalError.h"
#include "core/Globals.h"
#include "core/Logger.h"
#include "core/Message.h"
#include "core/Timer.h"
#include "platform/gfx/GlDevice.h"

using namespace gfx;

// Runs one frame of the renderer, from clearing to presenting. startDrawTexture takes a reference
// to the back buffer and, when a frame target exists, redirects drawing into that texture;
// endDrawTexture switches back, puts the frame on the back buffer by a plain copy or a drawn quad,
// and drops the references. The two must run as a pair, since the surfaces they share are held
// only between them. present then shows the result and deals with a lost device, and countFps
// measures the rate. Without a frame target, drawing goes straight to the back buffer.
void DirectGraphic::clear() {
    const Result r = m_device->clear(CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    if (failed(r)) fatalError("DirectX", r == ERR_INVALIDCALL ? 47 : 48);
}

void DirectGraphic::setViewport(int width, int height) {
    Viewport v{0, 0, uint32_t(width), uint32_t(height), 0.0f, 1.0f};
    if (failed(m_device->setViewport(v))) fatalError("DirectX", 35);
}

void DirectGraphic::startDrawTexture() {
    if (m_frameTarget) {
        Result r = m_device->getRenderTarget(0, &m_backBufferSurface);
        if (failed(r)) g_message.fatal("DirectGraphic::startDrawTexture error1");
        // A copied composition replaces every pixel of the back buffer and reads
        // nothing beyond the logical screen: neither needs clearing then.
        const bool copied = composesByCopy(m_backBufferSurface);
        if (!copied) clear();
        r = m_frameTarget->texture->getSurfaceLevel(0, &m_frameSurface);
        if (failed(r)) g_message.fatal("DirectGraphic::startDrawTexture error3");
        if (failed(m_device->setRenderTarget(0, m_frameSurface)))
            g_message.fatal("DirectGraphic::startDrawTexture error4");
        // Reaches the whole texture, because in Direct3D a newly set target gets a full-size
        // viewport; the clear after setViewport covers only the logical screen.
        if (!copied) clear();
        // The depth surface may be null, when depthMatters finds no use for one. frameClearFlags
        // then leaves the depth flags out of the clear below, since Direct3D refuses to clear a
        // depth buffer that is not bound.
        if (failed(m_device->setDepthStencilSurface(m_frameDepth)))
            g_message.info("DirectGraphic::startDrawTexture error6");
        setViewport(m_width, m_height);
        r = m_device->clear(CLEAR_TARGET | frameClearFlags(), 0xFF000000, 1.0f, 0);
        if (failed(r)) fatalError("DirectX", r == ERR_INVALIDCALL ? 47 : 48);
        setSamplerState(0, SAMP_MAGFILTER, TEXF_POINT);
        setSamplerState(0, SAMP_MINFILTER, TEXF_POINT);
    } else {
        m_device->endScene();
        clear();
        m_device->beginScene();
        setSamplerState(0, SAMP_MAGFILTER, TEXF_POINT);
        setSamplerState(0, SAMP_MINFILTER, TEXF_POINT);
        m_device->getRenderTarget(0, &m_backBufferSurface);
    }
}

void DirectGraphic::endDrawTexture() {
    if (!m_frameTarget) {
        if (m_backBufferSurface) m_backBufferSurface->release();
        m_backBufferSurface = nullptr;
    } else {
        if (failed(m_device->setRenderTarget(0, m_backBufferSurface)))
            g_message.info("DirectGraphic::endDrawTexture error1");
        m_device->setDepthStencilSurface(nullptr);
        // Decided while both surfaces are still held: the test reads the back buffer's size, and
        // copyFrame uses both. It is the same test as in startDrawTexture, so it also tells
        // whether the back buffer was cleared.
        const bool byCopy = composesByCopy(m_backBufferSurface);
        const bool copied = byCopy && copyFrame();
        if (m_backBufferSurface) m_backBufferSurface->release();
        if (m_frameSurface) m_frameSurface->release();
        // A null m_frameSurface also tells makeFrameDepth that no frame is being drawn.
        m_backBufferSurface = m_frameSurface = nullptr;
        if (!copied) {
            if (byCopy) clear();  // a refused copy: the back buffer was left uncleared
            composeFrame();
        }
        // Composition changed the filters and the blend; later drawing gets back the configured
        // filters and the ordinary alpha blending that init set.
        setSamplerState(0, SAMP_MAGFILTER, m_magFilter);
        setSamplerState(0, SAMP_MINFILTER, m_minFilter);
        setRenderState(RS_BLENDOP, BLENDOP_ADD);
        setRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
        setRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    }
    if (!m_capturePrefix.empty()) {
        writeScreenImageToFile(m_capturePrefix);
        m_capturePrefix.clear();
    }
}

DirectGraphic::ComposeRect DirectGraphic::composeRect() const {
    ComposeRect r{0, 0, float(kFrameSize), float(kFrameSize)};
    if (m_windowed) return r;
    const float W = float(m_fullWidth), H = float(m_fullHeight);
    switch (m_fitMode) {
        case 1:
            r.x = float((m_fullWidth - 1280) / 2);
            r.y = float((m_fullHeight - 720) / 2);
            break;
        case 2: {
            // The integer division comes first so that the scale matches the whole-pixel height
            // from setupFitMode: a width of 1920 gives 1080 lines, and 1080 / 720 = 1.5. The quad
            // covers the whole square target, so kFrameSize is what gets scaled.
            const float s = float(m_fullWidth * 720 / 1280) / 720.0f;
            r.y = float(m_pictureY);
            r.w = r.h = s * kFrameSize;
            break;
        }
        case 3:
            r.w = W * kFrameSize / 1280.0f;
            r.h = H * kFrameSize / 720.0f;
            break;
        default: {
            const float s = float(m_fullHeight * 1280 / 720) / 1280.0f;
            r.x = float(m_pictureX);
            r.y = float(m_pictureY);
            r.w = r.h = s * kFrameSize;
            break;
        }
    }
    return r;
}

// The frame quad, drawn unscaled with point sampling over an opaque black back
// buffer it covers whole, gives each pixel its frame texel: a copy gives the same
// picture without a textured, blended full-screen draw. Only a window composes so;
// full-screen pictures, scaled, filtered or effect compositions, and back buffers
// larger than the logical screen, draw.
bool DirectGraphic::composesByCopy(Surface* backBuffer) const {
    if (!m_windowed || !m_frameTarget || m_effect || m_large != 0 || !backBuffer) return false;
    const ComposeRect r = composeRect();
    if (r.x != 0 || r.y != 0 || r.w != float(kFrameSize) || r.h != float(kFrameSize)) return false;
    const SurfaceDesc d = backBuffer->getDesc();
    return d.width <= uint32_t(m_width) && d.height <= uint32_t(m_height);
}

// Copies the same rectangle from one surface to the other, so nothing is scaled. It relies on
// composesByCopy having shown that the back buffer is no larger than the logical screen, and on
// both surfaces still being held. A false result sends endDrawTexture to composeFrame.
bool DirectGraphic::copyFrame() {
    const SurfaceDesc d = m_backBufferSurface->getDesc();
    const Rect area{0, 0, int32_t(d.width), int32_t(d.height)};
    return succeeded(m_device->stretchRect(m_frameSurface, &area, m_backBufferSurface, &area, TEXF_POINT));
}

void DirectGraphic::composeFrame() {
    const auto [x, y, w, h] = composeRect();
    setRenderState(RS_BLENDOP, BLENDOP_ADD);
    // The frame's colours were already multiplied by alpha when they were drawn, so they are added
    // in full here. White at alpha 0.5 over the cleared black leaves 0.5 in the target with alpha
    // 0.75; BLEND_ONE shows 0.5, while BLEND_SRCALPHA would darken it to 0.375.
    setRenderState(RS_SRCBLEND, BLEND_ONE);
    setRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    if (!m_effect) {
        const uint32_t filter = m_large != 0 ? TEXF_LINEAR : TEXF_POINT;
        setSamplerState(0, SAMP_MAGFILTER, filter);
        setSamplerState(0, SAMP_MINFILTER, filter);
        drawTextureQuad(int(x), int(y), int(w), int(h), m_frameTarget->texture, 0xFFFFFFFF, 0, 0, 1, 1);
    } else {
        struct EffectVertex {
            float x, y, z, rhw;
            float uv[8][2];
        };
        static_assert(sizeof(EffectVertex) == 80);
        if (failed(m_device->setFVF(FVF_XYZRHW | FVF_TEX8))) g_message.info("DirectGraphic::endDrawTexture error3");
        setSamplerState(0, SAMP_MAGFILTER, TEXF_NONE);
        setSamplerState(0, SAMP_MINFILTER, TEXF_NONE);
        if (failed(m_effect->setTechnique("TShader"))) g_message.fatalText("effect error1");
        setTexture(m_frameTarget->texture);
        setTextureStageState(0, TSS_COLOROP, TOP_MODULATE);
        setTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
        setTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
        setTextureStageState(0, TSS_ALPHAOP, TOP_MODULATE);
        setTextureStageState(0, TSS_ALPHAARG1, TA_TEXTURE);
        setTextureStageState(0, TSS_ALPHAARG2, TA_DIFFUSE);
        uint32_t passes = 0;
        if (failed(m_effect->begin(&passes, 0))) g_message.fatalText("effect error2");
        if (failed(m_effect->beginPass(0))) g_message.fatalText("effect error3");
        // The corners run clockwise on screen, because init has counter-clockwise triangles
        // culled.
        const float corners[4][4] = {{x, y, 0, 0}, {x + w, y, 1, 0}, {x + w, y + h, 1, 1}, {x, y + h, 0, 1}};
        EffectVertex v[4];
        for (int c = 0; c < 4; ++c) {
            v[c].x = corners[c][0];
            v[c].y = corners[c][1];
            v[c].z = 0;
            v[c].rhw = 1;
            for (int k = 0; k < 8; ++k) {
                // Eight sample points per corner, two columns by four rows, in steps of 2/4096.
                // For k = 5 the offsets are -1/4096 across and dvs[1] = -1/4096 down.
                const float du = k < 4 ? -3.0f / 4096 : -1.0f / 4096;
                const float dvs[4] = {-3.0f / 4096, -1.0f / 4096, 1.0f / 4096, 3.0f / 4096};
                v[c].uv[k][0] = corners[c][2] + du;
                v[c].uv[k][1] = corners[c][3] + dvs[k % 4];
            }
        }
        if (failed(m_device->drawPrimitiveUP(PT_TRIANGLEFAN, 2, v, sizeof(EffectVertex))))
            g_message.info("DirectGraphic::endDrawTexture error4");
        m_effect->endPass();
        m_effect->end();
        // The next frame renders into this texture again, and a texture must not be bound for
        // reading while it is the target.
        setTexture(nullptr);
    }
}

bool DirectGraphic::present() {
    const Result r = m_device->present();
    if (succeeded(r)) {
        m_lostPresentCount = 0;
        return true;
    }
    switch (r) {
        case ERR_DEVICELOST: {
            g_mainLog.writeLine("DirectGraphic::present Present D3DERR_DEVICELOST");
            if (m_device->testCooperativeLevel() == ERR_DEVICENOTRESET) {
                g_mainLog.writeLine("DirectGraphic::present Present TestCooperativeLevel success");
                const bool windowed = m_windowHooks.isWindowed ? m_windowHooks.isWindowed() : m_windowed;
                if (m_windowHooks.setWindowMode) m_windowHooks.setWindowMode(windowed);
                else reset(windowed);
                if (m_device->testCooperativeLevel() == ERR_DEVICENOTRESET) {
                    m_lostPresentCount = 0;
                    return true;
                }
                return false;
            }
            gfx::delay(50);
            // Only losses in a row with the window active count. An inactive window sets the count
            // back to zero, so a player who has switched away does not cause a restart. Each loss
            // waits 50 ms, so twenty of them take at least a second.
            if (m_windowHooks.isActive && m_windowHooks.isActive()) ++m_lostPresentCount;
            else m_lostPresentCount = 0;
            if (m_lostPresentCount >= kLostPresentLimit) {
                m_lostPresentCount = 0;
                m_adapter = 0;
                if (m_windowHooks.restartDirect) m_windowHooks.restartDirect();
            }
            return false;
        }
        case ERR_INVALIDCALL:
            fatalError("DirectX", 63);
        case ERR_DRIVERINTERNALERROR:
            g_message.fatal("DirectGraphic::present D3DERR_DRIVERINTERNALERROR");
        case ERR_DEVICENOTRESET:
        case ERR_NOTAVAILABLE:
        case ERR_OUTOFVIDEOMEMORY:
        case ERR_WASSTILLDRAWING:
        case ERR_NOTFOUND:
        case ERR_MOREDATA:
            g_message.fatal("test:%d", int(r));
        default:
            g_message.fatal("device->Present :%d", int(r));
    }
}

// Measures the rate over blocks of 50 calls: 50 frames in 835 ms give 50 * 1000 / 835, about 59.9.
// The first full block only sets the starting time, so m_fps is first computed after the second.
// An unchanged clock keeps the old value and avoids a division by zero.
void DirectGraphic::countFps() {
    if (m_fpsFrames >= 50) {
        const uint32_t now = g_timer.getTime();
        if (m_fpsHasPrevious && now != m_fpsPrevious) m_fps = float(m_fpsFrames) * 1000.0f / float(now - m_fpsPrevious);
        m_fpsPrevious = now;
        m_fpsHasPrevious = true;
        m_fpsFrames = 0;
    }
    ++m_fpsFrames;
}
