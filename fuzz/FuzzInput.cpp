/*
 * Lets a fuzz target run game code many times in one process: fatal reports become exceptions,
 * files go to a scratch folder, and the configuration, file manager categories, graphics and image
 * layer are set up on first use. One-time steps sit in function-local statics, so targets may call
 * them for each input. fuzzGraphics() calls fuzzFolders(), which calls scratchFolder(), so asking
 * for the graphics brings in the folders; the hooks come separately from fuzzSetUp(), and
 * fuzzGraphicsWithPictures() joins both. Because these objects outlive an input, dropLeftImages()
 * and forgetRecordedDrawing() clear what one input left in them.
 */
#include "FuzzInput.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "core/FileManager.h"
#include "core/Globals.h"
#include "core/Message.h"
#include "core/TextProperty.h"
#include "graphics/DirectGraphic.h"
#include "graphics/ImageLayer.h"
#include "platform/MessageBox.h"
#include "platform/gfx/RecordingDevice.h"

namespace {

std::atomic<long> g_fatalCount{0};
gfx::RecordingDevice* g_recording = nullptr;

// Registered with std::atexit, where an escaping exception would end in std::terminate; the
// error_code overload keeps a failed removal from throwing one.
void atEnd() {
    std::fprintf(stderr, "fatal inputs refused by the game: %ld\n", g_fatalCount.load());
    std::error_code ignored;
    std::filesystem::remove_all(scratchFolder(), ignored);
}

// Throwing unwinds out of the code that reported the error, so it never resumes. The text is
// copied into the exception because the view's buffer may be gone by the time it is caught.
[[noreturn]] void throwFatal(std::string_view text) { throw FatalInput{std::string(text)}; }

}  // namespace

void fuzzSetUp() {
    static const bool done = [] {
        Message::setFatalHook(throwFatal);
        // Answering Close at once keeps a run from waiting for a click.
        platform::setMessageBoxHook(
            [](std::string_view, std::string_view) { return platform::MessageBoxButton::Close; });
        std::atexit(atEnd);
        return true;
    }();
    (void)done;
}

// Never destroyed: the handler that removes it runs at exit, after static objects may be gone.
const std::string& scratchFolder() {
    static const std::string* folder = [] {
        // The process id keeps parallel workers apart: they write the same file names and would
        // otherwise overwrite each other's input.
        const auto path = std::filesystem::temp_directory_path() / ("mireva-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return new std::string(path.string());
    }();
    return *folder;
}

void writeWholeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    // The stream is a temporary, closed at the end of this statement, so a reader that opens the
    // file next finds all the bytes. It creates no folders, so the target folder has to exist.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void countFatal(const std::string& text) {
    ++g_fatalCount;
    static const bool show = std::getenv("MIREVA_FUZZ_SHOW_FATAL") != nullptr;
    if (show) std::fprintf(stderr, "fatal: %s\n", text.c_str());
}

void writeCategoryFile(const std::string& category, const std::string& name, const std::uint8_t* data,
                       std::size_t size) {
    writeWholeFile(scratchFolder() + "/" + category + "/" + name, data, size);
    // Targets reuse one file name for each input, so a cached copy would hand back the bytes of an
    // earlier one.
    g_fileManager.clearCache();
}

void fuzzFolders() {
    static const bool done = [] {
        // The plain drawing path: the effect file is not needed.
        static constexpr char kConfig[] = "[window]\nlarge=0\n";
        // The size leaves out the terminating null, which is not part of the ini text.
        g_config = new TextProperty(kConfig, sizeof kConfig - 1);
        g_fileManager.setBaseDir(scratchFolder() + "/");
        std::filesystem::create_directories(scratchFolder() + "/log");  // the scene's debug log
        for (const char* category : {"image", "sprite", "data"}) {
            std::filesystem::create_directories(scratchFolder() + "/" + category);
            g_fileManager.addCategory(category, scratchFolder() + "/" + category, false, true, false);
        }
        return true;
    }();
    (void)done;
}

// Never destroyed, like the game's own, which live until the process ends.
FuzzGraphics& fuzzGraphics() {
    static FuzzGraphics* made = [] {
        fuzzFolders();
        auto* graphics = new DirectGraphic(std::make_unique<gfx::RecordingSystem>());
        // Static, so that the window lives on after this lambda, as the graphics object it is
        // given to does.
        static DirectGraphicWindow window;
        graphics->setWindow(window);
        graphics->init(nullptr, 1280, 720, true, false);
        g_directGraphic = graphics;
        g_imageLayer = new ImageLayer(*graphics);
        g_recording = dynamic_cast<gfx::RecordingDevice*>(graphics->getDevice());
        return new FuzzGraphics{*graphics, *g_imageLayer};
    }();
    return *made;
}

void forgetRecordedDrawing() {
    // guarded() comes here for targets without graphics too, and for them the pointer is still
    // null.
    if (!g_recording) return;
    // Swapped rather than cleared, so that their storage goes too.
    std::vector<std::string>().swap(g_recording->calls);
    std::vector<gfx::RecordedDraw>().swap(g_recording->draws);
}

void dropLeftImages() {
    if (!g_imageLayer) return;
    // The numbers are gathered first, because removing an image while walking the table could
    // invalidate the loop's iterator.
    std::vector<int> numbers;
    for (const auto& [number, plane] : g_imageLayer->getImageTable()) numbers.push_back(number);
    for (int number : numbers) g_imageLayer->removeImage(number, true);
}

void writeSmallPicture(const std::string& category, const std::string& name) {
    static constexpr std::uint8_t kPng[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
        0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x10, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0xf3, 0xff, 0x61, 0x00,
        0x00, 0x00, 0x19, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x30, 0x4e, 0x9b, 0xf9, 0x9f, 0x12, 0xcc,
        0x30, 0x6a, 0xc0, 0xa8, 0x01, 0xa3, 0x06, 0x0c, 0x17, 0x03, 0x00, 0x83, 0x3e, 0x31, 0x1f, 0x49, 0x09,
        0xda, 0x24, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    writeCategoryFile(category, name, kPng, sizeof kPng);
}

FuzzGraphics& fuzzGraphicsWithPictures(std::initializer_list<const char*> names) {
    fuzzSetUp();
    // One flag serves the whole process: the first call's names are written and later lists are
    // not looked at, so the first call must name every picture the target needs.
    static bool written = false;
    // Comes before the writing, since it creates the "image" folder the pictures go into.
    FuzzGraphics& made = fuzzGraphics();
    if (!written) {
        for (const char* name : names) writeSmallPicture("image", name);
        written = true;
    }
    return made;
}

void warmUp(const char* text) {
    const std::string input(text);
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

// fontconfig keeps its configuration until the process ends (the graphics
// device's font set-up): not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
