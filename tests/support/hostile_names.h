#pragma once
// The hostile names every entry point that takes a name from content, scripts
// or saves is tried with: each must be refused (and logged) or read inside its
// folder. The tests plant "secret.txt" outside the folder and "表.txt" (95 5C,
// a trail byte 0x5C that is no separator) inside it.
#include <string>
#include <vector>

struct HostileName {
    const char* what;
    std::string name;
    bool inside;  // names a file planted inside the folder
};

inline std::vector<HostileName> hostileNames(const std::string& secretAbsolute) {
    return {
        {"parent", "..", false},
        {"parent, then a file", "../secret.txt", false},
        {"down, then up twice", "x/../../secret.txt", false},
        {"backslash parent", "..\\secret.txt", false},
        {"absolute", secretAbsolute, false},
        {"absolute backslash", "\\secret.txt", false},
        {"drive letter", "C:\\secret.txt", false},
        {"trail byte 0x5C", "表.txt", true},  // 95 5C: one character, no separator
        {"trail byte before dots", "表..", false},
        {"empty", "", false},
        {"10,000 bytes", std::string(10000, 'a'), false},
        {"embedded NUL, then up", std::string("inside.txt\0/../../secret.txt", 28), false},
        {"dots, then NUL", std::string("..\0", 3), false},
        {"dots, NUL, then a file", std::string("..\0/secret.txt", 14), false},
    };
}
