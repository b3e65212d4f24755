/*
 * Checks where ScriptImage places standing pictures, in which order it draws them and what
 * survives a save, using made-up picture sizes. The Pictures fixture loads three characters, "an",
 * "bo" and "cy", and replaces the plain image fake with one that knows sizes. A test then calls
 * addIm, chgIm or frontIm and reads the result from the picture map, the draw list or the recorded
 * draw calls. Expected positions are written as centre minus half the width, which is 200 for a
 * picture 400 wide.
 */
#include <gtest/gtest.h>

#include "core/BinaryReader.h"
#include "script/ScriptImage.h"
#include "script_fixture.h"
#include "support/media/input_frames.h"
#include "support/platform/input_support.h"
#include "support/scoped_global.h"

using namespace testsupport;

namespace {

// Pictures with sizes by file name; records what is drawn.
class SizedImage : public FakeImage {
public:
    // The base class keeps its reference private, so this class holds its own to the same
    // transcript.
    explicit SizedImage(Transcript& t) : FakeImage(t), m_transcript(t) {}
    // A name without an entry in sizes fails with -1, which is how a test plays a missing picture.
    // Otherwise numbers count up from 10 and are not reused.
    int addImage(int, int, const char* file) override {
        auto size = sizes.find(file);
        if (size == sizes.end()) return -1;
        files[next] = file;
        planes[next] = size->second;
        return next++;
    }
    int addImageSized(int x, int y, const char* file, int w, int h) override {
        // Goes through addImage so that an unknown file fails here too; only then does the
        // requested size replace the file's own.
        int no = addImage(x, y, file);
        if (no != -1) planes[no] = {w, h};
        return no;
    }
    void getImageSize(int no, int* w, int* h) override {
        *w = no == -1 ? 0 : planes[no].first;
        *h = no == -1 ? 0 : planes[no].second;
    }
    void setImageSize(int no, int w, int h) override { planes[no] = {w, h}; }
    // Only the size goes; the name stays in files.
    void deleteImage(int no) override { planes.erase(no); }
    void drawImage(int no, int x, int y, unsigned, int w, int h) override {
        m_transcript.push_back("draw " + files[no] + " " + std::to_string(x) + "," + std::to_string(y) + " " +
                               std::to_string(w) + "x" + std::to_string(h));
    }
    std::map<std::string, std::pair<int, int>> sizes;
    std::map<int, std::pair<int, int>> planes;
    std::map<int, std::string> files;
    int next = 10;

private:
    Transcript& m_transcript;
};

// Stands for a sheet of sprites and knows the size of just one, the sprite named like its file.
// The quads are recorded in the order they are added, which is the order of the layers.
class FakeSheet : public TatieSheet {
public:
    FakeSheet(Transcript& t, std::string file) : m_transcript(t), m_file(std::move(file)) {}
    bool getSpriteSize(const std::string& name, float& w, float& h) const override {
        if (name != m_file) return false;
        w = 300, h = 600;
        return true;
    }
    void clearQuads() override { m_transcript.push_back("sheet clear"); }
    void addQuad(const std::string& name, int x, int y, uint32_t, float) override {
        m_transcript.push_back("sheet " + name + " " + std::to_string(x) + "," + std::to_string(y));
    }
    void flushQuads() override { m_transcript.push_back("sheet flush"); }

private:
    Transcript& m_transcript;
    std::string m_file;
};

// The order of members matters: world installs the plain image fake first, then imageScope puts
// the sized one in its place, and on the way out the scope ends before world clears the globals.
struct Pictures : ::testing::Test {
    ScriptWorld world;
    SizedImage image{world.calls};
    ScopedGlobal<OuterImage> imageScope{g_outerImage, &image};
    ScriptImage pictures{[this](const std::string& file) { return std::make_unique<FakeSheet>(world.calls, file); }};
    bool speaking = true;

