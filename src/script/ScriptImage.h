#pragma once
// The characters' standing pictures of the scenario scenes: which characters
// stand on the screen, where, with which face, in which drawing order. The
// definitions come from "tatie.csv"; pictures are plain images of the image
// registry, or sprite sheets whose layers of frames change by time (blinking)
// and, while the character speaks, by the lip-sync layers.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/SaveBase.h"
#include "script/ScriptPictures.h"
#include "script/TatieSheet.h"

struct TatieFrame {
    std::string sprite;
    int duration = 0;  // ms; 0 never advances
};

struct TatieLayer {
    int x = 0, y = 0;  // from the picture's top left
    uint32_t lastSwitch = 0;
    int frame = 0;
    std::vector<TatieFrame> frames;
};

struct TatieDef {
    std::string speaker;
    std::string chara;
    int anchor = 50;  // percent of the width put on the layout position
    std::string defaultFace;
    std::vector<std::pair<std::string, std::string>> flagSuffixes;
    std::map<std::string, std::string> faces;  // face -> picture file, with "default"
    std::map<std::string, std::vector<TatieLayer>> animation;
    std::map<std::string, std::vector<TatieLayer>> lipSync;
};

struct TatiePicture {
    int x = 0, y = 0;
    int width = 0, height = 0;  // drawn size (scaled)
    std::string xText, yText;
    uint32_t colour = 0xFFFFFFFF;
    int imageNo = -1;
    int type = 0;  // 0 im, 1 fim (drawn behind)
    std::string chara, face, file;
    TatieDef* def = nullptr;
    std::unique_ptr<TatieSheet> sheet;  // animated pictures only
};

class ScriptImage : public ScriptPictures, public SaveBase {
public:
    // Percent positions of the x and y words.
    static constexpr int kRight = 80, kCentre = 50, kLeft = 20;
    static constexpr int kBottom = 80, kTop = 20;
    static constexpr int kUnset = -99999;

    explicit ScriptImage(TatieSheetMaker sheetMaker);
    ~ScriptImage() override;

    // Reads "tatie.csv"; the speaker table (speaker name -> chara id).
    std::map<std::string, std::string> readTatieList();
    // The same from rows already read.
    std::map<std::string, std::string> readTatieRows(const std::vector<std::vector<std::string>>& rows);

    void addIm(const char* chara, const char* face, int type, const char* xText, const char* yText,
               float scale) override;
    void chgIm(const char* chara, const char* face) override;
    void delIm(const char* chara) override;
    void clearIm() override;
    void startKutipaku(const char* chara) override;
    std::string getSpeakerFace(const char* chara, const char* face) override;
    void frontIm(const char* chara);
    void refreshHadaka();
    std::string getFace(const char* chara);
    std::string applyFaceFlags(const std::string& face, const TatieDef& def) const;
    void draw();

    // Whether chara's voice plays; lip-sync layers move only then. Unset: always.
    void setVoiceQuery(std::function<bool(const std::string&)> query) { m_voicePlaying = std::move(query); }

    int loadData(BinaryReader& reader, int version, Logger* log) override;
    int saveData(std::vector<char>& out, Logger* log) override;
    bool checkData(BinaryReader& reader, int version, Logger* log) override;

    const std::map<std::string, TatieDef>& definitions() const { return m_defs; }
    const std::map<std::string, std::unique_ptr<TatiePicture>>& pictures() const { return m_pictures; }
    const std::vector<TatiePicture*>& drawList() const { return m_drawList; }
    const std::set<std::string>& lipSyncSet() const { return m_lipSync; }

private:
    std::string pictureFile(const std::string& face, int type, const TatieDef& def) const;
    bool hasAnimation(const TatieDef& def, const std::string& face) const;
    void resetLayers(TatieDef& def, const std::string& face);
    // Loads the picture's image or sheet for its file; false (logged) when it cannot.
    bool loadPicture(TatiePicture& picture, int x, int y);
    void releasePicture(TatiePicture& picture);
    void layout();
    int screenWidth() const;
    int screenHeight() const;
    void drawAnimated(TatiePicture& picture, uint32_t now);
    void addLayers(TatiePicture& picture, std::vector<TatieLayer>& layers, uint32_t now, bool advance, float scale);

    TatieSheetMaker m_sheetMaker;
    std::map<std::string, TatieDef> m_defs;
    std::map<std::string, std::unique_ptr<TatiePicture>> m_pictures;
    std::vector<TatiePicture*> m_drawList;
    std::set<std::string> m_lipSync;
    std::function<bool(const std::string&)> m_voicePlaying;
};
