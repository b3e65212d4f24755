#pragma once
// The growth rule of one character class, from "basedata.csv".
#include <map>
#include <memory>

#include "kari/MasterTable.h"

struct BaseData {
    int classId = 0;
    StatArray base{};
    StatArray growth{};
};

using BaseDataList = std::map<int, std::unique_ptr<BaseData>>;

// Reads "basedata.csv"; false when the file cannot be read.
bool createBaseDataList(BaseDataList& list);
// Rows with fewer than 14 cells are skipped; the first row of a class stays.
void readBaseDataRows(const CsvRows& rows, BaseDataList& list);
// The class's rule; ends the program naming the class and who asked when the
// table has none, since nobody can be levelled without it.
const BaseData& findBaseData(const BaseDataList& list, int classId, const char* who, int whoId);
