// The boss base through the test boss: its phase walk with results, score and spell
// history; the bonus at its boundaries; the attack cycle; the homing gauge and the
// volley; movement; the display, the messages and the defeat effect as drawn and drawn
// for.
#include <algorithm>
#include <cstring>
#include <string>

#include "framework/image_table.h"
#include "framework/resources.h"
#include "framework/scene_base.h"
#include "framework/vmath.h"
#include "stage/play_fixture.h"
#include "stage/ripple.h"
#include "test_boss.h"


namespace {

// Fixture for every boss test: on top of the play fixture it empties the spell history before each
// test, so the attempt and capture counts checked as 0 or 1 start from zero. Its helpers spawn a
// fresh test boss, run boss updates on their own, and find the newest caption and the newest
// banner.
class BossTest : public PlayTest {
protected:
    // The history is cleared after the base setup, so nothing the base or an earlier test recorded
    // reaches the counts asserted here.
    void SetUp() override {
        PlayTest::SetUp();
        g_spellResults.Clear();
    }
    // A fresh test boss on the field (the old one goes).
    TestBoss& NewBoss(int32_t practiceSpell = 0) {
        // The list and the boss handle are both emptied before the spawn, so CurrentBoss can only
        // resolve to the boss made here.
        stage->bossList.Clear();
        stage->boss.Reset();
        auto* b = stage->bossList.Spawn<TestBoss>(practiceSpell, 1);
        return *b;
    }
    // Goes null once the boss has left the field; UntilPhaseChanges and the walk tests rely on
    // that. The cast assumes a TestBoss, and every test that calls this spawns only test bosses.
    TestBoss* Boss() const { return static_cast<TestBoss*>(stage->CurrentBoss()); }
    // Boss updates alone (behaviour, then step), as the boss pass runs them.
    void BossFrames(int n) {
        // Only the boss list is updated, so bullets, items, particles and captions stay still, and
        // every frame count in these tests is a count of boss updates.
        for (int i = 0; i < n; ++i) UpdateTaskList(stage->bossList);
    }
    // Updates until the phase changes (at most limit); the updates it took.
    int UntilPhaseChanges(int limit = 2000) {
        // The starting phase is read before any update. The count starts at 1, so a change on the
        // first update returns 1. A boss that leaves counts as a change, and -1 comes back when
        // the limit runs out, so a test expecting a positive count fails instead of looping.
        const int32_t from = Boss()->phase;
        for (int i = 1; i <= limit; ++i) {
            BossFrames(1);
            if (!Boss() || Boss()->phase != from) return i;
        }
        return -1;
    }
    const Information* LastInformation() const {
        // ForEach walks the list in its own order, so the last entry visited is the newest
        // caption; the pointer aims into the list and is read at once by each caller.
        const Information* last = nullptr;
        stage->informationList.ForEach([&](const Information& i) { last = &i; });
        return last;
    }
    const GlobalInfo* LastGlobalInfo() const {
        const GlobalInfo* last = nullptr;
        stage->globalInfoList.ForEach([&](const GlobalInfo& i) { last = &i; });
        return last;
    }
    // The history index of spell 0 for the current character and difficulty; every history check
    // in this file uses spell 0.
    static int SpellIndex() {
        return SpellResults::Index(g_gameState.character, 0, g_gameState.difficulty);
    }
};

// ---- the phase walk ---------------------------------------------------------------------

TEST_F(BossTest, BossNumbersNameTheirBossesAndAStandInTakesTheirPlace) {
    // Numbers 1 to 4 are the four bosses; other numbers name none.
    for (int32_t id : {0, 5, -1}) CreateBossById(id, 0);
    // Ids 0, 5 and -1 spawn nothing without the TestBossStandIn; inside its scope, 0 and 5 still
    // spawn nothing.
    EXPECT_EQ(stage->bossList.Count(), 0);
    {
        // TestBossStandIn works by scope: while it lives, id 4 brings a boss with a phase count
        // other than 18. Once it is destroyed, id 4 brings the 18-phase boss again.
        TestBossStandIn standIn;
        for (int32_t id : {0, 5}) CreateBossById(id, 0);
        EXPECT_EQ(stage->bossList.Count(), 0);
        CreateBossById(4, 0);
        ASSERT_EQ(stage->bossList.Count(), 1);
        EXPECT_NE(stage->CurrentBoss()->PhaseCount(), 18);   // the stand-in, not the stage-2 boss
    }
    // The list, the handle and bossPresent are reset together so the stage is empty of bosses
    // before the next creation.
    stage->bossList.Clear();
    stage->boss.Reset();
    stage->bossPresent = 0;
    CreateBossById(4, 0);   // the stand-in has gone: the stage-2 boss again
    ASSERT_EQ(stage->bossList.Count(), 1);
    EXPECT_EQ(stage->CurrentBoss()->PhaseCount(), 18);
}

// Walks one whole fight through CreateBossById: entrance, a normal attack, the pause, the
// declaration, the spell, and the exit. Each leg is timed with UntilPhaseChanges.
TEST_F(BossTest, TheTestBossFightsThroughItsPhases) {
    TestBossStandIn standIn;
    CreateBossById(1, 0);
    ASSERT_NE(Boss(), nullptr);
    EXPECT_EQ(stage->bossPresent, 1);
    // A second creation while a boss is present adds nothing, and the entrance kind stays.
    CreateBossById(2, 0);   // one boss at a time
    EXPECT_EQ(stage->bossList.Count(), 1);
    EXPECT_EQ(Boss()->phaseKind, PhaseKinds::Entrance);

    // Entrance: the attack is loaded at once and starts after 91 phase frames.
    BossFrames(1);
    // After one update the first attack's 1500 hit points are loaded, before the attack starts.
    EXPECT_EQ(Boss()->attack.maxHp, 1500);
    EXPECT_EQ(UntilPhaseChanges(), 91);
    EXPECT_EQ(Boss()->phase, 1);
    // Starting the attack fills hp from the loaded maxHp and clears Untouchable, so shots can land
    // from here on.
    EXPECT_EQ(Boss()->hp, 1500);
    EXPECT_EQ(Boss()->attackRunning, 1);
    EXPECT_FALSE(Boss()->flags & UnitFlag::Untouchable);

    // Shot down cleanly: message 7, its bonus paid, twelve items, the pause follows.
    BossFrames(9);
    Boss()->hp = -1;
    const int32_t before = g_gameState.scoreLow;
    EXPECT_EQ(UntilPhaseChanges(), 1);
    ASSERT_NE(LastInformation(), nullptr);
    EXPECT_EQ(LastInformation()->kind, 7);
    const int32_t bonus = LastInformation()->value;
    EXPECT_EQ(bonus, 47699);   // trunc((590 x 0.0005 + 0.5) x 60000) in doubles, at attack frame 10
    // The score takes the bonus rounded down to hundreds: 47699 / 100 x 100 = 47600.
    EXPECT_EQ(g_gameState.scoreLow - before, bonus / 100 * 100);
    EXPECT_EQ(stage->itemList.Count(), 6);   // a normal attack passes its message: six items
    // The attack's bullets are cleared by a wave centred on the boss, made collectable,
    // and swept at the boss.
    std::vector<std::tuple<int32_t, float, float>> bombs;
    // Each bomb is recorded as its kind number and position, in list order, so the order of the
    // three waves is checked too.
    stage->myBombList.ForEach([&](const MyBomb& m) { bombs.push_back({KindNumber(m.kind), m.x, m.y}); });
    EXPECT_EQ(bombs, (std::vector<std::tuple<int32_t, float, float>>{
                         {6, Boss()->x, Boss()->y}, {3, 0.0f, 0.0f}, {2, Boss()->x, Boss()->y}}));
    EXPECT_EQ(Boss()->phaseKind, PhaseKinds::Pause);
    // After the result no attack is loaded: spellId -1 and maxHp 0 hold through the pause, and one
    // attack remains.
    EXPECT_EQ(Boss()->attacksLeft, 1);
    EXPECT_EQ(Boss()->attack.spellId, -1);
    EXPECT_EQ(Boss()->attack.maxHp, 0);

    // Pause, then the declaration; the attempt counts when the spell starts.
    EXPECT_EQ(UntilPhaseChanges(), 121);
    EXPECT_EQ(Boss()->phaseKind, PhaseKinds::SpellDeclare);
    EXPECT_EQ(UntilPhaseChanges(), 241);
    EXPECT_EQ(Boss()->phaseKind, PhaseKinds::Spell);
    EXPECT_EQ(stage->spellActive, 1);
    EXPECT_EQ(g_spellResults.gameAttempts[SpellIndex()], 1);

    // Captured: the banner, the capture counted, the exit phase.
    Boss()->hp = -1;
    // A spell shot down with the ship's capture flag as the fixture leaves it counts as a capture:
    // banner kind 1, the capture counted and spellActive cleared.
    EXPECT_EQ(UntilPhaseChanges(), 1);
    ASSERT_NE(LastGlobalInfo(), nullptr);
    EXPECT_EQ(LastGlobalInfo()->kind, 1);
    EXPECT_EQ(g_spellResults.gameCaptures[SpellIndex()], 1);
    EXPECT_EQ(stage->spellActive, 0);
    EXPECT_EQ(Boss()->phaseKind, PhaseKinds::Free);

    // The exit: 101 frames of the defeat effect, then the boss is gone.
    EXPECT_EQ(UntilPhaseChanges(), 101);
    EXPECT_EQ(Boss(), nullptr);
    EXPECT_EQ(stage->bossPresent, 0);
    EXPECT_EQ(stage->bossList.Count(), 0);
}

// One case per result. Each case builds the attack directly, sets the ship's capture flag, and
// ends the attack either with hp below zero or by running past its time limit. It then checks the
// message kind, the capture count for spells, and that the boss stops and becomes untouchable.
TEST_F(BossTest, AttackAndSpellOutcomes) {
    struct Case {
        const char* what;
        bool spell;
        bool captureFlag;
        bool timeOut;
        int32_t message;   // Information kind, or GlobalInfo kind for spells
        bool captured;
    };
    // A cleared capture flag stands for a bomb used during the attack and gives kind 8 or 2; the
    // time-out rows keep the flag set to show that time wins over it.
    const Case cases[] = {
        {"attack shot down", false, true, false, 7, false},
        {"attack after a bomb", false, false, false, 8, false},
        {"attack timed out", false, true, true, 9, false},
        {"spell captured", true, true, false, 1, true},
        {"spell failed", true, false, false, 2, false},
        {"spell timed out", true, true, true, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_spellResults.Clear();
        stage->informationList.Clear();
        stage->globalInfoList.Clear();
        TestBoss& b = NewBoss();
        // The attack parameters are read with phase and attackIndex set to the wanted attack.
        // Phase is then lowered by one before StartAttack, and the assert checks the kind this
        // leaves.
        b.phase = c.spell ? 4 : 1;
        b.attackIndex = c.spell ? 1 : 0;
        b.SetAttackParams();
        b.phase -= 1;
        b.StartAttack();
        ASSERT_EQ(b.phaseKind, c.spell ? PhaseKinds::Spell : PhaseKinds::Attack);
        ship->captureFlag = c.captureFlag ? 1 : 0;
        if (c.timeOut) {
            // The attack outlasts its limit by one frame.
            const int32_t limit = b.attack.timeLimit;
            // Exactly timeLimit updates leave the phase as it was; only the update after that ends
            // the attack.
            BossFrames(limit);
            EXPECT_EQ(Boss()->phase, b.phase);
            BossFrames(1);
        } else {
            b.hp = -1;
            BossFrames(1);
        }
        if (c.spell) {
            ASSERT_NE(LastGlobalInfo(), nullptr);
            EXPECT_EQ(LastGlobalInfo()->kind, c.message);
            EXPECT_EQ(g_spellResults.gameCaptures[SpellIndex()], c.captured ? 1 : 0);
        } else {
            ASSERT_NE(LastInformation(), nullptr);
            EXPECT_EQ(LastInformation()->kind, c.message);
        }
        // Every outcome stops the attack and makes the boss untouchable, which ends shots between
        // attacks.
        EXPECT_EQ(b.attackRunning, 0);
        EXPECT_TRUE(b.flags & UnitFlag::Untouchable);
    }
}

TEST_F(BossTest, SpellHistoryCountsByMode) {
    struct Case {
        uint16_t mode;
        bool game, practice;
    };
    // Story and stage practice write the game history, spell practice writes the practice history,
    // and replay and demo play write neither. GiveSpellResult is called directly here, without the
    // frames that lead to it.
    const Case cases[] = {{GameMode::Story, true, false},
                          {GameMode::StagePractice, true, false},
                          {GameMode::SpellPractice, false, true},
                          {GameMode::ReplayPlayback, false, false},
                          {GameMode::DemoPlay, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        g_spellResults.Clear();
        g_gameState.mode = c.mode;
        TestBoss& b = NewBoss();
        b.phase = 3;
        b.attackIndex = 1;
        b.SetAttackParams();
        b.StartAttack();
        b.GiveSpellResult(0, SpellResult::Captured, b.attack.bonus);
        const int i = SpellIndex();
        EXPECT_EQ(g_spellResults.gameAttempts[i], c.game ? 1 : 0);
        EXPECT_EQ(g_spellResults.gameCaptures[i], c.game ? 1 : 0);
        EXPECT_EQ(g_spellResults.practiceAttempts[i], c.practice ? 1 : 0);
        EXPECT_EQ(g_spellResults.practiceCaptures[i], c.practice ? 1 : 0);
        // Spell practice ends after the spell.
        if (c.mode == GameMode::SpellPractice) {
            // In spell practice a result moves the boss to phase -2, the practice end, and no
            // further attack comes.
            EXPECT_EQ(b.phase, -2);
            EXPECT_EQ(b.phaseKind, PhaseKinds::PracticeEnd);
        }
    }
}

TEST_F(BossTest, SpellPracticeWaitsJumpsToTheSpellAndEnds) {
    g_gameState.mode = GameMode::SpellPractice;
    TestBossStandIn standIn;
    // The second argument picks the practice spell. The boss waits in phase -1 for 121 updates,
    // then jumps to the declaration on the 122nd.
    CreateBossById(1, 1);
    ASSERT_NE(Boss(), nullptr);
    EXPECT_EQ(Boss()->phase, -1);
    EXPECT_EQ(Boss()->phaseKind, PhaseKinds::PracticeStart);
    BossFrames(121);
    EXPECT_EQ(Boss()->phase, -1);
    BossFrames(1);
    EXPECT_EQ(Boss()->phaseKind, PhaseKinds::SpellDeclare);
    EXPECT_EQ(UntilPhaseChanges(), 241);
    // In spell practice the attempt goes to the practice history only.
    EXPECT_EQ(g_spellResults.practiceAttempts[SpellIndex()], 1);
    Boss()->hp = -1;
    BossFrames(1);
    EXPECT_EQ(Boss()->phase, -2);
    // The spark at frame 60 and the end after frame 180.
    BossFrames(60);
    int sparks = 0;
    stage->particleList.ForEach([&](const Particle& p) { sparks += p.kind == ParticleKind::kHitFlash; });
    EXPECT_EQ(sparks, 1);
    BossFrames(120);
    EXPECT_EQ(Boss()->phase, -2);
    BossFrames(1);
    EXPECT_EQ(Boss(), nullptr);
}

TEST_F(BossTest, TheLastTenSecondsAreCountedOut) {
    TestBoss& b = NewBoss();
    // With a 700-frame limit, frames left is 700 - frame. The cases have 601, 600, 540, 539 and 1
    // frames left, and only 600 and 540 play the sound.
    b.attack.timeLimit = 700;
    b.attackRunning = 1;
    // The sound handles are reset and the sounds loaded so the plays counter exists and starts
    // from a known count.
    ResetSoundHandles();
    ASSERT_TRUE(LoadSounds());
    auto plays = [&] { return hk->FindSound(SoundTable.se[SE_System_OK])->plays; };
    for (auto [frame, sounds] : {std::pair{99, false}, {100, true}, {160, true}, {161, false}, {699, false}}) {
        const int before = plays();
        b.attackFrame = frame;   // frames left: limit - frame
        // Step is called alone with the frame set by hand, so no earlier frame can play the sound.
        b.Step();
        EXPECT_EQ(plays() - before, sounds ? 1 : 0) << frame;
    }
}

// ---- results and bonus ------------------------------------------------------------------------

TEST_F(BossTest, BonusAndScoreAtTheirBoundaries) {
    struct Case {
        bool spell;
        int32_t timeLimit, bonus, frame, result;
        int32_t shown, added;
    };
    // The shown values fit trunc(bonus x (0.5 + 0.0005 x (timeLimit - frame))). Frame 1500 of 3000
    // gives 90000 x 1.25 = 112500; one frame past 2100 gives 60000 x 0.4995 = 29970; frame 0 gives
    // 180000. A capture adds the whole shown value. A fail adds a fifth: 112500 x 0.2 = 22500, and
    // 29970 x 0.2 = 5994, which lands as 5900. Half results add seven tenths: 78750, which lands
    // as 78700.
    const Case cases[] = {
        {false, 2100, 60000, 2101, 9, 29970, 5900},
        {true, 3000, 90000, 0, SpellResult::Captured, 180000, 180000},
        {true, 3000, 90000, 1500, SpellResult::Captured, 112500, 112500},
        {true, 3000, 90000, 1500, SpellResult::Failed, 112500, 22500},
        {true, 3000, 90000, 1500, SpellResult::HomingHalf, 112500, 78700},
        {true, 3000, 90000, 1500, SpellResult::HomingFull, 166500, 166500},
        {false, 3000, 90000, 1500, 10, 112500, 78700},
        {false, 3000, 90000, 1500, 11, 112500, 112500},
        {true, 3000, 200000000, 0, SpellResult::Captured, 99999999, 400000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame << " result " << c.result);
        // The game state is rebuilt for each case so the score starts at zero. Stage practice is a
        // mode that writes the game history.
        g_gameState = GameState();
        g_gameState.mode = GameMode::StagePractice;
        stage->informationList.Clear();
        stage->globalInfoList.Clear();
        TestBoss& b = NewBoss();
        b.attack.spellId = c.spell ? 0 : -1;
        b.attack.timeLimit = c.timeLimit;
        b.attackFrame = c.frame;
        if (c.spell) b.GiveSpellResult(0, c.result, c.bonus);
        else b.GiveAttackResult(c.result, c.bonus);
        const int32_t shown = c.spell ? LastGlobalInfo()->value : LastInformation()->value;
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(static_cast<int64_t>(g_gameState.scoreHigh) * 100000000 + g_gameState.scoreLow, c.added);
    }
}

// A broken spell, with a volley still in flight, ignores both hp below zero and a time far past
// the limit; it waits until the volley has landed.
TEST_F(BossTest, BrokenAttacksWaitForTheVolleyAndEndTheRelease) {
    TestBoss& b = NewBoss();
    b.phase = 3;
    b.attackIndex = 1;
    b.SetAttackParams();
    b.StartAttack();
    b.flags |= UnitFlag::HomingBroken;
    // The test sets a homing damage of 2000 to get the HomingFull result.
    b.homingDamage = 2000;   // the hit points: HomingFull
    b.hp = -5;
    stage->homingList.Spawn(0.0f, 0.0f, 100.0f, 100.0f, 0, 1, false);
    stage->releaseTimer = 30000;
    g_gameState.gauge = 20000;
    stage->leafList.Spawn();
    // Still flying: neither hit points nor time end it.
    b.attackFrame = 5000;
    BossFrames(1);
    EXPECT_EQ(b.phaseKind, PhaseKinds::Spell);
    // Any hitIndex other than -1 marks the attack as landed. On the next update the broken result
    // pays out: banner kind 5, power 3, the release timer ended, a 30-frame flash, the gauge
    // emptied, the ship overcharged and the leaves fading.
    stage->homingList.First()->hitIndex = 50;
    BossFrames(1);
    EXPECT_EQ(LastGlobalInfo()->kind, 5);
    EXPECT_EQ(g_gameState.power, 3);
    EXPECT_EQ(stage->releaseTimer, 0);
    EXPECT_EQ(stage->flashCountdown, 30);
    EXPECT_EQ(g_gameState.gauge, 0);
    EXPECT_EQ(ship->state, ShipState::Overcharged);
    EXPECT_EQ(stage->leafList.First()->fadeOut, 1);
    EXPECT_EQ(b.chainTimer, -99);   // -100, then one step of the decay
}

// ---- the attack cycle and the gauge -------------------------------------------------------

TEST_F(BossTest, AttackCycleStepsAndFrames) {
    TestBoss& b = NewBoss();
    struct Case {
        int32_t delay, frame, step, inStep;
    };
    const Case cases[] = {{0, 0, 0, 0},   {0, 74, 0, 74}, {0, 75, 1, 0},  {0, 150, 2, 0},
                          {0, 209, 2, 59}, {0, 210, 0, 0}, {30, 29, -1, 29}, {30, 30, 0, 0},
                          {30, 105, 1, 0}};
    // With these settings the cycle repeats every 210 frames: step 0 from frame 0, step 1 from 75,
    // step 2 from 150, and a wrap at 210. A delay shifts all of it and gives step -1 before it
    // ends. For example, delay 30 at frame 105 is 75 frames in, so step 1, frame 0.
    b.SetAttackCycle(75, 75, 0, 0, 0);
    for (const Case& c : cases) {
        b.cycleDelay = c.delay;
        b.phaseFrame = c.frame;
        EXPECT_EQ(b.CycleStep(), c.step) << c.delay << " " << c.frame;
        EXPECT_EQ(b.CycleFrame(), c.inStep) << c.delay << " " << c.frame;
    }
    // Zeroing every entry and the delay gives a cycle of no length, which reports step -1.
    for (int32_t& d : b.cycle) d = 0;
    b.cycleDelay = 0;
    EXPECT_EQ(b.CycleStep(), -1);   // a cycle of no length never steps
}

TEST_F(BossTest, VolleyPowerByCharacterAndChain) {
    // Row 0 is 55 x 1.25^(level - 1), row 1 is 50 x 1.25^(level - 1), and row 2 is 50 x 1.3^(level
    // - 1). For example, 50 x 1.3^2 = 84.5. The tolerance covers the two-decimal rounding of the
    // longer values.
    const float expected[3][8] = {{55, 68.75f, 85.9375f, 107.42f, 134.28f, 167.85f, 209.81f, 262.26f},
                                  {50, 62.5f, 78.125f, 97.66f, 122.07f, 152.59f, 190.73f, 238.42f},
                                  {50, 65, 84.5f, 109.85f, 142.81f, 185.65f, 241.34f, 313.74f}};
    for (int c = 0; c < 3; ++c)
        for (int level = 1; level <= 8; ++level)
            EXPECT_NEAR(Boss::VolleyPower(c, level), expected[c][level - 1], 0.006) << c << " " << level;
}

TEST_F(BossTest, VolleyClassCountAndTheBreak) {
    struct Case {
        int32_t chain, volleys, power, hp;
        int32_t count, homingClass;
        bool broken;
    };
    // Chain 3 gives class 0 and chains 4 to 12 give class 1. The break rows use chain 1 and power
    // 0, which give one shot of power 55, so hp 55 holds and hp 54 breaks. A break sets class 4,
    // freezes 70 frames and adds one banner.
    const Case cases[] = {
        {3, 1, 0, 100000, 1, 0, false},  {4, 1, 0, 100000, 1, 1, false},  {8, 1, 0, 100000, 1, 1, false},
        {12, 1, 0, 100000, 1, 1, false}, {1, 2, 47, 100000, 7, 0, false}, {1, 1, 48, 100000, 4, 0, false},
        {1, 1, 99, 100000, 10, 0, false},
        {1, 1, 0, 55, 1, 0, false},   // count x power equal to the hit points holds
        {1, 1, 0, 54, 1, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "chain " << c.chain << " hp " << c.hp);
        g_gameState.power = c.power;
        stage->globalInfoList.Clear();
        // The freeze counter and the banners are cleared for each case so the 0 expected in the
        // no-break rows means something.
        stage->freezeFrames = 0;
        TestBoss& b = NewBoss();
        ship->homingCharge = 0;
        b.chainLevel = c.chain;
        b.volleyCount = c.volleys;
        b.hp = c.hp;
        b.LaunchHomingVolley();
        EXPECT_EQ(ship->homingCharge, c.count);
        EXPECT_EQ(ship->homingClass, c.homingClass);
        EXPECT_EQ((b.flags & UnitFlag::HomingBroken) != 0, c.broken);
        EXPECT_EQ(stage->freezeFrames, c.broken ? 70 : 0);
        EXPECT_EQ(stage->globalInfoList.Count(), c.broken ? 1 : 0);
    }
}

TEST_F(BossTest, ChainMeterGainDecayAndDamageFactor) {
    TestBoss& b = NewBoss();
    struct Gain {
        int32_t meter, chain, amount, after;
    };
    // The table fixes the gain for each meter and amount. A meter of 0 or a chain of 0 takes no
    // gain at all.
    for (const Gain& g : {Gain{12000, 1, 400, 13000}, Gain{9000, 1, 800, 10000}, Gain{9000, 1, 100, 9250},
                          Gain{0, 1, 400, 0}, Gain{5000, 0, 400, 5000}}) {
        b.gaugeMeter = g.meter;
        b.chainLevel = g.chain;
        b.AddGauge(g.amount);
        EXPECT_EQ(b.gaugeMeter, g.after) << g.meter << " " << g.amount;
    }
    // Difficulty 5: a single raise from nothing lasts 80 frames.
    g_gameState.difficulty = 5;
    b.gaugeMeter = 0;
    b.chainLevel = 0;
    b.hp = 1000000;
    b.RaiseChain();
    EXPECT_EQ(b.chainLevel, 1);
    EXPECT_EQ(b.chainTimer, 20);
    for (int i = 0; i < 79; ++i) b.DecayGauge();
    EXPECT_EQ(b.chainLevel, 1);
    EXPECT_EQ(b.chainTimer, 0);
    b.DecayGauge();
    EXPECT_EQ(b.chainLevel, 0);
    // The damage factor falls from 1.25 to its floor; no cap sits on the floor.
    b.attack.damageCap = 10000;
    // The factor is 1.25 - taken / damageCap, floored at 0.25: 5000 / 10000 gives 0.75 and 10000
    // gives 0.25. A cap of 0 gives the floor directly.
    for (auto [taken, factor] : {std::pair{0, 1.25f}, {5000, 0.75f}, {10000, 0.25f}, {30000, 0.25f}}) {
        b.damageTaken = taken;
        EXPECT_FLOAT_EQ(b.DamageFactor(), factor) << taken;
    }
    b.attack.damageCap = 0;
    b.damageTaken = 0;
    EXPECT_FLOAT_EQ(b.DamageFactor(), 0.25f);
}

// ---- homing attacks -------------------------------------------------------------------------

TEST_F(BossTest, HomingPathGoldenValuesAndItsEnd) {
    // With a fixed seed, the control points and samples are values recorded from a run and must
    // match exactly. At spawn, points 0 to 9 are sampled and the head sits at 10.
    SeedRandom(777);
    HomingAttack* h = stage->homingList.Spawn(210.0f, 480.0f, 300.0f, 100.0f, 0, 40, false);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->pathX[0], 210.0f);
    EXPECT_EQ(h->pathY[0], 480.0f);
    EXPECT_EQ(h->headIndex, 10);
    EXPECT_EQ(h->pathX[10], 0.0f);   // not sampled yet
    EXPECT_FLOAT_EQ(h->control1X, 283.79999f);
    EXPECT_FLOAT_EQ(h->control1Y, 797.20001f);
    EXPECT_FLOAT_EQ(h->control2X, 260.55081f);
    EXPECT_FLOAT_EQ(h->control2Y, 378.47372f);
    EXPECT_FLOAT_EQ(h->pathX[9], 219.38799f);
    EXPECT_FLOAT_EQ(h->pathY[9], 518.43109f);
    int updates = 1;
    while (h->Update()) ++updates;
    EXPECT_EQ(updates, 56);
    EXPECT_FLOAT_EQ(h->pathX[199], 299.413f);
    EXPECT_FLOAT_EQ(h->pathY[199], 104.1875f);

    // Level ends: the swing goes down the field (the sign of 0 is +1).
    HomingAttack* level = stage->homingList.Spawn(100.0f, 200.0f, 300.0f, 200.0f, 0, 40, false);
    // With start and target at the same height, the first control point still swings downward.
    EXPECT_GT(level->control1Y, 200.0f);
    // Indexes off the path are ignored.
    level->SamplePath(200);
    level->SamplePath(-1);
}

TEST_F(BossTest, HomingHitsTailsAndSparks) {
    struct Case {
        int32_t kind;
        int32_t tailStep;   // hit index growth a frame
        int sparks;         // per update after the hit
    };
    // Kinds 0 and 5 shorten the tail by 2 points a frame, kinds 1 and 7 by 4. Kinds 4 and 9 keep
    // the tail and make no sparks.
    const Case cases[] = {{0, 2, 1}, {5, 2, 1}, {1, 4, 1}, {7, 4, 1}, {4, 0, 0}, {9, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        stage->particleList.Clear();
        stage->homingList.Clear();
        HomingAttack* h = stage->homingList.Spawn(0.0f, 0.0f, 100.0f, 100.0f, c.kind, 1, false);
        h->headIndex = 198;
        h->OnHit();
        EXPECT_EQ(h->hitIndex, 198);
        h->headIndex = 60;
        h->hitIndex = 60;
        h->Update();
        EXPECT_EQ(h->hitIndex, 60 + c.tailStep);
        EXPECT_EQ(stage->particleList.Count(), c.sparks);
    }
    // A hit on the last points clamps the hit index.
    HomingAttack* h = stage->homingList.Spawn(0.0f, 0.0f, 100.0f, 100.0f, 0, 1, false);
    // A hit with the head at 226 stores 199, the last path index.
    h->headIndex = 226;
    h->OnHit();
    EXPECT_EQ(h->hitIndex, 199);
}

TEST_F(BossTest, CheckHomingHitDamagesAndKeepsTheBossUp) {
    struct Case {
        int32_t kind, damage, hpBefore;
        uint8_t flags;
        bool hit;
        int32_t hpAfter;
    };
    // Kind 0 cannot drop the boss below 1 hp (20 - 30 gives 1), while kind 4 can (-10). Zero
    // damage still takes 1. Flags 0x20 and 0x02 each block the hit. A hit scores 100 per point of
    // damage, with at least 1 point.
    const Case cases[] = {{0, 30, 1000, 0, true, 970},   {0, 30, 20, 0, true, 1},  {4, 30, 20, 0, true, -10},
                          {9, 0, 20, 0, true, 19},       {0, 30, 1000, 0x20, false, 1000},
                          {0, 30, 1000, 0x02, false, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.hpBefore);
        TestBoss& b = NewBoss();
        b.x = 100;
        b.y = 100;
        b.hp = c.hpBefore;
        b.flags = c.flags;
        HomingAttack h(0, 0, 100, 100, c.kind, c.damage, false);
        // The point tested is the one behind the head, index 10 here.
        h.headIndex = 11;
        h.pathX[10] = 120;   // 20 px off: inside the radius of 40
        h.pathY[10] = 100;
        const int32_t score = g_gameState.scoreLow;
        EXPECT_EQ(b.CheckHomingHit(h), c.hit);
        EXPECT_EQ(b.hp, c.hpAfter);
        EXPECT_EQ(h.hitIndex != -1, c.hit);
        if (c.hit) {
            EXPECT_EQ(g_gameState.scoreLow - score, std::max(c.damage, 1) * 100);
        }
        // Once hit, never again.
        EXPECT_FALSE(b.CheckHomingHit(h));
    }
    TestBoss& b = NewBoss();
    b.x = 100;
    b.y = 100;
    b.flags = 0;
    HomingAttack far(0, 0, 100, 100, 0, 5, false);
    far.headIndex = 11;
    // 41 px off lies just outside the radius of 40, so no hit.
    far.pathX[10] = 141;
    far.pathY[10] = 100;
    EXPECT_FALSE(b.CheckHomingHit(far));
}

TEST_F(BossTest, AVolleyFliesToTheBossAndLands) {
    TestBoss& b = NewBoss();
    b.x = 210;
    b.y = 100;
    b.moving = 0;
    b.phase = 0;
    b.SetAttackParams();
    b.StartAttack();
    // The huge cycle delay keeps the boss from firing, so only the volley acts during the loop.
    b.cycleDelay = 100000;   // no bullets
    // Four shots of 30 damage each: 120 in all, taken off the 1500 hp.
    ship->AddHomingCharge(4, 30, 0);
    int frames = 0;
    bool launched = false;
    // Full play frames run until the volley has been launched and the last attack has left the
    // list, or for at most 200 frames.
    while (frames < 200) {
        stage->UpdatePlay();
        ++frames;
        launched = launched || stage->homingList.Count() > 0;
        if (launched && stage->homingList.Count() == 0) break;
    }
    EXPECT_TRUE(launched);
    EXPECT_EQ(ship->homingCharge, 0);
    EXPECT_EQ(b.homingDamage, 120);
    EXPECT_EQ(b.hp, 1500 - 120);
    EXPECT_TRUE(stage->HaveHomingAttacksLanded());
}

TEST_F(BossTest, AnAbsorbedStarInAReleaseRaisesTheChainAndItsVolleyLands) {
    TestBoss& b = NewBoss();
    b.x = 210;
    b.y = 100;
    b.moving = 0;
    b.SetAttackParams();
    b.StartAttack();
    b.cycleDelay = 100000;   // no bullets of its own
    stage->releaseTimer = 30000;
    // The bullet spawns on the ship while the release timer runs. In the same play frame it raises
    // the chain and the volley count and charges homing shots.
    stage->eshotList.Spawn<TestBullet>(ship->x, ship->y, 2.0f, 0, 0.0f, true);
    stage->UpdatePlay();
    EXPECT_EQ(b.chainLevel, 1);
    EXPECT_EQ(b.volleyCount, 1);
    EXPECT_EQ(b.chainTimer, 20);    // the bullet pass runs after the boss's update
    EXPECT_GT(ship->homingCharge, 0);
    const int32_t charge = ship->homingCharge;
    const int32_t power = ship->homingPower;
    // The loop runs until the charge is spent and no attack flies. The damage must then equal
    // charge x power, so every shot landed.
    for (int i = 0; i < 200 && (ship->homingCharge > 0 || stage->homingList.Count() > 0); ++i) stage->UpdatePlay();
    EXPECT_EQ(b.homingDamage, charge * power);
}

// ---- movement ----------------------------------------------------------------------------

TEST_F(BossTest, WaypointMovesByMode) {
    struct Case {
        int32_t mode;
        float firstSpeed;
        float travelled;   // after the whole move
    };
    // Mode 0 moves at a steady 100 / 90 px a frame and covers the full 100 px. Mode 1 starts at
    // twice that and sums to 100 x 91 / 90. Mode 2 does not move.
    const Case cases[] = {{0, 100.0f / 90, 100}, {1, 200.0f / 90, 100.0f * 91 / 90}, {2, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TestBoss& b = NewBoss();
        b.moving = 0;
        b.waypoints[3] = {100, 50};
        b.waypoints[4] = {200, 50};
        b.moveTo = 3;
        // The boss was heading to waypoint 3, so the new move first puts it on that point's x of
        // 100.
        b.MoveToWaypoint(90, 4, c.mode);
        EXPECT_EQ(b.x, 100);   // snapped to the last target first
        b.UpdateMove();
        EXPECT_NEAR(b.vx, c.firstSpeed, 1e-4);
        float sum = b.vx;
        for (int i = 1; i < 90; ++i) {
            b.UpdateMove();
            sum += b.vx;
        }
        // After 90 updates the move is still marked running; the 91st stops it and zeroes vx.
        EXPECT_EQ(b.moving, 1);
        b.UpdateMove();
        EXPECT_EQ(b.moving, 0);
        EXPECT_EQ(b.vx, 0);
        EXPECT_NEAR(sum, c.travelled, 1e-3);
    }
}

TEST_F(BossTest, WanderDrawsAndTargets) {
    struct Case {
        uint16_t difficulty;
        float bossX, shipX;
        float lo, hi;   // where the new target may lie
        int32_t frames;
    };
    // Each row gives the x range the new target may take from the boss and ship positions, and the
    // move length expected at that difficulty. The last two rows pin the target to 400 and 20
    // exactly.
    const Case cases[] = {{0, 200, 300, 230, 245, 90}, {5, 200, 100, 50, 130, 40}, {3, 395, 410, 400, 400, 55},
                          {2, 30, 10, 20, 20, 65}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty);
        g_gameState.difficulty = c.difficulty;
        ship->x = c.shipX;
        TestBoss& b = NewBoss();
        b.moving = 0;
        b.x = c.bossX;
        b.y = 80;
        const uint64_t drawn = RandomWordsDrawn();
        b.Wander();
        EXPECT_EQ(RandomWordsDrawn() - drawn, 2u);
        EXPECT_GE(b.waypoints[1].x, c.lo);
        EXPECT_LE(b.waypoints[1].x, c.hi);
        EXPECT_GE(b.waypoints[1].y, 40);
        EXPECT_LE(b.waypoints[1].y, 100);
        EXPECT_EQ(b.moveDuration, c.frames);
        EXPECT_EQ(b.moveMode, 1);
        // While a move runs, Wander still draws one random word but picks no new target.
        b.Wander();   // a move runs: one draw only
        EXPECT_EQ(RandomWordsDrawn() - drawn, 3u);
    }
}

TEST_F(BossTest, AttackWaypointWalk) {
    TestBoss& b = NewBoss();
    b.moving = 0;
    b.x = 200;
    b.y = 70;
    ship->x = 400;
    const uint64_t drawn = RandomWordsDrawn();
    b.phaseFrame = 0;
    b.MoveAttackWaypoints();
    b.phaseFrame = 1;
    b.MoveAttackWaypoints();
    // Together the two calls at phase frames 0 and 1 draw 20 random words.
    EXPECT_EQ(RandomWordsDrawn() - drawn, 20u);
    // The walk starts standing still on the middle point, then steps toward the ship.
    EXPECT_EQ(b.moveMode, 2);
    EXPECT_EQ(b.moveDuration, 90);
    EXPECT_EQ(b.waypoints[2].x, 200);
    // The second row cleared the toggle again: one more wait, then the step.
    for (int i = 0; i < 91; ++i) b.UpdateMove();
    b.phaseFrame = 100;
    b.MoveAttackWaypoints();
    EXPECT_EQ(b.moveMode, 2);
    for (int i = 0; i < 91; ++i) b.UpdateMove();
    b.MoveAttackWaypoints();
    EXPECT_EQ(b.moveTo, 3);
    EXPECT_EQ(b.moveMode, 1);
    EXPECT_EQ(b.moveDuration, 60);
    // Starting from index 4 leads to 3, and from index 0 to 1, when sideToggle is 1 and the ship
    // sits at 400 and 0.
    for (auto [from, shipX, to] : {std::tuple{4, 400.0f, 3}, {0, 0.0f, 1}}) {
        b.moving = 0;
        b.sideToggle = 1;
        b.moveTo = from;
        b.x = 200;
        ship->x = shipX;
        b.waypoints[from].x = 200;
        b.MoveAttackWaypoints();
        EXPECT_EQ(b.moveTo, to);
    }
}

// ---- display, messages, defeat -------------------------------------------------------------

class BossDrawTest : public BossTest {
protected:
    // The draw tests also need the image table and fonts; a font that fails to load stops the test
    // before any drawing.
    void SetUp() override {
        BossTest::SetUp();
        ResetImageTable();
        LoadImages();
        ResetFontHandles();
        ChooseFontFace();
        ASSERT_TRUE(CreateFonts());
    }
    // Reads the digits drawn from one digit set on one row of the screen, as a string.
    std::string DigitsAt(Cell set, int y) const { return DrawnDigits(*hk, set, y); }
    // Keeps only the recorded calls of one operation, in the order they were drawn.
    std::vector<DrawCall> Calls(const std::string& op) const {
        std::vector<DrawCall> out;
        for (const DrawCall& c : hk->calls)
            if (c.op == op) out.push_back(c);
        return out;
    }
    int CountOf(int32_t img) const {
        return static_cast<int>(std::count_if(hk->calls.begin(), hk->calls.end(),
                                              [&](const DrawCall& c) { return c.img == img; }));
    }
};

TEST_F(BossDrawTest, HitPointBarFillsAndHighlights) {
    TestBoss& b = NewBoss();
    b.attackRunning = 1;
    b.attack.maxHp = 1000;
    b.attack.timeLimit = 3000;
    struct Case {
        int32_t frame, hp;
        int right;   // bar end, -1 for no HUD
    };
    // The fill's right end is 20 + 350 x hp / maxHp x min(frame, 75) / 75. Frame 30 at full hp
    // gives 20 + 140 = 160, and frame 75 at half hp gives 195. An hp above maxHp draws no bar at
    // all.
    for (const Case& c : {Case{75, 500, 195}, Case{30, 1000, 160}, Case{0, 1000, 20}, Case{200, 1020, -1}}) {
        SCOPED_TRACE(c.frame);
        b.attackFrame = c.frame;
        b.hp = c.hp;
        hk->ClearCalls();
        b.DrawHud();
        const std::vector<DrawCall> rects = Calls("DrawRectangle");
        if (c.right < 0) {
            EXPECT_TRUE(rects.empty());
            continue;
        }
        ASSERT_EQ(rects.size(), 4u);
        EXPECT_EQ(rects[0].x2, 370);
        EXPECT_EQ(rects[1].x2, c.right);
        EXPECT_EQ(rects[2].strength, 127);
        EXPECT_EQ(rects[2].y, 18);
        EXPECT_EQ(rects[3].strength, 63);
        EXPECT_EQ(rects[3].y, 19);
        EXPECT_EQ(rects[3].x2, c.right);
    }
    // Seconds left: 99 at most, 0 in the last 59 frames.
    for (auto [frame, shown] : {std::pair{-4000, "99"}, {2941, "00"}, {2400, "10"}}) {
        b.attackFrame = frame;
        b.hp = 0;
        hk->ClearCalls();
        b.DrawHud();
        EXPECT_EQ(DigitsAt(Cell::Digits20, 15), shown) << frame;
    }
}

TEST_F(BossDrawTest, SpellNameFadesInWithItsHistory) {
    // Slot 0 x 6 + 0 holds the name of spell 0 at difficulty 0.
    std::strcpy(g_spellNames.names[0 * 6 + 0], "Test Sign");
    g_gameState.difficulty = 0;
    TestBoss& b = NewBoss();
    b.attack.spellId = 0;
    const int i = SpellIndex();
    g_spellResults.gameCaptures[i] = 2;
    g_spellResults.gameAttempts[i] = 5;
    struct Case {
        uint16_t mode;
        uint16_t character;
        bool running;
        int32_t frame;
        int strength;
        bool history;
        int attemptsDigit;
    };
    // During the declaration the name is at half strength at frame 60 and full by 500, and the
    // shown attempts include the coming one (5 becomes 6). Demo play and an out-of-range character
    // show no history.
    const Case cases[] = {
        {GameMode::StagePractice, 0, false, 60, 127, true, 6},   // the declaration counts ahead
        {GameMode::StagePractice, 0, false, 500, 255, true, 6},
        {GameMode::ReplayPlayback, 0, true, 500, 255, true, 5},
        {GameMode::DemoPlay, 0, true, 500, 255, false, 0},
        {GameMode::Story, 7, true, 500, 255, false, 0},          // out-of-range character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.frame);
        g_gameState.mode = c.mode;
        g_gameState.character = c.character;
        b.attackRunning = c.running ? 1 : 0;
        b.attackFrame = c.frame;
        b.hp = 0;
        b.attack.maxHp = 1;
        hk->ClearCalls();
        b.DrawHud();
        const std::vector<DrawCall> texts = Calls("DrawText");
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].text, "Test Sign");
        EXPECT_EQ(texts[0].strength, c.running ? 255 : c.strength);
        // The name is drawn twice; the second draw sits 2 px to the left of the first.
        EXPECT_EQ(texts[1].x, texts[0].x - 2);
        EXPECT_EQ(CountOf(ImageTable.At(Cell::SpellHistorySlash)), c.history ? 1 : 0);
        if (c.history) {
            EXPECT_EQ(DigitsAt(Cell::Digits14, 68), std::string("2") + static_cast<char>('0' + c.attemptsDigit));
        }
    }
}

TEST_F(BossDrawTest, ChainNumberAndMeter) {
    TestBoss& b = NewBoss();
    b.chainLevel = 3;
    const int32_t label = ImageTable.At(Cell::ChainLabel);
    struct Case {
        bool running;
        int32_t timer;
        int x, y, x2;   // the label's stretch
        int strength;
    };
    // The label's rectangle depends on the chain timer. Its strength is checked only when the
    // attack is not running and the timer is above -20.
    const Case cases[] = {{true, 20, 240, 170, 360, 255}, {true, 10, 240, 190, 300, 255},
                          {false, -30, 240, 190, 300, 75}, {false, -10, 160, 190, 190, 135}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        b.attackRunning = c.running ? 1 : 0;
        b.chainTimer = c.timer;
        hk->ClearCalls();
        b.DrawGauge();
        auto it = std::find_if(hk->calls.begin(), hk->calls.end(), [&](const DrawCall& d) { return d.img == label; });
        ASSERT_NE(it, hk->calls.end());
        EXPECT_EQ(it->x, c.x);
        EXPECT_EQ(it->y, c.y);
        EXPECT_EQ(it->x2, c.x2);
        if (!c.running && c.timer > -20) {
            EXPECT_EQ(it->strength, c.strength);
        }
    }
    // The meter during a spell: full and blinking above the top.
    b.attackRunning = 1;
    b.chainTimer = 0;
    b.attack.spellId = 0;
    // 5000 reaches x 450 and 12000 reaches the full 550. Below the top the bar is yellow; above
    // it, the colour switches by age.
    for (auto [meter, age, right, colour] : {std::tuple{5000, 0, 450, MakeDisplayColor(255, 255, 0)},
                                             {12000, 0, 550, MakeDisplayColor(255, 96, 96)},
                                             {12000, 30, 550, MakeDisplayColor(255, 255, 191)}}) {
        b.gaugeMeter = meter;
        b.age = age;
        hk->ClearCalls();
        b.DrawGauge();
        const std::vector<DrawCall> rects = Calls("DrawRectangle");
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_EQ(rects[0].x2, right);
        EXPECT_EQ(rects[0].colour, colour);
    }
}

TEST_F(BossDrawTest, CaptionsLiveTheirTimeAndDraw) {
    struct Case {
        int32_t kind;
        int32_t life;
    };
    // The number of updates each kind lives. Kind 6 ends on its first update.
    for (const Case& c : {Case{7, 80}, Case{12, 120}, Case{13, 120}, Case{110, 300}, Case{120, 240}, Case{3, 180}, Case{6, 0}}) {
        Information info(c.kind, 0);
        int updates = 0;
        while (info.Update()) ++updates;
        EXPECT_EQ(updates, c.life) << c.kind;
    }
    // Nine captions at most.
    for (int i = 0; i < 12; ++i) SpawnInformation(12, 0);
    EXPECT_EQ(stage->informationList.Count(), 9);

    // A result word and its bonus fade in by 20 a frame.
    Information result(7, 12345);
    for (int i = 0; i < 3; ++i) result.Update();
    hk->ClearCalls();
    result.Draw();
    ASSERT_FALSE(hk->calls.empty());
    EXPECT_EQ(hk->calls[0].img, ImageTable.At(Cell::AttackResultWords, 0));
    EXPECT_EQ(hk->calls[0].x, 90);
    // Three updates at 20 a frame give strength 60. Of the digits of 12345, the 5 appears once.
    EXPECT_EQ(hk->calls[0].strength, 60);
    EXPECT_EQ(CountOf(ImageTable.At(Cell::Digits20, 5)), 1);

    // Timed-only kinds draw nothing.
    Information quiet(12, 0);
    quiet.Update();
    hk->ClearCalls();
    quiet.Draw();
    EXPECT_TRUE(Calls("DrawImage").empty());

    // Music titles: line 120 + value, a subtitle below for the later pairs.
    std::strcpy(StringTable.line[126], "Title");
    std::strcpy(StringTable.line[127], "Subtitle");
    Information music(110, 6);
    for (int i = 0; i < 30; ++i) music.Update();
    hk->ClearCalls();
    music.Draw();
    const std::vector<DrawCall> texts = Calls("DrawText");
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[1].text, "Title");
    EXPECT_EQ(texts[3].text, "Subtitle");
    EXPECT_EQ(texts[1].strength, 255);
    EXPECT_EQ(texts[0].x, texts[1].x + 2);

