#pragma once
// What every fuzz target shares. A fatal report of the game (the message box
// path that ends the process with exit code 1) is its answer to bad input and
// an allowed outcome: the fatal hook throws it back to the target, which
// counts it and goes on with the next input. Everything else (a sanitizer
// report, a hang, running out of memory) is a fault.
#include <cstddef>
#include <cstdint>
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
// Counts a fatal outcome; the count is printed when the process ends.
void countFatal();

// Runs body; a fatal report inside it ends only this input.
template <class Body>
void guarded(Body&& body) {
    try {
        body();
    } catch (const FatalInput&) {
        countFatal();
    }
}
