/*
 * Runs the credits as a small state machine: update moves it at most one step per 25 ms, and draw
 * paints whatever state it finds. While scrolling, m_x and m_y place the first remaining line;
 * once the lines are gone the same two fields place the end picture. Pictures are started from
 * inside drawing, when their "@" line comes up, and they count draws rather than steps. A click
 * jumps to the end picture, and a further click or skip there saves and ends the part.
 */
#include "scenes/StaffPart.h"

#include <cstdint>
#include <cstdlib>

#include "core/Application.h"
#include "core/BinProperty.h"
#include "core/FileManager.h"
#include "core/Globals.h"
#include "core/Logger.h"
#include "core/PathUtil.h"
#include "core/SceneBase.h"
#include "core/StringUtil.h"
#include "core/TextProperty.h"
#include "core/Timer.h"
#include "graphics/DirectGraphic.h"
#include "graphics/FreeTypeTexture.h"
#include "graphics/ImageLayer.h"
#include "input/InputDevice.h"
#include "sound/MusicLib.h"

namespace {

constexpr int kStaffSeenKey = 3;  // sys.dat: the roll has been watched to its end once
constexpr const char* kMusic = "akogisawayaka.ogg";
constexpr int kEndX = 500;
constexpr int kEndY = 300;
constexpr int kFadeFields = 9;

std::string statePath(const char* file) {
    if (g_application == nullptr) return joinPath("savedata", file);
    if (g_application->isUserMode()) return g_application->getUserPath("savedata", file);
    return g_application->getAppPath(joinPath("savedata", file));
}

}  // namespace

std::uint32_t StaffFade::alphaThenAdvance() {
    // The frame numbers come from "staff.txt" and may be anything: the ramps
    // are worked out in 64 bits so that no product or span overflows.
    const std::int64_t f = frame++;
    // Fade-in: with fadeInEnd 30, frame 10 gives 10 * 255 / 30 = 85. This test comes first, so a
    // fade-in reaching past holdEnd still runs to its own end.
    if (f <= fadeInEnd) return fadeInEnd > 0 ? std::uint32_t(f * 255 / fadeInEnd) : 255u;
    if (f < holdEnd) return 255u;
    // This draw still returns 0; from the next one on drawFades passes the picture over.
    if (f >= fadeOutEnd) active = false;
    const std::int64_t span = std::int64_t(fadeOutEnd) - holdEnd;
    if (span <= 0 || f >= fadeOutEnd) return 0u;
    // Fade-out: with holdEnd 100 and fadeOutEnd 150, frame 125 gives 25 * 255 / 50 = 127.
    return std::uint32_t((fadeOutEnd - f) * 255 / span);
}

StaffPart::StaffPart(DirectGraphic& graphics, InputDevice* input, SceneBase* scene)
    : m_graphics(graphics), m_input(input), m_scene(scene) {}

StaffPart::~StaffPart() { dispose(); }

void StaffPart::init() {
    if (g_imageLayer) g_imageLayer->removeScreenImages();
    // Without system data the roll counts as seen, which lets skip speed it up.
    m_seenBefore = g_sysData == nullptr || g_sysData->getInt(kStaffSeenKey, 1) != 0;
    if (g_musicLib) {
        g_musicLib->stopAll();
        g_musicLib->play("bgm", kMusic, 0, false);
    }
    // Zero makes the time since the last step look long, so the first update normally steps at
    // once.
    m_lastTick = 0;
    m_lines.clear();
    g_fileManager.readLines("data", "staff.txt", m_lines);
    m_x = 260;
    m_y = 500;
    m_phase = Phase::Scrolling;
    Logger::print(&g_mainLog, "StaffPart: the staff roll starts, %d lines", int(m_lines.size()));
    if (g_imageLayer) m_endImage = g_imageLayer->addImage(m_endImageName, 0, 0, nullptr, 0);
    if (m_text == nullptr)
        m_text = FreeTypeTexture::getInstance(m_graphics, 24, __FILE__, __LINE__, 512, 1, 0xff000000, 0xffffffff);
}

void StaffPart::dispose() {
    // Safe twice: every handle is given back once and forgotten.
    FreeTypeTexture::releaseInstance(m_text);
    m_text = nullptr;
    if (g_imageLayer && m_endImage != -1) g_imageLayer->removeImage(m_endImage, true);
    m_endImage = -1;
    removeFades();
}

void StaffPart::removeFades() {
    for (auto& entry : m_fades) {
        if (g_imageLayer && entry.second.image != -1) g_imageLayer->removeImage(entry.second.image, true);
    }
    // Emptying the map also forgets the keys, so a later "@" line may use them again.
    m_fades.clear();
}

int StaffPart::update() {
    m_scene->active(true);
    const bool click = m_input->mouseLeft == BUTTON_RELEASED || m_input->checkA() == BUTTON_RELEASED;
    const bool skip = m_input->isSkip();
    if (click || skip) {
        // Tested before finishOnClick, so the click that brings up the end picture cannot also
        // close it; that takes another one. Returning 0 instead of -1 is what sets this ending
        // apart for the caller.
        if (m_phase == Phase::EndPicture) {
            saveAndReboot();
            return 0;
        }
        if (click) finishOnClick();
        // Forgetting the last tick lets a step through on each update while skipping, instead of
        // one per 25 ms. On a first viewing skip has no effect on the scroll.
        if (m_seenBefore) m_lastTick = 0;
    }
    const std::uint32_t now = g_timer.getTime();
    // Unsigned subtraction gives the right distance even when the timer wraps past zero.
    if (now - m_lastTick < kStepMs) return -1;
    m_lastTick = now;
    step();
    return -1;
}

