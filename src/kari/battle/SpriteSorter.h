#pragma once
// Orders the battle's drawables by ascending depth. The battle sorts with an
// unstable sort, so items of equal depth come out in no defined order.
#include "kari/battle/SpriteSortItem.h"

class SpriteSorter {
public:
    virtual ~SpriteSorter() = default;
    bool operator()(const SpriteSortItem* a, const SpriteSortItem* b) const {
        return a->getSortKey() < b->getSortKey();
    }
};
