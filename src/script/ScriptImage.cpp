/*
 * Keeps the standing pictures on the screen. readTatieList turns table rows into definitions by
 * chara; addIm, chgIm and loadData take a face from them and load it as a sheet if it has
 * animation layers, otherwise as a plain image, and draw() paints the result. m_pictures owns the
 * pictures and m_drawList points to the same ones in drawing order, so both have to change
 * together. A picture also points into its definition, which holds the frame position of the
 * layers, so definitions must be read first and stay in place.
 */
#include "script/ScriptImage.h"

#include <algorithm>

#include "core/BinaryReader.h"
#include "core/BinaryWriter.h"
#include "core/Logger.h"
#include "core/Message.h"
#include "core/StringUtil.h"
#include "core/Timer.h"
#include "script/OuterDebug.h"
#include "script/OuterFile.h"
#include "script/OuterImage.h"
#include "script/OuterSystem.h"
#include "script/OuterValue.h"
#include "script/ScriptReader.h"
#include "script/ScriptText.h"

namespace {

constexpr const char* kTatieFile = "tatie.csv";
// The first constant is a count, the other two are column indexes: columns 0 to 5 have to be
// there, 6 and 7 are optional.
constexpr std::size_t kMinFields = 6, kLipSyncField = 6, kAnimationField = 7;

// The fatal texts of one kind of layer definition, in the order of the checks.
struct LayerMessages {
    const char* entry;
    const char* frames;
    const char* position;
    const char* frame;
};
constexpr LayerMessages kLipSyncMessages{
    "tatie kutipaku error filename=%s name=%s %s", "tatie kutipaku2 error filename=%s name=%s %s",
    "tatie kutipaku pos error filename=%s name=%s %s", "tatie kutipaku3 error filename=%s name=%s %s"};
constexpr LayerMessages kAnimationMessages{
    "tatie animation error filename=%s name=%s %s", "tatie animation2 error filename=%s name=%s %s",
    "tatie animation pos error filename=%s name=%s %s", "tatie animation3 error filename=%s name=%s %s"};

// Entries are separated by "@": "smile,sad=10,20#m1,100#m2,80" gives both faces a layer at 10,20
// with the frames m1 for 100 and m2 for 80. Each face gets a layer of its own, since the frame
// position is kept in it. def must already have its speaker and default face.
void parseLayers(const std::string& field, TatieDef& def, std::map<std::string, std::vector<TatieLayer>>& out,
                 const LayerMessages& messages) {
    for (const std::string& entry : splitAtAnyOf(field, "@")) {
        std::vector<std::string> parts = splitAtAnyOf(entry, "=");
        // The checks count on fatal() ending the program, since the parts are indexed right after
        // them.
        if (parts.size() < 2) g_message.fatal(messages.entry, kTatieFile, def.speaker.c_str(), entry.c_str());
        for (const std::string& face : splitAtAnyOf(parts[0], ",")) {
            std::vector<std::string> pieces = splitAtAnyOf(parts[1], "#");
            if (pieces.size() < 2) g_message.fatal(messages.frames, kTatieFile, def.speaker.c_str(), parts[1].c_str());
            std::vector<std::string> position = splitAtAnyOf(pieces[0], ",");
            if (position.size() < 2)
                g_message.fatal(messages.position, kTatieFile, def.speaker.c_str(), pieces[0].c_str());
            TatieLayer layer;
            layer.x = toInt(position[0]);
            layer.y = toInt(position[1]);
            for (std::size_t i = 1; i < pieces.size(); ++i) {
                std::vector<std::string> frame = splitAtAnyOf(pieces[i], ",");
                if (frame.size() < 2)
                    g_message.fatal(messages.frame, kTatieFile, def.speaker.c_str(), pieces[i].c_str());
                layer.frames.push_back({frame[0], toInt(frame[1])});
            }
            out[face == def.defaultFace ? "default" : face].push_back(std::move(layer));
        }
    }
}

// Turns a position word into a constant: kUnset for no text, which addIm tells apart from a
// position, one of the two edge values, or kCentre for "c" on either axis.
int percentOf(const std::string& text, const char* high, const char* low, int highValue, int lowValue,
              std::string& keptText) {
    if (text.empty()) return ScriptImage::kUnset;
    if (text == high) return highValue;
    if (text == "c") return ScriptImage::kCentre;
    if (text == low) return lowValue;
    keptText.clear();
    return toInt(text);
}

std::string readText(BinaryReader& reader) {
    const char* text = reader.readString();
    return text ? text : "";
}

}  // namespace

