/*
 * Hands the command line to runPackTool, with messages going to std::cerr.
 */
#include <iostream>

#include "PackTool.h"

int main(int argc, char** argv) { return pack::runPackTool(argc, argv, std::cerr); }
