#pragma once
// The manuals of "manual.csv": numbered series of page pictures, each
// optionally shown only once or only while a flag is set.
#include <map>
#include <string>
#include <vector>

class BinProperty;
class FlagValue;

struct ManualEntry {
    int id = 0;
    std::string title;
    int pageCount = 0;
    int shownKey = 0;      // sys.dat key set to 1 once shown; 0 = always
    int requiredFlag = 0;  // 0 = no flag needed
    std::string secondText;

    // "man%02d_%02d.png" of the manual and the page.
    std::string pageFile(int page) const;
};

class ManualTable {
public:
    // Rows of 5 or more columns; of several rows of one number the first wins.
    void parse(const std::vector<std::vector<std::string>>& rows);
    const ManualEntry* find(int id) const;
    // The gate of a request: a known manual whose flag is set and which was
    // not shown before. A manual that passes consumes its once-only key.
    bool hasManual(int id, const FlagValue* flags, BinProperty* sysData) const;
    // (title, second text) of every manual in ascending number order.
    std::vector<std::pair<std::string, std::string>> getList() const;
    const std::map<int, ManualEntry>& getManuals() const { return m_manuals; }

private:
    std::map<int, ManualEntry> m_manuals;
};
