#pragma once
// Appends the game's binary encodings to a byte vector and writes it out.
#include <cstddef>
#include <string>
#include <vector>

class BinaryWriter {
public:
    // Writes into a vector of its own.
    BinaryWriter();
    // Appends to the caller's vector, which must outlive the writer.
    explicit BinaryWriter(std::vector<char>& bytes);
    virtual ~BinaryWriter();
    BinaryWriter(const BinaryWriter&) = delete;
    BinaryWriter& operator=(const BinaryWriter&) = delete;

    void writeByte(unsigned char value);
    // Appends n bytes; the source may lie inside the vector itself.
    void writeBytes(const void* data, std::size_t n);

    // Writes the whole vector to the file through a temporary file in the same
    // folder that then replaces it, so the old file survives a failed write.
    // False when the file cannot be written.
    bool writeFile(const std::string& path) const;

    std::vector<char>& getBytes() { return *bytes_; }
    const std::vector<char>& getBytes() const { return *bytes_; }

private:
    std::vector<char> own_;
    std::vector<char>* bytes_;
};

// Appends the four little-endian bytes of the value.
void writeInt32(int value, std::vector<char>& out);