    // Shot skips a character introduction to its fade-out.
    Information intro(120, 0);
    intro.Update();
    // Shot on the second update moves the age of a 240-frame introduction to 200.
    stage->input.pressed = InputBit::Shot;
    intro.Update();
    EXPECT_EQ(intro.age, 200);
}

TEST_F(BossTest, CaptionsThatMakeParticles) {
    struct Case {
        int32_t kind, value;
        int particles;            // after the whole life
        float firstX, firstY;     // where the first one is made
        int32_t firstValue;
    };
    // Kind 91 makes 3, 2 or 3 particles for values 0, 3 and 9, and its first particle carries 0, 5
    // and 0. Kind 92 always makes ten, the first carrying 0 or 10.
    const Case cases[] = {
        {91, 0, 3, 330, 80, 0},   {91, 3, 2, 330, 80, 5},  {91, 9, 3, 330, 80, 0},
        {92, 0, 10, 260, 120, 0}, {92, 1, 10, 260, 120, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.value);
        stage->particleList.Clear();
        Information info(c.kind, c.value);
        while (info.Update()) {
        }
        EXPECT_EQ(stage->particleList.Count(), c.particles);
        const Particle* first = stage->particleList.First();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->x, c.firstX);
        EXPECT_EQ(first->y, c.firstY);
        EXPECT_EQ(first->value, c.firstValue);
    }
    // Kind 92's later letters move to the second column: value 0 after five.
    stage->particleList.Clear();
    Information column(92, 0);
    while (column.Update()) {
    }
    std::vector<std::pair<float, float>> at;
    stage->particleList.ForEach([&](const Particle& p) { at.push_back({p.x, p.y}); });
    ASSERT_EQ(at.size(), 10u);
    EXPECT_EQ(at[4], (std::pair{260.0f, 336.0f}));
    EXPECT_EQ(at[5], (std::pair{200.0f, 210.0f}));
    // The falling-particle caption draws for every 100 its sweep gathers.
    stage->particleList.Clear();
    const uint64_t drawn = RandomWordsDrawn();
    Information falling(90, 0);
    while (falling.Update()) {
    }
    // The falling caption draws three random words for each particle it makes, so the word count
    // follows the particle count.
    const int made = stage->particleList.Count();
    EXPECT_GT(made, 10);
    EXPECT_EQ(RandomWordsDrawn() - drawn, static_cast<uint64_t>(3 * made));
}