ScriptImage::ScriptImage(TatieSheetMaker sheetMaker) : m_sheetMaker(std::move(sheetMaker)) {}

ScriptImage::~ScriptImage() {
    clearIm();
    if (g_outerImage) g_outerImage->deleteBg();
}

std::map<std::string, std::string> ScriptImage::readTatieList() {
    std::vector<std::vector<std::string>> rows;
    if (g_outerFile) g_outerFile->readDataCsv(kTatieFile, rows);
    return readTatieRows(rows);
}

// Returns chara by speaker and files the definitions in m_defs by chara. emplace keeps what is
// already there, so the first row of a chara counts, even if the table is read again. A row whose
// default face is not among its faces is reported and dropped.
std::map<std::string, std::string> ScriptImage::readTatieRows(const std::vector<std::vector<std::string>>& rows) {
    std::map<std::string, std::string> speakers;
    for (const std::vector<std::string>& row : rows) {
        if (row.size() < kMinFields) continue;
        TatieDef def;
        def.speaker = row[0];
        def.chara = row[1];
        def.anchor = toInt(row[2]);
        def.defaultFace = row[3];
        for (const std::string& piece : splitAtAnyOf(row[4], ",")) {
            std::vector<std::string> parts = splitAtAnyOf(piece, "#");
            if (parts.size() >= 2) def.flagSuffixes.emplace_back(parts[0], parts[1]);
        }
        // Chara "ann" with face "smile" gets the file name "t_ann_smile".
        for (const std::string& face : splitAtAnyOf(row[5], "#"))
            def.faces.emplace(face, "t_" + def.chara + "_" + face);
        if (row.size() > kLipSyncField && !row[kLipSyncField].empty())
            parseLayers(row[kLipSyncField], def, def.lipSync, kLipSyncMessages);
        if (row.size() > kAnimationField && !row[kAnimationField].empty())
            parseLayers(row[kAnimationField], def, def.animation, kAnimationMessages);
        auto defaultFace = def.faces.find(def.defaultFace);
        if (defaultFace == def.faces.end()) {
            if (g_outerDebug)
                g_outerDebug->error("立ち絵ファイルエラー %s=%s", def.speaker.c_str(), def.defaultFace.c_str());
            continue;
        }
        // The alias lets a caller ask for "default" without knowing which face is behind it.
        def.faces.emplace("default", defaultFace->second);
        speakers.emplace(def.speaker, def.chara);
        m_defs.emplace(def.chara, std::move(def));
    }
    return speakers;
}

// Adds one suffix at most: the first pair in table order whose flag is set wins. With the pair 12
// and "_b" and flag 12 set, "t_ann_smile" becomes "t_ann_smile_b". A one-character flag is passed
// over too.
std::string ScriptImage::applyFaceFlags(const std::string& face, const TatieDef& def) const {
    for (const auto& [flag, suffix] : def.flagSuffixes) {
        // Flags named "s..." or "?m..." belong to other switches.
        if (flag.size() < 2 || flag[0] == 's' || flag[1] == 'm') continue;
        if (g_outerValue && g_outerValue->getFlag(toInt(flag))) return face + suffix;
    }
    return face;
}

std::string ScriptImage::getSpeakerFace(const char* chara, const char* face) {
    auto def = m_defs.find(chara);
    return def == m_defs.end() ? std::string(face) : applyFaceFlags(face, def->second);
}

// Gives the real name of the face: "default" is an alias and is replaced by the definition's
// defaultFace.
std::string ScriptImage::getFace(const char* chara) {
    auto shown = m_pictures.find(chara);
    if (shown != m_pictures.end() && shown->second->face != "default")
        return applyFaceFlags(shown->second->face, *shown->second->def);
    auto def = m_defs.find(chara);
    return def == m_defs.end() ? std::string() : applyFaceFlags(def->second.defaultFace, def->second);
}

// face must be known, or at() throws; the callers test faces first. Type 2 turns "t_ann_smile"
// into "t_ann_smile2" and type 0 adds nothing, so type has to stay a single digit.
std::string ScriptImage::pictureFile(const std::string& face, int type, const TatieDef& def) const {
    std::string file = applyFaceFlags(def.faces.at(face), def);
    if (type != 0) file += char('0' + type);
    return file;
}

// Decides between sheet and plain image. Mouth layers are drawn on a sheet, so a face without
// animation layers shows none.
bool ScriptImage::hasAnimation(const TatieDef& def, const std::string& face) const {
    return def.animation.count(face) != 0;
}

