// The first frames of every boss attack and spell as golden traces at two or more
// difficulties: the boss's path, every bullet, emitter, laser head and ring it makes,
// and the random numbers it draws, folded into one hash a case.
#include <cstdio>
#include <string>

#include "enemies/boss_fixture.h"
#include "enemies/boss_orbelk1.h"
#include "enemies/boss_sprelle1.h"
#include "enemies/boss_vessane1.h"

namespace {

class BossTraceTest : public BossFightTest {
protected:
    // Puts the boss right before attack n as the fight reaches it: the mid-bosses'
    // spell (1) from its practice start, Vessane's attacks and Sprelle's spells by
    // their jumps, Sprelle's second normal attack at its introduction; the first
    // attacks from the entrance.
    void StartAt(Boss& b, int32_t number, int32_t attack) {
        b.phaseFrame = 0;
        b.attackFrame = 0;
        if ((number == 1 || number == 3) && attack == 1) MidBossStartPractice(b, 1);
        if (number == 2) static_cast<Boss_Vessane1&>(b).JumpToAttack(attack);
        if (number == 4 && attack != 0 && attack != 2) static_cast<Boss_Sprelle1&>(b).JumpToAttack(attack);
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

TEST_F(BossTraceTest, PatternsFollowTheirGoldenTraces) {
    struct Case {
        const char* what;
        int32_t number;
        int32_t attack;
        int32_t difficulty;
        int frames;          // frames traced after the attack started
        uint64_t expected;
    };
    const Case cases[] = {
{"Orbelk attack 0", 1, 0, 1, 240, 0xd4e0514c59bd8986ULL},
        {"Orbelk attack 0", 1, 0, 4, 240, 0x23e20cfd5e9534c1ULL},
        {"Orbelk spell 0", 1, 1, 0, 400, 0x57b02f8020fb65acULL},
        {"Orbelk spell 0", 1, 1, 5, 400, 0xdb88a1f94e67360fULL},
        {"Vessane attack 0", 2, 0, 0, 420, 0xa5de54c76da527c7ULL},
        {"Vessane attack 0", 2, 0, 5, 420, 0x970e4283d643a7d6ULL},
        {"Vessane spell 1", 2, 1, 1, 380, 0x1193776229526a1bULL},
        {"Vessane spell 1", 2, 1, 4, 380, 0x0c47a50cb1f746beULL},
        {"Vessane attack 2", 2, 2, 2, 240, 0x48263bef8ddbfc79ULL},
        {"Vessane attack 2", 2, 2, 3, 240, 0x33b1b9ac382facfbULL},
        {"Vessane spell 2", 2, 3, 1, 420, 0x19ac08cde18b91d7ULL},
        {"Vessane spell 2", 2, 3, 5, 420, 0xeaeecfad87179871ULL},
        {"Vessane spell 3", 2, 4, 0, 560, 0xd141354d4fe0bf2eULL},
        {"Vessane spell 3", 2, 4, 2, 560, 0x2b0638984d8a8e69ULL},
        {"Vessane spell 3", 2, 4, 3, 560, 0xa9c61cdf888f282eULL},
        {"Vessane spell 3", 2, 4, 4, 560, 0x0bd9f28576fcd24eULL},
        {"Tindrel attack 0", 3, 0, 1, 400, 0x7ea0b5f944ee8623ULL},
        {"Tindrel attack 0", 3, 0, 5, 400, 0x063b0298b526f4efULL},
        {"Tindrel spell 4", 3, 1, 0, 400, 0xf5c8a81b69c1935eULL},
        {"Tindrel spell 4", 3, 1, 4, 400, 0x7ec93d806e90c96bULL},
        {"Sprelle attack 0", 4, 0, 0, 420, 0xa5f0a84cfbb4a06eULL},
        {"Sprelle attack 0", 4, 0, 5, 420, 0xfaa558aa64411f2bULL},
        {"Sprelle attack 2", 4, 2, 1, 300, 0x7d36ea8e15320275ULL},
        {"Sprelle attack 2", 4, 2, 4, 300, 0xe5734011cbbbcd83ULL},
        {"Sprelle spell 5", 4, 1, 0, 500, 0x670a50b2d36a42a6ULL},
        {"Sprelle spell 5", 4, 1, 5, 500, 0x94bc32a5e773919fULL},
        {"Sprelle spell 6", 4, 3, 2, 420, 0x69e0ccff125bd6a9ULL},
        {"Sprelle spell 6", 4, 3, 3, 420, 0x04915ede65b80b01ULL},
        {"Sprelle spell 7", 4, 4, 1, 460, 0xa2a6a2e45cf1da4eULL},
        {"Sprelle spell 7", 4, 4, 4, 460, 0x6712df66409c57fdULL},
        {"Sprelle spell 8", 4, 5, 0, 420, 0x2cac0ce8e6168373ULL},
        {"Sprelle spell 8", 4, 5, 5, 420, 0x78c77f0ae51a9d79ULL},
    };
    std::string report;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << " d" << c.difficulty);
        SetDifficulty(c.difficulty);
        ResetRandomForTests();
        SeedRandom(4242);
        Boss& b = NewBoss(c.number);
        StartAt(b, c.number, c.attack);
        // Through the introduction or declaration.
        auto running = [&] {
            const int32_t k = stage->CurrentBoss()->phaseKind;
            return k == PhaseKinds::Attack || k == PhaseKinds::Spell;
        };
        for (int i = 0; i < 400 && !running(); ++i) Frames(1);
        ASSERT_TRUE(running());
        testing_support::StateHash h;
        for (int f = 0; f < c.frames; ++f) {
            Frames(1);
            const Boss& now = *stage->CurrentBoss();
            h.Add(now.x).Add(now.y).Add(stage->eshotList.Count()).Add(stage->enemyList.Count());
            h.Add(stage->generatorList.Count()).Add(stage->barrierList.Count()).Add(RandomWordsDrawn());
        }
        stage->eshotList.ForEach([&](const EShot& e) {
            h.Add(e.x).Add(e.y).Add(e.vx).Add(e.vy).Add(e.graphic).Add(e.movement).Add(e.flags);
        });
        stage->enemyList.ForEach([&](const Enemy& e) { h.Add(e.x).Add(e.y); });
        stage->generatorList.ForEach([&](const PLaserGenerator& g) { h.Add(g.x).Add(g.y).Add(g.heading); });
        char line[160];
        std::snprintf(line, sizeof line, "        {\"%s\", %d, %d, %d, %d, 0x%016llxULL},\n", c.what, c.number, c.attack,
                      c.difficulty, c.frames, static_cast<unsigned long long>(h.value()));
        report += line;
        EXPECT_EQ(h.value(), c.expected);
    }
    if (HasFailure()) std::fputs(report.c_str(), stderr);
}

}  // namespace
