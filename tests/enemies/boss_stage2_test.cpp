// Stage 2's bosses: Tindrel with her webs and spirals, and Sprelle. Their phase tables
// walked from the stage event, their attack records, the timings and counts their
// patterns promise, the music change, the darkness and what they draw.
#include <algorithm>
#include <cmath>
#include <array>
#include <string>
#include <vector>

#include "enemies/boss_fixture.h"
#include "enemies/boss_shots.h"
#include "enemies/boss_sprelle1.h"
#include "enemies/boss_tindrel1.h"
#include "enemies/stage_script.h"
#include "framework/image_table.h"
#include "framework/resources.h"
#include "stage/talk.h"

namespace {

class Stage2BossTest : public BossFightTest {
protected:
    // The boss the stage event of a number makes.
    Boss& FromStageEvent(int32_t number) {
        NewBoss(number);
        stage->bossList.Clear();
        stage->boss.Reset();
        stage->bossPresent = 0;
        StageEvent e;
        e.kind = StageEventKind::Boss;
        e.id = static_cast<uint16_t>(number);
        EXPECT_TRUE(e.Execute());
        EXPECT_NE(stage->CurrentBoss(), nullptr);
        return *stage->CurrentBoss();
    }
    Boss_Tindrel1& Tindrel() { return static_cast<Boss_Tindrel1&>(*stage->CurrentBoss()); }
    Boss_Sprelle1& Sprelle() { return static_cast<Boss_Sprelle1&>(*stage->CurrentBoss()); }
    int Emitters() const {
        return EnemiesOfKind(Tindrel1_Web1::kClassCode) + EnemiesOfKind(Tindrel1_Web2::kClassCode) +
               EnemiesOfKind(Tindrel1_Spiral::kClassCode);
    }
    // Frames with the bombs' pass over the enemies: the attack end's clear at work.
    void FramesWithClears(int n) {
        for (int i = 0; i < n; ++i) {
            Frames(1);
            stage->CollideBombsEnemies();
        }
    }
    // Ends the running attack by shooting the boss down.
    void ShootDown() {
        stage->CurrentBoss()->hp = -1;
        Frames(1);
    }
};

// ---- tables ---------------------------------------------------------------------------------

TEST_F(Stage2BossTest, PhaseTablesAndBodies) {
    struct Case {
        int32_t number;
        std::vector<int32_t> phases;
        float radius;
        bool stageBoss;
        float x;
    };
    const Case cases[] = {
        {3, {7, 2, 3, 4, 0}, 40, false, 210},
        {4, {7, 2, 0, 6, 3, 4, 1, 2, 3, 4, 5, 3, 4, 5, 3, 4, 0, 6}, 60, true, 240},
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
        EXPECT_EQ(b.attacksLeft, 2);
        EXPECT_EQ(b.phaseKind, PhaseKinds::Entrance);
        EXPECT_EQ(b.x, c.x);
        EXPECT_EQ(b.y, -100);
    }
    EXPECT_LE(sizeof(Boss_Sprelle1), stage->bossList.CellBytes());
    EXPECT_LE(sizeof(Tindrel1_Spiral), stage->enemyList.CellBytes());
    // Tindrel draws twice and comes down over 90 frames (120 when practised); Sprelle
    // starts her entrance in phase 0, or in practice comes in from (280, -100).
    const uint64_t before = RandomWordsDrawn();
    Boss& t = NewBoss(3);
    EXPECT_EQ(RandomWordsDrawn() - before, 2u);
    EXPECT_EQ(t.moveDuration, 90);
    EXPECT_EQ(t.waypoints[1].y, 120);
    Boss& s = NewBoss(4);
    EXPECT_EQ(s.moving, 0);
    EXPECT_EQ(s.auxFloat, 750.0f);
    g_gameState.mode = GameMode::SpellPractice;
    Boss& tp = NewBoss(3, 1);
    EXPECT_EQ(tp.moveDuration, 120);
    Boss& sp = NewBoss(4, 1);
    EXPECT_EQ(sp.x, 280);
    EXPECT_EQ(sp.moveDuration, 120);
    EXPECT_EQ(sp.waypoints[1].x, 210);
    EXPECT_EQ(sp.phase, -1);   // waits for the practice start
}

TEST_F(Stage2BossTest, AttackRecords) {
    struct Case {
        int32_t number, attack, difficulty;
        int32_t spellId, timeLimit, maxHp, bonus, dropClass, damageCap;
        float volleyFactor, gaugeFactor;
    };
    const Case cases[] = {
        {3, 0, 4, -1, 2400, 7145, 80000, 3, 30000, 1.0f, 1.0f},
        {3, 1, 0, 4, 2400, 12427, 150000, 0, 40000, 2.2f, 1.0f},
        {3, 1, 3, 4, 2400, 12427, 150000, 0, 40000, 2.2f, 1.6f},
        {3, 1, 5, 4, 2400, 12427, 150000, 0, 40000, 2.2f, 2.2f},
        {4, 0, 1, -1, 2100, 7321, 150000, 3, 40000, 1.0f, 1.0f},
        {4, 1, 2, 5, 3300, 21414, 600000, 3, 60000, 1.0f, 1.0f},
        {4, 2, 5, -1, 1500, 8465, 100000, 3, 30000, 1.0f, 1.0f},
        {4, 3, 0, 6, 4200, 36246, 800000, 3, 80000, 0.5f, 1.0f},
        {4, 3, 5, 6, 4200, 46602, 800000, 3, 80000, 1.1f, 1.0f},
        {4, 4, 0, 7, 3600, 26385, 800000, 3, 80000, 1.0f, 1.2f},
        {4, 5, 3, 8, 3600, 42112, 1500000, 0, 120000, 1.0f, 0.8f},
        // Past her table: the second normal attack's record without its factor.
        {4, 6, 2, -1, 1500, 3800, 100000, 3, 30000, 1.0f, 1.0f},
        {4, 9, 0, -1, 1500, 3000, 100000, 3, 30000, 1.0f, 1.0f},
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
        EXPECT_FLOAT_EQ(b.attack.volleyFactor, c.volleyFactor);
        EXPECT_FLOAT_EQ(b.attack.gaugeFactor, c.gaugeFactor);
    }
    // Sprelle's hit points at every difficulty: the products are taken in single
    // precision before they are cut (21000 x 1.726 gives 36246).
    const int32_t hp[6][6] = {
        {6508, 7321, 8135, 8948, 9762, 10575},       {17430, 19422, 21414, 23406, 25398, 27390},
        {5079, 5756, 6433, 7110, 7787, 8465},        {36246, 38317, 40388, 42459, 44530, 46602},
        {26385, 27968, 29551, 31134, 32717, 34300}, {31360, 34944, 38528, 42112, 45696, 49280},
    };
    const Boss& sprelle = NewBoss(4);
    for (int n = 0; n < 6; ++n) {
        for (int d = 0; d < 6; ++d) {
            BossAttackParams a;
            ASSERT_TRUE(sprelle.AttackRecord(n, d, a));
            EXPECT_EQ(a.maxHp, hp[n][d]) << "attack " << n << " d" << d;
        }
    }
    // Another index leaves the record as it was.
    Boss& t = NewBoss(3);
    t.attackIndex = 2;
    t.SetAttackParams();
    EXPECT_EQ(t.attack.maxHp, 1000);
    Boss& s = NewBoss(4);
    s.attackIndex = -1;
    s.SetAttackParams();
    EXPECT_EQ(s.attack.maxHp, 1000);
}

// ---- Tindrel ---------------------------------------------------------------------------------

TEST_F(Stage2BossTest, TindrelWalksHerPhasesFromTheStageEvent) {
    SetDifficulty(2);
    FromStageEvent(3);
    EXPECT_EQ(UntilPhaseChanges(), 92);   // the entrance starts attack 0 after phase frame 90 (0..91)
    EXPECT_EQ(Tindrel().phase, 1);
    EXPECT_EQ(Tindrel().attack.maxHp, 7145);
    Frames(300);   // wandering and throwing webs
    EXPECT_GT(Emitters(), 0);
    ShootDown();
    EXPECT_EQ(Tindrel().phase, 2);
    FramesWithClears(30);   // the attack's clear sweeps the field and takes every web
    EXPECT_EQ(Emitters(), 0);
    // The declaration brings her back to (210, 120).
    EXPECT_EQ(Tindrel().moveDuration, 90);
    EXPECT_EQ(Tindrel().waypoints[1].x, 210);
    EXPECT_EQ(UntilPhaseChanges(), 211);
    EXPECT_EQ(Tindrel().phase, 3);
    EXPECT_EQ(Tindrel().attack.spellId, 4);
    EXPECT_NEAR(Tindrel().x, 210, 2.5);
    Frames(120);   // the second spiral (attack frame 100 on difficulty 2) lays its bullets
    EXPECT_GT(EnemiesOfKind(Tindrel1_Spiral::kClassCode), 0);
    ShootDown();
    EXPECT_EQ(Tindrel().phase, 4);
    stage->itemList.Clear();
    FramesWithClears(30);
    EXPECT_EQ(Emitters(), 0);   // no emitter outlives the spell
    // She stands 60 frames, leaves her items and flies out of the top.
    Frames(29);
    EXPECT_EQ(stage->itemList.Count(), 0);
    Frames(1);
    EXPECT_EQ(stage->itemList.Count(), 32);
    const int left = UntilPhaseChanges();
    EXPECT_GT(left, 100);
    EXPECT_EQ(stage->CurrentBoss(), nullptr);
}

TEST_F(Stage2BossTest, TindrelPractisesHerSpell) {
    g_gameState.mode = GameMode::SpellPractice;
    Boss& b = NewBoss(3, 1);
    EXPECT_EQ(UntilPhaseChanges(), 122);   // phase frames -1..121
    EXPECT_EQ(b.phase, 2);
    EXPECT_EQ(b.phaseKind, PhaseKinds::SpellDeclare);
    EXPECT_EQ(b.x, 210);
    EXPECT_EQ(b.y, 120);
    EXPECT_EQ(b.attack.spellId, 4);
    // Another practice number does nothing.
    Boss& o = NewBoss(3);
    o.StartPractice(2);
    EXPECT_EQ(o.phase, 0);
}

TEST_F(Stage2BossTest, TindrelThrowsWebsInAlternatingVolleys) {
    SetDifficulty(0);
    Boss& b = NewBoss(3);
    b.phase = 1;
    b.phaseKind = PhaseKinds::Attack;
    b.phaseFrame = 0;
    b.attackFrame = 0;
    b.moving = 1;   // no wander move: keep her draws alone
    b.moveDuration = 10000;
    struct Volley {
        float x, y;
        bool variant;
    };
    auto webs = [&] {
        std::vector<Volley> at;
        stage->enemyList.ForEach([&](const Enemy& e) {
            if (e.kind == Tindrel1_Web2::kClassCode && e.age == 0)
                at.push_back({e.x, e.y, (e.flags & UnitFlag::Variant) != 0});
        });
        std::stable_sort(at.begin(), at.end(), [](const Volley& a, const Volley& b) { return a.x < b.x; });
        return at;
    };
    Frames(19);
    EXPECT_EQ(EnemiesOfKind(Tindrel1_Web2::kClassCode), 0);
    Frames(1);   // attack frame 20: five webs a side on difficulty 0
    auto first = webs();
    ASSERT_EQ(first.size(), 10u);
    // Nothing hits them: no radius, and shots and bombs pass.
    stage->enemyList.ForEach([](const Enemy& e) {
        EXPECT_EQ(e.HitRadius(), 0);
        EXPECT_EQ(e.flags & 0x0E, 0x0E);
        EXPECT_EQ(e.layer, 3);
    });
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].x, i < 5 ? 130 : 290);
        EXPECT_EQ(first[i].y, 60);
        EXPECT_EQ(first[i].variant, i < 5);
    }
    stage->enemyList.Clear();
    Frames(210);   // attack frame 230: the second volley, low and wide
    auto second = webs();
    ASSERT_EQ(second.size(), 10u);
    EXPECT_EQ(second[0].x, 50);
    EXPECT_EQ(second[0].y, 180);
    EXPECT_FALSE(second[0].variant);
    EXPECT_EQ(second[9].x, 370);
    EXPECT_TRUE(second[9].variant);
    // A full pool makes no web and draws nothing for it, only each side's one draw.
    stage->enemyList.Clear();
    FillPool(stage->enemyList, 0, 0.0f, 0.0f);
    Frames(209);
    const uint64_t drawn = RandomWordsDrawn();
    Frames(1);
    EXPECT_EQ(RandomWordsDrawn() - drawn, 1u + 2u);   // the wander's one and a side's each
}

