// Stage 1's bosses: Orbelk with its spirits and Vessane. Their phase tables and attack
// records, the timings their patterns promise, the spell history, the music change
// and what they draw (the golden traces of their attacks: boss_traces_test.cpp).
#include <cstring>
#include <string>
#include <vector>

#include "enemies/boss_fixture.h"
#include "enemies/boss_orbelk1.h"
#include "enemies/boss_vessane1.h"
#include "framework/image_table.h"
#include "framework/resources.h"

namespace {

class Stage1BossTest : public BossFightTest {
protected:
    // Straight to a spell or attack as a practice start does it: right after a phase
    // change (Orbelk: spell 1 only; Vessane: attack n).
    void Practise(Boss& b, int32_t spell) {
        b.phaseFrame = 0;
        b.attackFrame = 0;
        MidBossStartPractice(b, spell);
    }
    void JumpTo(int32_t attack) {
        Vessane().phaseFrame = 0;
        Vessane().attackFrame = 0;
        Vessane().JumpToAttack(attack);
    }
    Boss_Orbelk1& Orbelk() { return static_cast<Boss_Orbelk1&>(*stage->CurrentBoss()); }
    Boss_Vessane1& Vessane() { return static_cast<Boss_Vessane1&>(*stage->CurrentBoss()); }
    int Spirits() const { return EnemiesOfKind(Orbelk1_Spirit::kClassCode); }
};

// ---- tables ---------------------------------------------------------------------------------

TEST_F(Stage1BossTest, PhaseTablesAndBodies) {
    struct Case {
        int32_t number;
        std::vector<int32_t> phases;
        float radius;
        bool stageBoss;
        int32_t attacks;
    };
    const Case cases[] = {
        {1, {7, 2, 3, 4, 0}, 40, false, 2},
        {2, {0, 6, 0, 6, 1, 2, 3, 4, 1, 2, 3, 4, 5, 3, 4, 0, 6}, 60, true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        Boss& b = NewBoss(c.number);
        EXPECT_EQ(b.kind, c.number);
        const auto table = b.PhaseTable();
        EXPECT_EQ(std::vector<int32_t>(table.begin(), table.end()), c.phases);
        EXPECT_EQ(b.phaseCount, static_cast<int32_t>(c.phases.size()));
        EXPECT_EQ(b.HitRadius(), c.radius);
        EXPECT_EQ(b.IsStageBoss(), c.stageBoss);
        EXPECT_EQ(b.attacksLeft, c.attacks);
    }
    // The bosses fit the boss pool's cells and the spirits the enemy pool's.
    EXPECT_LE(sizeof(Boss_Vessane1), stage->bossList.CellBytes());
    EXPECT_LE(sizeof(Orbelk1_Spirit), stage->enemyList.CellBytes());
    // Orbelk comes in from (210, -100) to (210, 120); Vessane waits at (330, -100).
    Boss& o = NewBoss(1);
    EXPECT_EQ(o.phaseKind, PhaseKinds::Entrance);
    EXPECT_EQ(o.moveDuration, 90);
    EXPECT_EQ(o.waypoints[1].y, 120);
    Boss& v = NewBoss(2);
    EXPECT_EQ(v.x, 330);
    EXPECT_EQ(v.moving, 0);
}

TEST_F(Stage1BossTest, AttackRecords) {
    struct Case {
        int32_t number, attack, difficulty;
        int32_t spellId, timeLimit, maxHp, bonus, dropClass, damageCap;
        float gaugeFactor;
    };
    const Case cases[] = {
        {1, 0, 3, -1, 2100, 4000, 60000, 3, 60000, 1.0f},
        {1, 1, 3, 0, 3000, 7437, 90000, 0, 80000, 1.0f},
        {2, 0, 0, -1, 1800, 4660, 100000, 3, 30000, 1.0f},
        {2, 0, 5, -1, 1800, 7572, 100000, 3, 30000, 1.0f},
        {2, 1, 2, 1, 2400, 7787, 300000, 3, 40000, 1.0f},
        {2, 2, 2, -1, 1200, 4924, 150000, 3, 30000, 1.0f},
        {2, 3, 0, 2, 2700, 9480, 500000, 3, 50000, 1.0f},
        {2, 3, 5, 2, 2700, 12640, 500000, 3, 50000, 1.0f},
        {2, 4, 0, 3, 4500, 15564, 1000000, 3, 100000, 1.0f},
        {2, 4, 4, 3, 4500, 19921, 1000000, 3, 100000, 1.0f},
        {2, 4, 5, 3, 4500, 21011, 1000000, 3, 100000, 1.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "boss " << c.number << " attack " << c.attack << " d" << c.difficulty);
        SetDifficulty(c.difficulty);
        Boss& b = NewBoss(c.number);
        b.attackIndex = c.attack;
        b.SetAttackParams();
        EXPECT_EQ(b.attack.spellId, c.spellId);
        EXPECT_EQ(b.attack.timeLimit, c.timeLimit);
        EXPECT_EQ(b.attack.maxHp, c.maxHp);
        EXPECT_EQ(b.attack.bonus, c.bonus);
        EXPECT_EQ(b.attack.dropClass, c.dropClass);
        EXPECT_EQ(b.attack.damageCap, c.damageCap);
        EXPECT_EQ(b.attack.immune, 0);
        EXPECT_EQ(b.attack.volleyFactor, 1.0f);
        EXPECT_EQ(b.attack.gaugeFactor, c.gaugeFactor);
    }
    // Every difficulty's hit points of the three formulas.
    const int32_t hp0[6] = {4660, 5242, 5825, 6407, 6990, 7572};
    const int32_t hp3[6] = {9480, 10112, 10744, 11376, 12008, 12640};
    const int32_t hp4[6] = {15564, 16653, 17742, 18832, 19921, 21011};
    Boss& b = NewBoss(2);
    for (int d = 0; d < 6; ++d) {
        BossAttackParams a;
        ASSERT_TRUE(b.AttackRecord(0, d, a));
        EXPECT_EQ(a.maxHp, hp0[d]) << d;
        ASSERT_TRUE(b.AttackRecord(3, d, a));
        EXPECT_EQ(a.maxHp, hp3[d]) << d;
        ASSERT_TRUE(b.AttackRecord(4, d, a));
        EXPECT_EQ(a.maxHp, hp4[d]) << d;
    }
    // Another index leaves the record as it was.
    b.attackIndex = 5;
    b.SetAttackParams();
    EXPECT_EQ(b.attack.maxHp, 1000);
    Boss& o = NewBoss(1);
    o.attackIndex = 2;
    o.SetAttackParams();
    EXPECT_EQ(o.attack.maxHp, 1000);
}

// ---- Orbelk ---------------------------------------------------------------------------------

TEST_F(Stage1BossTest, OrbelkLetsOutItsSpiritsInPairs) {
    struct Case {
        int32_t difficulty;
        std::vector<int32_t> created;   // phase frames the pairs appear at, innermost first
        std::vector<int32_t> moving;    // phase frames they start to move at
    };
    const Case cases[] = {
        // Each waits its delay from the frame after it appears (the enemies move
        // before the boss in a play step).
        {0, {30, 38}, {171, 139}},
        {5, {14, 22, 30, 38, 46, 54}, {315, 283, 251, 219, 187, 155}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty);
        SetDifficulty(c.difficulty);
        Boss& b = NewBoss(1);
        Practise(b, 1);
        ASSERT_EQ(b.phase, 2);
        std::vector<int32_t> created;
        std::vector<int32_t> moving(c.created.size(), -1);
        std::vector<Handle<Enemy>> spirits;
        for (int i = 0; i < 400; ++i) {
            Frames(1);
            const int32_t pf = stage->CurrentBoss()->phase == 2 ? stage->CurrentBoss()->phaseFrame
                                                                 : 241 + stage->CurrentBoss()->phaseFrame;
            if (static_cast<size_t>(Spirits()) > 2 * created.size()) {
                created.push_back(pf);
                EXPECT_EQ(Spirits() % 2, 0);
                spirits.clear();
                stage->enemyList.ForEach([&](const Enemy& e) { spirits.push_back(Handle<Enemy>::Of(&e)); });
            }
            for (size_t k = 0; k < created.size(); ++k) {
                const auto* s = static_cast<const Orbelk1_Spirit*>(spirits[2 * k + 1].Get());
                if (moving[k] < 0 && s && s->vx != 0) moving[k] = pf;
            }
        }
        EXPECT_EQ(created, c.created);
        EXPECT_EQ(moving, c.moving);
        // Nothing hits them and they never leave by themselves.
        stage->enemyList.ForEach([](const Enemy& e) {
            EXPECT_EQ(e.HitRadius(), 0);
            EXPECT_EQ(e.flags, 0x0E);
            EXPECT_EQ(e.layer, 3);
            EXPECT_TRUE(e.IsAlive());
        });
    }
    // A full enemy pool makes no spirit and draws nothing for it.
    SetDifficulty(0);
    Boss& b = NewBoss(1);
    Practise(b, 1);
    FillPool(stage->enemyList, 0, 0.0f, 0.0f);
    const uint64_t before = RandomWordsDrawn();
    Frames(40);
    EXPECT_EQ(Spirits(), 0);
    EXPECT_EQ(RandomWordsDrawn(), before);
}

TEST_F(Stage1BossTest, OrbelkSpiritsWrapAndFireRows) {
    SetDifficulty(2);
    Boss& b = NewBoss(1);
    auto* s = stage->enemyList.Spawn<Orbelk1_Spirit>(455.0f, 200.0f, 2.0f, 0, 0);
    ASSERT_NE(s, nullptr);
    (void)b;
    // Row period 100 on difficulty 2: it fires when (spawn frame + age) mod 100 = 1.
    const uint64_t before = RandomWordsDrawn();
    UpdateTaskList(stage->enemyList);   // age 0: a draw, no row
    EXPECT_EQ(RandomWordsDrawn() - before, 1u);
    EXPECT_EQ(Bullets(202), 0);
    UpdateTaskList(stage->enemyList);   // age 1: a row of seven, a draw each
    EXPECT_EQ(RandomWordsDrawn() - before, 2u + 7u);
    EXPECT_EQ(Bullets(202), 7);
    for (int i = 0; i < 4; ++i) UpdateTaskList(stage->enemyList);
    EXPECT_LT(s->x, 0);   // moving right past 460 comes back in at -40
}

TEST_F(Stage1BossTest, OrbelkSpellFansAndRain) {
    struct Case {
        int32_t difficulty;
        int fan;       // bullets of an aimed fan
        int stars;     // absorbable ones among them
    };
    for (const Case& c : {Case{2, 3, 2}, Case{5, 15, 2}, Case{0, 2, 2}}) {
        SCOPED_TRACE(c.difficulty);
        SetDifficulty(c.difficulty);
        Boss& b = NewBoss(1);
        Practise(b, 1);
        ASSERT_EQ(UntilPhaseChanges(), 241);
        ASSERT_EQ(stage->CurrentBoss()->phase, 3);
        stage->eshotList.Clear();
        stage->enemyList.Clear();
        Frames(79);   // phase frames 1..79: rain only
        EXPECT_EQ(Bullets(236) + Bullets(502), 0);
        Frames(1);    // 80: the aimed fan
        EXPECT_EQ(Bullets(236) + Bullets(502), c.fan);
        EXPECT_EQ(Bullets(502), c.stars);
    }
    // The rain: one draw a try, four more for each bullet made.
    SetDifficulty(0);
    Boss& b = NewBoss(1);
    Practise(b, 1);
    UntilPhaseChanges();
    Boss& o = *stage->CurrentBoss();
    o.x = 210;
    stage->eshotList.Clear();
    stage->enemyList.Clear();   // the spirits draw for their rows
    // Phase frame 21 is a rain frame on difficulty 0 (period 20).
    Frames(20);
    const int before = Bullets(231) + Bullets(235);
    const uint64_t drawn = RandomWordsDrawn();
    o.moving = 1;   // no wander move starts: its one draw a frame stays alone
    o.moveDuration = 1000;
    Frames(1);
    EXPECT_EQ(Bullets(231) + Bullets(235) - before, 2);
    EXPECT_EQ(RandomWordsDrawn() - drawn, 1u + 2u * 5u);
    // A try whose x falls outside the field draws nothing more.
    o.x = 600;
    Frames(19);
    const uint64_t drawn2 = RandomWordsDrawn();
    Frames(1);
    EXPECT_EQ(RandomWordsDrawn() - drawn2, 1u + 2u);
}

TEST_F(Stage1BossTest, OrbelkLeavesWithItsItems) {
    Boss& b = NewBoss(1);
    b.y = 120;
    b.moving = 0;
    b.phase = 3;
    b.attackIndex = 1;
    b.SetAttackParams();
    b.NextPhase();
    b.InitPhase();
    EXPECT_EQ(stage->myBombList.Count(), 1);   // the clear that takes the spirits
    const float y = b.y;
    Frames(59);
    EXPECT_EQ(stage->itemList.Count(), 0);
    Frames(1);   // phase frame 60
    EXPECT_EQ(stage->itemList.Count(), 32);
    EXPECT_EQ(stage->CurrentBoss()->y, y);
    const int left = UntilPhaseChanges();
    EXPECT_GT(left, 100);
    EXPECT_EQ(stage->CurrentBoss(), nullptr);
    EXPECT_EQ(stage->bossPresent, 0);
}

// ---- Vessane --------------------------------------------------------------------------------

TEST_F(Stage1BossTest, VessaneArrivesBetweenTwoTalks) {
    g_gameState.mode = GameMode::Story;
    NewBoss(2);
    EXPECT_EQ(UntilPhaseChanges(), 1);   // placement ends at once
    EXPECT_EQ(Vessane().phase, 1);
    EXPECT_EQ(stage->talk.state, 1);
    Frames(5);
    EXPECT_EQ(Vessane().phase, 1);   // waits for the talk
    stage->talk.state = 0;
    EXPECT_EQ(UntilPhaseChanges(), 1);
    EXPECT_EQ(Vessane().phase, 2);
    EXPECT_EQ(UntilPhaseChanges(), 121);   // the flight in ends on phase frame 121
    EXPECT_EQ(Vessane().phase, 3);
    EXPECT_EQ(stage->talk.state, 1);
    EXPECT_NEAR(Vessane().x, 210, 2.5);
    EXPECT_NEAR(Vessane().y, 120, 2.5);
    stage->talk.state = 0;
    Frames(1);
    EXPECT_EQ(Vessane().phase, 4);
    // After the last spell: the defeat effect for 240 frames, then the closing talk.
    Boss_Vessane1& v = Vessane();
    v.phase = 15;
    v.phaseKind = PhaseKinds::Free;
    v.phaseFrame = 0;
    EXPECT_EQ(UntilPhaseChanges(), 241);
    EXPECT_EQ(Vessane().phase, 16);
    EXPECT_EQ(stage->talk.state, 1);
    stage->talk.state = 0;
    Frames(1);
    EXPECT_EQ(stage->CurrentBoss(), nullptr);
}

TEST_F(Stage1BossTest, VessaneChangesTheMusic) {
    ResetSoundHandles();
    ASSERT_TRUE(LoadSounds());
    auto sound = [&](int i) { return hk->FindSound(SoundTable.bgm[i].handle); };
    for (int volume : {100, 50, 0}) {
        SCOPED_TRACE(volume);
        g_config.bgmVolume = static_cast<uint8_t>(volume);
        PlayBgm(1, false);
        NewBoss(2);
        JumpTo(0);
        std::vector<int> levels;
        for (int f = 0; f < 61; ++f) {
            Frames(1);
            levels.push_back(sound(1)->level);
        }
        if (volume == 100) {
            EXPECT_EQ(levels[0], VolumeLevel(98));    // phase frame 1
            EXPECT_EQ(levels[58], VolumeLevel(2));    // 59
        } else if (volume == 50) {
            EXPECT_EQ(levels[0], VolumeLevel(49));
            EXPECT_EQ(levels[57], VolumeLevel(1));    // 58: the last above 0
        }
        EXPECT_FALSE(sound(1)->playing);   // frame 60: the boss theme takes over
        EXPECT_EQ(sound(2)->playing, volume > 0);   // silent music never starts
        StopBgm(2);
    }
}

TEST_F(Stage1BossTest, VessaneAttack0SideVolleys) {
    SetDifficulty(0);
    NewBoss(2);
    JumpTo(0);
    UntilPhaseChanges();
    ASSERT_EQ(Vessane().phase, 5);
    std::vector<int32_t> volleys;
    int last = 0;
    for (int i = 0; i < 700; ++i) {
        Frames(1);
        const int now = Bullets(301);
        if (now > last) volleys.push_back(Vessane().phaseFrame);
        if (now > last) {
            EXPECT_EQ(now - last, 4);
        }
        last = now;
    }
    EXPECT_EQ(volleys, (std::vector<int32_t>{241, 301, 601, 661}));
}

TEST_F(Stage1BossTest, VessaneSpell2Bursts) {
    // Difficulty 0: one laser a side, and at its end two identical bursts a side.
    SetDifficulty(0);
    NewBoss(2);
    JumpTo(3);
    UntilPhaseChanges();
    ASSERT_EQ(Vessane().phase, 11);
    Frames(1);
    EXPECT_EQ(stage->generatorList.Count(), 2);
    EXPECT_EQ(stage->barrierList.Count(), 1);
    Frames(198);
    stage->eshotList.Clear();
    Frames(1);   // phase frame 200
    int straight = 0;   // the emitters leave more of them behind
    stage->eshotList.ForEach([&](const EShot& e) { straight += e.graphic.Number() == 232 && e.movement == 0; });
    EXPECT_EQ(straight, 8);        // two a burst, two bursts a side
    EXPECT_EQ(Bullets(502), 4);
    EXPECT_EQ(Bullets(2), 4);      // one emitter a burst
    std::vector<std::pair<float, float>> at;
    stage->eshotList.ForEach([&](const EShot& e) {
        if (e.graphic.Number() == 502) at.push_back({e.x, e.vx});
    });
    ASSERT_EQ(at.size(), 4u);
    EXPECT_EQ(at[0], at[1]);
    EXPECT_EQ(at[2], at[3]);

    // Difficulty 5: sixteen aimed fans at g = 20, 23, ..., 65; the last has the stars.
    SetDifficulty(5);
    NewBoss(2);
    JumpTo(3);
    UntilPhaseChanges();
    stage->eshotList.Clear();
    Frames(19);
    int fans = 0;
    for (int g = 20; g <= 66; ++g) {
        const int before = Bullets(302) + Bullets(502);
        const int stars = Bullets(502);
        Frames(1);
        if (Bullets(302) + Bullets(502) - before == 7) {
            ++fans;
            EXPECT_EQ(Bullets(502) - stars, g == 65 ? 2 : 0) << g;
        }
    }
    EXPECT_EQ(fans, 16);
}

TEST_F(Stage1BossTest, VessaneSpell3ClosesIn) {
    SetDifficulty(0);
    NewBoss(2);
    JumpTo(4);
    UntilPhaseChanges();
    Boss_Vessane1& v = Vessane();
    ASSERT_EQ(v.phase, 14);
    EXPECT_TRUE(v.flags & UnitFlag::NoDamage);
    // Family 1 pre-fills from phase frame 57 to 140, one ring a frame, the innermost
    // first (family 2 is the same on difficulty 0).
    stage->eshotList.Clear();
    Frames(56);
    EXPECT_EQ(Bullets(242) + Bullets(241), 0);
    Frames(1);
    stage->eshotList.ForEach([&](const EShot& e) {
        EXPECT_EQ(e.flags & AttackFlag::BombKinds6And10, AttackFlag::BombKinds6And10);
        EXPECT_EQ(e.iparam1, 10 + 83);   // 83 rings early: it waits until frame 140 with the rest
        EXPECT_EQ(e.movement, 14);
    });
    EXPECT_EQ(Bullets(242), 3);
    EXPECT_EQ(Bullets(241), 3);
    // A pre-fill point close to the ship stays empty; the running rings have no gap.
    ship->x = 210;
    ship->y = 360;
    stage->eshotList.Clear();
    Frames(1);
    EXPECT_LT(Bullets(242) + Bullets(241), 6);
    Frames(139 - 58);
    EXPECT_EQ(v.phaseFrame, 139);
    // Until attack frame 360 shots do her no harm; then the walk starts.
    while (v.attackFrame < 359) Frames(1);
    EXPECT_TRUE(v.flags & UnitFlag::NoDamage);
    Frames(1);
    EXPECT_FALSE(v.flags & UnitFlag::NoDamage);
}

// ---- the spell history -----------------------------------------------------------------------

TEST_F(Stage1BossTest, SpellHistoryCountsAttemptsAndCaptures) {
    struct Case {
        const char* what;
        uint16_t mode;
        int32_t number, spell;   // boss and practice spell (its spell number within the boss)
        int32_t spellId;
        bool capture;
        int32_t gameAttempts, gameCaptures, practiceAttempts, practiceCaptures;
    };
    const Case cases[] = {
        {"Orbelk captured in a story game", GameMode::Story, 1, 1, 0, true, 1, 1, 0, 0},
        {"Orbelk failed in stage practice", GameMode::StagePractice, 1, 1, 0, false, 1, 0, 0, 0},
        {"Vessane spell 2 captured in practice", GameMode::SpellPractice, 2, 2, 2, true, 0, 0, 1, 1},
        {"Vessane spell 3 failed in practice", GameMode::SpellPractice, 2, 3, 3, false, 0, 0, 1, 0},
        {"Vessane spell 1 in a replay", GameMode::ReplayPlayback, 2, 1, 1, true, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_spellResults.Clear();
        g_gameState.mode = c.mode;
        SetDifficulty(3);
        Boss& b = NewBoss(c.number);
        b.StartPractice(c.spell);
        ASSERT_EQ(b.phaseKind, PhaseKinds::SpellDeclare);
        UntilPhaseChanges();
        ASSERT_EQ(stage->CurrentBoss()->phaseKind, PhaseKinds::Spell);
        ASSERT_EQ(stage->CurrentBoss()->attack.spellId, c.spellId);
        ship->captureFlag = c.capture ? 1 : 0;
        stage->CurrentBoss()->hp = -1;
        Frames(1);
        const int i = SpellResults::Index(g_gameState.character, c.spellId, 3);
        EXPECT_EQ(g_spellResults.gameAttempts[i], c.gameAttempts);
        EXPECT_EQ(g_spellResults.gameCaptures[i], c.gameCaptures);
        EXPECT_EQ(g_spellResults.practiceAttempts[i], c.practiceAttempts);
        EXPECT_EQ(g_spellResults.practiceCaptures[i], c.practiceCaptures);
    }
}

// ---- drawing ---------------------------------------------------------------------------------

class Stage1BossDrawTest : public Stage1BossTest {
protected:
    void SetUp() override {
        Stage1BossTest::SetUp();
        ResetImageTable();
        LoadImages();
    }
    // The boss's own sprite draws of this frame.
    std::vector<DrawCall> SpriteDraws(const Boss& b) {
        hk->ClearCalls();
        b.DrawInLayer(11);
        return hk->calls;
    }
};

TEST_F(Stage1BossDrawTest, BossesDrawTheirPoses) {
    Boss& o = NewBoss(1);
    o.x = 200.7f;
    o.y = 100.2f;
    o.age = 12;   // entrance: frames 3 and 4 alternate every 6 frames
    auto calls = SpriteDraws(o);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].x, 171);
    EXPECT_EQ(calls[0].y, 71);
    EXPECT_EQ(CellOfHandle(*hk, calls[0].img), CellOf(Cell::Orbelk, 3));

    Boss& v = NewBoss(2);
    Boss_Vessane1& ves = Vessane();
    v.x = 210.5f;
    v.y = 120.0f;
    struct Case {
        int32_t phase, phaseFrame;
        float vx;
        int frame;
        bool mirrored;
    };
    const Case cases[] = {
        {2, 0, 0, 6, false},  {2, 9, 0, 7, false},   {4, 39, 0, 9 + 1, false}, {4, 40, 0, 3 + 2, false},
        {6, 0, -1, 9, true},  {6, 0, 1, 9, false},   {12, 16, 0, 11, false},   {15, 89, 0, 9 + 2, false},
        {15, 90, 0, -1, false}, {16, 0, 0, -1, false}, {-2, 61, 0, -1, false},  {1, 0, 0, 0, false},
        // Spell 1 by its cycle (a dash's pose, turned to her side); the walks by their moves.
        {7, 80, 0, 3 + 1, true}, {7, 100, 0, 6, true}, {11, 16, 1, 6 + 2, true}, {11, 16, -1, 6 + 2, false},
        {14, 100, 0, 3, false},  {14, 300, 0, 9 + 1, false}, {14, 400, 1, 6 + 2, true},
    };
    ves.SetAttackCycle(225, 75, 0, 0, 0);
    ves.side = 0;
    ves.moveMode = 1;   // a step of the walk
    ves.moving = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << c.phase << " frame " << c.phaseFrame);
        ves.phase = c.phase;
        ves.phaseFrame = c.phaseFrame;
        ves.vx = c.vx;
        calls = SpriteDraws(ves);
        if (c.frame < 0) {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].op, c.mirrored ? "DrawImageMirrored" : "DrawImage");
        EXPECT_EQ(calls[0].x, c.mirrored ? 160 : 161);
        EXPECT_EQ(calls[0].y, c.mirrored ? 70 : 71);
        EXPECT_EQ(CellOfHandle(*hk, calls[0].img), CellOf(Cell::Vessane, c.frame));
    }
}

