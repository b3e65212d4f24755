#pragma once
// The formation page: the battle formation as a grid of 8 columns by 4 rows
// with every member's animated character standing in its cell; a member is
// picked up and put down on an empty cell.
#include <map>

#include "graphics/WindowImageDraw.h"
#include "kari/status/StatusContext.h"
#include "kari/status/StatusPart.h"

class Mikata;
class SpineChara;

class FormationCl : public StatusPart::SubPart {
public:
    static constexpr int kColumns = 8, kRows = 4, kCell = 50;
    static constexpr int kGridX = 100, kGridY = 200;
    static constexpr int kStartColumn = 4, kStartRow = 2;
    static constexpr uint32_t kCursorFill = 0x4000FF00, kTakenFill = 0x40FF0000;

    explicit FormationCl(const StatusContext& context);

    int open() override;
    void close() override;
    int update() override;
    void draw() override;

    // Picks up or puts down at cell (column, row).
    void actOn(int column, int row);

    int getColumn() const { return m_column; }
    int getRow() const { return m_row; }
    Mikata* getPicked() const { return m_picked; }
    const std::map<int, Mikata*>& getCells() const { return m_cells; }
    static int cellKey(int column, int row) { return column + kColumns * row; }

private:
    SpineChara* charaOf(const Mikata& member) const;
    void placeOnFreeCell(Mikata& member);
    void drawChara(SpineChara& chara, int cellX, int cellY);

    StatusContext m_context;
    WindowImageDraw m_frames{m_context.gui.graphic, "window_formation.png"};
    std::map<int, Mikata*> m_cells;  // by cell key; a key is never shared
    Mikata* m_picked = nullptr;
    int m_column = kStartColumn;
    int m_row = kStartRow;
};