TEST_F(Stage2BossTest, TindrelAimsFans) {
    struct Case {
        int32_t difficulty;
        int firstFan;   // attack frame of the first fan after 1
        int count;
    };
    for (const Case& c : {Case{0, 161, 5}, Case{3, 111, 11}, Case{5, 93, 17}}) {
        SCOPED_TRACE(c.difficulty);
        SetDifficulty(c.difficulty);
        Boss& b = NewBoss(3);
        b.y = 120;
        b.moving = 0;
        b.phase = 1;
        b.phaseKind = PhaseKinds::Attack;
        b.phaseFrame = 0;
        b.attackFrame = 0;
        Frames(1);
        EXPECT_EQ(Bullets(115), c.count);
        stage->eshotList.Clear();
        Frames(c.firstFan - 2);
        EXPECT_EQ(Bullets(115), 0);
        Frames(1);
        EXPECT_EQ(Bullets(115), c.count);
    }
}

TEST_F(Stage2BossTest, WebsScatterWaitingBulletsAwayFromTheShip) {
    SetDifficulty(1);
    ship->x = 400;
    ship->y = 500;
    // A web that starts outside the field fires nothing, and going away from it, is gone.
    auto* out = stage->enemyList.Spawn<Tindrel1_Web2>(-130.0f, 200.0f, false, -1.0f);
    ASSERT_NE(out, nullptr);
    const uint64_t before = RandomWordsDrawn();
    Frames(1);
    EXPECT_EQ(RandomWordsDrawn(), before);
    EXPECT_EQ(EnemiesOfKind(Tindrel1_Web2::kClassCode), 0);
    // A web flying down fires trunc(R t^2) bullets by age t, all waiting (movement 14).
    stage->enemyList.Spawn<Tindrel1_Web2>(210.0f, 40.0f, true, 0.0f);
    Frames(100);
    int waiting = 0;
    stage->eshotList.ForEach([&](const EShot& e) {
        waiting += e.movement == 14;
        EXPECT_EQ(e.graphic.Number(), 202);   // the coloured web's bullets
        EXPECT_EQ(e.valueClass, 4);
        EXPECT_EQ(e.iparam1, 160);
        EXPECT_EQ(e.iparam2, 105);
    });
    EXPECT_EQ(waiting, 33);   // trunc(0.0033 x 100^2)
    // The ship in the web's way leaves a gap, and the skipped points draw once each.
    stage->eshotList.Clear();
    stage->enemyList.Clear();
    ship->x = 210;
    ship->y = 80;
    auto* near = stage->enemyList.Spawn<Tindrel1_Web1>(210.0f, 79.0f, 3.14159f);
    ASSERT_NE(near, nullptr);
    near->age = 30;   // trunc(0.03 x 31^2) - trunc(0.03 x 30^2) = 28 - 27 = 1 bullet this frame
    const uint64_t drawn = RandomWordsDrawn();
    UpdateTaskList(stage->enemyList);
    EXPECT_EQ(stage->eshotList.Count(), 0);   // within (10 - d) x 8 = 72 of the ship
    EXPECT_EQ(RandomWordsDrawn() - drawn, 2u);   // the ray and the point
}

