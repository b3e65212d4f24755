/*
 * Keeps a room's wall and event bytes in row order behind bounds-checked access, each grid beside
 * a copy of the same size. allocate must come first; the plain setters touch the live grids alone,
 * while setMap also writes the wall copy. keepCopies stores a state that restoreCopies later
 * brings back.
 */
#include "kari/dungeon/DungeonGrid.h"

#include <cstddef>

void DungeonGrid::allocate(int width, int height) {
    if (width <= 0 || height <= 0) width = height = 0;
    m_width = width;
    m_height = height;
    const std::size_t cells = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    m_wall.assign(cells, 0);
    m_wallCopy.assign(cells, 0);
    m_event.assign(cells, 0);
    m_eventCopy.assign(cells, 0);
}

void DungeonGrid::release() { allocate(0, 0); }

int DungeonGrid::wall(int x, int y) const { return inside(x, y) ? m_wall[std::size_t(cellOf(x, y))] : 0; }

void DungeonGrid::setWall(int x, int y, int value) {
    if (inside(x, y)) m_wall[std::size_t(cellOf(x, y))] = static_cast<std::uint8_t>(value);
}

// Values come back signed: 255 written by setEvent reads as -1.
int DungeonGrid::event(int x, int y) const {
    return inside(x, y) ? static_cast<std::int8_t>(m_event[std::size_t(cellOf(x, y))]) : 0;
}

void DungeonGrid::setEvent(int x, int y, int value) {
    if (inside(x, y)) m_event[std::size_t(cellOf(x, y))] = static_cast<std::uint8_t>(value);
}

void DungeonGrid::setMap(int x, int y, int value) {
    if (!inside(x, y)) return;
    m_wall[std::size_t(cellOf(x, y))] = static_cast<std::uint8_t>(value);
    m_wallCopy[std::size_t(cellOf(x, y))] = static_cast<std::uint8_t>(value);
}

void DungeonGrid::keepCopies() {
    m_wallCopy = m_wall;
    m_eventCopy = m_event;
}

void DungeonGrid::restoreCopies() {
    m_wall = m_wallCopy;
    m_event = m_eventCopy;
}

// Surplus input is dropped and a short input leaves the remaining cells as they were; the wall
// copy is left alone.
void DungeonGrid::loadWalls(const std::vector<std::uint8_t>& walls) {
    for (std::size_t i = 0; i < walls.size() && i < m_wall.size(); ++i) m_wall[i] = walls[i];
}
