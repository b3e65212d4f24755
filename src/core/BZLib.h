#pragma once
// bzip2 decompression of archive entries.
#include <cstddef>
#include <vector>

class BZLib {
public:
    // Decompresses the bzip2 stream at the start of source into destination.
    // The output grows with what the stream yields and never beyond limit
    // bytes: a stream that holds more is cut at limit without an error (so a
    // corrupt size can never demand a huge allocation up front). Bytes after
    // the end of the stream are ignored. Returns the decompressed length, or
    // a negative bzip2 result code (BZ_DATA_ERROR, BZ_UNEXPECTED_EOF, ...).
    static int decompress(const unsigned char* source, std::size_t sourceLength,
                          std::vector<unsigned char>& destination, std::size_t limit);

    // The name of a bzip2 result code ("BZ_DATA_ERROR"), or "BZ_ERROR(<code>)".
    static const char* errorName(int code);
};