    Pictures() {
        // The names follow from character, face, flag suffix and type: "t_an_normal_w" is needed
        // for the flag test and "t_an_smile1" for type 1. The face "talk" of "bo" is left out on
        // purpose, as it comes from a sheet.
        for (const char* file : {"t_an_normal", "t_an_smile", "t_an_normal_w", "t_an_normal1", "t_an_smile1",
                                 "t_bo_normal", "t_cy_normal"})
            image.sizes[file] = {400, 600};
        // The fifth column pairs flags with suffixes and the sixth lists the faces. The columns
        // after it describe moving layers: "talk=10,20#m0,100#m1,100" puts the mouth 10 right of
        // and 20 below the picture's corner and shows m0 and m1 for 100 each; the next one does
        // the same for the eyes.
        pictures.readTatieRows({
            {"アン", "an", "50", "normal", "120#_w,5#_x,s7#_s,1m#_m", "normal#smile"},
            {"ボブ", "bo", "50", "normal", "", "normal#talk", "talk=10,20#m0,100#m1,100", "talk=5,6#e0,1000#e1,50"},
            {"シー", "cy", "50", "normal", "", "normal"},
        });
        // Reads the member at each call, so a test can stop the voice between two draws by
        // changing speaking.
        pictures.setVoiceQuery([this](const std::string&) { return speaking; });
    }
    // For a character that is not shown, at() throws and the test fails there.
    const TatiePicture& shown(const char* chara) { return *pictures.pictures().at(chara); }
};

TEST_F(Pictures, SidesMoveInWhenTheCentreIsFree) {
    pictures.addIm("an", "default", 0, "l", "", 1.0f);
    // Alone on the screen, a picture placed left has its centre at 422. Once "bo" takes the
    // middle, the same picture moves out to 256 without a further call for it.
    EXPECT_EQ(shown("an").x, 422 - 200);
    pictures.addIm("bo", "default", 0, "c", "", 1.0f);
    EXPECT_EQ(shown("an").x, 256 - 200);
    EXPECT_EQ(shown("bo").x, 640 - 200);
}

TEST_F(Pictures, UnplacedPicturesSpreadEvenlyInDrawOrder) {
    pictures.addIm("an", "default", 0, "", "", 1.0f);
    pictures.addIm("cy", "default", 0, "", "", 1.0f);
    pictures.addIm("bo", "normal", 0, "", "", 1.0f);
    // Three pictures split 1280 into four parts of 320, so the centres are 320, 640 and 960,
    // handed out in the order the pictures were added.
    EXPECT_EQ(shown("an").x, 320 - 200);
    EXPECT_EQ(shown("cy").x, 640 - 200);
    EXPECT_EQ(shown("bo").x, 960 - 200);
    // Two left: the centre of the three goes.
    pictures.delIm("cy");
    // Two pictures leave three parts. The step is cut to 426 before it is multiplied, so the
    // second centre is 852, not 853.
    EXPECT_EQ(shown("an").x, 426 - 200);
    EXPECT_EQ(shown("bo").x, 852 - 200);
}

TEST_F(Pictures, VerticalPlacesAndTheCentreWord) {
    pictures.addIm("an", "default", 0, "c", "", 1.0f);
    // Without a vertical place the picture stands on the lower edge: 720 less its height of 600
    // gives 120.
    EXPECT_EQ(shown("an").y, 720 - 600);
    pictures.addIm("cy", "default", 0, "c", "t", 1.0f);  // takes the centre from an
    EXPECT_EQ(pictures.pictures().count("an"), 0u);
    EXPECT_EQ(shown("cy").y, 144);
}

TEST_F(Pictures, ExpressionChangeKeepsPlaceAndOrder) {
    pictures.addIm("an", "default", 0, "r", "", 1.0f);
    pictures.addIm("cy", "default", 0, "l", "", 1.0f);
    const int x = shown("an").x;
    // The list is drawn from front to back, so its last entry lies on top. A change of face must
    // leave "an" first, and only frontIm moves it to the end.
    pictures.chgIm("an", "smile");
    EXPECT_EQ(shown("an").file, "t_an_smile");
    EXPECT_EQ(shown("an").x, x);
    EXPECT_EQ(pictures.drawList().front()->chara, "an");
    EXPECT_EQ(pictures.getFace("an"), "smile");
    pictures.frontIm("an");
    EXPECT_EQ(pictures.drawList().back()->chara, "an");
}

TEST_F(Pictures, ChangingAHiddenCharacterShowsItUnplaced) {
    // The character is not on screen, so chgIm has to add it. With no place given and no other
    // picture there, it lands in the middle.
    pictures.chgIm("cy", "normal");
    ASSERT_EQ(pictures.pictures().count("cy"), 1u);
    EXPECT_EQ(shown("cy").xText, "");
    EXPECT_EQ(shown("cy").x, 640 - 200);
}

TEST_F(Pictures, FlagSuffixesApplyOnlyToNumberedFlags) {
    // Flags 7 and 1 belong to the entries "s7#_s" and "1m#_m", whose keys are not plain numbers.
    // With 120 as the only flag on, just "_w" is appended.
    for (int flag : {5, 7, 1}) world.value.flags[flag] = false;
    world.value.flags[120] = true;
    pictures.addIm("an", "default", 0, "", "", 1.0f);
    EXPECT_EQ(shown("an").file, "t_an_normal_w");
    EXPECT_EQ(pictures.getFace("an"), "normal_w");
    EXPECT_EQ(pictures.getSpeakerFace("an", "smile"), "smile_w");
    world.value.flags[120] = false;
    // Works out the suffix again for a picture that is already shown; with flag 120 off, the plain
    // file returns.
    pictures.refreshHadaka();
    EXPECT_EQ(shown("an").file, "t_an_normal");
}

TEST_F(Pictures, SecondTypeDrawsBehindAndKeepsItsDigit) {
    pictures.addIm("an", "default", 1, "l", "", 1.0f);
    pictures.addIm("cy", "default", 0, "r", "", 1.0f);
    // Moves "an" forward, yet the draw below must still put it behind "cy", because type 1 is
    // drawn before type 0 whatever the order of the list.
    pictures.frontIm("an");
    pictures.chgIm("an", "smile");
    EXPECT_EQ(shown("an").file, "t_an_smile1");
    world.calls.clear();
    pictures.draw();
    ASSERT_EQ(world.calls.size(), 2u);
    // Compares only the start of the text, since position and size do not matter here.
    EXPECT_EQ(world.calls[0].rfind("draw t_an_smile1", 0), 0u);
    EXPECT_EQ(world.calls[1].rfind("draw t_cy_normal", 0), 0u);
}

TEST_F(Pictures, ScaledPicturesAreDrawnAtTheirScaledSize) {
    pictures.addIm("an", "default", 0, "c", "", 0.5f);
    EXPECT_EQ(shown("an").width, 200);
    world.calls.clear();
    pictures.draw();
    // Half of 400x600 is 200x300; the middle gives x = 640 - 100 = 540 and the lower edge y = 720
    // - 300 = 420.
    EXPECT_EQ(world.calls, Transcript{"draw t_an_normal 540,420 200x300"});
}

TEST_F(Pictures, AMissingPictureIsNotShown) {
    // Without a size addImage answers -1, and the picture must then appear neither in the map nor
    // in the draw list.
    image.sizes.erase("t_cy_normal");
    pictures.addIm("cy", "default", 0, "", "", 1.0f);
    EXPECT_TRUE(pictures.pictures().empty());
    EXPECT_TRUE(pictures.drawList().empty());
}

TEST_F(Pictures, LipsMoveWhileTheVoicePlaysAndRestWithIt) {
    // Made before the first draw so that the frame times come from this clock and move only with
    // advance.
    testsupport::TestClock clock;
    pictures.addIm("bo", "talk", 0, "c", "", 1.0f);
    pictures.startKutipaku("bo");
    auto mouth = [&] {
        world.calls.clear();
        pictures.draw();
        // Index 3 is the mouth only while lip-sync is set; without it the fourth call is the
        // flush.
        return world.calls[3];  // clear, picture, eyes, mouth, flush
    };
    // The sheet picture is 300 wide and 600 high, so its corner is at 490,120; the mouth offset
    // 10,20 leads to 500,140.
    EXPECT_EQ(mouth(), "sheet m0 500,140");
    clock.advance(100);
    mouth();  // the frame whose time has come switches after it is drawn
    EXPECT_EQ(mouth(), "sheet m1 500,140");
    // When the voice stops, the mouth goes back to its first frame at once and stays there however
    // much time passes.
    speaking = false;
    EXPECT_EQ(mouth(), "sheet m0 500,140");
    clock.advance(500);
    EXPECT_EQ(mouth(), "sheet m0 500,140");
    // clearIm keeps the lip-sync set.
    pictures.clearIm();
    pictures.addIm("bo", "talk", 0, "c", "", 1.0f);
    speaking = true;
    clock.advance(100);
    mouth();
    EXPECT_EQ(mouth(), "sheet m1 500,140");
}

TEST_F(Pictures, WithoutLipSyncTheMouthLayerIsNotDrawn) {
    pictures.addIm("bo", "talk", 0, "c", "", 1.0f);
    world.calls.clear();
    pictures.draw();
    // The eyes need no voice and are drawn at 490 + 5, 120 + 6; the mouth is missing because
    // startKutipaku was not called.
    EXPECT_EQ(world.calls, (Transcript{"sheet clear", "sheet t_bo_talk 490,120", "sheet e0 495,126", "sheet flush"}));
}

TEST_F(Pictures, SaveAndLoadRestorePlacesAndOrder) {
    pictures.addIm("an", "smile", 1, "l", "", 1.0f);
    pictures.addIm("cy", "default", 0, "r", "t", 1.0f);
    // Brings "an" behind "cy" in the list, so the saved order differs from the order of adding and
    // a load that ignored it would be noticed.
    pictures.frontIm("an");
    std::vector<char> block;
    pictures.saveData(block, nullptr);

    // Built without a sheet factory and with shorter rows: the definitions are not taken from the
    // save but must be read before loadData.
    ScriptImage loaded{nullptr};
    loaded.readTatieRows(
        {{"アン", "an", "50", "normal", "", "normal#smile"}, {"シー", "cy", "50", "normal", "", "normal"}});
    BinaryReader reader(block.data(), int(block.size()));
    ASSERT_EQ(loaded.loadData(reader, 27, nullptr), 0);
    EXPECT_EQ(reader.cursor, int(block.size()));
    ASSERT_EQ(loaded.drawList().size(), 2u);
    EXPECT_EQ(loaded.drawList()[0]->chara, "cy");
    EXPECT_EQ(loaded.drawList()[1]->chara, "an");
    EXPECT_EQ(loaded.pictures().at("an")->x, shown("an").x);
    // Face and type both come back, as the name contains "smile" and the digit 1.
    EXPECT_EQ(loaded.pictures().at("an")->file, "t_an_smile1");
    EXPECT_EQ(loaded.pictures().at("cy")->y, 144);
}

TEST_F(Pictures, ADamagedBlockChangesNothing) {
    pictures.addIm("an", "default", 0, "l", "", 1.0f);
    std::vector<char> block;
    pictures.saveData(block, nullptr);
    // Cuts near the start, in the middle and one byte before the end. Each must be refused with
    // the reader marked as failed and the shown picture still in place.
    for (std::size_t cut : {std::size_t(2), block.size() / 2, block.size() - 1}) {
        BinaryReader reader(block.data(), int(cut));
        EXPECT_EQ(pictures.loadData(reader, 27, nullptr), -1) << cut;
        EXPECT_TRUE(reader.failed());
        EXPECT_EQ(pictures.pictures().size(), 1u);
    }
    std::vector<char> huge(block);
    // Makes the number at the start of the block very large while all its bytes are present, so
    // the load has to refuse a value and not merely a short block.
    huge[0] = huge[1] = huge[2] = char(0x7F);
    BinaryReader reader(huge.data(), int(huge.size()));
    EXPECT_EQ(pictures.loadData(reader, 27, nullptr), -1);
    EXPECT_EQ(pictures.drawList().size(), 1u);
}

TEST_F(Pictures, DefinitionErrorsAreReported) {
    ScriptImage other{nullptr};
    // The default face "sad" is not in the row's list of faces. The other cases are an unknown
    // character and an unknown face, for a new picture and for one already shown.
    EXPECT_THROW(other.readTatieRows({{"ディー", "di", "50", "sad", "", "normal"}}), ScriptErrorReport);
    EXPECT_THROW(pictures.addIm("zz", "default", 0, "", "", 1.0f), ScriptErrorReport);
    EXPECT_THROW(pictures.addIm("an", "angry", 0, "", "", 1.0f), ScriptErrorReport);
    pictures.addIm("an", "default", 0, "", "", 1.0f);
    EXPECT_THROW(pictures.chgIm("an", "angry"), ScriptErrorReport);
}

}  // namespace
