#pragma once
// The two byte grids of a dungeon room and their copies: the wall grid the
// characters collide with, the event grid of trigger codes, and the state
// both had after the tile map was read (plus what scripts wrote), to which
// a refresh of the events returns. Every read and write is checked: a cell
// outside the map reads 0 and is never written.
#include <cstdint>
#include <vector>

// Wall grid values.
enum class WallCode : int { Free = 0, Solid = 1, OneWay = 2, ConveyorLeft = 3, ConveyorRight = 4 };
// Event grid values.
enum class TriggerCode : int { None = 0, Key = 3, Auto = 4, Attack = 7 };

class DungeonGrid {
public:
    // Zero-filled grids of width x height cells (none when either is not positive).
    void allocate(int width, int height);
    void release();

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    bool insideCell(int cell) const { return cell >= 0 && cell < m_width * m_height; }
    int cellOf(int x, int y) const { return y * m_width + x; }

    int wall(int x, int y) const;
    void setWall(int x, int y, int value);
    // The event grid's value, read as a signed byte.
    int event(int x, int y) const;
    void setEvent(int x, int y, int value);
    // A script's write: the wall grid and its copy, so that it survives a refresh.
    void setMap(int x, int y, int value);
    // A wall cell for the gimmicks: inside the map and not free.
    bool isWallCell(int x, int y) const { return wall(x, y) != 0; }

    // The copies take the grids as they are now / the grids go back to the copies.
    void keepCopies();
    void restoreCopies();

    const std::uint8_t* wallData() const { return m_wall.empty() ? nullptr : m_wall.data(); }
    void loadWalls(const std::vector<std::uint8_t>& walls);

private:
    int m_width = 0, m_height = 0;
    std::vector<std::uint8_t> m_wall, m_wallCopy, m_event, m_eventCopy;
};
