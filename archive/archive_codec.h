// The archive's compression: one block per file, a 9-byte header (unpacked size,
// stored size, escape byte) followed by literals, escaped escapes and matches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Decodes a whole block of blockSize bytes. With out == nullptr only the unpacked
// size from the block header is returned. Otherwise outSize must equal that size and
// the output is filled exactly; a damaged block (sizes that disagree, a token cut
// short, the undefined distance code, a match reaching before the output's start,
// too few or too many bytes) gives -1. The decoder never reads past blockSize nor
// writes past outSize.
int64_t DecompressArchiveData(const uint8_t* block, size_t blockSize, uint8_t* out,
                              size_t outSize);
// Runs every test of DecompressArchiveData without writing anything: the same
// result, so a block that passes decodes into outSize bytes.
int64_t CheckArchiveData(const uint8_t* block, size_t blockSize, size_t outSize);

// Encodes data as one block (deterministic: greedy longest match over a hash of
// 4-byte prefixes with a bounded chain; the escape is the least frequent byte).
std::vector<uint8_t> CompressArchiveData(const uint8_t* data, size_t size);

// Encodes one match token for length (4-8195) and distance (1-16777216) with the
// given escape byte. Exposed for tests that build blocks by hand.
void AppendMatchToken(std::vector<uint8_t>& out, uint8_t escape, uint32_t length,
                      uint32_t distance);
