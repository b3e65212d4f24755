#pragma once
// What the tool's tests share: a dialog on a machine of the test's making (a
// program folder of its own, two displays, the real fonts and controllers), and
// a stand-in for the person who answers the message boxes.
#include <SDL.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Dialog.h"
#include "DialogUi.h"
#include "platform/Folders.h"
#include "platform/gfx/RecordingDevice.h"

namespace config_test {

// Drops answers left over by a test that failed before its box opened.
void forgetAnswers();

// Two displays: a 1920 x 1080 desktop with modes of several shapes, and a
// 1280 x 1024 one.
class TwoDisplays : public gfx::RecordingSystem {
public:
    struct Display {
        gfx::DisplayMode desktop;
        std::vector<gfx::DisplayMode> modes;
        const char* name;
    };
    std::vector<Display> displays;

    TwoDisplays() {
        auto m = [](uint32_t w, uint32_t h, uint32_t hz) { return gfx::DisplayMode{w, h, hz, gfx::FMT_X8R8G8B8}; };
        displays.push_back({m(1920, 1080, 60),
                            {m(1024, 576, 60), m(1280, 720, 60), m(1280, 800, 60), m(1280, 1024, 60), m(1366, 768, 60),
                             m(1600, 900, 60), m(1600, 900, 75), m(1920, 1080, 60)},
                            "Display A"});
        displays.push_back({m(1280, 1024, 60), {m(1280, 720, 60), m(1280, 1024, 60)}, "Display B"});
    }
    uint32_t getAdapterCount() const override { return uint32_t(displays.size()); }
    gfx::Result getAdapterDisplayMode(uint32_t a, gfx::DisplayMode& out) const override {
        if (a >= displays.size()) return gfx::ERR_INVALIDCALL;
        out = displays[a].desktop;
        return gfx::OK;
    }
    uint32_t getAdapterModeCount(uint32_t a, gfx::Format f) const override {
        return a < displays.size() && f == gfx::FMT_X8R8G8B8 ? uint32_t(displays[a].modes.size()) : 0;
    }
    gfx::Result enumAdapterModes(uint32_t a, gfx::Format f, uint32_t i, gfx::DisplayMode& out) const override {
        if (i >= getAdapterModeCount(a, f)) return gfx::ERR_INVALIDCALL;
        out = displays[a].modes[i];
        return gfx::OK;
    }
    gfx::Result getAdapterIdentifier(uint32_t a, gfx::AdapterIdentifier& out) const override {
        if (a >= displays.size()) return gfx::ERR_INVALIDCALL;
        out = gfx::AdapterIdentifier{};
        std::snprintf(out.description, sizeof out.description, "%s", displays[a].name);
        return gfx::OK;
    }
};

// One program folder per test, with the tool's state inside it.
class ToolMachine {
public:
    ToolMachine() {
        forgetAnswers();
        context.programFolder = dir.path() + QStringLiteral("/program");
        context.documentsFolder = dir.path() + QStringLiteral("/documents");
        QDir().mkpath(context.programFolder);
        QDir().mkpath(context.documentsFolder);
        context.className = QStringLiteral("mireva");
        context.displays = &displays;
        context.fonts.programFolder = context.programFolder.toStdString();
        context.fonts.systemFolders = platform::fontFolders();
    }
    QString saveDir() const { return context.programFolder + QStringLiteral("/savedata"); }
    QString savePath(const char* name) const { return saveDir() + QLatin1Char('/') + QLatin1String(name); }
    void writeFile(const QString& path, const QByteArray& bytes) const;
    QByteArray readFile(const QString& path) const;
    std::unique_ptr<config::Dialog> open() const {
        auto d = std::make_unique<config::Dialog>(context);
        d->show();
        return d;
    }

    QTemporaryDir dir;
    TwoDisplays displays;
    config::DialogContext context;
};

// A virtual controller: six axes, one hat, eight buttons.
class VirtualPad {
public:
    VirtualPad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;  // every axis starts centred
        desc.naxes = 6;
        desc.nbuttons = 8;
        desc.nhats = 1;
        desc.name = "test pad";
        m_index = SDL_JoystickAttachVirtualEx(&desc);
        m_id = SDL_JoystickGetDeviceInstanceID(m_index);
        m_pad = SDL_JoystickOpen(m_index);
    }
    ~VirtualPad() { detach(); }
    bool ok() const { return m_pad != nullptr; }
    void button(int n, bool down) { SDL_JoystickSetVirtualButton(m_pad, n - 1, down ? 1 : 0); }
    void hat(Uint8 position) { SDL_JoystickSetVirtualHat(m_pad, 0, position); }
    void axis(int a, Sint16 value) { SDL_JoystickSetVirtualAxis(m_pad, a, value); }
    void detach() {
        if (m_pad == nullptr) return;
        SDL_JoystickClose(m_pad);
        m_pad = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == m_id) SDL_JoystickDetachVirtual(i);
        }
    }

private:
    int m_index = -1;
    SDL_JoystickID m_id = -1;
    SDL_Joystick* m_pad = nullptr;
};

// The next message box that opens gets this answer; its icon, title and text
// are kept.
struct SeenBox {
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;    // their texts, in the box's order
    QString defaultButton;  // the text of the button Return presses
    QStringList cut;        // what cutTexts found in the box
};
void answerNextBox(QMessageBox::StandardButton button, SeenBox* seen = nullptr);

// The labels, buttons, check boxes, group titles, tabs and combos under root
// (shown ones only) that are narrower than their text, each as
// "name: text (needs N, has M)".
QStringList cutTexts(QWidget* root);

// Lets queued events (and timers due now) run.
void settle();

// A key of an ini text as the game reads it.
std::string gameValue(const QByteArray& text, const char* section, const char* key, const char* fallback = "");

}  // namespace config_test
