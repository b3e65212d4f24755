#include <iostream>

#include <cstring>

#include "PackTool.h"
#include "ScreenCommand.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "screen") == 0) return pack::runScreenCommand(argc - 1, argv + 1, std::cerr);
    return pack::runPackTool(argc, argv, std::cerr);
}