TEST_F(BossDrawTest, BannersDrawByKind) {
    struct Case {
        int32_t kind, value, age;
        int images;   // DrawImage* calls, -1 for none at all
    };
    // Kind 20 draws nothing with value 16 and one rectangle with value 3.
    GlobalInfo box(20, 16);
    hk->ClearCalls();
    box.Draw();
    EXPECT_TRUE(hk->calls.empty());
    GlobalInfo shown(20, 3);
    hk->ClearCalls();
    shown.Draw();
    EXPECT_EQ(Calls("DrawRectangle").size(), 1u);
    // A result banner shows its bonus, fading in over its first frames.
    GlobalInfo banner(1, 180000);
    banner.age = 10;
    hk->ClearCalls();
    banner.Draw();
    EXPECT_EQ(CountOf(ImageTable.At(Cell::TilesWellDone, 0)), 1);
    EXPECT_EQ(CountOf(ImageTable.At(Cell::CaptionCaptured)), 1);
    // At age 10 the capture banner draws its tile, its caption and the 8 of 180000.
    EXPECT_EQ(CountOf(ImageTable.At(Cell::Digits40, 8)), 1);
    // The warning mark blinks: shown for 23 frames of every 46.
    for (auto [age, drawn] : {std::pair{22, 1}, {23, 0}, {46, 1}}) {
        GlobalInfo mark(21, 0);
        mark.age = age;
        hk->ClearCalls();
        mark.Draw();
        EXPECT_EQ(CountOf(ImageTable.At(Cell::WarningMark)), drawn) << age;
    }
}

