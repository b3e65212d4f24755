// The tile map reader and the grids: what a Tiled map gives, what it may not
// be, and that no grid access outside the map reaches memory.
#include <gtest/gtest.h>

#include <string>

#include "dungeon/dungeon_fixture.h"
#include "kari/dungeon/DungeonGrid.h"
#include "kari/dungeon/TmxMap.h"

namespace {

// Feeds small in-memory Tiled documents to TmxMap and compares the walls, error text and gid
// values that come out, then writes to and reads from a DungeonGrid directly. The text builders
// nest: what layer returns goes into mapText, whose result parse hands over as a pointer and a
// length. No map or grid is shared between tests.
std::string mapText(const std::string& attributes, const std::string& layers) {
    return "<?xml version=\"1.0\"?><map " + attributes + ">" + layers + "</map>";
}

std::string layer(const std::string& name, const std::string& tiles) {
    return "<layer name=\"" + name + "\"><data>" + tiles + "</data></layer>";
}

bool parse(TmxMap& map, const std::string& text, std::string& error) {
    return map.parse(text.data(), text.size(), error);
}

const char* kSize2x2 = "width=\"2\" height=\"2\" tilewidth=\"32\" tileheight=\"32\"";

TEST(TmxMap, KeepsOnlyGidsZeroToTwoOfTheFirstWallLayer) {
    TmxMap map;
    std::string error;
    // A leading blank and a hex prefix do not matter, and 5 becomes 0 instead of being cut down to
    // 2.
    const std::string tiles = "<tile gid=\"0\"/><tile gid=\"1\"/><tile gid=\" 0x2\"/><tile gid=\"5\"/>";
    // Were the ground layer read, the walls would be 1, 0, 0, 0; were the second kabe layer to
    // win, 1, 1, 0, 0.
    ASSERT_TRUE(parse(map,
                      mapText(kSize2x2, layer("ground", "<tile gid=\"1\"/>") + layer("kabe", tiles) +
                                            layer("kabe", "<tile gid=\"1\"/><tile gid=\"1\"/>")),
                      error))
        << error;
    EXPECT_EQ(map.walls, (std::vector<std::uint8_t>{0, 1, 2, 0}));
    EXPECT_EQ(map.width * map.tileWidth, 64);
}

TEST(TmxMap, ShortOrMissingLayersLeaveFreeCellsAndExtraTilesAreIgnored) {
    // A tile without a usable gid still takes up its cell: in the "no gid" and "negative" cases
    // the next tile lands in cell 1, not cell 0. In the "long" case six tiles meet four cells, so
    // both 2s fall off the end.
    const struct {
        const char* name;
        std::string layers;
        std::vector<std::uint8_t> walls;
    } cases[] = {
        {"short", layer("kabe", "<tile gid=\"1\"/>"), {1, 0, 0, 0}},
        {"none", layer("other", "<tile gid=\"1\"/>"), {0, 0, 0, 0}},
        {"no gid", layer("kabe", "<tile/><tile gid=\"2\"/>"), {0, 2, 0, 0}},
        {"negative", layer("kabe", "<tile gid=\"-1\"/><tile gid=\"1\"/>"), {0, 1, 0, 0}},
        {"long",
         layer("kabe", std::string(5, ' ') + "<tile gid=\"1\"/><tile gid=\"1\"/><tile gid=\"1\"/>"
                                             "<tile gid=\"1\"/><tile gid=\"2\"/><tile gid=\"2\"/>"),
         {1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        TmxMap map;
        std::string error;
        ASSERT_TRUE(parse(map, mapText(kSize2x2, c.layers), error)) << c.name << ": " << error;
        EXPECT_EQ(map.walls, c.walls) << c.name;
    }
}

TEST(TmxMap, RefusesMapsItCannotUseWithAReason) {
    const struct {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"not XML", "<map width=", "not XML"},
        {"no map", "<?xml version=\"1.0\"?><world/>", "no element map"},
        {"no width", mapText("height=\"2\" tilewidth=\"32\" tileheight=\"32\"", ""), "width"},
        {"zero height", mapText("width=\"2\" height=\"0\" tilewidth=\"32\" tileheight=\"32\"", ""), "height"},
        {"negative width", mapText("width=\"-4\" height=\"2\" tilewidth=\"32\" tileheight=\"32\"", ""), "width"},
        {"huge", mapText("width=\"1001\" height=\"2\" tilewidth=\"32\" tileheight=\"32\"", ""), "width"},
        {"huge tile", mapText("width=\"2\" height=\"2\" tilewidth=\"4096\" tileheight=\"32\"", ""), "tilewidth"},
        {"encoded", mapText(kSize2x2, "<layer name=\"kabe\"><data encoding=\"base64\">AAAA</data></layer>"),
         "XML tiles"},
    };
    for (const auto& c : cases) {
        TmxMap map;
        std::string error;
        EXPECT_FALSE(parse(map, c.text, error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
    // A side of 1000 is still accepted, and the walls get all 1000 * 1000 cells even with no layer
    // in the map.
    TmxMap largest;
    std::string error;
    EXPECT_TRUE(
        parse(largest, mapText("width=\"1000\" height=\"1000\" tilewidth=\"32\" tileheight=\"32\"", ""), error));
    EXPECT_EQ(largest.walls.size(), 1000000u);
}

TEST(TmxMap, ReadsGidsAsTiledWritesThem) {
    // parseGid does not apply the limit of 0 to 2 that the walls keep. It stops at the first
    // character that is no digit, gives 0 when there are none, reads 0X1f as 1 * 16 + 15 = 31, and
    // answers 1 << 40 for a number too long for 64 bits.
    const std::pair<const char*, long long> cases[] = {{"2", 2},     {"  1", 1}, {"0x2", 2},
                                                       {"0X1f", 31}, {"-3", -3}, {"7abc", 7},
                                                       {"", 0},      {"x", 0},   {"99999999999999999999", 1LL << 40}};
    for (const auto& [text, value] : cases) EXPECT_EQ(TmxMap::parseGid(text), value) << text;
}

TEST(DungeonGrid, CellsOutsideTheMapReadZeroAndAreNeverWritten) {
    DungeonGrid grid;
    grid.allocate(3, 2);
    // With three cells to a row, (-1, 0) would be index -1 and (0, 2) index 6, one past the six
    // cells allocated.
    for (const auto& [x, y] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}, {3, 1}, {-1, -1}}) {
        grid.setWall(x, y, 1);
        grid.setEvent(x, y, 3);
        grid.setMap(x, y, 1);
        EXPECT_EQ(grid.wall(x, y), 0);
        EXPECT_EQ(grid.event(x, y), 0);
    }
    // x = 3 of row 0 would be cell 3, the first of row 1: the axes are checked one by one.
    EXPECT_EQ(grid.wall(0, 1), 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(grid.wall(x, y), 0) << x << "," << y;
}

TEST(DungeonGrid, ScriptWritesSurviveARefreshOtherWritesDoNot) {
    DungeonGrid grid;
    grid.allocate(4, 1);
    grid.keepCopies();
    // setMap writes both the live wall and the copy kept here, while setWall and setEvent change
    // the live cells alone, so restoreCopies undoes them.
    grid.setMap(1, 0, 2);
    grid.setWall(2, 0, 1);
    // The value passed is 249, which reads back as 249 - 256 = -7.
    grid.setEvent(3, 0, -7 & 0xFF);
    EXPECT_EQ(grid.event(3, 0), -7);  // a signed byte
    grid.restoreCopies();
    EXPECT_EQ(grid.wall(1, 0), 2);
    EXPECT_EQ(grid.wall(2, 0), 0);
    EXPECT_EQ(grid.event(3, 0), 0);
}

}  // namespace
