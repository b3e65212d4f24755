#pragma once
// What every fuzz target shares. A fatal report of the game (the message box
// path that ends the process with exit code 1) is its answer to bad input and
// an allowed outcome: the fatal hook throws it back to the target, which
// counts it and goes on with the next input. Everything else (a sanitizer
// report, a hang, running out of memory) is a fault.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

// Thrown by the fatal hook.
struct FatalInput {
    std::string text;
};

// Installs the hook and a silent message box, once.
void fuzzSetUp();
// A folder of this process's own for the files a target writes.
const std::string& scratchFolder();
void writeWholeFile(const std::string& path, const std::uint8_t* data, std::size_t size);
// Counts a fatal outcome; the count is printed when the process ends, and
// each text too when MIREVA_FUZZ_SHOW_FATAL is set (to sort findings).
void countFatal(const std::string& text = "");
// Writes a file into a category's folder below scratchFolder() (made by
// fuzzFolders) and forgets what the file manager cached.
void writeCategoryFile(const std::string& category, const std::string& name, const std::uint8_t* data,
                       std::size_t size);

// The program's configuration ("config.ini" for the plain drawing path) and
// the categories "image", "sprite" and "data" as folders below
// scratchFolder(), installed once.
void fuzzFolders();

class DirectGraphic;
class ImageLayer;
// A 1280 x 720 graphics device that only records, with the image registry,
// made once over fuzzFolders() and installed as the program-wide ones, as
// the game installs its own.
struct FuzzGraphics {
    DirectGraphic& graphics;
    ImageLayer& images;
};
FuzzGraphics& fuzzGraphics();
// Writes a plain 16 x 16 PNG picture under that name into a category's folder.
void writeSmallPicture(const std::string& category, const std::string& name);
// fuzzGraphics() after fuzzSetUp(), with a small picture under each of these
// names in the "image" category, written when first asked for.
FuzzGraphics& fuzzGraphicsWithPictures(std::initializer_list<const char*> names);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Runs the target once over a text from its LLVMFuzzerInitialize, so that
// what the device and a first pass make once is not timed with the first
// real input.
void warmUp(const char* text);

// Forgets what the recording device noted during an input. Kept, the notes
// would grow without end, and every input would leave allocations behind,
// which makes libFuzzer search the whole heap for leaks after each one.
void forgetRecordedDrawing();
// Removes the pictures still in the image registry. A fatal report thrown out
// of a constructor leaves behind what it had added (the game would have ended).
void dropLeftImages();

// Runs body; a fatal report inside it ends only this input.
template <class Body>
void guarded(Body&& body) {
    try {
        body();
    } catch (const FatalInput& fatal) {
        countFatal(fatal.text);
        dropLeftImages();
    }
    forgetRecordedDrawing();
}