// The field is a 440 x 560 render target. The veil and the ripple are drawn onto it, and the
// ripple needs its mesh turned on.
TEST_F(BossDrawTest, SpellBackgroundVeilAndRipple) {
    stage->fieldScreen = hk->CreateRenderTargetImage(440, 560, 0);
    ASSERT_TRUE(InitRipple());
    ASSERT_TRUE(RippleMeshes[0].enabled);
    TestBoss& b = NewBoss();
    struct Case {
        int32_t phase, phaseFrame, strength;
    };
    // Phase 3 fades the veil in: frame 97 gives 97 x 255 / 195 = 126 after truncation, and frame
    // 195 gives 255. Phase 4 draws at full strength, and phase 1 draws nothing.
    for (const Case& c : {Case{3, 0, 0}, Case{3, 97, 126}, Case{3, 195, 255}, Case{3, 400, 255}, Case{4, 0, 255},
                          Case{1, 50, 0}}) {
        SCOPED_TRACE(testing::Message() << c.phase << " " << c.phaseFrame);
        b.phase = c.phase;
        b.phaseFrame = c.phaseFrame;
        hk->SelectRenderTarget(stage->fieldScreen);
        hk->ClearCalls();
        b.DrawSpellBackground();
        if (c.strength == 0) {
            EXPECT_TRUE(hk->calls.empty());
            continue;
        }
        const std::vector<DrawCall> rects = Calls("DrawRectangle");
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_EQ(rects[0].strength, c.strength);
        // The ripple is added straight onto the field at the veil's strength.
        std::vector<std::string> ops;
        for (const DrawCall& d : hk->calls) ops.push_back(d.op);
        EXPECT_EQ(ops, (std::vector<std::string>{"DrawRectangle", "DrawVertexArray3D"}));
        const DrawCall& ripple = hk->calls.back();
        EXPECT_EQ(ripple.target, stage->fieldScreen);
        EXPECT_EQ(ripple.blend, kBlendAdd);
        EXPECT_EQ(ripple.strength, c.strength);
    }
    // Without its picture the ripple is off: the veil alone.
    RippleMeshes[0].enabled = 0;
    b.phase = 4;
    hk->ClearCalls();
    b.DrawSpellBackground();
    ASSERT_EQ(hk->calls.size(), 1u);
    EXPECT_EQ(hk->calls[0].op, "DrawRectangle");
    FreeRipple();
}