TEST_F(Stage2BossTest, SpiralsLayTheirBulletsAndLaunchThemTogether) {
    struct Case {
        int32_t difficulty;
        int laid;    // bullets over its life: trunc(rate x (life + 1))
        int total;   // trunc(life x rate)
        int valueClass;
    };
    const Case cases[] = {{0, 164, 162, 5}, {1, 234, 231, 5}, {2, 315, 312, 5},
                          {3, 391, 387, 2}, {4, 474, 469, 2}, {5, 352, 348, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty);
        SetDifficulty(c.difficulty);
        NewBoss(3);
        EXPECT_EQ(Tindrel1_Spiral::BulletsLaid(c.difficulty), c.laid);
        ASSERT_NE(Tindrel1_Spiral::Spawn(150.0f, 200.0f, 1, true), nullptr);
        int frames = 0;
        while (EnemiesOfKind(Tindrel1_Spiral::kClassCode) > 0 && frames < 200) {
            UpdateTaskList(stage->enemyList);
            ++frames;
        }
        EXPECT_EQ(stage->eshotList.Count(), c.laid);
        int stars = 0;
        int lastWait = 1000;
        stage->eshotList.ForEach([&](const EShot& e) {
            stars += e.graphic.Number() == 502 || e.graphic.Number() == 501;
            EXPECT_EQ(e.valueClass, c.valueClass);
            EXPECT_EQ(e.movement, 14);
            EXPECT_EQ(e.iparam2, 40);
            lastWait = e.iparam1;
        });
        EXPECT_EQ(stars, 1);   // only the first is absorbable
        // The wait counts down the bullets still to come, so they all set off on the
        // same frame: the last waits total - laid + 1 (-1 on difficulty 0).
        EXPECT_EQ(lastWait, c.total - c.laid + 1);
    }
}

// ---- Sprelle --------------------------------------------------------------------------------

TEST_F(Stage2BossTest, SprelleWalksHerPhasesFromTheStageEvent) {
    g_gameState.mode = GameMode::Story;
    SetDifficulty(1);
    FromStageEvent(4);
    // Each phase with the frames it lasted; attacks and spells are shot down on their
    // first frame and talks end on their first frame.
    std::vector<std::pair<int32_t, int>> walked;
    std::vector<int32_t> cutIns;
    std::vector<int32_t> talks;
    int32_t phase = Sprelle().phase;
    int frames = 0;
    for (int i = 0; i < 4000 && stage->CurrentBoss(); ++i) {
        Boss& b = *stage->CurrentBoss();
        if ((b.phaseKind == PhaseKinds::Attack || b.phaseKind == PhaseKinds::Spell) && b.hp > 0) b.hp = -1;
        if (b.phaseKind == PhaseKinds::Talk && stage->talk.state != 0) {
            talks.push_back(b.phase);
            stage->talk.state = 0;
        }
        auto pictures = [&] {
            int n = 0;
            stage->informationList.ForEach([&](const Information& info) { n += info.kind == 5; });
            return n;
        };
        const int before = pictures();
        Frames(1);
        ++frames;
        if (pictures() > before) cutIns.push_back(stage->CurrentBoss()->phase);
        const int32_t now = stage->CurrentBoss() ? stage->CurrentBoss()->phase : 99;
        if (now != phase) {
            walked.push_back({phase, frames});
            phase = now;
            frames = 0;
        }
    }
    const std::vector<std::pair<int32_t, int>> expected = {
        {0, 92},  {1, 1},    {2, 121},  {3, 1},    {4, 241},  {5, 1},    {6, 91},  {7, 1},
        {8, 241}, {9, 1},    {10, 121}, {11, 241}, {12, 1},   {13, 121}, {14, 241}, {15, 1},
        {16, 241}, {17, 1},
    };
    EXPECT_EQ(walked, expected);
    EXPECT_EQ(cutIns, (std::vector<int32_t>{4, 8, 11, 14}));
    EXPECT_EQ(talks, (std::vector<int32_t>{3, 17}));
    EXPECT_EQ(stage->CurrentBoss(), nullptr);
    EXPECT_EQ(stage->bossPresent, 0);
}

// The clear board's pictures, not kept from the stage's start, come back as the
// stage's boss declares her last spell: not for a mid-boss, nor in a spell
// practice (no board follows it).
TEST_F(Stage2BossTest, TheClearBoardComesBackAsTheStageBossDeclaresHerLastSpell) {
    int32_t& slot = ImageTable.pic[static_cast<int>(Pic::InfoResult)];
    const int32_t kept = slot;
    const int32_t board = hk->CreateRenderTargetImage(4, 4, 1);
    slot = board;
    struct Case {
        uint16_t mode;
        int32_t boss, practiceSpell, phase;   // the phase it comes back in; -99: never
    };
    const Case cases[] = {{GameMode::Story, 4, 0, 14},
                          {GameMode::StagePractice, 2, 0, 13},   // stage 1's boss
                          {GameMode::Story, 3, 0, -99},
                          {GameMode::SpellPractice, 4, 4, -99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boss * 10 + c.practiceSpell);
        g_gameState.mode = c.mode;
        hk->ReleaseImagePixels(board);
        if (c.practiceSpell) NewBoss(c.boss, c.practiceSpell);
        else FromStageEvent(c.boss);
        int32_t cameBack = -99;
        for (int i = 0; i < 4000 && stage->CurrentBoss() && cameBack == -99; ++i) {
            Boss& b = *stage->CurrentBoss();
            if ((b.phaseKind == PhaseKinds::Attack || b.phaseKind == PhaseKinds::Spell) && b.hp > 0) b.hp = -1;
            if (b.phaseKind == PhaseKinds::Talk) stage->talk.state = 0;
            Frames(1);
            if (hk->releasedImages.count(board) == 0 && stage->CurrentBoss()) cameBack = stage->CurrentBoss()->phase;
        }
        EXPECT_EQ(cameBack, c.phase);
    }
    slot = kept;
}

