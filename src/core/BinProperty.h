#pragma once
// The system data file "sys.dat": numbered entries holding bytes (in practice
// number texts with their NUL) and named entries holding texts.
//
// File: "KORVENBIN00" (11 bytes), n, n records {key, length L, L bytes},
// m, m records {name NUL, value NUL}; integers 32-bit little-endian. Numbered
// entries are written in ascending key order, named ones in byte order.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct BinBlob {
    int key = 0;
    int kind = 0;  // 1 made by setText, 2 by setInt or by loading
    std::vector<char> data;
    int length = 0;
};

class BinProperty {
public:
    static constexpr char kMagic[] = "KORVENBIN00";
    static constexpr int kMagicLength = 11;

    // Remembers the path and loads it; a missing, foreign or damaged file
    // leaves the store empty (or with the records read before the damage).
    explicit BinProperty(const std::string& path);
    virtual ~BinProperty();

    BinProperty(const BinProperty&) = delete;
    BinProperty& operator=(const BinProperty&) = delete;

    // 0, or -1 for a missing, empty or foreign file. A file damaged after its
    // magic keeps the records before the damage, logs where it ends and gives 0.
    int load(const std::string& path);
    // Writes the whole store (through a temporary file that replaces the old
    // one); a failure is logged, not reported.
    void save(const std::string& path);

    // atoi of the entry's text, or the default when the key is absent.
    int getInt(int key, int defaultValue) const;
    void setInt(int key, int value);
    void setText(int key, const char* text);
    // Replaces the entry, then saves when autosave is on and the path is set.
    void setBlob(int key, const char* data, int length, int kind);
    const BinBlob* getBlob(int key) const;

    // The value, or "" when the name is absent.
    const char* getString(const std::string& name) const;
    // Replaces or inserts; reaches the file with the next save.
    void setString(const std::string& name, const std::string& value);

    void setAutoSave(bool on) { autosave_ = on; }
    bool getAutoSave() const { return autosave_; }
    const std::string& getPath() const { return path_; }
    std::size_t getBlobCount() const { return blobs_.size(); }
    std::size_t getStringCount() const { return strings_.size(); }

private:
    std::map<int, BinBlob> blobs_;
    std::string path_;
    std::map<std::string, std::string> strings_;
    bool autosave_ = false;
};
