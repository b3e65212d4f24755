#pragma once
// The two lists of the gallery read from "cgevent.ini": the CG sets and the
// replayable events, each with its thumbnail and unlock flag.
#include <string>
#include <vector>

class BinProperty;
class TextProperty;

struct GalleryCg {
    int flag = 0;
    std::string thumbnail;
    std::vector<std::string> pictures;
};

struct GalleryEvent {
    int flag = 0;
    std::string script;
    std::string thumbnail;
};

struct GalleryTable {
    std::vector<GalleryCg> cgs;
    std::vector<GalleryEvent> events;

    // Sections without "cglist" or "script" are skipped; numbers left out
    // leave no gap. A listed section without a thumbnail is listed with none.
    void parse(const TextProperty& ini);
    static int pageCount(std::size_t entries) { return static_cast<int>((entries + 15) / 16); }
};

// Flag 0, or the sys.dat named text of the flag's number is exactly "1".
bool isGalleryUnlocked(int flag, const BinProperty* sysData);