TEST_F(Stage2BossTest, SprellePractisesEachSpellFromItsDeclaration) {
    g_gameState.mode = GameMode::SpellPractice;
    const std::pair<int32_t, int32_t> spells[] = {{1, 4}, {2, 8}, {3, 11}, {4, 14}};
    for (auto [spell, declare] : spells) {
        SCOPED_TRACE(spell);
        Boss& b = NewBoss(4, spell);
        EXPECT_EQ(UntilPhaseChanges(), 122);
        EXPECT_EQ(b.phase, declare);
        EXPECT_EQ(b.phaseKind, PhaseKinds::SpellDeclare);
        EXPECT_EQ(b.attack.spellId, 4 + spell);
        // She declares from the centre.
        EXPECT_NEAR(b.x, 210, 1.1);
        EXPECT_NEAR(b.y, 120, 0.1);
        // After the spell (shot down at once) the practice ends.
        UntilPhaseChanges();
        b.hp = -1;
        UntilPhaseChanges();
        EXPECT_EQ(b.phase, -2);
        EXPECT_EQ(b.phaseKind, PhaseKinds::PracticeEnd);
    }
    // The jump to spell 5 sets every waypoint to the centre and the last one as the
    // target; the declaration's move then resets it.
    Boss_Sprelle1& s = static_cast<Boss_Sprelle1&>(NewBoss(4));
    s.InitPhase();
    s.phase = Boss_Sprelle1::kSpell8;   // a phase whose set-up leaves the move alone
    s.JumpToAttack(1);
    EXPECT_EQ(s.moveTo, 1);
    EXPECT_EQ(s.waypoints[10].x, 210);
    EXPECT_EQ(s.waypoints[10].y, 120);
    // Another practice number does nothing.
    Boss& o = NewBoss(4);
    o.StartPractice(5);
    o.StartPractice(0);
    EXPECT_EQ(o.phase, 0);
}

TEST_F(Stage2BossTest, SprelleChangesTheMusic) {
    ResetSoundHandles();
    ASSERT_TRUE(LoadSounds());
    auto sound = [&](int i) { return hk->FindSound(SoundTable.bgm[i].handle); };
    for (int volume : {100, 50, 0}) {
        SCOPED_TRACE(volume);
        g_config.bgmVolume = static_cast<uint8_t>(volume);
        PlayBgm(3, false);
        Boss& b = NewBoss(4);
        b.phaseFrame = 0;
        b.attackFrame = 0;
        static_cast<Boss_Sprelle1&>(b).JumpToAttack(1);
        std::vector<int> levels;
        for (int f = 0; f < 61; ++f) {
            Frames(1);
            levels.push_back(sound(3)->level);
        }
        if (volume == 100) {
            EXPECT_EQ(levels[0], VolumeLevel(98));   // phase frame 1
            EXPECT_EQ(levels[58], VolumeLevel(2));   // 59
        } else if (volume == 50) {
            EXPECT_EQ(levels[57], VolumeLevel(1));   // 58: the last above 0
        }
        EXPECT_FALSE(sound(3)->playing);   // frame 60: her theme takes over
        EXPECT_EQ(sound(4)->playing, volume > 0);
        StopBgm(4);
    }
    // When her theme already plays (a practised spell 5) the 255 asked for is taken
    // as the full 100 and then the theme's own start sets the settings' volume.
    g_config.bgmVolume = 40;
    PlayBgm(4, false);
    SetBgmVolume(10, 4);
    Boss& b = NewBoss(4);
    b.phaseFrame = 0;
    static_cast<Boss_Sprelle1&>(b).JumpToAttack(1);
    Frames(60);
    EXPECT_TRUE(sound(4)->playing);
    EXPECT_EQ(sound(4)->level, VolumeLevel(40));
    StopBgm(4);
}

TEST_F(Stage2BossTest, SprelleSweepsFansWhileSheMoves) {
    struct Case {
        int32_t difficulty;
        int wait;          // frames of the first wait, at the entrance's target
        int firstFrame;    // bullets on the first frame of a move: trunc(2A) - trunc(A) steps
        int sweep;         // bullets of a whole move: trunc((P + 1) A) - trunc(A) steps
    };
    const Case cases[] = {{0, 60, 2 * 2, 2 * (129 - 1)}, {2, 30, 4 * 3, 4 * (170 - 2)}, {5, 3, 5 * 3, 5 * (227 - 3)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty);
        SetDifficulty(c.difficulty);
        NewBoss(4);
        ship->x = 210;
        ship->y = 400;
        UntilPhaseChanges();
        Boss_Sprelle1& s = Sprelle();
        ASSERT_EQ(s.phase, 1);
        // The first phase-1 frame was a wait at (120, 120).
        EXPECT_EQ(s.moveMode, 2);
        EXPECT_EQ(s.x, 120);
        EXPECT_EQ(s.y, 120);
        EXPECT_EQ(s.moveDuration, c.wait);
        stage->eshotList.Clear();
        const uint64_t before = RandomWordsDrawn();
        Frames(c.wait);
        EXPECT_EQ(stage->eshotList.Count(), 0);
        Frames(1);   // the move out to the right: two draws, then the first fans
        EXPECT_EQ(RandomWordsDrawn() - before, 2u);
        EXPECT_EQ(s.moveMode, 1);
        EXPECT_EQ(s.sideFlag, 1);
        EXPECT_GT(s.waypoints[1].x, 210 + 59);
        EXPECT_EQ(stage->eshotList.Count(), c.firstFrame);
        // The rest of the move: the sweep, and no draw.
        while (s.moving) Frames(1);
        EXPECT_EQ(RandomWordsDrawn() - before, 2u);
        int slowing = 0;
        stage->eshotList.ForEach([&](const EShot& e) { slowing += e.movement == 36 && e.iparam1 == 120; });
        EXPECT_EQ(slowing, c.sweep);
        // Then a wait and the move to the left.
        Frames(2);
        EXPECT_EQ(s.moveMode, 2);
        while (s.moveMode == 2) Frames(1);
        EXPECT_LT(s.waypoints[1].x, 210 - 59);
        EXPECT_EQ(s.sideFlag, 0);
    }
}