TEST_F(Stage1BossDrawTest, SpiritsGlowAsTheyAppear) {
    auto* s = stage->enemyList.Spawn<Orbelk1_Spirit>(100.0f, 200.0f, 1.0f, 0, 100);
    ASSERT_NE(s, nullptr);
    s->age = 30;
    hk->ClearCalls();
    s->DrawInLayer(3);
    ASSERT_EQ(hk->calls.size(), 4u);   // shadow, two glows, body
    EXPECT_EQ(hk->calls[0].blend, kBlendSub);
    EXPECT_EQ(hk->calls[0].strength, 60);
    EXPECT_EQ(CellOfHandle(*hk, hk->calls[0].img), CellOf(Cell::SpiritShadow, 2));
    EXPECT_EQ(hk->calls[3].blend, kBlendAlpha);
    EXPECT_EQ(hk->calls[3].strength, 127);
    EXPECT_EQ(CellOfHandle(*hk, hk->calls[3].img), CellOf(Cell::SpiritBody, 3));
    s->age = 61;
    hk->ClearCalls();
    s->DrawInLayer(3);
    ASSERT_EQ(hk->calls.size(), 3u);   // shadow, glow, body
    EXPECT_EQ(hk->calls[1].blend, kBlendAdd);
    EXPECT_EQ(hk->calls[1].x, 91);
    EXPECT_EQ(hk->calls[2].blend, kBlendNone);
    EXPECT_EQ(hk->blendMode(), kBlendNone);
}

}  // namespace
