// Archive records that a few megabytes blow up into gigabytes: a payload that starts as given and
// goes on in zeros, deflated a piece at a time so that the bomb never exists inflated in the test
// process; and the process's peak memory, to show that reading one did not hold it either.
#pragma once

#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace zlib_bomb {

// One zlib stream: prefix, then zeros bytes of zero. A megabyte of zeros is deflated once, after
// a full flush (so that its bytes stand on their own), and repeated; the stream's checksum is
// then set to that of the whole payload.
inline std::vector<unsigned char> Deflated(const std::vector<unsigned char>& prefix, size_t zeros) {
    constexpr size_t kBlock = size_t(1) << 20;
    const std::vector<unsigned char> block(kBlock, 0);
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    std::vector<unsigned char> chunk(1 << 16);
    auto deflated = [&](const unsigned char* data, size_t n, int flush) {
        std::vector<unsigned char> out;
        z.next_in = const_cast<unsigned char*>(data);
        z.avail_in = uInt(n);
        do {
            z.next_out = chunk.data();
            z.avail_out = uInt(chunk.size());
            deflate(&z, flush);
            out.insert(out.end(), chunk.data(), chunk.data() + chunk.size() - z.avail_out);
        } while (z.avail_out == 0);
        return out;
    };
    std::vector<unsigned char> out = deflated(prefix.data(), prefix.size(), Z_FULL_FLUSH);
    const std::vector<unsigned char> megabyte = deflated(block.data(), kBlock, Z_FULL_FLUSH);
    const std::vector<unsigned char> end = deflated(block.data(), zeros % kBlock, Z_FINISH);
    deflateEnd(&z);
    const uLong zeroBlock = adler32(adler32(0L, Z_NULL, 0), block.data(), uInt(kBlock));
    uLong sum = adler32(adler32(0L, Z_NULL, 0), prefix.data(), uInt(prefix.size()));
    for (size_t i = 0; i < zeros / kBlock; ++i) {
        out.insert(out.end(), megabyte.begin(), megabyte.end());
        sum = adler32_combine(sum, zeroBlock, z_off_t(kBlock));
    }
    sum = adler32_combine(sum, adler32(adler32(0L, Z_NULL, 0), block.data(), uInt(zeros % kBlock)),
                          z_off_t(zeros % kBlock));
    out.insert(out.end(), end.begin(), end.end());
    for (int i = 0; i < 4; ++i) out[out.size() - 4 + i] = (unsigned char)(sum >> (24 - 8 * i));
    return out;
}

// The most memory the process has held so far, in kilobytes.
inline long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace zlib_bomb
