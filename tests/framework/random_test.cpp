/*
 * Checks the game's random source against an independently written generator. Seeded word streams
 * must match the old seeding routine across several refills. The unseeded start must equal seed
 * 4357 with its first 624 words skipped. Reseeding must reset both the stream and the drawn-word
 * counter, and the mapping of a word onto 0..n is pinned case by case. ResetRandomForTests runs
 * before and after each test, so no generator state carries from one test to the next.
 */
#include "framework/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// The generator as first published: sgenrand with the 69069 recurrence, and the
// three-loop twist with its mag01 table. Written independently of the game's.
class ReferenceMt {
public:
    // seed1998: the original routine; otherwise the later (2002) init_genrand.
    ReferenceMt(uint32_t seed, bool seed1998) {
        // Each of the 624 words takes its high 16 bits from the current seed and its low 16 bits
        // from the high half of the next value, so the 69069 recurrence advances twice per word,
        // wrapping modulo 2^32.
        if (seed1998) {
            for (int i = 0; i < 624; ++i) {
                mt_[i] = seed & 0xffff0000u;
                seed = 69069u * seed + 1u;
                mt_[i] |= (seed & 0xffff0000u) >> 16;
                seed = 69069u * seed + 1u;
            }
        } else {
            mt_[0] = seed;
            for (uint32_t i = 1; i < 624; ++i)
                mt_[i] = 1812433253u * (mt_[i - 1] ^ (mt_[i - 1] >> 30)) + i;
        }
    }
    uint32_t Next() {
        static const uint32_t mag01[2] = {0x0u, 0x9908b0dfu};
        // mti_ starts at 624, so the first call refills all 624 words before returning any; after
        // that a refill happens once every 624 calls.
        if (mti_ >= 624) {
            int kk;
            uint32_t y;
            // Three loops keep every index inside the array: words 0..226 pair with kk + 397,
            // words 227..622 wrap their partner back by 624 - 397 = 227, and word 623 takes its
            // low bits from word 0 and pairs with word 396.
            for (kk = 0; kk < 624 - 397; kk++) {
                y = (mt_[kk] & 0x80000000u) | (mt_[kk + 1] & 0x7fffffffu);
                mt_[kk] = mt_[kk + 397] ^ (y >> 1) ^ mag01[y & 0x1];
            }
            for (; kk < 623; kk++) {
                y = (mt_[kk] & 0x80000000u) | (mt_[kk + 1] & 0x7fffffffu);
                mt_[kk] = mt_[kk + (397 - 624)] ^ (y >> 1) ^ mag01[y & 0x1];
            }
            y = (mt_[623] & 0x80000000u) | (mt_[0] & 0x7fffffffu);
            mt_[623] = mt_[396] ^ (y >> 1) ^ mag01[y & 0x1];
            mti_ = 0;
        }
        uint32_t y = mt_[mti_++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9d2c5680u;
        y ^= (y << 15) & 0xefc60000u;
        y ^= y >> 18;
        return y;
    }

private:
    uint32_t mt_[624];
    int mti_ = 624;
};

class RandomTest : public ::testing::Test {
protected:
    void SetUp() override { ResetRandomForTests(); }
    void TearDown() override { ResetRandomForTests(); }
};

TEST_F(RandomTest, SeededWordsMatchThePublishedGeneratorAcrossBlocks) {
    // 1500 words cross two refills, at words 624 and 1248; the seeds 0, -1 and INT32_MIN reach the
    // reference as their unsigned bit patterns.
    for (int32_t seed : {4357, 0, 1, -1, 123456789, INT32_MIN}) {
        SCOPED_TRACE(seed);
        ReferenceMt ref(static_cast<uint32_t>(seed), true);
        SeedRandom(seed);
        for (int i = 0; i < 1500; ++i) ASSERT_EQ(NextRandomWord(), ref.Next()) << "word " << i;
    }
}

TEST_F(RandomTest, LaterSeedingRoutineGivesOtherWords) {
    // The reference's twist and tempering agree with the standard library's
    // generator, which uses the later seeding.
    ReferenceMt check(4357, false);
    // Checked first, so a mismatch below can only come from the seeding, not from the twist or
    // tempering.
    std::mt19937 standard(4357);
    for (int i = 0; i < 1300; ++i) ASSERT_EQ(check.Next(), standard());

    ReferenceMt later(4357, false);
    SeedRandom(4357);
    int same = 0;
    // Not one match in 16 words shows that the game's seeding differs from the later routine.
    for (int i = 0; i < 16; ++i) same += NextRandomWord() == later.Next();
    EXPECT_EQ(same, 0);
}

TEST_F(RandomTest, UnseededStartSeedsWith4357AndSkipsItsFirstBlock) {
    ReferenceMt ref(4357, true);
    // Discarding the reference's first 624 words lines it up with the second block of seed 4357.
    for (int i = 0; i < 624; ++i) ref.Next();
    for (int i = 0; i < 700; ++i) ASSERT_EQ(NextRandomWord(), ref.Next()) << "word " << i;
}

TEST_F(RandomTest, ReseedingRestartsTheSequence) {
    SeedRandom(77);
    std::vector<int32_t> first;
    for (int i = 0; i < 50; ++i) first.push_back(GetRandomUpTo(i));
    EXPECT_EQ(RandomWordsDrawn(), 50u);
    SeedRandom(77);
    EXPECT_EQ(RandomWordsDrawn(), 0u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(GetRandomUpTo(i), first[i]);
}

TEST_F(RandomTest, ScalingMapsAWordOntoZeroToN) {
    struct Case { uint32_t word; int32_t n; int32_t expect; };
    // The cases fit word * (n + 1) shifted down 32 bits: 0x80000000 with n = 99 gives 2^31 * 100 /
    // 2^32 = 50, n = 0 maps every word to 0, and n = -1 multiplies by 0.
    const Case cases[] = {
        {0xFFFFFFFFu, 99, 99},
        {0u, 99, 0},
        {0x80000000u, 99, 50},
        {0xFFFFFFFFu, 0, 0},
        {0xFFFFFFFFu, -1, 0},          // n + 1 = 0
        {0xFFFFFFFFu, 100, 100},
        {0x7FFFFFFFu, 1, 0},
        {0x80000000u, 1, 1},
        {0xFFFFFFFFu, INT32_MAX, INT32_MIN},   // n + 1 wraps to INT32_MIN
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaleRandomWord(c.word, c.n), c.expect) << std::hex << c.word << " n=" << c.n;
}

TEST_F(RandomTest, EveryDrawConsumesOneWordEvenForZero) {
    SeedRandom(2024);
    std::vector<uint32_t> words;
    for (int i = 0; i < 4; ++i) words.push_back(NextRandomWord());
    SeedRandom(2024);
    // A draw over 0..0 still consumes a word, so the third draw is checked against words[2], not
    // words[0].
    EXPECT_EQ(GetRandomUpTo(0), 0);
    EXPECT_EQ(GetRandomUpTo(0), 0);
    EXPECT_EQ(GetRandomUpTo(99), ScaleRandomWord(words[2], 99));
    EXPECT_EQ(GetRandomUpTo(1000), ScaleRandomWord(words[3], 1000));
    EXPECT_EQ(RandomWordsDrawn(), 4u);
}

}  // namespace
