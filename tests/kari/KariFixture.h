#pragma once
// A "data" category in a scratch folder for the game-data tests: the demo's
// tables converted as the packer converts them, or small tables of a test's own.
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "PackTool.h"
#include "core/FileManager.h"
#include "core/FlagValue.h"
#include "kari/Kari.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

namespace karitest {

const std::string kContentData = std::string(MIREVA_SOURCE_DIR) + "/content/data";

// Small tables in the game's encoding (the test sources are compiled to Shift-JIS).
const std::map<std::string, std::string> kSmallTables = {
    {"basedata.csv",
     "1,剣士,100,12,20,2,10,3,8,2,4,1,6,2\n2,魔導士,80,10,60,8,6,2,6,2,16,5,12,3\n"
     "10,スライム族,50,10,0,0,6,2,4,1,2,1,2,1\n"},
    {"item.csv",
     "1,薬,H,60,0,0,0,0,30,HP回復\n2,上薬,H,180,0,0,0,0,120,HP回復\n7,石,K,0,0,1,0,0,5,石\n"
     "34,苔,K,0,0,1,0,0,10,苔\n100,剣,H,9,9,9,0,0,80,剣です\n200,鎧,B,0,0,0,0,0,60,鎧\n"
     "300,指輪,B,0,0,0,0,0,500,指輪\n805,毒除け,B,0,0,0,0,0,250,護符\n806,麻痺除け,B,0,0,0,0,0,250,護符\n"
     "807,封印除け,B,0,0,0,0,0,250,護符\n"},
    {"buki.csv",
     "100,剣,1,0,0,6,0,0,0,1#2\n200,鎧,2,10,0,0,6,0,2,1##2\n300,指輪,3,0,5,5,0,1,0,\n"
     "805,毒除け,3,0,0,0,1,0,1,1\n806,麻痺除け,3,0,0,0,1,0,1,1\n807,封印除け,3,0,0,0,1,0,1,1\n"},
    {"skill.csv",
     "1,斬,120,4,1,20,0,0,2,0,,0,斬る\n2,炎,140,6,2,10,1,6,0,1,3#40,0,燃やす\n"
     "3,毒,90,0,1,10,1,0,1,0,1,0,毒\n"},
    {"boukensya.csv",
     "1,アン,,1,0,10,0,0,0,0,0,ann,1#2,\"0,0\",1,0,1#0#1#0#1#0,100#200#-1#-1,a1#a2,a3,,a4\n"
     "2,ベス,,2,0,-5,0,0,0,0,0,bess,,\"0,0\",2,0,1#1#1#1#1#1,-1#-1#806#-1,,,,\n"
     "3,キャロ,,1,0,0,0,0,0,0,0,caro,1#2#3#1#2#3#1,\"0,0\",1,0,0#0#0#0#0#0,-1#-1#-1#-1,,,,\n"},
    {"enemy.csv", "1,スライム,10,1,1,0,0,20,0,0,0,0,slime,,120,1,34\n2,AB,10,1,5,0,0,-50,0,0,0,0,ab,1#2,100,0,0\n"},
    {"enemygroup.csv", "3,2,9,bg_cave,0,11,a,12,b\n4,2,1,bg,1,0,x,14\n"},
    {"dungeon.csv", "3,洞窟,bgm_cave,bgm_fight,,0,1,2,3,0,10,8,3\n4,塔,bgm_tower,bgm_boss,,300,1,2,3,0,20,15,0\n"},
    {"quest.csv",
     "1,本編,説明,0,1,0,Q,,0,0,3,1001,1002,,0,500,300,,0\n"
     "2,討伐,説明,0,1,0,M,,12,3,3,1011,0,,0,200,120,,1\n"
     "3,収集,説明,0,1,3,I,1#3,34,2,3,1021,1022,,0,300,150,,2\n"},
    {"skit.csv", "1,a,2,5,0,,,,,0,0,a.scr\n2,b,2,5,0,,,,,0,0,b.scr\n"},
};

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Registers "data" as a folder of its own for the fixture's lifetime.
class DataFolder {
public:
    DataFolder() { g_fileManager.addCategory("data", m_dir.path().string(), false, true, false); }
    ~DataFolder() { g_fileManager.addCategory("data", "data", false, false, false); }

    // A table as the game reads it (Shift-JIS).
    void write(const std::string& name, const std::string& text) {
        testsupport::writeText(m_dir.path() / name, text);
        g_fileManager.clearCache();
    }
    void writeSmallTables() {
        for (const auto& [name, text] : kSmallTables) write(name, text);
    }
    // Every table of the demo, converted as the packer converts it.
    void writeDemoTables() {
        for (const auto& entry : std::filesystem::directory_iterator(kContentData)) {
            if (entry.path().extension() != ".csv") continue;
            const std::string name = entry.path().filename().string();
            write(name, pack::toShiftJis(readText(entry.path().string()), name));
        }
    }

private:
    testsupport::ScratchDir m_dir;
};

// A party state over tables of the test's choosing.
struct KariWorld {
    DataFolder data;
    FlagValue flags;
    std::unique_ptr<Kari> kari;

    explicit KariWorld(bool demo = false) {
        if (demo) {
            data.writeDemoTables();
        } else {
            data.writeSmallTables();
        }
        kari = std::make_unique<Kari>(nullptr, flags);
    }
    void setFlag(int flag, bool on = true) { flags.getFlags().set(flag, on); }
};

}  // namespace karitest