TEST_F(BossDrawTest, HomingTrailsHeadsAndFlash) {
    struct Case {
        int32_t kind, frames, hitIndex;
        size_t circles;    // trail circles (and the grey head of kinds 1, 6)
        int heads;         // head pictures
        bool flash;
    };
    // Head at 100: kind 0 draws every second point from 30 back to 2, which is 15 circles. Kind 1
    // draws 29 trail points and a grey head. Kinds 2 and 4 draw 29 circles and a head picture. A
    // hit at 95 cuts the trail to 26 circles and removes the head. Only kind 5 at frame 5 draws
    // the launch flash.
    const Case cases[] = {
        {0, 20, -1, 15, 0, false},   // every second point from 30 to 2
        {5, 5, -1, 15, 0, true},
        {1, 20, -1, 30, 0, false},   // 29 trail points and the grey head
        {2, 20, -1, 29, 1, false},
        {4, 20, -1, 29, 1, false},
        {2, 20, 95, 26, 0, false},   // after a hit nothing past the hit point
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        HomingAttack h(0, 0, 100, 100, c.kind, 1, false);
        for (int i = 0; i < 200; ++i) h.SamplePath(i);
        h.headIndex = 100;
        h.frames = c.frames;
        h.hitIndex = c.hitIndex;
        hk->ClearCalls();
        h.Draw();
        const std::vector<DrawCall> circles = Calls("DrawCircleShape");
        EXPECT_EQ(circles.size(), c.circles);
        // The head picture alternates every two frames and the flash picture every frame.
        EXPECT_EQ(CountOf(ImageTable.At(Cell::HomingHead, (c.frames / 2) % 2)), c.heads);
        EXPECT_EQ(CountOf(ImageTable.At(Cell::LaunchFlash, c.frames % 2)), c.flash ? 1 : 0);
        for (const DrawCall& d : circles) EXPECT_EQ(d.blend, kBlendAdd);
    }
    // The colour of the farthest point of polarity A: (53 - 39, 26 - 21, 0).
    HomingAttack a(0, 0, 100, 100, 1, 1, false);
    for (int i = 0; i < 200; ++i) a.SamplePath(i);
    a.headIndex = 100;
    a.frames = 20;
    hk->ClearCalls();
    a.Draw();
    EXPECT_EQ(Calls("DrawCircleShape")[0].colour, MakeDisplayColor(14, 5, 0));
    // The first circle is the point 30 behind the head, drawn with an x offset of 10.
    EXPECT_EQ(Calls("DrawCircleShape")[0].x, vmath::TruncToInt(a.pathX[70]) + 10);
}

