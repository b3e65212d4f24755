#pragma once
#include <vector>

class BinaryReader;
class Logger;

// One named block of a save file. saveData appends the block's body; loadData
// reads it back from the reader's cursor and must consume exactly the bytes
// that saveData wrote (the save container checks it).
class SaveBase {
public:
    virtual ~SaveBase() {}
    virtual int loadData(BinaryReader& reader, int version, Logger* log) = 0;
    virtual int saveData(std::vector<char>& out, Logger* log) = 0;
};
