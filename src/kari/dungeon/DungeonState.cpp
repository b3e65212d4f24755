/*
 * Constructor and destructor are defined here because unique_ptr needs SpineChara complete.
 */
#include "kari/dungeon/DungeonState.h"

#include "kari/SpineChara.h"

DungeonState::DungeonState() = default;
DungeonState::~DungeonState() = default;
