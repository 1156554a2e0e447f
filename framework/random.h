// The one random-number generator of play: MT19937 with its original (1998)
// seeding routine. The stage seeds it at entry; every random choice of play is one
// GetRandomUpTo draw, so the order of draws is part of replay compatibility.
#pragma once

#include <cstdint>

// Restarts the sequence from the first output for this seed. Returns 0.
int32_t SeedRandom(int32_t seed);

// 0..n inclusive for n >= 0 (0 for n = -1); always consumes exactly one word.
int32_t GetRandomUpTo(int32_t n);

// (GetRandomUpTo(100) - 50) / 50: -1..1 in steps of 0.02. Draws one word.
float RandomSigned();
// GetRandomUpTo(100) / 100: 0..1 in steps of 0.01. Draws one word.
float RandomUnit();

// The next tempered word. Before any seeding the generator seeds itself with 4357
// and starts with that seed's 625th output.
uint32_t NextRandomWord();

// The scaling GetRandomUpTo applies to one word: the high 32 bits of the 64-bit
// product of the word (unsigned) and n + 1 (signed, 32-bit).
int32_t ScaleRandomWord(uint32_t word, int32_t n);

// Fills the state from the seed with the 1998 routine and generates the first block.
void InitRandomState(uint32_t seed);
// Twists the state and tempers the next 624 outputs.
void GenerateRandomBlock();

// Words handed out since the last seeding (for state hashes and tests).
uint64_t RandomWordsDrawn();

// Back to the unseeded start of the program (tests).
void ResetRandomForTests();