TEST_F(BossDrawTest, DefeatEffectDrawsAndDebris) {
    struct Case {
        int freeSlots;   // particle slots left, -1 for plenty
        uint64_t draws;
        int bursts, debris;
    };
    // With free slots the 101 frames draw 18 random words and make 6 bursts and 6 pieces of
    // debris. With a full pool they draw only 12 words and no particles are added.
    for (const Case& c : {Case{-1, 18, 6, 6}, Case{0, 12, 0, 0}}) {
        SCOPED_TRACE(c.freeSlots);
        stage->particleList.Clear();
        if (c.freeSlots >= 0) FillPool(stage->particleList, c.freeSlots, ParticleKind::kShotHit, 0.0f, 0.0f);
        TestBoss& b = NewBoss();
        const uint64_t drawn = RandomWordsDrawn();
        for (int f = 0; f <= 100; ++f) {
            b.phaseFrame = f;
            b.DefeatEffect();
        }
        EXPECT_EQ(RandomWordsDrawn() - drawn, c.draws);
        int bursts = 0, debris = 0;
        stage->particleList.ForEach([&](const Particle& p) {
            bursts += p.kind == ParticleKind::kDeathExplosion;
            debris += p.kind == ParticleKind::kBossSmoke || p.kind == ParticleKind::kBossShock;
        });
        EXPECT_EQ(bursts, c.bursts);
        EXPECT_EQ(debris, c.debris);
    }
}

// ---- a whole stage -----------------------------------------------------------------------------

TEST_F(BossTest, AStageEventBringsTheTestBossWhoFightsToTheEnd) {
    TestBossStandIn standIn;
    // The boss comes from a stage event, as in a real stage, with TestBossStandIn supplying the
    // boss for id 1.
    StageEvent e{};
    e.kind = StageEventKind::Boss;
    e.id = 1;
    e.Execute();
    ASSERT_NE(Boss(), nullptr);
    // Shoot from under the boss until it has gone.
    int frames = 0;
    bool sawSpell = false;
    // Each frame the ship sits under the boss and holds Shot, for at most 6000 frames. The test
    // must see a spell and end with the boss gone, bossPresent cleared and some score earned.
    while (Boss() && frames < 6000) {
        ship->x = Boss()->x;
        stage->input.buttons = InputBit::Shot;
        stage->UpdatePlay();
        sawSpell = sawSpell || (Boss() && Boss()->phaseKind == PhaseKinds::Spell);
        ++frames;
    }
    EXPECT_EQ(Boss(), nullptr);
    EXPECT_TRUE(sawSpell);
    EXPECT_GT(g_gameState.scoreLow, 0);
    EXPECT_EQ(stage->bossPresent, 0);
}

}  // namespace