void StaffPart::finishOnClick() {
    removeFades();
    m_lines.clear();
    m_phase = Phase::EndPicture;
    Logger::print(&g_mainLog, "StaffPart: the end picture is shown");
    m_x = kEndX;
    m_y = kEndY;
}

void StaffPart::step() {
    if (m_phase == Phase::Scrolling) {
        if (m_y >= 0) {
            --m_y;
        } else if (!m_lines.empty()) {
            m_lines.erase(m_lines.begin());
            // Removing the first line would pull the others up by 21 pixels, so m_y goes down by
            // as much. At m_y = -1 the second line stands at 20; after the removal it is the
            // first, and m_y is 20, so nothing jumps.
            m_y += kLineHeight;
        } else {
            m_phase = Phase::TextFinished;
            m_x = kEndX;
            m_y = kEndY;
        }
    } else if (m_phase == Phase::TextFinished) {
        if (m_y > kEndY) {
            --m_y;
        } else {
            m_phase = Phase::EndPicture;
        }
    }
}

void StaffPart::saveAndReboot() {
    Logger::print(&g_mainLog, "StaffPart: the staff roll ends");
    m_scene->setReboot(m_rebootAtEnd);
    if (g_config) g_config->save(statePath("config.ini"));
    if (g_sysData) g_sysData->save(statePath("sys.dat"));
}

void StaffPart::runCommand(const std::string& line) {
    const std::vector<std::string> fields = splitString(line.substr(1), ',');
    // Nine fields are needed, as in "@1,FADEIMG,a.png,100,50,0,30,90,120"; a shorter line or
    // another command is dropped without a message.
    if (fields.size() < kFadeFields || fields[1] != "FADEIMG") return;
    const int key = std::atoi(fields[0].c_str());
    // drawLines runs the same "@" line on each draw while it is within reach, so this check is
    // what keeps the fade from starting over. Finished fades stay in the map for the same reason.
    if (m_fades.count(key)) return;
    StaffFade fade;
    fade.file = fields[2];
    fade.x = std::atoi(fields[3].c_str());
    fade.y = std::atoi(fields[4].c_str());
    fade.fadeInEnd = std::atoi(fields[6].c_str());
    fade.holdEnd = std::atoi(fields[7].c_str());
    fade.fadeOutEnd = std::atoi(fields[8].c_str());
    if (g_imageLayer) {
        fade.image = g_imageLayer->addImage(fade.file, 0, 0, nullptr, 0);
        // A y of 9999 or more stands the picture on the bottom edge: a height of 200 gives 720 -
        // 200 = 520. Without an image the height is unknown and y stays as read.
        if (fade.y > 9998 && fade.image != -1) fade.y = kScreenHeight - g_imageLayer->getImageHeight(fade.image);
    }
    m_fades.emplace(key, fade);
}

bool StaffPart::draw() {
    // Order matters: fades lie at the back, then the end picture and the text, and the shaded
    // edges go over them all. As fades are drawn before the lines are run, a new one first shows
    // on the next draw.
    drawFades();
    if (m_phase != Phase::Scrolling && g_imageLayer && m_endImage != -1) {
        const ImageLayer::ImagePlane* plane = g_imageLayer->findImage(m_endImage);
        if (plane && plane->texture) {
            m_graphics.drawTexture(plane->texture, m_x, m_y, plane->u0, plane->v0, plane->u1, plane->v1, 0xFFFFFFFF);
        }
    }
    drawLines();
    if (m_text) m_text->draw();
    m_graphics.drawGradientRect(0, 0, 1280, 150, 0xFF000000, 0xFF000000, 0x00000000, 0x00000000);
    m_graphics.drawGradientRect(0, 520, 1280, 200, 0x00000000, 0x00000000, 0xFF000000, 0xFF000000);
    return true;
}

void StaffPart::drawFades() {
    for (auto& entry : m_fades) {
        StaffFade& fade = entry.second;
        if (!fade.active) continue;
        // Called even when the picture is missing, so its timing goes on and it still ends.
        const std::uint32_t alpha = fade.alphaThenAdvance();
        const ImageLayer::ImagePlane* plane = g_imageLayer ? g_imageLayer->findImage(fade.image) : nullptr;
        if (plane && plane->texture) {
            m_graphics.drawTexture(plane->texture, fade.x, fade.y, plane->u0, plane->v0, plane->u1, plane->v1,
                                   alpha << 24 | 0xFFFFFF);
        }
    }
}

void StaffPart::drawLines() {
    int y = m_y;
    // runCommand may not touch m_lines, so iterating by index stays valid.
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const std::string& line = m_lines[i];
        if (!line.empty() && line[0] == '@') {
            runCommand(line);
        } else {
            if (y >= kScreenHeight) break;
            if (m_text && !line.empty()) m_text->addString(m_x, y, line.c_str(), 0, 0);
        }
        // An "@" line takes up a row as well, so it leaves a gap in the text; the scroll in step
        // counts on this equal height.
        y += kLineHeight;
    }
}