// The layers belong to the definition and outlast the picture; without this the first layer of a
// face shown again would go on from its old frame.
void ScriptImage::resetLayers(TatieDef& def, const std::string& face) {
    const uint32_t now = g_timer.getTime();
    for (auto* layers : {&def.animation, &def.lipSync}) {
        auto it = layers->find(face);
        if (it == layers->end() || it->second.empty()) continue;
        it->second.front().frame = 0;
        it->second.front().lastSwitch = now;
    }
}

// Expects the old image or sheet to be released. A sheet also sets width and height to the
// sprite's size, while for a plain image the caller has to see to them. After a failure neither
// sheet nor image is set.
bool ScriptImage::loadPicture(TatiePicture& picture, int x, int y) {
    if (hasAnimation(*picture.def, picture.face)) {
        picture.sheet = m_sheetMaker ? m_sheetMaker(picture.file) : nullptr;
        float width = 0, height = 0;
        if (!picture.sheet || !picture.sheet->getSpriteSize(picture.file, width, height)) {
            Logger::print(&g_mainLog, "ScriptImage sheet error:%s", picture.file.c_str());
            picture.sheet.reset();
            return false;
        }
        picture.width = int(width);
        picture.height = int(height);
        return true;
    }
    picture.imageNo = g_outerImage ? g_outerImage->addImage(x, y, picture.file.c_str()) : -1;
    if (picture.imageNo == -1) {
        Logger::print(&g_mainLog, "ScriptImage image error:%s", picture.file.c_str());
        return false;
    }
    return true;
}

// May be called twice: imageNo becomes -1, so the image is not deleted a second time.
void ScriptImage::releasePicture(TatiePicture& picture) {
    picture.sheet.reset();
    if (picture.imageNo != -1 && g_outerImage) g_outerImage->deleteImage(picture.imageNo);
    picture.imageNo = -1;
}

int ScriptImage::screenWidth() const {
    int w = 1280, h = 720;
    if (g_outerSystem) g_outerSystem->getScreenSize(&w, &h);
    return w;
}

int ScriptImage::screenHeight() const {
    int w = 1280, h = 720;
    if (g_outerSystem) g_outerSystem->getScreenSize(&w, &h);
    return h;
}

void ScriptImage::addIm(const char* chara, const char* face, int type, const char* xText, const char* yText,
                        float scale) {
    std::string xWord = xText ? xText : "", yWord = yText ? yText : "";
    if (!xWord.empty()) {
        // A position word holds one picture, so one standing at the same word goes first. The ids
        // are collected beforehand because delIm erases from the map being walked.
        std::vector<std::string> standing;
        for (const auto& [id, picture] : m_pictures)
            if (picture->xText == xWord) standing.push_back(id);
        for (const std::string& id : standing) delIm(id.c_str());
    }
    const int xValue = percentOf(xWord, "r", "l", kRight, kLeft, xWord);
    const int yValue = percentOf(yWord, "b", "t", kBottom, kTop, yWord);
    delIm(chara);

    auto def = m_defs.find(chara);
    if (def == m_defs.end()) {
        if (g_outerDebug) g_outerDebug->error("addIm name error %s=%s x=%d y=%d", chara, face, xValue, yValue);
        return;
    }
    if (def->second.faces.count(face) == 0) {
        if (g_outerDebug) g_outerDebug->error("addIm error %s=%s x=%d y=%d type=%d", chara, face, xValue, yValue, type);
        return;
    }
    auto picture = std::make_unique<TatiePicture>();
    picture->def = &def->second;
    picture->chara = chara;
    picture->face = face;
    picture->type = type;
    picture->file = pictureFile(face, type, def->second);
    // Nothing is registered yet, so a picture that fails to load gets no entry in the map or the
    // list.
    if (!loadPicture(*picture, 0, 0)) return;
    if (picture->sheet) {
        picture->width = int(float(picture->width) * scale);
        picture->height = int(float(picture->height) * scale);
    } else {
        int w = 0, h = 0;
        // g_outerImage needs no test here, as loadPicture fails without it.
        g_outerImage->getImageSize(picture->imageNo, &w, &h);
        picture->width = int(float(w) * scale);
        picture->height = int(float(h) * scale);
        g_outerImage->setImageSize(picture->imageNo, picture->width, picture->height);
    }
    resetLayers(def->second, face);

    const int sw = screenWidth(), sh = screenHeight();
    int centre;
    if (xValue == kUnset) {
        const int n = int(m_drawList.size());
        const int step = sw / (n + 2);
        for (int k = 0; k < n; ++k) m_drawList[k]->x = (k + 1) * step - m_drawList[k]->width / 2;
        centre = (n + 1) * step;
    } else {
        centre = xValue * sw / 100;
    }
    // Without a y the picture stands on the lower edge of the screen: a height of 600 on 720 gives
    // y = 120.
    picture->y = yValue == kUnset ? sh - picture->height : yValue * sh / 100;
    // anchor is the percentage of the width that lies left of the centre point: with anchor 50,
    // width 400 and centre 640, x becomes 440.
    picture->x = int(float(centre) - float(def->second.anchor * picture->width) / 100);
    picture->xText = xWord;
    picture->yText = yWord;
    // The raw pointer stays valid when the unique_ptr moves into the map, and both entries must
    // exist before layout(), which walks map and list.
    m_drawList.push_back(picture.get());
    m_pictures[chara] = std::move(picture);
    layout();
}

