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
    // Reads the body as loadData would, changing nothing: false when it is
    // damaged. The container checks every block before it loads any, so that
    // a damaged file is refused whole. A block that cannot be read apart from
    // loading it is taken as it is (the reader is moved to its end).
    virtual bool checkData(BinaryReader& reader, int version, Logger* log);
};
