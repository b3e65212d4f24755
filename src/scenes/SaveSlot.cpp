/*
 * Gathers what the save screen shows for one slot from its file: date, play time, texts, thumbnail
 * and a state. The date is looked up first and settles whether the slot is empty; then the block
 * and the thumbnail are read, and last the file is checked. Seconds and texts wait in locals and
 * reach the slot only once all of these have succeeded.
 */
#include "scenes/SaveSlot.h"

#include <cstdio>

#include "core/BinaryReader.h"
#include "core/SaveData.h"

namespace {

enum SaveTab : int { kNumbered = 0, kQuick = 1, kAuto = 2 };
constexpr int kSlotsPerPage = 8;
// The "save" block starts with the value byte, then the play time.
constexpr int kPlayTimeOffset = 1;

}  // namespace

std::string SaveSlot::fileName(int tab, int page, int slot) {
    char name[32];
    if (tab == kQuick) {
        std::snprintf(name, sizeof name, "save_q%u.dat", unsigned(slot));
    } else if (tab == kAuto) {
        std::snprintf(name, sizeof name, "save_a%u.dat", unsigned(slot));
    } else {
        // Numbers run on across pages: page 2, slot 3 gives 2 * 8 + 3 = 19, so "save_19.dat". A
        // tab that is neither quick nor auto ends up here too.
        std::snprintf(name, sizeof name, "save_%u.dat", unsigned(page * kSlotsPerPage + slot));
    }
    return name;
}

std::string SaveSlot::formatPlayTime(int seconds) {
    char text[32];
    // 3725 seconds gives 1 hour, 02 minutes and 05 seconds; the hours are neither padded nor
    // capped.
    std::snprintf(text, sizeof text, "%d時間%02d分%02d秒", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

std::unique_ptr<char[]> readSlotPreview(SaveData& saveData, const std::string& file, int* thumbnailSize,
                                        int* playSeconds, std::string* comment, std::string* description) {
    int blockSize = 0;
    std::unique_ptr<char[]> block(saveData.readListenerBlock(file.c_str(), &blockSize));
    if (!block) return nullptr;
    BinaryReader reader(block.get(), blockSize);
    const int seconds = reader.readInt(kPlayTimeOffset);
    // Checked before the result is stored, so a block too short for the play time leaves the
    // caller's playSeconds untouched.
    if (reader.failed()) return nullptr;
    *playSeconds = seconds;
    return std::unique_ptr<char[]>(saveData.readThumbnail(file.c_str(), thumbnailSize, comment, description));
}

std::unique_ptr<char[]> SaveSlot::read(SaveData& saveData, const std::string& file, int* thumbnailSize) {
    *thumbnailSize = 0;
    const SaveInfo info = saveData.readSaveInfo(file.c_str());
    image = -1;
    playSeconds = 0;
    description.clear();
    comment.clear();
    if (info.year == 0) {
        state = SaveSlotState::Empty;
        return nullptr;
    }
    char date[32];
    std::snprintf(date, sizeof date, "%02d/%02d/%02d %02d:%02d:%02d", info.year, info.month, info.day, info.hour,
                  info.minute, info.second);
    dateText = date;
    int seconds = 0;
    std::string fileComment;
    std::string fileDescription;
    std::unique_ptr<char[]> thumbnail =
        readSlotPreview(saveData, file, thumbnailSize, &seconds, &fileComment, &fileDescription);
    // A block damaged inside (or a chain cut short) makes the file one that cannot be loaded.
    const int check = thumbnail ? saveData.checkFile(file.c_str()) : SaveData::kReadError;
    // Just these two results break the slot; after any other the file still counts as readable. A
    // missing thumbnail was turned into a read error above, without running the check.
    const bool damaged = check == SaveData::kReadError || check == SaveData::kHeaderError;
    if (damaged) thumbnail.reset();
    playText = formatPlayTime(thumbnail ? seconds : 0);
    if (!thumbnail) {
        state = SaveSlotState::Broken;
        *thumbnailSize = 0;
        return nullptr;
    }
    state = SaveSlotState::Readable;
    playSeconds = seconds;
    description = fileDescription;
    comment = fileComment;
    return thumbnail;
}
