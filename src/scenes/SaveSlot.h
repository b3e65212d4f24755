#pragma once
// One slot of the save screen's page: what its file holds, read through the
// save container's bounds-checked readers.
#include <memory>
#include <string>

class SaveData;

enum class SaveSlotState : int { Readable = 0, Empty = 1, Broken = 2 };

struct SaveSlot {
    int image = -1;  // the thumbnail's image number
    SaveSlotState state = SaveSlotState::Empty;
    std::string dateText;
    int playSeconds = 0;
    std::string playText;
    std::string description;
    std::string comment;

    // The file name of slot i of a tab: "save_%u.dat" (page * 8 + slot),
    // "save_q%u.dat" or "save_a%u.dat".
    static std::string fileName(int tab, int page, int slot);
    static std::string formatPlayTime(int seconds);

    // Fills the slot's texts and state from the file; the thumbnail bytes
    // come back for the caller to add as the slot's picture (null unless
    // the slot is readable).
    std::unique_ptr<char[]> read(SaveData& saveData, const std::string& file, int* thumbnailSize);
};

// The "save" block's play time and the thumbnail of a file; null when the
// block or the thumbnail cannot be read.
std::unique_ptr<char[]> readSlotPreview(SaveData& saveData, const std::string& file, int* thumbnailSize,
                                        int* playSeconds, std::string* comment, std::string* description);