TEST_F(Stage2BossTest, SprelleDoubleSweepRepeatsEvery240Frames) {
    SetDifficulty(2);
    Boss& b = NewBoss(4);
    b.x = 210;
    b.y = 120;
    b.attackIndex = 2;
    b.phase = Boss_Sprelle1::kIntroDoubleSweep;
    b.phaseKind = PhaseKinds::AttackIntro;
    b.phaseFrame = 0;
    b.attackFrame = 0;
    b.InitPhase();
    ship->x = 210;
    ship->y = 400;
    UntilPhaseChanges();
    Boss_Sprelle1& s = Sprelle();
    ASSERT_EQ(s.phase, Boss_Sprelle1::kDoubleSweep);
    EXPECT_EQ(s.sideFlag, 0);
    // Her attack cycle: [50, 50, 60, 82, 208, 22].
    EXPECT_EQ(s.cycle[3], 82);
    EXPECT_EQ(s.cycle[4], 208);
    EXPECT_EQ(s.cycle[5], 22);
    // Keep her still so her moves draw nothing: one draw at each cycle start.
    s.moving = 1;
    s.moveMode = 2;
    s.moveDuration = 10000;
    stage->eshotList.Clear();
    SetDifficulty(4);   // read at the next cycle start, not before
    const uint64_t before = RandomWordsDrawn();
    // Phase frames 1..120 on difficulty 2 (until the next cycle start): trunc(121 x 0.5)
    // - trunc(0.5) = 60 steps an arm, five bullets a step, none after.
    Frames(130);
    EXPECT_EQ(stage->eshotList.Count(), 2 * 60 * 5);
    int left = 0;
    stage->eshotList.ForEach([&](const EShot& e) { left += e.graphic.Number() == 107 || e.graphic.Number() == 108; });
    EXPECT_EQ(left, 300);
    // The base angle: three eighths of a turn past the ship straight below.
    EXPECT_NEAR(s.baseAngle, 2.3561925, 1e-5);
    EXPECT_EQ(RandomWordsDrawn(), before);
    Frames(110);   // phase frame 240: the next sweep's start draws once
    EXPECT_EQ(RandomWordsDrawn() - before, 1u);
    EXPECT_EQ(s.difficulty, 4);
}