// Works x out again after a picture comes or goes; y is not touched. On a 1280 wide screen "r" is
// centred at 1024 and "l" at 256 while the centre is taken, otherwise at 857 and 422.
void ScriptImage::layout() {
    const int sw = screenWidth();
    bool centreTaken = false;
    for (const auto& [id, picture] : m_pictures) centreTaken |= picture->xText == "c" || picture->xText.empty();
    auto place = [](TatiePicture& picture, int centre) {
        picture.x = int(float(centre) - float(picture.def->anchor * picture.width) / 100);
    };
    for (const auto& [id, picture] : m_pictures) {
        if (picture->xText == "r") place(*picture, sw * (centreTaken ? 80 : 67) / 100);
        if (picture->xText == "l") place(*picture, sw * (centreTaken ? 20 : 33) / 100);
    }
    int unplaced = 0;
    for (TatiePicture* picture : m_drawList) unplaced += picture->xText.empty();
    // Pictures without a position word share the width evenly in drawing order: two of them on
    // 1280 get a step of 426 and are centred at 426 and 852.
    const int step = sw / (unplaced + 1);
    int k = 0;
    for (TatiePicture* picture : m_drawList)
        if (picture->xText.empty()) place(*picture, ++k * step);
}

void ScriptImage::chgIm(const char* chara, const char* face) {
    auto shown = m_pictures.find(chara);
    if (shown == m_pictures.end()) {
        addIm(chara, face, 0, "", "", 1.0f);
        return;
    }
    TatiePicture& picture = *shown->second;
    // The old image goes first, as its number is overwritten below and could not be deleted
    // afterwards.
    releasePicture(picture);
    if (picture.def->faces.count(face) == 0) {
        if (g_outerDebug) g_outerDebug->error("chgIm error %s=%s", chara, face);
        return;
    }
    picture.face = face;
    picture.file = pictureFile(face, picture.type, *picture.def);
    if (hasAnimation(*picture.def, picture.face)) {
        loadPicture(picture, picture.x, picture.y);
    } else if (g_outerImage) {
        // Passing the present width and height keeps the size the picture was shown at.
        picture.imageNo =
            g_outerImage->addImageSized(picture.x, picture.y, picture.file.c_str(), picture.width, picture.height);
        if (picture.imageNo == -1) Logger::print(&g_mainLog, "ScriptImage image error:%s", picture.file.c_str());
    }
    resetLayers(*picture.def, picture.face);
}

void ScriptImage::delIm(const char* chara) {
    auto shown = m_pictures.find(chara);
    if (shown == m_pictures.end()) return;
    // The list entry goes before the map entry, because erasing from the map frees the picture it
    // points to. layout() then closes the gap.
    std::erase(m_drawList, shown->second.get());
    releasePicture(*shown->second);
    m_pictures.erase(shown);
    layout();
}

// The last entry is drawn last and so covers the others of its pass in draw(). The x positions
// stay until the next layout(), which goes by the new order.
void ScriptImage::frontIm(const char* chara) {
    auto shown = m_pictures.find(chara);
    if (shown == m_pictures.end()) return;
    auto entry = std::find(m_drawList.begin(), m_drawList.end(), shown->second.get());
    if (entry == m_drawList.end()) g_message.fatal("frontIm list error name:%s", chara);
    m_drawList.erase(entry);
    m_drawList.push_back(shown->second.get());
}

void ScriptImage::clearIm() {
    for (auto& [id, picture] : m_pictures) releasePicture(*picture);
    m_pictures.clear();
    m_drawList.clear();
}

