/*
 * Drives the file cache with small files whose sizes add up easily, then asks which names are
 * still held. The limit counts bytes, not entries, and room is made during an add, so each
 * eviction check needs an add before it. The helpers share the category "cat" and binary mode;
 * touch() reads a file so that it counts as recently used.
 */
#include "core/FileCache.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void add(FileCache& cache, const std::string& file, std::size_t size, FileMode mode = FileMode::Binary) {
    const std::string data(size, file.empty() ? '?' : file[0]);
    cache.add("cat", file, mode, data.data(), size);
}

std::string held(const FileCache& cache) {
    std::string out;
    // Names are tried in a fixed order, so the result shows what is held, not how recently it was
    // used.
    for (const char* f : {"a", "b", "c", "d"}) {
        if (cache.contains("cat", f, FileMode::Binary)) out += f;
    }
    return out;
}

bool touch(FileCache& cache, const std::string& file) {
    std::unique_ptr<char[]> buffer;
    std::size_t size = 0;
    return cache.get("cat", file, FileMode::Binary, buffer, size);
}

TEST(FileCacheTest, EvictsTheLeastRecentlyUsedByBytes) {
    FileCache cache(10);
    add(cache, "a", 4);
    add(cache, "b", 4);
    EXPECT_EQ(held(cache), "ab");
    EXPECT_EQ(cache.getUsed(), 8u);
    add(cache, "c", 4);  // 12 > 10: the oldest goes
    EXPECT_EQ(held(cache), "bc");

    // Reading b (twice, so the head is touched again) makes c the oldest.
    EXPECT_TRUE(touch(cache, "b"));
    EXPECT_TRUE(touch(cache, "b"));
    // b and c hold 8 bytes and d makes 12, so c goes and 8 remain.
    add(cache, "d", 4);
    EXPECT_EQ(held(cache), "bd");
    EXPECT_EQ(cache.getUsed(), 8u);
    EXPECT_EQ(cache.getCount(), 2u);

    // Reading the tail moves it to the head; the next eviction takes the other.
    EXPECT_TRUE(touch(cache, "b"));
    add(cache, "a", 4);
    EXPECT_EQ(held(cache), "ab");
}

TEST(FileCacheTest, TheNewestEntryIsNeverEvicted) {
    FileCache cache(1);
    add(cache, "a", 3);
    EXPECT_EQ(held(cache), "a") << "a file larger than the limit stays alone";
    // Both files together take 5 bytes. Dropping a leaves 2, still over the limit of 1, but b is
    // the newest and stays.
    add(cache, "b", 2);
    EXPECT_EQ(held(cache), "b");
    EXPECT_EQ(cache.getUsed(), 2u);

    FileCache none(0);
    // An empty file uses no bytes and fits a limit of 0; the 5 bytes of d then push it out.
    add(none, "c", 0);
    add(none, "d", 5);
    EXPECT_EQ(held(none), "d");
}

TEST(FileCacheTest, CopiesAreFreshAndKeyedByMode) {
    FileCache cache(100);
    cache.add("cat", "f", FileMode::Text, "ab\0", 3);
    cache.add("cat", "f", FileMode::Binary, "a\r\nb", 4);

    std::unique_ptr<char[]> buffer;
    std::size_t size = 0;
    ASSERT_TRUE(cache.get("cat", "f", FileMode::Binary, buffer, size));
    EXPECT_EQ(std::string(buffer.get(), size), "a\r\nb");
    EXPECT_EQ(buffer[size], '\0') << "a NUL follows every copy";
    buffer[0] = 'X';

    ASSERT_TRUE(cache.get("cat", "f", FileMode::Binary, buffer, size));
    EXPECT_EQ(buffer[0], 'a') << "changing a copy leaves the cache alone";
    ASSERT_TRUE(cache.get("cat", "f", FileMode::Text, buffer, size));
    EXPECT_EQ(std::string(buffer.get(), size), std::string("ab\0", 3));
    EXPECT_FALSE(cache.get("other", "f", FileMode::Text, buffer, size));

    cache.add("cat", "f", FileMode::Text, "new", 3);  // replaces, does not duplicate
    EXPECT_EQ(cache.getCount(), 2u);
    // 3 bytes of the new text copy plus 4 of the binary one.
    EXPECT_EQ(cache.getUsed(), 7u);

    // Removal takes no mode and drops the text and the binary copy together.
    cache.remove("cat", "f");
    EXPECT_EQ(cache.getCount(), 0u);
    EXPECT_EQ(cache.getUsed(), 0u);
}

TEST(FileCacheTest, ClearAndLimitChanges) {
    FileCache cache(100);
    add(cache, "a", 40);
    add(cache, "b", 40);
    cache.setLimit(50);
    EXPECT_EQ(held(cache), "ab") << "a new limit waits for the next add";
    // 40 + 40 + 10 is 90. Dropping a leaves exactly 50, which is not over the limit, so b stays.
    add(cache, "c", 10);
    EXPECT_EQ(held(cache), "bc");

    cache.clear();
    EXPECT_EQ(cache.getCount(), 0u);
    EXPECT_EQ(cache.getUsed(), 0u);
    EXPECT_EQ(cache.getLimit(), 50u);
    add(cache, "a", 30);
    add(cache, "b", 20);
    EXPECT_EQ(held(cache), "ab");
}

}  // namespace
