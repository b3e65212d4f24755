/*
 * Unpacks a bzip2 stream held in memory into a vector that grows as output appears, and turns
 * result codes into text. decompress hands the library the whole input at once and loops,
 * enlarging the vector whenever it is full, until the stream ends, fails, runs out of input or
 * reaches the limit.
 */
#include "core/BZLib.h"

#include <bzlib.h>

#include <algorithm>
#include <climits>
#include <cstdio>

int BZLib::decompress(const unsigned char* source, std::size_t sourceLength, std::vector<unsigned char>& destination,
                      std::size_t limit) {
    destination.clear();
    // The length is returned as an int beside negative error codes, so it must not exceed INT_MAX.
    limit = std::min<std::size_t>(limit, INT_MAX);
    // The library counts input in an unsigned int; a longer source would be truncated by the cast
    // below.
    if (sourceLength > UINT_MAX) {
        return BZ_PARAM_ERROR;
    }

    bz_stream stream{};
    int rc = BZ2_bzDecompressInit(&stream, 0, 0);
    if (rc != BZ_OK) {
        return rc;
    }
    stream.next_in = const_cast<char*>(reinterpret_cast<const char*>(source));
    stream.avail_in = static_cast<unsigned>(sourceLength);

    // Grow geometrically from a guess based on the input, capped at the limit.
    std::size_t capacity = std::min(limit, std::max<std::size_t>(sourceLength * 4, 4096));
    destination.resize(capacity);
    std::size_t produced = 0;
    int result = 0;
    for (;;) {
        // For 1000 input bytes and a limit of 10000 the sizes are 4096, 8192 and 10000, then the
        // output is cut. A limit of 0 ends here at once with result 0.
        if (produced == destination.size()) {
            if (produced >= limit) {
                result = static_cast<int>(produced);  // output full: cut here
                break;
            }
            destination.resize(std::min(limit, std::max<std::size_t>(produced * 2, 4096)));
        }
        stream.next_out = reinterpret_cast<char*>(destination.data() + produced);
        stream.avail_out = static_cast<unsigned>(destination.size() - produced);
        const unsigned before = stream.avail_out;
        const unsigned inBefore = stream.avail_in;
        rc = BZ2_bzDecompress(&stream);
        produced += before - stream.avail_out;
        if (rc == BZ_STREAM_END) {
            result = static_cast<int>(produced);
            break;
        }
        if (rc != BZ_OK) {
            result = rc;
            break;
        }
        // Room is left in the output but the input is used up without an end mark, so the stream
        // is cut short.
        if (stream.avail_in == 0 && stream.avail_out != 0) {
            result = BZ_UNEXPECTED_EOF;
            break;
        }
        if (stream.avail_in == inBefore && before == stream.avail_out && stream.avail_out != 0) {
            result = BZ_UNEXPECTED_EOF;  // no progress: never spin
            break;
        }
    }
    BZ2_bzDecompressEnd(&stream);
    // An error discards the partial output, so the vector holds bytes only when the result is
    // their count.
    destination.resize(result >= 0 ? produced : 0);
    return result;
}

const char* BZLib::errorName(int code) {
    switch (code) {
        case BZ_CONFIG_ERROR:
            return "BZ_CONFIG_ERROR";
        case BZ_OUTBUFF_FULL:
            return "BZ_OUTBUFF_FULL";
        case BZ_UNEXPECTED_EOF:
            return "BZ_UNEXPECTED_EOF";
        case BZ_IO_ERROR:
            return "BZ_IO_ERROR";
        case BZ_DATA_ERROR_MAGIC:
            return "BZ_DATA_ERROR_MAGIC";
        case BZ_DATA_ERROR:
            return "BZ_DATA_ERROR";
        case BZ_MEM_ERROR:
            return "BZ_MEM_ERROR";
        case BZ_PARAM_ERROR:
            return "BZ_PARAM_ERROR";
        case BZ_SEQUENCE_ERROR:
            return "BZ_SEQUENCE_ERROR";
        default:
            break;
    }
    // One buffer per thread: the text of an unlisted code lasts until the next unlisted code on
    // the same thread.
    static thread_local char text[32];
    std::snprintf(text, sizeof text, "BZ_ERROR(%d)", code);
    return text;
}