// chgIm with the same face builds the file name again from the present flags, so a flag changed
// since then takes effect. The copies keep the loop independent of the pictures that chgIm
// rewrites.
void ScriptImage::refreshHadaka() {
    std::vector<std::pair<std::string, std::string>> shown;
    for (const auto& [id, picture] : m_pictures) shown.emplace_back(id, picture->face);
    for (const auto& [id, face] : shown) chgIm(id.c_str(), face.c_str());
}

// Takes the chara id. delIm and clearIm leave it in the set; whether the mouth moves is decided in
// drawAnimated.
void ScriptImage::startKutipaku(const char* chara) { m_lipSync.insert(chara); }

void ScriptImage::draw() {
    const uint32_t now = g_timer.getTime();
    // Type 1 is painted first and so lies behind; the second pass takes every other type, not just
    // 0.
    for (int type : {1, 0}) {
        for (TatiePicture* picture : m_drawList) {
            if ((picture->type == 1) != (type == 1)) continue;
            if (picture->sheet) {
                drawAnimated(*picture, now);
            } else if (picture->imageNo != -1 && g_outerImage) {
                g_outerImage->drawImage(picture->imageNo, picture->x, picture->y, picture->colour, picture->width,
                                        picture->height);
            }
        }
    }
}

void ScriptImage::addLayers(TatiePicture& picture, std::vector<TatieLayer>& layers, uint32_t now, bool advance,
                            float scale) {
    for (TatieLayer& layer : layers) {
        if (layer.frames.empty()) continue;
        if (layer.frame < 0 || layer.frame >= int(layer.frames.size())) layer.frame = 0;
        if (!advance) {
            // A mouth at rest: the first frame, ready to start with the next voice.
            layer.frame = 0;
            layer.lastSwitch = now;
        }
        const TatieFrame& frame = layer.frames[layer.frame];
        // Layer offsets are in the sprite's own size, so an offset of 10 at scale 1.5 becomes 15.
        picture.sheet->addQuad(frame.sprite, picture.x + int(float(layer.x) * scale),
                               picture.y + int(float(layer.y) * scale), picture.colour, scale);
        // The switch comes after drawing and moves one frame at a time: with duration 100 and a
        // last switch at 1000, the next comes at 1100 or later. Duration 0 holds the frame.
        if (advance && frame.duration != 0 && layer.lastSwitch + uint32_t(frame.duration) <= now) {
            layer.frame = (layer.frame + 1) % int(layer.frames.size());
            layer.lastSwitch = now;
        }
    }
}

void ScriptImage::drawAnimated(TatiePicture& picture, uint32_t now) {
    TatieSheet& sheet = *picture.sheet;
    // The picture's drawn width against its sprite's gives the scale it was shown at.
    float spriteWidth = 0, spriteHeight = 0;
    float scale = 1.0f;
    if (sheet.getSpriteSize(picture.file, spriteWidth, spriteHeight) && spriteWidth > 0 &&
        int(spriteWidth) != picture.width)
        scale = float(picture.width) / spriteWidth;
    // The quads are added from back to front: picture, animation, mouth.
    sheet.clearQuads();
    sheet.addQuad(picture.file, picture.x, picture.y, picture.colour, scale);
    if (auto it = picture.def->animation.find(picture.face); it != picture.def->animation.end())
        addLayers(picture, it->second, now, true, scale);
    if (m_lipSync.count(picture.chara)) {
        // Without a voice callback a mouth that was started moves all the time.
        if (auto it = picture.def->lipSync.find(picture.face); it != picture.def->lipSync.end())
            addLayers(picture, it->second, now, !m_voicePlaying || m_voicePlaying(picture.chara), scale);
    }
    sheet.flushQuads();
}

int ScriptImage::saveData(std::vector<char>& out, Logger*) {
    auto text = [&out](const std::string& value) {
        out.insert(out.end(), value.c_str(), value.c_str() + value.size() + 1);
    };
    // File name, sheet and image number are left out, because loadData makes them again from
    // chara, face and type. readSavedPictures depends on this order.
    writeInt32(int(m_pictures.size()), out);
    for (const auto& [id, picture] : m_pictures) {
        text(id);
        for (int value : {picture->x, picture->y, picture->width, picture->height, int(picture->colour)})
            writeInt32(value, out);
        text(picture->chara);
        text(picture->face);
        text(picture->xText);
        text(picture->yText);
        writeInt32(picture->type, out);
    }
    writeInt32(int(m_drawList.size()), out);
    for (const TatiePicture* picture : m_drawList) text(picture->chara);
    return 0;
}