TEST_F(Stage2BossTest, SprelleSpell5BirdsAlternateSidesAndSpeeds) {
    struct Bird {
        bool right;
        float speed;
        bool special;
    };
    struct Case {
        int32_t difficulty;
        std::vector<Bird> birds;   // the first five of the spell
    };
    const Case cases[] = {
        {0, {{true, 2.5f, false}, {false, 3.5f, true}, {true, 3.5f, false}, {false, 3.5f, false}, {true, 3.5f, true}}},
        {2, {{true, 2.0f, false}, {false, 4.0f, true}, {true, 4.0f, false}, {false, 4.0f, false}, {true, 4.0f, false}}},
        {5, {{true, 1.5f, false}, {false, 2.5f, true}, {true, 2.5f, false}, {false, 2.5f, false}, {true, 2.5f, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty);
        SetDifficulty(c.difficulty);
        Boss& b = NewBoss(4);
        b.phaseFrame = 0;
        b.attackFrame = 0;
        Sprelle().JumpToAttack(1);
        UntilPhaseChanges();
        ASSERT_EQ(Sprelle().phase, Boss_Sprelle1::kSpell5);
        std::vector<Bird> seen;
        for (int i = 0; i < 260 && seen.size() < 5; ++i) {
            Frames(1);
            stage->enemyList.ForEach([&](const Enemy& e) {
                if (e.kind != Sprelle1_Bird1::kClassCode || e.age != 0) return;
                const auto& bird = static_cast<const Sprelle1_Bird1&>(e);
                seen.push_back({e.vx > 0, std::sqrt(e.vx * e.vx + e.vy * e.vy), bird.special != 0});
                EXPECT_EQ(e.flags, 6);
                EXPECT_LE(bird.delay, 120);
            });
        }
        ASSERT_EQ(seen.size(), c.birds.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(seen[i].right, c.birds[i].right);
            EXPECT_NEAR(seen[i].speed, c.birds[i].speed, 1e-4);
            EXPECT_EQ(seen[i].special, c.birds[i].special);
        }
    }
    // A launch into a full pool makes no bird and draws nothing, but counts: the next
    // bird goes the other way all the same.
    SetDifficulty(0);
    Boss& b = NewBoss(4);
    b.phaseFrame = 0;
    b.attackFrame = 0;
    Sprelle().JumpToAttack(1);
    UntilPhaseChanges();
    FillPool(stage->enemyList, 0, 0.0f, 0.0f);
    Frames(2);   // phase frame 1: the first launch
    EXPECT_EQ(Sprelle().patternCounter, 1);
    stage->enemyList.Clear();
    Frames(39);   // 41: the second, to the left
    int left = 0;
    stage->enemyList.ForEach([&](const Enemy& e) { left += e.kind == Sprelle1_Bird1::kClassCode && e.vx < 0; });
    EXPECT_EQ(left, 1);
}

TEST_F(Stage2BossTest, SprelleBirdsTurnAtAWallThenFire) {
    SetDifficulty(1);
    Boss& b = NewBoss(4);
    auto* bird = stage->enemyList.Spawn<Sprelle1_Bird1>(b, 1.0f, 200.0f, 3.0f, -1.570795f, true);
    ASSERT_NE(bird, nullptr);
    stage->bossList.Clear();   // the bird outlives its boss; its bullets keep a gone target
    Frames(1);   // out past the wall
    EXPECT_LT(bird->x, 0);
    Frames(1);   // the turn: back to the wall, no fire yet
    EXPECT_EQ(bird->x, 3.0f);   // placed at 0, then moved on by its new speed
    EXPECT_TRUE(bird->bounced);
    EXPECT_GT(bird->vx, 0);
    EXPECT_EQ(stage->eshotList.Count(), 0);
    // Then rounds of bullets up and down, in the rightward colour (special: 408).
    Frames(35);
    EXPECT_GT(stage->eshotList.Count(), 0);
    EXPECT_EQ(stage->eshotList.Count() % 2, Bullets(501));   // pairs, and maybe one star
    stage->eshotList.ForEach([](const EShot& e) {
        EXPECT_TRUE(e.graphic.Number() == 408 || e.graphic.Number() == 501);
        EXPECT_EQ(e.movement, 15);
        EXPECT_EQ(e.iparam1, 180);
    });
}

TEST_F(Stage2BossTest, SprelleSpell5VolleysRingAndDarkness) {
    SetDifficulty(0);
    Boss& b = NewBoss(4);
    b.phaseFrame = 0;
    b.attackFrame = 0;
    Sprelle().JumpToAttack(1);
    UntilPhaseChanges();
    Boss_Sprelle1& s = Sprelle();
    ASSERT_EQ(s.phase, Boss_Sprelle1::kSpell5);
    EXPECT_NE(s.barrier.Get(), nullptr);   // the ring made as the spell starts
    stage->eshotList.Clear();
    stage->enemyList.Clear();
    Frames(1);   // phase frame 1: the first volley, four arms of six pairs
    EXPECT_EQ(Bullets(416) + Bullets(417), 4 * 6 * 2);
    // The two bullets of every arm's first step coincide.
    std::vector<std::array<float, 4>> all;
    stage->eshotList.ForEach([&](const EShot& e) {
        if (e.graphic.Number() == 416 || e.graphic.Number() == 417) all.push_back({e.x, e.y, e.vx, e.vy});
        EXPECT_EQ(e.movement == 0 || e.graphic.Number() < 416, true);
        // Straight here, but each carries its graphic as its look after a bounce.
        if (e.graphic.Number() >= 416) EXPECT_EQ(e.iparam1, e.graphic.Number());
    });
    int pairs = 0;
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) pairs += all[i] == all[j];
    EXPECT_EQ(pairs, 4);
    // The ring grows to 48 by frame 32.
    Frames(40);
    ASSERT_NE(s.barrier.Get(), nullptr);
    EXPECT_EQ(s.barrier.Get()->radius, 48);
    // The darkness: none until phase frame 360, then the window shrinks 2 a frame
    // down to 310 (difficulty 0).
    while (s.phaseFrame < 360) Frames(1);
    EXPECT_EQ(s.auxFloat, 750);
    Frames(1);
    EXPECT_EQ(s.auxFloat, 748);
    Frames(300);
    EXPECT_EQ(s.auxFloat, 310);
}

TEST_F(Stage2BossTest, SprelleSpell6CurtainsStreamAndSprays) {
    struct Case {
        int32_t difficulty;
        bool shipAbove;
        bool halfDown;   // hit points at half: hard pressed
    };
    for (const Case& c : {Case{0, false, false}, Case{3, true, true}}) {
        SCOPED_TRACE(c.difficulty);
        SetDifficulty(c.difficulty);
        Boss& b = NewBoss(4);
        b.phaseFrame = 0;
        b.attackFrame = 0;
        Sprelle().JumpToAttack(3);
        UntilPhaseChanges();
        Boss_Sprelle1& s = Sprelle();
        ASSERT_EQ(s.phase, Boss_Sprelle1::kSpell6);
        if (c.halfDown) s.hp = s.attack.maxHp / 2;
        ship->x = 210;
        ship->y = c.shipAbove ? 20 : 500;
        stage->eshotList.Clear();
        Frames(2);   // phase frame 2: the first curtain
        int row = 0;
        stage->eshotList.ForEach([&](const EShot& e) {
            if (e.graphic.Number() != 110) return;
            ++row;
            // The row opens to the left, then falls, or rises with the ship above.
            EXPECT_FLOAT_EQ(e.param1, 1.5f * 3.14159f);
            EXPECT_EQ(e.param2 > 0, c.shipAbove);
        });
        EXPECT_EQ(row, c.difficulty == 0 ? 8 : 15);
        EXPECT_EQ(Bullets(501) + Bullets(502), 1);
        // The stream from the top from frame 200 - 15 d, the spray from 300 - 20 d; the
        // counter-spray with it at once when she is hard pressed, never before.
        const int stream = 200 - 15 * c.difficulty;
        const int spray = 300 - 20 * c.difficulty;
        while (s.phaseFrame < stream - 1) Frames(1);
        EXPECT_EQ(Bullets(201), 0);
        Frames(1);
        EXPECT_GT(Bullets(201), 0);
        while (s.phaseFrame < spray - 1) Frames(1);
        EXPECT_EQ(Bullets(202) + Bullets(111), 0);
        Frames(10);
        EXPECT_GT(Bullets(202), 0);
        EXPECT_EQ(Bullets(111) > 0, c.halfDown);
        // Her ring grows to 128.
        Frames(100);
        ASSERT_NE(s.barrier.Get(), nullptr);
        EXPECT_EQ(s.barrier.Get()->radius, 128);
    }
}

TEST_F(Stage2BossTest, SprelleSpell7LasersRingsAndVolleys) {
    SetDifficulty(2);
    Boss& b = NewBoss(4);
    b.phaseFrame = 0;
    b.attackFrame = 0;
    Sprelle().JumpToAttack(4);
    ship->x = 210;
    ship->y = 450;
    UntilPhaseChanges();
    Boss_Sprelle1& s = Sprelle();
    ASSERT_EQ(s.phase, Boss_Sprelle1::kSpell7);
    // The first laser pair on the phase's first frame: the left of kind 4, the right
    // of kind 5, turning opposite ways by nine tenths of a turn over their life.
    std::vector<std::pair<float, int32_t>> lasers;
    stage->generatorList.ForEach([&](const PLaserGenerator& g) {
        lasers.push_back({g.x, g.kind});
        EXPECT_EQ(g.pathMode, 2);
        EXPECT_FLOAT_EQ(g.step * g.duration, g.heading > 0 ? 5.654862f : -5.654862f);
        EXPECT_EQ(g.polarityA, g.kind == 4);
        EXPECT_EQ(g.polarityB, g.kind == 5);
    });
    std::sort(lasers.begin(), lasers.end());
    ASSERT_EQ(lasers.size(), 2u);
    EXPECT_EQ(lasers[0].second, 4);
    EXPECT_EQ(lasers[1].second, 5);
    // The group-500 rings (series from frame 301, the stars at g = 35 on difficulty
    // 2): the first starts with 502 at j = 0, the next with 501.
    auto starRing = [&] {
        stage->eshotList.Clear();
        Frames(1);
        const EShotParam first = EShotAlong(s.x, s.y, s.baseAngle2, 2, BulletGraphic(), 0, 12);
        uint16_t graphic = 0;
        int count = 0;
        stage->eshotList.ForEach([&](const EShot& e) {
            if (e.valueClass != 12 || (e.graphic.Number() != 501 && e.graphic.Number() != 502)) return;
            ++count;
            if (e.vx == first.vx && e.vy == first.vy) graphic = e.graphic.Number();
        });
        EXPECT_EQ(count, 10);
        return graphic;
    };
    const uint64_t before = RandomWordsDrawn();
    while (s.phaseFrame < 334) Frames(1);
    EXPECT_EQ(starRing(), 502);
    EXPECT_EQ(s.patternCounter, 1);
    // The two rings' timers make the spell's only draws: the full ring of 80 at frame
    // 351, the aimed one at 401.
    while (s.phaseFrame < 350) Frames(1);
    EXPECT_EQ(RandomWordsDrawn(), before);
    stage->eshotList.Clear();
    Frames(1);
    EXPECT_EQ(RandomWordsDrawn() - before, 1u);
    int ring = 0;
    stage->eshotList.ForEach([&](const EShot& e) { ring += e.graphic.Number() == 201 && e.valueClass == 8; });
    EXPECT_EQ(ring, 80);
    while (s.phaseFrame < 400) Frames(1);
    EXPECT_EQ(RandomWordsDrawn() - before, 1u);
    Frames(1);
    EXPECT_EQ(RandomWordsDrawn() - before, 2u);
    EXPECT_EQ(Bullets(252), 40);
    while (s.phaseFrame < 434) Frames(1);
    EXPECT_EQ(starRing(), 501);
}

TEST_F(Stage2BossTest, HeartsPointAtTheShipAndFlyTogether) {
    struct Case {
        int32_t difficulty;
        int laid;
    };
    for (const Case& c : {Case{0, 69}, Case{4, 105}}) {
        SCOPED_TRACE(c.difficulty);
        SetDifficulty(c.difficulty);
        Boss& b = NewBoss(4);
        stage->eshotList.Clear();
        EXPECT_EQ(Sprelle1_Heart::BulletsLaid(c.difficulty), c.laid);
        auto* heart = stage->enemyList.Spawn<Sprelle1_Heart>(b, 210.0f, 200.0f, 0.0f, 2);
        ASSERT_NE(heart, nullptr);
        EXPECT_EQ(heart->flags, 1);
        UpdateTaskList(stage->enemyList);   // age 1: the core and four coincident bullets
        EXPECT_EQ(stage->eshotList.Count(), 5);
        EXPECT_EQ(Bullets(502), 1);
        int frames = 1;
        while (EnemiesOfKind(Sprelle1_Heart::kClassCode) > 0 && frames < 200) {
            UpdateTaskList(stage->enemyList);
            ++frames;
        }
        EXPECT_EQ(frames, 90);
        EXPECT_EQ(stage->eshotList.Count(), c.laid);
        // Every bullet, laid at an odd age of the heart, waits until its age 60, then
        // flies at the ship (straight down here).
        const int rows = c.difficulty == 0 ? 4 : 5;
        stage->eshotList.ForEach([&](const EShot& e) {
            EXPECT_EQ(e.movement, 14);
            EXPECT_EQ(e.param2, 0.0f);
            EXPECT_EQ(e.iparam1 % 2, 1);
            EXPECT_GE(e.iparam1, 60 - (4 * rows - 1));
            EXPECT_LE(e.iparam1, 59);
        });
    }
}

// Nothing on the heart keeps shots off it: a shot that reaches it kills it, and a
// heart killed before it is whole lays no more, while what it laid still waits for
// its age 60.
TEST_F(Stage2BossTest, AHeartShotEarlyLaysNoMore) {
    SetDifficulty(0);
    Boss& b = NewBoss(4);
    stage->eshotList.Clear();
    auto* heart = stage->enemyList.Spawn<Sprelle1_Heart>(b, 210.0f, 200.0f, 0.0f, 1);
    ASSERT_NE(heart, nullptr);
    for (int i = 0; i < 5; ++i) UpdateTaskList(stage->enemyList);   // ages 1 to 5
    const int laid = stage->eshotList.Count();
    EXPECT_EQ(laid, 1 + 4 * (1 + 2 + 3));   // the core and three rows of the square
    // Within the shot's own reach but nowhere near a body.
    stage->myShotList.Spawn(0, 230.0f, 200.0f, 0.0f, 0.0f, 0);
    stage->CollideShotsEnemies();
    EXPECT_EQ(EnemiesOfKind(Sprelle1_Heart::kClassCode), 0);
    EXPECT_EQ(stage->myShotList.Count(), 0);
    for (int i = 0; i < 10; ++i) UpdateTaskList(stage->enemyList);
    EXPECT_EQ(stage->eshotList.Count(), laid);
    stage->eshotList.ForEach([&](const EShot& e) { EXPECT_GE(e.iparam1, 55); });
}

TEST_F(Stage2BossTest, SprelleSpell8BlindLovesBurstAndTheDarknessCloses) {
    SetDifficulty(5);
    Boss& b = NewBoss(4);
    b.phaseFrame = 0;
    b.attackFrame = 0;
    Sprelle().JumpToAttack(5);
    UntilPhaseChanges();
    Boss_Sprelle1& s = Sprelle();
    ASSERT_EQ(s.phase, Boss_Sprelle1::kSpell8);
    // The first heart of the spell is of the second colour.
    Frames(1);
    int hearts = 0;
    stage->enemyList.ForEach([&](const Enemy& e) {
        if (e.kind == Sprelle1_Heart::kClassCode && e.layer == 0) {
            ++hearts;
            EXPECT_EQ(e.flags, 1);
        }
    });
    EXPECT_EQ(hearts, 1);
    // At c = 5 one blind love sets off toward (210, 165) in its ring.
    while (s.phaseFrame < 5) Frames(1);
    const Sprelle1_BlindLove* love = nullptr;
    stage->enemyList.ForEach([&](const Enemy& e) {
        if (e.kind == Sprelle1_BlindLove::kClassCode && e.layer == 3)
            love = static_cast<const Sprelle1_BlindLove*>(&e);
    });
    ASSERT_NE(love, nullptr);
    EXPECT_EQ(love->targetX, 210);
    EXPECT_EQ(love->targetY, 165);
    EXPECT_EQ(love->flags, 7);
    const Handle<Enemy> handle = Handle<Enemy>::Of(love);
    Frames(2);
    EXPECT_NE(love->barrier.Get(), nullptr);
    EXPECT_EQ(love->barrier.Get()->radius, 50);
    // It bursts after its 120 frames into 196 bullets.
    while (handle.Get()) {
        const int before = Bullets(254) + Bullets(416) + Bullets(417);
        Frames(1);
        if (!handle.Get()) {
            EXPECT_GE(Bullets(254) + Bullets(416) + Bullets(417) - before, 196);
        }
    }
    // The darkness: none until frame 250 on difficulty 5, never below 148.
    while (s.phaseFrame < 250) Frames(1);
    EXPECT_EQ(s.auxFloat, 750);
    Frames(1);
    EXPECT_LT(s.auxFloat, 750);
    s.phaseFrame = 2000;
    Frames(1);
    EXPECT_EQ(s.auxFloat, 148);
}

// ---- drawing ---------------------------------------------------------------------------------

class Stage2BossDrawTest : public Stage2BossTest {
protected:
    void SetUp() override {
        Stage2BossTest::SetUp();
        ResetImageTable();
        LoadImages();
    }
    std::vector<DrawCall> Draws(const Boss& b) {
        hk->ClearCalls();
        b.DrawInLayer(11);
        return hk->calls;
    }
};

TEST_F(Stage2BossDrawTest, TindrelHangsFromHerThread) {
    Boss& t = NewBoss(3);
    t.x = 200.7f;
    t.y = 100.2f;
    t.age = 12;   // entrance: frames 3 and 4 alternate every 6 frames
    auto calls = Draws(t);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].op, "DrawLineSegment");
    EXPECT_EQ(calls[0].x, 208);
    EXPECT_EQ(calls[0].y, 0);
    EXPECT_EQ(calls[0].y2, 100);
    EXPECT_EQ(calls[0].strength, 224);
    EXPECT_EQ(calls[1].x, 209);
    EXPECT_EQ(calls[1].strength, 128);
    EXPECT_EQ(calls[2].blend, kBlendNone);
    EXPECT_EQ(calls[2].x, 151);
    EXPECT_EQ(calls[2].y, 51);
    EXPECT_EQ(CellOfHandle(*hk, calls[2].img), CellOf(Cell::Tindrel, 3));
    const std::pair<int32_t, int32_t> frames[][2] = {
        // {phase, phase frame}, {age, frame}
        {{4, 40}, {200, 5}}, {{4, 39}, {200, 0}}, {{1, 0}, {215, 1}}, {{1, 0}, {235, 2}},
    };
    for (const auto& f : frames) {
        t.phase = f[0].first;
        t.phaseFrame = f[0].second;
        t.age = f[1].first;
        EXPECT_EQ(Tindrel().SpriteFrame(), f[1].second);
    }
    // After a practised spell she is gone with her thread.
    t.phase = -2;
    t.phaseFrame = 61;
    EXPECT_TRUE(Draws(t).empty());
}

