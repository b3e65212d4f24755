#pragma once
// A large picture held as 512 x 512 compressed tiles "<name>_NN.dds", numbered
// from 1 row by row. Tiles are lost at a device reset; the owner reloads them.
#include <string>
#include <vector>

class DirectGraphic;
struct TextureEntry;

class SplitTexture {
public:
    static constexpr int kTile = 512;

    SplitTexture(DirectGraphic& graphic, const std::string& baseName, int width, int height);
    virtual ~SplitTexture();
    SplitTexture(const SplitTexture&) = delete;
    SplitTexture& operator=(const SplitTexture&) = delete;

    void draw(int x, int y);
    void reload();

    int getColumns() const { return m_columns; }
    int getRows() const { return m_rows; }
    static std::string tileName(const std::string& baseName, int number);
    const std::vector<TextureEntry*>& getTiles() const { return m_tiles; }

private:
    void load();
    DirectGraphic& m_graphic;
    std::string m_name;
    int m_columns = 0, m_rows = 0;
    std::vector<TextureEntry*> m_tiles;  // index column + columns * row
    std::vector<int> m_ids;
};