namespace {

// The saved pictures and their drawing order, read whole before anything changes.
struct SavedPictures {
    std::vector<TatiePicture> pictures;
    std::vector<std::string> drawOrder;
};

bool readSavedPictures(BinaryReader& reader, SavedPictures& out, Logger* log) {
    const unsigned count = unsigned(reader.readInt());
    // A negative count becomes a huge unsigned number, -1 for example 4294967295, so this one test
    // refuses it too. A picture takes more than one byte, so a true count cannot exceed the bytes
    // left.
    if (reader.failed() || count > unsigned(reader.remaining())) {
        Logger::print(log, "ScriptImage::loadData: bad picture count %u", count);
        return false;
    }
    for (unsigned i = 0; i < count && !reader.failed(); ++i) {
        TatiePicture picture;
        // The map key is read just to get past it; chara follows with the same text.
        readText(reader);
        picture.x = reader.readInt();
        picture.y = reader.readInt();
        picture.width = reader.readInt();
        picture.height = reader.readInt();
        picture.colour = uint32_t(reader.readInt());
        picture.chara = readText(reader);
        picture.face = readText(reader);
        picture.xText = readText(reader);
        picture.yText = readText(reader);
        picture.type = reader.readInt();
        // pictureFile writes the type as one digit, hence the range 0 to 9.
        if (reader.failed() || picture.type < 0 || picture.type > 9) {
            Logger::print(log, "ScriptImage::loadData: picture %u damaged (type %d)", i, picture.type);
            return false;
        }
        out.pictures.push_back(std::move(picture));
    }
    const unsigned order = unsigned(reader.readInt());
    if (reader.failed() || order > unsigned(reader.remaining())) {
        Logger::print(log, "ScriptImage::loadData: bad drawing order count %u", order);
        return false;
    }
    for (unsigned i = 0; i < order && !reader.failed(); ++i) out.drawOrder.push_back(readText(reader));
    if (reader.failed()) Logger::print(log, "ScriptImage::loadData: the block ends inside the drawing order");
    return !reader.failed();
}

}  // namespace

bool ScriptImage::checkData(BinaryReader& reader, int, Logger* log) {
    SavedPictures saved;
    return readSavedPictures(reader, saved, log);
}

// The whole block is read before clearIm, so a damaged one leaves the shown pictures as they are.
int ScriptImage::loadData(BinaryReader& reader, int, Logger* log) {
    SavedPictures loaded;
    if (!readSavedPictures(reader, loaded, log)) {
        markBlockDamaged(reader);
        return -1;
    }
    std::vector<TatiePicture>& saved = loaded.pictures;
    const std::vector<std::string>& drawOrder = loaded.drawOrder;

    clearIm();
    for (TatiePicture& picture : saved) {
        auto def = m_defs.find(picture.chara);
        if (def == m_defs.end()) continue;
        if (def->second.faces.count(picture.face) == 0) {
            if (g_outerDebug)
                g_outerDebug->error("addIm error %s=%s x=%d y=%d type=%d", picture.chara.c_str(), picture.face.c_str(),
                                    picture.x, picture.y, picture.type);
            continue;
        }
        auto shown = std::make_unique<TatiePicture>(std::move(picture));
        shown->def = &def->second;
        shown->file = pictureFile(shown->face, shown->type, def->second);
        // For a sheet loadPicture puts in the sprite's size, so the saved size is kept aside and
        // set again. A picture that fails to load stays listed, and draw() passes over it.
        const int width = shown->width, height = shown->height;
        loadPicture(*shown, shown->x, shown->y);
        shown->width = width;
        shown->height = height;
        resetLayers(def->second, shown->face);
        m_pictures[shown->chara] = std::move(shown);
    }
    // Names without a picture are passed over and a repeated name is taken once, so no picture is
    // drawn twice. layout() is not called; the saved positions stand.
    for (const std::string& chara : drawOrder) {
        auto shown = m_pictures.find(chara);
        if (shown != m_pictures.end() &&
            std::find(m_drawList.begin(), m_drawList.end(), shown->second.get()) == m_drawList.end())
            m_drawList.push_back(shown->second.get());
    }
    // A picture the order left out would never be drawn nor found by frontIm.
    for (auto& [id, picture] : m_pictures)
        if (std::find(m_drawList.begin(), m_drawList.end(), picture.get()) == m_drawList.end())
            m_drawList.push_back(picture.get());
    return 0;
}
