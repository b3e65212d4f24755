#pragma once
// Something the battle draws in depth order: a character or a projectile.
class SpriteSortItem {
public:
    enum Kind : int { Character = 0, Projectile = 1 };
    virtual ~SpriteSortItem() = default;
    // The depth on the ground band: items further down are drawn later.
    virtual int getSortKey() const = 0;
    virtual int getKind() const = 0;
};
