/*
 * Converts one plain full-screen PNG, or a folder tree holding some, into the packed picture
 * layout. The command checks its arguments and picks the single-file or folder path by looking at
 * the input. Both paths read a whole file into memory, decode, rearrange and encode it again, then
 * write the result; in a folder, other files are copied byte for byte. Failures travel as
 * exceptions up to the command, which turns them into a message and an exit code.
 */
#include "ScreenCommand.h"

#include <fstream>
#include <iterator>
#include <string>

#include "platform/gfx/Image.h"
#include "platform/gfx/ScreenPack.h"

namespace pack {

namespace {

Bytes readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw PackError(path.string() + ": cannot be read");
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeAll(const std::filesystem::path& path, const Bytes& bytes) {
    // A bare file name has no parent path, and then there is no folder to create.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw PackError(path.string() + ": cannot be written");
}

constexpr const char* kMarker = ".screen.png";

// The name must be longer than the marker, so something is left once it is cut off. Case matters:
// "room.SCREEN.PNG" is copied unchanged.
bool isScreenName(const std::string& name) {
    return name.size() > std::string(kMarker).size() && name.ends_with(kMarker);
}

}  // namespace

Bytes packScreenPicture(const Bytes& png, const std::string& file) {
    gfx::DecodedImage img;
    std::string reason;
    if (gfx::failed(gfx::decodePng(png.data(), png.size(), img, &reason))) throw PackError(file + ": " + reason);
    // Points into img's own buffer, so img must stay alive until the packing below is done.
    const auto* px = reinterpret_cast<const uint32_t*>(img.data.data());
    std::vector<uint32_t> packed;
    uint32_t w, h;
    // Only these two exact sizes have a layout; the pixel count alone would not do, so 720 x 1280
    // is refused.
    if (img.width == 1280 && img.height == 720) {
        packed = gfx::packScreen1280x720(px, img.width);
        w = h = gfx::SCREEN_PACK_1280_SIDE;
    } else if (img.width == 800 && img.height == 600) {
        packed = gfx::packScreen800x600(px, img.width);
        w = gfx::SCREEN_PACK_800_WIDTH;
        h = gfx::SCREEN_PACK_800_HEIGHT;
    } else {
        throw PackError(file + ": a screen picture must be 1280 x 720 or 800 x 600, not " + std::to_string(img.width) +
                        " x " + std::to_string(img.height));
    }
    std::vector<uint8_t> out;
    if (gfx::failed(gfx::encodePng(packed.data(), w, h, w, true, out))) throw PackError(file + ": PNG encoding failed");
    return Bytes(out.begin(), out.end());
}

void packScreenFolder(const std::filesystem::path& source, const std::filesystem::path& output) {
    if (!std::filesystem::is_directory(source)) throw PackError(source.string() + ": not a folder");
    for (auto it = std::filesystem::recursive_directory_iterator(source);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        const auto& entry = *it;
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".")) {
            // Skipping the entry alone would still let the iterator descend into a hidden folder.
            if (entry.is_directory()) it.disable_recursion_pending();
            continue;
        }
        // Folders get no copy of their own; writeAll creates them as files need them, so an empty
        // folder does not appear in the output.
        if (!entry.is_regular_file()) continue;
        const auto relative = std::filesystem::relative(entry.path(), source);
        if (isScreenName(name)) {
            auto target = output / relative;
            target.replace_filename(name.substr(0, name.size() - std::string(kMarker).size()) + ".png");
            writeAll(target, packScreenPicture(readAll(entry.path()), relative.string()));
        } else {
            writeAll(output / relative, readAll(entry.path()));
        }
    }
}

int runScreenCommand(int argc, const char* const* argv, std::ostream& err) {
    const char* usage = "usage: mireva-pack screen IN.png OUT.png | mireva-pack screen SOURCE_FOLDER OUTPUT_FOLDER\n";
    // The count includes argv[0], so exactly two paths must follow. Wrong usage returns 2, a
    // failed run 1.
    if (argc != 3) {
        err << usage;
        return 2;
    }
    try {
        const std::filesystem::path in = argv[1], out = argv[2];
        if (std::filesystem::is_directory(in)) packScreenFolder(in, out);
        else writeAll(out, packScreenPicture(readAll(in), in.string()));
    } catch (const std::exception& e) {
        err << "mireva-pack: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace pack
