// Fuzz target: the archive decoder on any block, and the encoder's round trip on
// any input. The decoder must never read or write outside its buffers, and what the
// encoder writes must decode to the input again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "archive/archive_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input as a block, with an output of the size its header claims (bounded).
    const int64_t claimed = DecompressArchiveData(data, size, nullptr, 0);
    if (claimed >= 0) {
        const size_t outSize = static_cast<size_t>(claimed) <= (1u << 22) ? static_cast<size_t>(claimed) : 16;
        std::vector<uint8_t> out(outSize + 1);   // never empty: a null output only asks the size
        const int64_t r = DecompressArchiveData(data, size, out.data(), outSize);
        if (r != -1 && r != static_cast<int64_t>(outSize)) std::abort();
        if (CheckArchiveData(data, size, outSize) != r) std::abort();   // checking agrees
    }

    // The input as a file to pack.
    std::vector<uint8_t> block = CompressArchiveData(data, size);
    std::vector<uint8_t> back(size);
    if (DecompressArchiveData(block.data(), block.size(), back.data(), back.size()) !=
        static_cast<int64_t>(size))
        std::abort();
    if (size > 0 && std::memcmp(back.data(), data, size) != 0) std::abort();
    return 0;
}
