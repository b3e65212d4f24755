#pragma once
// mireva-pack screen: turns plain full-screen pictures into the packed layout
// the game draws them from (1280 x 720 into a 1024 x 1024 picture, 800 x 600
// into 1024 x 512), so content keeps plain pictures.
//
//   mireva-pack screen IN.png OUT.png
//       packs one picture (it must be 1280 x 720 or 800 x 600).
//   mireva-pack screen SOURCE_FOLDER OUTPUT_FOLDER
//       copies the folder; pictures named "*.screen.png" are packed and written
//       without the ".screen" ("bg/room.screen.png" becomes "bg/room.png").
#include <filesystem>
#include <ostream>
#include <vector>

#include "PackWriter.h"

namespace pack {

// The packed PNG of a plain PNG; throws PackError naming the file.
Bytes packScreenPicture(const Bytes& png, const std::string& fileForErrors);

void packScreenFolder(const std::filesystem::path& source, const std::filesystem::path& output);

// argv[0] is "screen". Returns the exit code; messages go to err.
int runScreenCommand(int argc, const char* const* argv, std::ostream& err);

}  // namespace pack
