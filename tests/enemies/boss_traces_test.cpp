// The first frames of every boss attack and spell as golden traces at every
// difficulty: where the boss ends, what it has on the field and the random numbers it
// drew, and a hash of its path and of every bullet, emitter, laser head and ring it
// makes, one line a case.
#include <cstdio>
#include <string>

#include "enemies/boss_fixture.h"
#include "enemies/boss_orbelk1.h"
#include "enemies/boss_sprelle1.h"
#include "enemies/boss_vessane1.h"

namespace {

// Adds one helper to BossFightTest: StartAt, which each case calls right after NewBoss to place
// the boss just before the attack being traced. After that, the intro loop in the test runs the
// fight forward.
class BossTraceTest : public BossFightTest {
protected:
    // Puts the boss right before attack n as the fight reaches it: the mid-bosses'
    // spell (1) from its practice start, Vessane's attacks and Sprelle's spells by
    // their jumps, Sprelle's second normal attack at its introduction; the first
    // attacks from the entrance.
    void StartAt(Boss& b, int32_t number, int32_t attack) {
        // Both frame counters are cleared before any branch runs. A practice start, a jump or the
        // hand-built intro below then begins from frame zero. An attack 0 reached from the
        // entrance also begins from frame zero.
        b.phaseFrame = 0;
        b.attackFrame = 0;
        // Numbers 1 and 3 (Orbelk and Tindrel in the table) have two attacks. Attack 1, their
        // spell, comes from the practice start with 1. Attack 0 matches none of the branches, so
        // it is reached through the normal entrance.
        if ((number == 1 || number == 3) && attack == 1) MidBossStartPractice(b, 1);
        // Number 2 jumps straight to the attack for every attack, including 0. The static_cast is
        // unchecked, so NewBoss(2) must have built a Boss_Vessane1.
        if (number == 2) static_cast<Boss_Vessane1&>(b).JumpToAttack(attack);
        // For number 4, only attacks 1, 3, 4 and 5 are reached by a jump. Attack 0 comes from the
        // entrance, and attack 2 is built by hand below.
        if (number == 4 && attack != 0 && attack != 2) static_cast<Boss_Sprelle1&>(b).JumpToAttack(attack);
        // Sprelle's attack 2 is entered at its introduction. The boss is put at 210,120 with
        // attack index 2, the kIntroDoubleSweep phase and kind AttackIntro. InitPhase is called
        // only after all of those are set.
        if (number == 4 && attack == 2) {
            b.x = 210;
            b.y = 120;
            b.attackIndex = 2;
            b.phase = Boss_Sprelle1::kIntroDoubleSweep;
            b.phaseKind = PhaseKinds::AttackIntro;
            b.InitPhase();
        }
    }
};

// Each case gets a fresh boss at its difficulty, with the random source reset and seeded 4242. The
// boss runs until its attack or spell is live, then for c.frames frames while per-frame state is
// hashed. The objects left at the end are hashed too. The result is one formatted line that must
// equal the golden trace exactly.
TEST_F(BossTraceTest, PatternsFollowTheirGoldenTraces) {
    // One row of the golden table. The fields map onto the row text printed on failure, so the
    // table can be refilled from that output.
    struct Case {
        // Label used in the scoped trace and echoed into the printed row.
        const char* what;
        // Which boss NewBoss builds; the table names 1 Orbelk, 2 Vessane, 3 Tindrel and 4 Sprelle.
        // StartAt also branches on it.
        int32_t number;
        // The per-boss attack index given to StartAt, not the spell number in the label. For
        // example, Sprelle's 1 is spell 5 and her 2 is attack 2.
        int32_t attack;
        // Passed to SetDifficulty; the table covers 0 to 5 for every attack.
        int32_t difficulty;
        int frames;          // frames traced after the attack started
        // Must match, character for character, what the snprintf below produces for this case.
        const char* trace;
        bool pressed = false;   // half her hit points gone as the attack starts
    };
    // Every attack at every difficulty (and spell 6 once more with Sprelle hard
    // pressed, for its counter-spray). The trace: where the boss is at the end, the
    // bullets, enemies, laser heads, laser nodes and rings on the field, the random
    // words drawn, a digest of the laser heads, and a hash of the boss's path, the
    // counts and draws of every frame, and every bullet, enemy and laser head left.
    // A mismatch prints every case's line as a row of this table, and the rows were
    // filled in from it (regenerate with care: a change here is a change of what the
    // bosses do).
    const Case cases[] = {
        {"Orbelk attack 0", 1, 0, 0, 240,
         "at 210,122.444 bullets 92 enemies 0 lasers 0 nodes 0 rings 0 draws 2 heads 14650fb0739d0383 hash 5b1c0d070a258317"},
        {"Orbelk attack 0", 1, 0, 1, 240,
         "at 210,122.444 bullets 190 enemies 0 lasers 0 nodes 0 rings 0 draws 2 heads 14650fb0739d0383 hash d4e0514c59bd8986"},
        {"Orbelk attack 0", 1, 0, 2, 240,
         "at 210,122.444 bullets 326 enemies 0 lasers 0 nodes 0 rings 0 draws 2 heads 14650fb0739d0383 hash ea71c9117439fb8a"},
        {"Orbelk attack 0", 1, 0, 3, 240,
         "at 210,122.444 bullets 387 enemies 0 lasers 0 nodes 0 rings 0 draws 2 heads 14650fb0739d0383 hash 6206242ac1c56b23"},
        {"Orbelk attack 0", 1, 0, 4, 240,
         "at 210,122.444 bullets 574 enemies 0 lasers 0 nodes 0 rings 0 draws 2 heads 14650fb0739d0383 hash 23e20cfd5e9534c1"},
        {"Orbelk attack 0", 1, 0, 5, 240,
         "at 210,122.444 bullets 728 enemies 0 lasers 0 nodes 0 rings 0 draws 2 heads 14650fb0739d0383 hash 95df2106ab32ea0f"},
        {"Orbelk spell 0", 1, 1, 0, 400,
         "at 225.079,85.4718 bullets 75 enemies 4 lasers 0 nodes 0 rings 0 draws 2656 heads 14650fb0739d0383 hash 57b02f8020fb65ac"},
        {"Orbelk spell 0", 1, 1, 1, 400,
         "at 230.148,96.5154 bullets 88 enemies 6 lasers 0 nodes 0 rings 0 draws 3601 heads 14650fb0739d0383 hash 8f12289d68a97f86"},
        {"Orbelk spell 0", 1, 1, 2, 400,
         "at 207.714,65.2727 bullets 120 enemies 6 lasers 0 nodes 0 rings 0 draws 3724 heads 14650fb0739d0383 hash de2c2932246f5540"},
        {"Orbelk spell 0", 1, 1, 3, 400,
         "at 256.812,79.1279 bullets 157 enemies 8 lasers 0 nodes 0 rings 0 draws 4605 heads 14650fb0739d0383 hash 3d3c85ff32f9e36e"},
        {"Orbelk spell 0", 1, 1, 4, 400,
         "at 231.395,61.3249 bullets 261 enemies 10 lasers 0 nodes 0 rings 0 draws 5560 heads 14650fb0739d0383 hash 6a3522ac704d06e9"},
        {"Orbelk spell 0", 1, 1, 5, 400,
         "at 172.23,90.5224 bullets 245 enemies 12 lasers 0 nodes 0 rings 0 draws 6365 heads 14650fb0739d0383 hash db88a1f94e67360f"},
        {"Vessane attack 0", 2, 0, 0, 420,
         "at 210,120 bullets 30 enemies 0 lasers 1 nodes 40 rings 0 draws 8 heads a612bc97e9ad3b60 hash a5de54c76da527c7"},
        {"Vessane attack 0", 2, 0, 1, 420,
         "at 210,120 bullets 44 enemies 0 lasers 1 nodes 40 rings 0 draws 12 heads b3fad6ea27dc702d hash 602a8c87c64db8a0"},
        {"Vessane attack 0", 2, 0, 2, 420,
         "at 210,120 bullets 78 enemies 0 lasers 1 nodes 40 rings 0 draws 30 heads 412aed2e673fcb8b hash 2c710055fc04a9e3"},
        {"Vessane attack 0", 2, 0, 3, 420,
         "at 210,120 bullets 102 enemies 0 lasers 1 nodes 40 rings 0 draws 36 heads 9df11823a7820902 hash 7c76981d268242ba"},
        {"Vessane attack 0", 2, 0, 4, 420,
         "at 210,120 bullets 110 enemies 0 lasers 1 nodes 40 rings 0 draws 36 heads 4bf3ff0e54438393 hash 3d4012d999a25dfd"},
        {"Vessane attack 0", 2, 0, 5, 420,
         "at 210,120 bullets 187 enemies 0 lasers 2 nodes 81 rings 0 draws 96 heads 6cc001622c22aea7 hash 970e4283d643a7d6"},
        {"Vessane spell 1", 2, 1, 0, 380,
         "at 216.027,119.341 bullets 203 enemies 0 lasers 0 nodes 0 rings 0 draws 8 heads 14650fb0739d0383 hash 5493edcd80fa9fe6"},
        {"Vessane spell 1", 2, 1, 1, 380,
         "at 216.027,119.341 bullets 240 enemies 0 lasers 0 nodes 0 rings 0 draws 8 heads 14650fb0739d0383 hash 1193776229526a1b"},
        {"Vessane spell 1", 2, 1, 2, 380,
         "at 216.027,119.341 bullets 280 enemies 0 lasers 0 nodes 0 rings 0 draws 8 heads 14650fb0739d0383 hash 894d713adaf6c4eb"},
        {"Vessane spell 1", 2, 1, 3, 380,
         "at 216.027,119.341 bullets 481 enemies 0 lasers 0 nodes 0 rings 0 draws 8 heads 14650fb0739d0383 hash 99dfedc2c5676a05"},
        {"Vessane spell 1", 2, 1, 4, 380,
         "at 216.027,119.341 bullets 439 enemies 0 lasers 0 nodes 0 rings 0 draws 8 heads 14650fb0739d0383 hash 0c47a50cb1f746be"},
        {"Vessane spell 1", 2, 1, 5, 380,
         "at 216.027,119.341 bullets 488 enemies 0 lasers 0 nodes 0 rings 0 draws 8 heads 14650fb0739d0383 hash 97d2d905fb635a04"},
        {"Vessane attack 2", 2, 2, 0, 240,
         "at 159.4,69 bullets 60 enemies 0 lasers 0 nodes 0 rings 0 draws 10 heads 14650fb0739d0383 hash 1004c243f2ab7d07"},
        {"Vessane attack 2", 2, 2, 1, 240,
         "at 159.4,69 bullets 92 enemies 0 lasers 0 nodes 0 rings 0 draws 10 heads 14650fb0739d0383 hash 82acbd518e477373"},
        {"Vessane attack 2", 2, 2, 2, 240,
         "at 159.4,69 bullets 131 enemies 0 lasers 0 nodes 0 rings 0 draws 10 heads 14650fb0739d0383 hash 48263bef8ddbfc79"},
        {"Vessane attack 2", 2, 2, 3, 240,
         "at 159.4,69 bullets 163 enemies 0 lasers 0 nodes 0 rings 0 draws 10 heads 14650fb0739d0383 hash 33b1b9ac382facfb"},
        {"Vessane attack 2", 2, 2, 4, 240,
         "at 159.4,69 bullets 259 enemies 0 lasers 0 nodes 0 rings 0 draws 10 heads 14650fb0739d0383 hash 1f6b321d5f7c6fbb"},
        {"Vessane attack 2", 2, 2, 5, 240,
         "at 159.4,69 bullets 342 enemies 0 lasers 0 nodes 0 rings 0 draws 10 heads 14650fb0739d0383 hash 5f7a04741c874ad1"},
        {"Vessane spell 2", 2, 3, 0, 420,
         "at 210,120 bullets 73 enemies 0 lasers 2 nodes 118 rings 1 draws 176 heads 96ebbc7bb96165d9 hash 678040e8929768e8"},
        {"Vessane spell 2", 2, 3, 1, 420,
         "at 210,120 bullets 176 enemies 0 lasers 2 nodes 101 rings 1 draws 284 heads 559d692c00b9fed3 hash 19ac08cde18b91d7"},
        {"Vessane spell 2", 2, 3, 2, 420,
         "at 210,120 bullets 191 enemies 0 lasers 4 nodes 172 rings 1 draws 296 heads d2745fd96d5e394f hash c885c027fa75a7e1"},
        {"Vessane spell 2", 2, 3, 3, 420,
         "at 210,120 bullets 315 enemies 0 lasers 4 nodes 208 rings 1 draws 428 heads deac343533c348cc hash 8c1e5ffff3937d54"},
        {"Vessane spell 2", 2, 3, 4, 420,
         "at 210,120 bullets 399 enemies 0 lasers 4 nodes 212 rings 1 draws 632 heads c42e3659cf48ac70 hash 6cc552e45d3a549c"},
        {"Vessane spell 2", 2, 3, 5, 420,
         "at 210,120 bullets 592 enemies 0 lasers 6 nodes 312 rings 1 draws 776 heads 9db111e432604a73 hash eaeecfad87179871"},
        {"Vessane spell 3", 2, 4, 0, 560,
         "at 241.5,64 bullets 891 enemies 0 lasers 0 nodes 0 rings 0 draws 16 heads 14650fb0739d0383 hash d141354d4fe0bf2e"},
        {"Vessane spell 3", 2, 4, 1, 560,
         "at 241.5,64 bullets 890 enemies 0 lasers 0 nodes 0 rings 0 draws 16 heads 14650fb0739d0383 hash 5d1810d5cf2dd6a8"},
        {"Vessane spell 3", 2, 4, 2, 560,
         "at 241.5,64 bullets 764 enemies 0 lasers 0 nodes 0 rings 0 draws 12 heads 14650fb0739d0383 hash 2b0638984d8a8e69"},
        {"Vessane spell 3", 2, 4, 3, 560,
         "at 241.5,64 bullets 1065 enemies 0 lasers 0 nodes 0 rings 0 draws 12 heads 14650fb0739d0383 hash a9c61cdf888f282e"},
        {"Vessane spell 3", 2, 4, 4, 560,
         "at 241.5,64 bullets 990 enemies 0 lasers 0 nodes 0 rings 0 draws 12 heads 14650fb0739d0383 hash 0bd9f28576fcd24e"},
        {"Vessane spell 3", 2, 4, 5, 560,
         "at 241.5,64 bullets 1535 enemies 0 lasers 0 nodes 0 rings 0 draws 12 heads 14650fb0739d0383 hash 72c56a92e2cc2783"},
        {"Tindrel attack 0", 3, 0, 0, 400,
         "at 222.784,90.8389 bullets 224 enemies 0 lasers 0 nodes 0 rings 0 draws 2560 heads 14650fb0739d0383 hash 9af2344e62b096aa"},
        {"Tindrel attack 0", 3, 0, 1, 400,
         "at 237.223,77.6433 bullets 223 enemies 10 lasers 0 nodes 0 rings 0 draws 2368 heads 14650fb0739d0383 hash 7ea0b5f944ee8623"},
        {"Tindrel attack 0", 3, 0, 2, 400,
         "at 147.347,61.3788 bullets 328 enemies 12 lasers 0 nodes 0 rings 0 draws 3087 heads 14650fb0739d0383 hash 864c3e5a3bed0299"},
        {"Tindrel attack 0", 3, 0, 3, 400,
         "at 189.052,64.513 bullets 477 enemies 14 lasers 0 nodes 0 rings 0 draws 4013 heads 14650fb0739d0383 hash a98200fbc4cd7ac7"},
        {"Tindrel attack 0", 3, 0, 4, 400,
         "at 242.168,82.79 bullets 631 enemies 10 lasers 0 nodes 0 rings 0 draws 4361 heads 14650fb0739d0383 hash 2a808b0653f6053d"},
        {"Tindrel attack 0", 3, 0, 5, 400,
         "at 231.146,81.7808 bullets 867 enemies 7 lasers 0 nodes 0 rings 0 draws 5186 heads 14650fb0739d0383 hash 063b0298b526f4ef"},
        {"Tindrel spell 4", 3, 1, 0, 400,
         "at 210,120 bullets 241 enemies 4 lasers 0 nodes 0 rings 0 draws 701 heads 14650fb0739d0383 hash f5c8a81b69c1935e"},
        {"Tindrel spell 4", 3, 1, 1, 400,
         "at 210,120 bullets 385 enemies 4 lasers 0 nodes 0 rings 0 draws 914 heads 14650fb0739d0383 hash d7ea6db35593e156"},
        {"Tindrel spell 4", 3, 1, 2, 400,
         "at 210,120 bullets 566 enemies 4 lasers 0 nodes 0 rings 0 draws 934 heads 14650fb0739d0383 hash e7b5a4ea34333f50"},
        {"Tindrel spell 4", 3, 1, 3, 400,
         "at 210,120 bullets 1118 enemies 5 lasers 0 nodes 0 rings 0 draws 1202 heads 14650fb0739d0383 hash 58749e79164d4cae"},
        {"Tindrel spell 4", 3, 1, 4, 400,
         "at 210,120 bullets 1354 enemies 6 lasers 0 nodes 0 rings 0 draws 1355 heads 14650fb0739d0383 hash 7ec93d806e90c96b"},
        {"Tindrel spell 4", 3, 1, 5, 400,
         "at 210,120 bullets 1254 enemies 6 lasers 0 nodes 0 rings 0 draws 1520 heads 14650fb0739d0383 hash 2501282f735d2eaa"},
        {"Sprelle attack 0", 4, 0, 0, 420,
         "at 132,148.42 bullets 304 enemies 0 lasers 0 nodes 0 rings 0 draws 4 heads 14650fb0739d0383 hash a5f0a84cfbb4a06e"},
        {"Sprelle attack 0", 4, 0, 1, 420,
         "at 248.475,120.818 bullets 822 enemies 0 lasers 0 nodes 0 rings 0 draws 6 heads 14650fb0739d0383 hash 7a1c6cdf422294cb"},
        {"Sprelle attack 0", 4, 0, 2, 420,
         "at 276.4,114.2 bullets 1024 enemies 0 lasers 0 nodes 0 rings 0 draws 6 heads 14650fb0739d0383 hash c380714aa8ff5ee9"},
        {"Sprelle attack 0", 4, 0, 3, 420,
         "at 146.181,121.505 bullets 1383 enemies 0 lasers 0 nodes 0 rings 0 draws 8 heads 14650fb0739d0383 hash be62e3b860faa418"},
        {"Sprelle attack 0", 4, 0, 4, 420,
         "at 303.78,118.315 bullets 1905 enemies 0 lasers 0 nodes 0 rings 0 draws 10 heads 14650fb0739d0383 hash 4d76cc1381e02598"},
        {"Sprelle attack 0", 4, 0, 5, 420,
         "at 142,121.74 bullets 2134 enemies 0 lasers 0 nodes 0 rings 0 draws 8 heads 14650fb0739d0383 hash faa558aa64411f2b"},
        {"Sprelle attack 2", 4, 2, 0, 300,
         "at 187.244,119.385 bullets 216 enemies 0 lasers 0 nodes 0 rings 0 draws 6 heads 14650fb0739d0383 hash e813c09842f7f835"},
        {"Sprelle attack 2", 4, 2, 1, 300,
         "at 134.668,117.164 bullets 375 enemies 0 lasers 0 nodes 0 rings 0 draws 6 heads 14650fb0739d0383 hash 7d36ea8e15320275"},
        {"Sprelle attack 2", 4, 2, 2, 300,
         "at 150.848,117.643 bullets 560 enemies 0 lasers 0 nodes 0 rings 0 draws 8 heads 14650fb0739d0383 hash 212c652ad11126c5"},
        {"Sprelle attack 2", 4, 2, 3, 300,
         "at 277.188,101.779 bullets 630 enemies 0 lasers 0 nodes 0 rings 0 draws 8 heads 14650fb0739d0383 hash 3966822a306758e8"},
        {"Sprelle attack 2", 4, 2, 4, 300,
         "at 171.376,112.411 bullets 820 enemies 0 lasers 0 nodes 0 rings 0 draws 10 heads 14650fb0739d0383 hash e5734011cbbbcd83"},
        {"Sprelle attack 2", 4, 2, 5, 300,
         "at 289.911,100.418 bullets 806 enemies 0 lasers 0 nodes 0 rings 0 draws 8 heads 14650fb0739d0383 hash 2e2ee3bc8a32b3b7"},
        {"Sprelle spell 5", 4, 1, 0, 500,
         "at 207.02,116.997 bullets 623 enemies 5 lasers 0 nodes 0 rings 1 draws 178 heads 14650fb0739d0383 hash 670a50b2d36a42a6"},
        {"Sprelle spell 5", 4, 1, 1, 500,
         "at 207.02,116.997 bullets 811 enemies 5 lasers 0 nodes 0 rings 1 draws 234 heads 14650fb0739d0383 hash 38124a6794f681c5"},
        {"Sprelle spell 5", 4, 1, 2, 500,
         "at 207.02,116.997 bullets 1021 enemies 6 lasers 0 nodes 0 rings 1 draws 318 heads 14650fb0739d0383 hash 6643b7b6f954aa4a"},
        {"Sprelle spell 5", 4, 1, 3, 500,
         "at 207.02,116.997 bullets 671 enemies 6 lasers 0 nodes 0 rings 1 draws 161 heads 14650fb0739d0383 hash b3cc92673aad6d25"},
        {"Sprelle spell 5", 4, 1, 4, 500,
         "at 207.02,116.997 bullets 938 enemies 9 lasers 0 nodes 0 rings 1 draws 207 heads 14650fb0739d0383 hash cb1090e70adcb0b6"},
        {"Sprelle spell 5", 4, 1, 5, 500,
         "at 207.02,116.997 bullets 934 enemies 9 lasers 0 nodes 0 rings 1 draws 230 heads 14650fb0739d0383 hash 94bc32a5e773919f"},
        {"Sprelle spell 6", 4, 3, 0, 420,
         "at 211.008,120 bullets 503 enemies 0 lasers 0 nodes 0 rings 1 draws 1436 heads 14650fb0739d0383 hash a7ca2b1703718a52"},
        {"Sprelle spell 6", 4, 3, 1, 420,
         "at 211.008,120 bullets 592 enemies 0 lasers 0 nodes 0 rings 1 draws 1732 heads 14650fb0739d0383 hash e6cccc5121236f2a"},
        {"Sprelle spell 6", 4, 3, 2, 420,
         "at 211.008,120 bullets 671 enemies 0 lasers 0 nodes 0 rings 1 draws 2071 heads 14650fb0739d0383 hash 69e0ccff125bd6a9"},
        {"Sprelle spell 6", 4, 3, 3, 420,
         "at 211.008,120 bullets 749 enemies 0 lasers 0 nodes 0 rings 1 draws 2561 heads 14650fb0739d0383 hash 04915ede65b80b01"},
        {"Sprelle spell 6", 4, 3, 4, 420,
         "at 211.008,120 bullets 856 enemies 0 lasers 0 nodes 0 rings 1 draws 3264 heads 14650fb0739d0383 hash ea6be17ca69e4d51"},
        {"Sprelle spell 6", 4, 3, 5, 420,
         "at 211.008,120 bullets 998 enemies 0 lasers 0 nodes 0 rings 1 draws 4281 heads 14650fb0739d0383 hash fbc5858c377a7f46"},
        {"Sprelle spell 6 pressed", 4, 3, 0, 420,
         "at 211.008,120 bullets 527 enemies 0 lasers 0 nodes 0 rings 1 draws 1532 heads 14650fb0739d0383 hash 46d48e06cd42b9e0", true},
        {"Sprelle spell 6 pressed", 4, 3, 1, 420,
         "at 211.008,120 bullets 633 enemies 0 lasers 0 nodes 0 rings 1 draws 1900 heads 14650fb0739d0383 hash 148a73a5da314cc3", true},
        {"Sprelle spell 6 pressed", 4, 3, 2, 420,
         "at 211.008,120 bullets 744 enemies 0 lasers 0 nodes 0 rings 1 draws 2391 heads 14650fb0739d0383 hash d95b50feb022c0dd", true},
        {"Sprelle spell 6 pressed", 4, 3, 3, 420,
         "at 211.008,120 bullets 885 enemies 0 lasers 0 nodes 0 rings 1 draws 3209 heads 14650fb0739d0383 hash 2ffe82bd2b0be2bf", true},
        {"Sprelle spell 6 pressed", 4, 3, 4, 420,
         "at 211.008,120 bullets 1041 enemies 0 lasers 0 nodes 0 rings 1 draws 4228 heads 14650fb0739d0383 hash a34f28105ab9922e", true},
        {"Sprelle spell 6 pressed", 4, 3, 5, 420,
         "at 211.008,120 bullets 1213 enemies 0 lasers 0 nodes 0 rings 1 draws 5693 heads 14650fb0739d0383 hash 8f8d3123b94764ea", true},
        {"Sprelle spell 7", 4, 4, 0, 460,
         "at 211.008,120 bullets 256 enemies 0 lasers 4 nodes 104 rings 0 draws 2 heads 921238240cd99baf hash ae5dab955902b099"},
        {"Sprelle spell 7", 4, 4, 1, 460,
         "at 211.008,120 bullets 428 enemies 0 lasers 2 nodes 72 rings 0 draws 2 heads 224633964b316d58 hash a2a6a2e45cf1da4e"},
        {"Sprelle spell 7", 4, 4, 2, 460,
         "at 211.008,120 bullets 560 enemies 0 lasers 2 nodes 104 rings 0 draws 2 heads d4ed12f40b86c599 hash 3a8741a061800d7e"},
        {"Sprelle spell 7", 4, 4, 3, 460,
         "at 211.008,120 bullets 820 enemies 0 lasers 4 nodes 124 rings 0 draws 2 heads a5bf5a55f2d9dd17 hash 471d1bd9093a93e6"},
        {"Sprelle spell 7", 4, 4, 4, 460,
         "at 211.008,120 bullets 954 enemies 0 lasers 4 nodes 141 rings 0 draws 3 heads 43bd8003ea9970e7 hash 6712df66409c57fd"},
        {"Sprelle spell 7", 4, 4, 5, 460,
         "at 211.008,120 bullets 1108 enemies 0 lasers 4 nodes 126 rings 0 draws 3 heads 608001451878b927 hash 1cfcb33d28e89fba"},
        {"Sprelle spell 8", 4, 5, 0, 420,
         "at 210,120 bullets 428 enemies 3 lasers 0 nodes 0 rings 2 draws 20 heads 14650fb0739d0383 hash 2cac0ce8e6168373"},
        {"Sprelle spell 8", 4, 5, 1, 420,
         "at 210,120 bullets 605 enemies 3 lasers 0 nodes 0 rings 4 draws 20 heads 14650fb0739d0383 hash 83710115a901a3a7"},
        {"Sprelle spell 8", 4, 5, 2, 420,
         "at 210,120 bullets 763 enemies 4 lasers 0 nodes 0 rings 5 draws 20 heads 14650fb0739d0383 hash d88a3fd81ea47da4"},
        {"Sprelle spell 8", 4, 5, 3, 420,
         "at 210,120 bullets 1069 enemies 4 lasers 0 nodes 0 rings 4 draws 20 heads 14650fb0739d0383 hash 58fa8b289847cbcf"},
        {"Sprelle spell 8", 4, 5, 4, 420,
         "at 210,120 bullets 1542 enemies 4 lasers 0 nodes 0 rings 5 draws 20 heads 14650fb0739d0383 hash a11ff789a98973dc"},
        {"Sprelle spell 8", 4, 5, 5, 420,
         "at 210,120 bullets 2050 enemies 4 lasers 0 nodes 0 rings 5 draws 20 heads 14650fb0739d0383 hash 78c77f0ae51a9d79"},
    };
    // Collects every case's row, passing or not, so a failure can print the whole table in order.
    std::string report;
    for (const Case& c : cases) {
        // Tags any failure inside this iteration with the label and difficulty, for example
        // "Vessane spell 2 d4".
        SCOPED_TRACE(testing::Message() << c.what << " d" << c.difficulty);
        // Difficulty is set before the boss exists, so NewBoss and StartAt already see it.
        SetDifficulty(c.difficulty);
        // The random source is reset and seeded with the same 4242 before NewBoss, for every case.
        // The boss's construction and every later draw then repeat exactly from run to run, and
        // RandomWordsDrawn counts them as in the trace.
        ResetRandomForTests();
        SeedRandom(4242);
        // The returned reference is used for StartAt and for the pressed hit points. The frame
        // loop instead re-reads stage->CurrentBoss() each frame.
        Boss& b = NewBoss(c.number);
        StartAt(b, c.number, c.attack);
        // Through the introduction or declaration.
        auto running = [&] {
            const int32_t k = stage->CurrentBoss()->phaseKind;
            return k == PhaseKinds::Attack || k == PhaseKinds::Spell;
        };
        // Advances one frame at a time, at most 400 frames, stopping as soon as the pattern is
        // live. If it never becomes live, the ASSERT returns from the test body, so no later case
        // runs.
        for (int i = 0; i < 400 && !running(); ++i) Frames(1);
        ASSERT_TRUE(running());
        // Set only after the intro loop, so the introduction runs at full hit points and every
        // traced frame sees half of maxHp. Only the spell 6 pressed rows set it.
        if (c.pressed) b.hp = b.attack.maxHp / 2;
        // Takes per-frame values in order, then every remaining object. A change in timing
        // therefore alters the hash even when the final field looks the same.
        testing_support::StateHash h;
        for (int f = 0; f < c.frames; ++f) {
            Frames(1);
            const Boss& now = *stage->CurrentBoss();
            // Per frame: boss position, bullet count and enemy count. The line below adds
            // generator count, barrier count and the running draw total. The laser node count
            // (plaserList) is not hashed per frame; it appears only in the final line.
            h.Add(now.x).Add(now.y).Add(stage->eshotList.Count()).Add(stage->enemyList.Count());
            h.Add(stage->generatorList.Count()).Add(stage->barrierList.Count()).Add(RandomWordsDrawn());
        }
        // After the last frame, every bullet adds its position, velocity, graphic, movement and
        // flags in list order. A change of order alone also changes the hash.
        stage->eshotList.ForEach([&](const EShot& e) {
            h.Add(e.x).Add(e.y).Add(e.vx).Add(e.vy).Add(e.graphic).Add(e.movement).Add(e.flags);
        });
        // Enemies contribute only their positions.
        stage->enemyList.ForEach([&](const Enemy& e) { h.Add(e.x).Add(e.y); });
        // Laser generators add position and heading to the main hash. Their full state goes into
        // the separate heads digest below.
        stage->generatorList.ForEach([&](const PLaserGenerator& g) { h.Add(g.x).Add(g.y).Add(g.heading); });
        // Digest of every laser generator's full state. With no generators nothing is added, which
        // is why every row with lasers 0 shows the same heads value.
        testing_support::StateHash heads;
        stage->generatorList.ForEach([&](const PLaserGenerator& g) {
            heads.Add(g.x).Add(g.y).Add(g.heading).Add(g.speed).Add(g.age).Add(g.duration).Add(g.cooldown);
            heads.Add(g.endCounter).Add(g.count).Add(g.kind).Add(g.nodeMode).Add(g.polarityA).Add(g.polarityB);
        });
        // The boss is read from the stage again for the final position.
        const Boss& end = *stage->CurrentBoss();
        // 240 bytes is enough for the format below. Longer output would be truncated by snprintf
        // and then mismatch the golden text.
        char trace[240];
        // %.6g keeps six significant digits, so 122.444 or 216.027 is printed. Finer drift in
        // position shows only through the hash. The 64-bit values are cast to unsigned long long
        // to match %llu and %016llx, which pad the hashes to 16 hex digits.
        std::snprintf(trace, sizeof trace,
                      "at %.6g,%.6g bullets %d enemies %d lasers %d nodes %d rings %d draws %llu heads %016llx hash %016llx",
                      end.x, end.y, stage->eshotList.Count(), stage->enemyList.Count(), stage->generatorList.Count(),
                      stage->plaserList.Count(), stage->barrierList.Count(),
                      static_cast<unsigned long long>(RandomWordsDrawn()), static_cast<unsigned long long>(heads.value()),
                      static_cast<unsigned long long>(h.value()));
        // Rebuilds the case's initializer text with the table's indentation and the freshly
        // computed trace. It appends ", true" only for pressed cases, so a printed row can be
        // pasted back over the old one.
        char row[360];
        std::snprintf(row, sizeof row, "        {\"%s\", %d, %d, %d, %d,\n         \"%s\"%s},\n", c.what, c.number,
                      c.attack, c.difficulty, c.frames, trace, c.pressed ? ", true" : "");
        report += row;
        // The char array becomes a std::string, so the comparison is by content. EXPECT rather
        // than ASSERT lets every remaining case run and add its row.
        EXPECT_EQ(trace, std::string(c.trace));
    }
    // HasFailure covers every failed expectation in this test, including per-case ones. In that
    // case the full regenerated table goes to stderr.
    if (HasFailure()) std::fputs(report.c_str(), stderr);
}

}  // namespace