TEST_F(Stage2BossDrawTest, SprelleDrawsHerPoses) {
    Boss& b = NewBoss(4);
    Boss_Sprelle1& s = Sprelle();
    b.x = 210.5f;
    b.y = 120.0f;
    s.SetAttackCycle(50, 50, 82, 208, 22);
    struct Case {
        int32_t phase, phaseFrame;
        int32_t moveMode;
        float x, vx;
        int cell;   // -1: nothing
        bool mirrored;
    };
    const Case cases[] = {
        {0, 39, 2, 210, 0, 9 + 1, false},   {0, 40, 2, 210, 0, 3 + 2, false},
        {1, 0, 2, 200, 0, 3, false},        {1, 0, 2, 220, 0, 0, false},
        {1, 8, 1, 210, -1, 3 + 1, false},   {1, 8, 1, 210, 1, 6 + 1, false},
        {2, 16, 1, 210, 1, 6 + 2, false},   {3, 0, 2, 210, 0, 0, false},
        {4, 0, 1, 210, 1, 12, false},       {6, 0, 1, 210, 1, 9, true},
        {8, 0, 1, 210, -1, 9, false},       {7, 10, 1, 210, 1, 6 + 1, true},   // cycle step 0
        {7, 170, 2, 210, 0, 3 + 0, false},  {7, -1, 2, 210, 0, 0, false},  // step 3; before the cycle
        {9, 0, 1, 210, 1, 6, true},         {9, 0, 2, 210, 0, 3, false},
        {9, 0, 0, 210, 0, 0, false},        {11, 0, 1, 210, 1, 9, false},
        {12, 199, 1, 210, 1, 3 + 0, false}, {12, 200, 1, 210, 1, 9 + 1, false},
        {12, 360, 1, 210, 1, 6 + 0, true},  {15, 0, 1, 210, 0, 12, false},
        {16, 89, 2, 210, 0, 9 + 2, true},   {16, 90, 2, 210, 0, -1, false},
        {17, 0, 2, 210, 0, -1, false},      {-2, 60, 2, 210, 0, 1, false},
        {-2, 61, 2, 210, 0, -1, false},     {-1, 0, 2, 210, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << c.phase << " frame " << c.phaseFrame);
        s.phase = c.phase;
        s.phaseFrame = c.phaseFrame;
        s.moveMode = c.moveMode;
        s.x = c.x + 0.5f;
        s.vx = c.vx;
        const auto calls = Draws(s);
        if (c.cell < 0) {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].op, c.mirrored ? "DrawImageMirrored" : "DrawImage");
        const int ix = static_cast<int>(c.x);
        EXPECT_EQ(calls[0].x, c.mirrored ? ix - 50 : ix - 49);
        EXPECT_EQ(calls[0].y, c.mirrored ? 70 : 71);
        EXPECT_EQ(CellOfHandle(*hk, calls[0].img), CellOf(Cell::Sprelle, c.cell));
    }
}

