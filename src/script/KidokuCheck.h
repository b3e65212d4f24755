#pragma once
// The read-line table: script file name -> file number, from "readfileno.txt",
// and the read marks kept in "sys.dat" under 1000 + file number.

#include <string>
#include <unordered_map>

class KidokuCheck {
public:
    // "sys.dat" key of the read mark of file number 0.
    static constexpr int kReadMarkBase = 1000;

    KidokuCheck() = default;
    virtual ~KidokuCheck() = default;

    // Reads "readfileno.txt" (category "data"): one "name<TAB>number" a line.
    // A file that cannot be read ends the program.
    void readFileNoText();
    // The file number of script, 0 when it is not listed.
    int getFileNo(const char* script) const;
    // Records that line lineNo (1-based) of script was shown: true when it had
    // been read before; the stored mark only ever grows.
    bool markRead(const char* script, int lineNo);

private:
    std::unordered_map<std::string, int> fileNo_;
};
