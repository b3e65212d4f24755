/*
 * Keeps numbered byte entries and named texts in two maps and moves them between memory and one
 * file. load parses through a checked BinaryReader and merges what it finds; save assembles the
 * whole image in a BinaryWriter before writing it out. setInt and setText go through setBlob,
 * which may save at once, while setString changes memory only.
 */
#include "core/BinProperty.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/BinaryReader.h"
#include "core/BinaryWriter.h"
#include "core/Logger.h"

BinProperty::BinProperty(const std::string& path) : path_(path) { load(path); }

BinProperty::~BinProperty() {
    Logger::print(&g_mainLog, "BinProperty destruct start");
    blobs_.clear();
    strings_.clear();
    Logger::print(&g_mainLog, "BinProperty destruct end");
}

// Adds to the store without clearing it, and leaves path_ alone, so an autosave still goes to the
// path given at construction.
int BinProperty::load(const std::string& path) {
    BinaryReader reader(path);
    if (reader.getSize() == 0) {
        return -1;
    }
    const char* magic = reader.readBytes(kMagicLength);
    if (magic == nullptr || std::memcmp(magic, kMagic, kMagicLength) != 0) {
        return -1;
    }

    // Every read is checked and a length is checked against the bytes that
    // remain, so no count or length can take the load outside the file or make
    // it allocate more than the file holds: a damaged record ends the load.
    bool damaged = false;
    const int count = reader.readInt();
    for (int i = 0; i < count && !damaged; ++i) {
        const int key = reader.readInt();
        const int length = reader.readInt();
        if (reader.failed() || length < 0 || length > reader.remaining()) {
            damaged = true;
            break;
        }
        const char* bytes = length > 0 ? reader.readBytes(length) : nullptr;
        // The record's bytes are already consumed, so a key that is present can be skipped without
        // losing the read position; the entry held first stays.
        if (blobs_.count(key) == 0) {
            BinBlob blob;
            blob.key = key;
            blob.kind = 2;
            if (length > 0) {
                blob.data.assign(bytes, bytes + length);
            }
            blob.length = length;
            blobs_.emplace(key, std::move(blob));
        }
    }
    const int named = damaged ? 0 : reader.readInt();
    for (int i = 0; i < named && !damaged; ++i) {
        std::string name = reader.readString();
        std::string value = reader.readString();
        if (reader.failed()) {
            damaged = true;
            break;
        }
        strings_.emplace(std::move(name), std::move(value));  // the first value stays
    }
    // Catches a count that could not be read: readInt gives 0 then, so the loops run no rounds and
    // cannot notice it.
    damaged = damaged || reader.failed();
    if (damaged) {
        Logger::print(&g_mainLog, "BinProperty %s: damaged, read up to byte %d of %d", path.c_str(), reader.cursor,
                      reader.getSize());
    }
    return 0;
}

void BinProperty::save(const std::string& path) {
    BinaryWriter writer;
    // The same vector the writer appends to, so writeInt32 and writeBytes add to one image in call
    // order.
    std::vector<char>& out = writer.getBytes();
    writer.writeBytes(kMagic, kMagicLength);
    writeInt32(static_cast<int>(blobs_.size()), out);
    for (const auto& [key, blob] : blobs_) {
        writeInt32(key, out);
        writeInt32(blob.length, out);
        writer.writeBytes(blob.data.data(), blob.data.size());
    }
    writeInt32(static_cast<int>(strings_.size()), out);
    for (const auto& [name, value] : strings_) {
        // The extra byte is the NUL by which readString finds the end of the text on loading.
        writer.writeBytes(name.c_str(), name.size() + 1);
        writer.writeBytes(value.c_str(), value.size() + 1);
    }
    if (!writer.writeFile(path)) {
        Logger::print(&g_mainLog, "BinProperty %s: cannot be written", path.c_str());
    }
}

int BinProperty::getInt(int key, int defaultValue) const {
    auto found = blobs_.find(key);
    if (found == blobs_.end()) {
        return defaultValue;
    }
    // The stored bytes need not end with a NUL: read a terminated copy.
    const std::string text(found->second.data.begin(), found->second.data.end());
    // An empty entry, or text that does not start with a number, gives 0 and not the default.
    return std::atoi(text.c_str());
}

void BinProperty::setInt(int key, int value) {
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%d", value);
    // The NUL is stored too, so 25 becomes 3 bytes. The longest int text has 11 characters and
    // fits the buffer.
    setBlob(key, text, length + 1, 2);
}

void BinProperty::setText(int key, const char* text) { setBlob(key, text, static_cast<int>(std::strlen(text)) + 1, 1); }

// The bytes are copied into a new blob before the old entry is replaced, so data may point into
// that same entry.
void BinProperty::setBlob(int key, const char* data, int length, int kind) {
    BinBlob blob;
    blob.key = key;
    blob.kind = kind;
    if (length > 0) {
        blob.data.assign(data, data + length);
    }
    blob.length = static_cast<int>(blob.data.size());
    blobs_[key] = std::move(blob);
    if (autosave_ && !path_.empty()) {
        save(path_);
    }
}

// Map nodes do not move, so the pointer survives changes to other keys; setting the same key
// replaces the contents behind it.
const BinBlob* BinProperty::getBlob(int key) const {
    auto found = blobs_.find(key);
    return found == blobs_.end() ? nullptr : &found->second;
}

const char* BinProperty::getString(const std::string& name) const {
    auto found = strings_.find(name);
    return found == strings_.end() ? "" : found->second.c_str();
}

void BinProperty::setString(const std::string& name, const std::string& value) { strings_[name] = value; }
