/*
 * Holds the single generator in a file-scope record. NextRandomWord hands out one tempered word
 * from a 624-word block and makes a new block when the block is used up. Seeding fills the state
 * and generates the first block at once. Drawing before any seeding seeds with 4357 on the first
 * call. The drawn counter goes up with every word and restarts only in SeedRandom.
 */
#include "framework/random.h"

#include "framework/vmath.h"

namespace {

constexpr int kN = 624;
constexpr int kM = 397;

struct Generator {
    uint32_t state[kN];
    uint32_t output[kN];
    // Starting at the block's end makes the first draw run the refill path.
    int32_t index = kN;
    bool seeded = false;
    uint64_t drawn = 0;
};

Generator g_random;

}  // namespace

void InitRandomState(uint32_t seed) {
    uint32_t x = seed;
    for (int i = 0; i < kN; ++i) {
        // Each state word takes the high 16 bits of one linear-congruential step and the high 16
        // bits of the next one.
        g_random.state[i] = x & 0xFFFF0000u;
        x = 69069u * x + 1u;
        g_random.state[i] |= x >> 16;
        x = 69069u * x + 1u;
    }
    g_random.seeded = true;
    GenerateRandomBlock();
}

void GenerateRandomBlock() {
    uint32_t* s = g_random.state;
    for (int k = 0; k < kN; ++k) {
        uint32_t y = (s[k] & 0x80000000u) | (s[(k + 1) % kN] & 0x7FFFFFFFu);
        s[k] = s[(k + kM) % kN] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
    }
    for (int k = 0; k < kN; ++k) {
        uint32_t y = s[k];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9D2C5680u;
        y ^= (y << 15) & 0xEFC60000u;
        y ^= y >> 18;
        g_random.output[k] = y;
    }
    g_random.index = 0;
}

uint32_t NextRandomWord() {
    if (g_random.index >= kN) {
        // The lazy seeding already generates one block, and the refill then twists again, so the
        // first word handed out is from the second block.
        if (!g_random.seeded) InitRandomState(4357u);
        GenerateRandomBlock();
    }
    ++g_random.drawn;
    return g_random.output[g_random.index++];
}

int32_t ScaleRandomWord(uint32_t word, int32_t n) {
    // n + 1 wraps in 32 bits, as the game computes it.
    int64_t range = static_cast<int32_t>(static_cast<uint32_t>(n) + 1u);
    // Example: word 0x80000000 with n = 99 gives range 100, and the product shifted right 32 gives
    // 50. With n = -1 the range is 0, so the result is always 0.
    int64_t product = static_cast<int64_t>(word) * range;
    return static_cast<int32_t>(product >> 32);
}

int32_t GetRandomUpTo(int32_t n) { return ScaleRandomWord(NextRandomWord(), n); }

int32_t SeedRandom(int32_t seed) {
    InitRandomState(static_cast<uint32_t>(seed));
    // The count restarts after InitRandomState, so a fresh seeding reads 0.
    g_random.drawn = 0;
    return 0;
}

uint64_t RandomWordsDrawn() { return g_random.drawn; }

// A fresh Generator has index 624 and seeded false, so the next draw seeds with 4357 again.
void ResetRandomForTests() { g_random = Generator{}; }

// Example: a draw of 75 gives (75 - 50) / 50 = 0.5.
float RandomSigned() { return vmath::Div(GetRandomUpTo(100) - 50, 50); }

float RandomUnit() { return vmath::Div(GetRandomUpTo(100), 100); }