TEST_F(Stage2BossDrawTest, SprelleDarkensTheFieldRoundTheShip) {
    Boss& b = NewBoss(4);
    Boss_Sprelle1& s = Sprelle();
    b.phase = Boss_Sprelle1::kSpell5;   // a Spell phase: the full veil
    b.attackFrame = 100;
    auto darkness = [&] {
        hk->ClearCalls();
        s.DrawSpellBackground();
        std::vector<DrawCall> sub;
        for (const DrawCall& c : hk->calls)
            if (c.blend == kBlendSub) sub.push_back(c);
        return sub;
    };
    // None while the window is 740 or more, though it has left 750.
    s.auxFloat = 740.0f;
    EXPECT_TRUE(darkness().empty());
    EXPECT_FALSE(hk->calls.empty());   // the veil still
    struct Case {
        float shipX, shipY, radius;
        std::vector<std::array<int, 4>> rects;   // the white rectangles, in order
        std::array<int, 4> window;
    };
    const Case cases[] = {
        // In the middle: all four sides have room.
        {210, 300, 100, {{0, 0, 440, 180}, {0, 420, 440, 560}, {0, 180, 90, 420}, {330, 180, 440, 420}},
         {90, 180, 330, 420}},
        // Near the left wall and the bottom: those sides are left out.
        {30, 500, 100, {{0, 0, 440, 380}, {150, 380, 440, 620}}, {-90, 380, 150, 620}},
        // Spell 5 on difficulty 0: a window of 744, room left only above it.
        {210, 400, 310, {{0, 0, 440, 28}}, {-162, 28, 582, 772}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shipX << "," << c.shipY);
        ship->x = c.shipX;
        ship->y = c.shipY;
        s.auxFloat = c.radius;
        const auto calls = darkness();
        ASSERT_EQ(calls.size(), c.rects.size() + 1);
        for (size_t i = 0; i < c.rects.size(); ++i) {
            EXPECT_EQ(calls[i].op, "DrawRectangle");
            EXPECT_EQ((std::array<int, 4>{calls[i].x, calls[i].y, calls[i].x2, calls[i].y2}), c.rects[i]);
            EXPECT_EQ(calls[i].colour, MakeDisplayColor(255, 255, 255));
            EXPECT_EQ(calls[i].strength, 100);   // the attack frame, at most 255
        }
        const DrawCall& w = calls.back();
        EXPECT_EQ(w.op, "DrawImageStretched");
        EXPECT_EQ((std::array<int, 4>{w.x, w.y, w.x2, w.y2}), c.window);
        EXPECT_EQ(CellOfHandle(*hk, w.img), CellOf(Cell::DarknessWindow));
        EXPECT_EQ(hk->blendMode(), kBlendNone);
    }
    // Outside the spell phases nothing at all is drawn, the darkness included.
    b.phase = Boss_Sprelle1::kDoubleSweep;
    s.auxFloat = 100;
    hk->ClearCalls();
    s.DrawSpellBackground();
    EXPECT_TRUE(hk->calls.empty());
}

}  // namespace
