// Saves in a loop until it is killed, or checks what a kill left behind:
//   crash_saver save <folder>    quick saves, slot saves, "sys.dat" and
//                                "config.ini", again and again
//   crash_saver check <folder>   every file must be whole and load; prints
//                                "checked N damaged D lost L", exit 1 on D or L
// Every file carries a stamp (microseconds, rising across runs) and bytes
// derived from it, so a file mixed from two writes or cut short is found.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/BinProperty.h"
#include "core/BinaryReader.h"
#include "core/BinaryWriter.h"
#include "core/FileManager.h"
#include "core/SaveBase.h"
#include "core/SaveData.h"
#include "core/TextProperty.h"

namespace {

constexpr int kSlots = 3;

// The same stamp gives the same bytes, so the checker can rebuild what it expects from the stamp
// alone. The length moves with the stamp too, from 1000 to 60999 bytes: stamp 61000 gives 1000 +
// 1000 = 2000. The unsigned products may wrap, which is well defined.
std::string payload(std::int64_t stamp) {
    const auto seed = static_cast<std::uint64_t>(stamp);
    std::string bytes(1000 + seed % 60000, '\0');
    for (std::size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = static_cast<char>(((seed * 2654435761u) ^ (k * 40503u)) >> 7);
    return bytes;
}

// The one save block: the stamp, the payload's length and the payload.
class StampBlock : public SaveBase {
public:
    int saveData(std::vector<char>& out, Logger*) override {
        const std::string bytes = payload(stamp);
        BinaryWriter writer(out);
        writer.writeBytes(&stamp, sizeof stamp);
        writeInt32(static_cast<int>(bytes.size()), out);
        writer.writeBytes(bytes.data(), bytes.size());
        return 0;
    }
    int loadData(BinaryReader& reader, int, Logger*) override {
        const char* raw = reader.readBytes(sizeof stamp);
        const int length = reader.readInt();
        // The length comes from the file, so it is bounded by what is left before it is used. A
        // refusal leaves loaded and whole as they were, which is why checkSaves clears whole
        // before each load.
        if (raw == nullptr || reader.failed() || length < 0 || length > reader.remaining()) return -1;
        std::int64_t read;
        // raw points into the reader's bytes with no promise of alignment, so the stamp is copied
        // out bytewise.
        std::copy(raw, raw + sizeof read, reinterpret_cast<char*>(&read));
        const char* bytes = reader.readBytes(length);
        loaded = read;
        // A wrong payload still returns 0, so the caller has to look at whole as well.
        whole = bytes != nullptr && payload(read) == std::string(bytes, static_cast<std::size_t>(length));
        return 0;
    }
    std::int64_t stamp = 0;
    std::int64_t loaded = 0;
    bool whole = false;
};

// The system clock counts from an epoch that outlives the process, so stamps from separate runs
// can be compared; a steady clock does not promise that.
std::int64_t nowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The loop has no exit but a kill. A failed save is only printed, and the next round still runs.
int saveLoop(const std::string& saves, SaveData& save, StampBlock& block) {
    BinProperty sys(saves + "/sys.dat");
    TextProperty config(saves + "/config.ini");
    std::int64_t stamp = 0;
    for (int slot = 0;; slot = (slot + 1) % kSlots) {
        // Rises by at least one each round even if the clock stands still or steps back: after
        // 500, with the clock at 500, the stamp is 501.
        stamp = std::max(stamp + 1, nowMicros());
        block.stamp = stamp;
        save.rotateSave("q", nullptr, 0);  // written by the writer thread meanwhile
        const std::string text = std::to_string(stamp);
        if (save.saveFile(("save_" + std::to_string(slot) + ".dat").c_str(), nullptr, 0, "", false) != 0)
            std::fprintf(stderr, "slot save failed\n");
        sys.setString("stamp", text);
        const std::string bytes = payload(stamp);
        sys.setBlob(2, bytes.data(), static_cast<int>(bytes.size()), 1);
        sys.setString("zend", "1");  // written last: a file cut short loses it
        sys.save(saves + "/sys.dat");
        config.set("crash", "stamp", text);
        // The pad's length follows the stamp, so the file's size changes between rounds: 12345
        // gives 2345 characters. checkSettings computes it again the same way.
        config.set("crash", "pad", std::string(stamp % 5000, 'x'));
        config.set("zend", "end", "1");
        if (config.save(saves + "/config.ini") != 0) std::fprintf(stderr, "config.ini save failed\n");
    }
}

struct Checked {
    int files = 0;
    int damaged = 0;
    int lost = 0;
    void fail(const std::string& file, const char* why) {
        ++damaged;
        std::printf("damaged %s: %s\n", file.c_str(), why);
    }
};

// Stamps must not rise with the rotation number; gaps are skipped and equal stamps pass. newer
// holds the last good stamp and starts at the maximum so that the first file passes. With stamps
// 900, 700, 800 the third is damaged, since 800 > 700, and newer stays 700 for the next.
void checkSaves(const std::string& saves, SaveData& save, StampBlock& block, Checked& out) {
    std::int64_t newer = INT64_MAX;
    for (int i = 0; i < SaveData::kRotationSize; ++i) {
        const std::string name = SaveData::rotationName("q", static_cast<unsigned>(i));
        if (!std::filesystem::exists(saves + "/" + name)) continue;
        ++out.files;
        block.whole = false;
        if (save.loadFile(name.c_str(), nullptr, nullptr) != 0 || !block.whole) {
            out.fail(name, "does not load whole");
        } else if (block.loaded > newer) {
            out.fail(name, "newer than the number before it");
        } else {
            newer = block.loaded;
        }
    }
    for (int slot = 0; slot < kSlots; ++slot) {
        const std::string name = "save_" + std::to_string(slot) + ".dat";
        if (!std::filesystem::exists(saves + "/" + name)) continue;
        ++out.files;
        block.whole = false;
        if (save.loadFile(name.c_str(), nullptr, nullptr) != 0 || !block.whole) out.fail(name, "does not load whole");
    }
}

void checkSettings(const std::string& saves, Checked& out) {
    if (std::filesystem::exists(saves + "/sys.dat")) {
        ++out.files;
        BinProperty sys(saves + "/sys.dat");
        const std::string stamp = sys.getString("stamp");
        const BinBlob* blob = sys.getBlob(2);
        // The null test has to stand before the comparison, as || stops there and the blob is not
        // dereferenced.
        if (std::string(sys.getString("zend")) != "1" || blob == nullptr ||
            std::string(blob->data.begin(), blob->data.end()) != payload(std::atoll(stamp.c_str())))
            out.fail("sys.dat", "does not parse whole");
    }
    if (std::filesystem::exists(saves + "/config.ini")) {
        ++out.files;
        TextProperty config(saves + "/config.ini");
        // Without a stamp the default gives 0, and an absent pad would then match, so it is the
        // end marker that catches an emptied file.
        const std::int64_t stamp = std::atoll(config.getString("crash", "stamp", "0"));
        if (config.getInt("zend", "end", 0) != 1 ||
            std::string(config.getString("crash", "pad", "")) != std::string(stamp % 5000, 'x'))
            out.fail("config.ini", "does not parse whole");
    }
}

// A file once seen must stay: the names seen so far are kept beside the saves.
void checkNothingLost(const std::string& folder, const std::string& saves, Checked& out) {
    // Kept outside savedata, so the scan below does not take it for a save. On a first check it
    // does not exist, the set stays empty and nothing counts as lost.
    const std::string seenPath = folder + "/seen.txt";
    std::set<std::string> seen;
    std::ifstream in(seenPath);
    for (std::string name; std::getline(in, name);)
        if (!name.empty()) seen.insert(name);
    for (const std::string& name : seen) {
        if (!std::filesystem::exists(saves + "/" + name)) {
            ++out.lost;
            std::printf("lost %s\n", name.c_str());
        }
    }
    // A kill can leave a temporary file behind, and that one may vanish later, so it is not
    // remembered.
    for (const auto& entry : std::filesystem::directory_iterator(saves))
        if (entry.path().extension() != ".tmp") seen.insert(entry.path().filename().string());
    // Lost names stay in the set, so a later check reports them again until the file is back.
    std::ofstream outFile(seenPath, std::ios::trunc);
    for (const std::string& name : seen) outFile << name << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::string(argv[1]) != "save" && std::string(argv[1]) != "check")) {
        std::fprintf(stderr, "usage: crash_saver save|check <folder>\n");
        // 2 keeps a wrong call apart from 1, the result for damaged or lost files.
        return 2;
    }
    const std::string folder = argv[2];
    const std::string saves = folder + "/savedata";
    std::filesystem::create_directories(saves);
    g_fileManager.setBaseDir(folder);
    g_fileManager.addCategory("savedata", "savedata", false, false, false);
    StampBlock block;
    SaveData save;
    save.addListener("stamp", &block);
    if (std::string(argv[1]) == "save") return saveLoop(saves, save, block);

    Checked out;
    checkSaves(saves, save, block, out);
    checkSettings(saves, out);
    checkNothingLost(folder, saves, out);
    std::printf("checked %d damaged %d lost %d\n", out.files, out.damaged, out.lost);
    return out.damaged + out.lost == 0 ? 0 : 1;
}
