/*
 * Runs Sprelle's fight through an 18-entry phase table: an entrance, two normal attacks with a
 * move to the centre and talk between them, four spells each behind its own declaration, and a
 * closing talk. The phase hooks switch on named phase constants: InitPhase sets up moves, barriers
 * and timers when a phase begins, PhaseExtras runs each frame's movement and music, UpdatePattern
 * fires, and IsPhaseOver ends only the two timed phases. Attack records are computed from
 * per-attack rows and the difficulty passed in, and spell practice jumps straight to a spell's
 * declaration. The sweep attacks shoot in step with the current decelerating move or with a
 * 240-frame cycle, and the spell background can darken everything outside a window around the
 * ship.
 */
#include "enemies/boss_sprelle1.h"

#include "framework/game_state.h"
#include "framework/image_table.h"
#include "framework/random.h"
#include "framework/resources.h"
#include "framework/vmath.h"
#include "platform/kit.h"
#include "stage/bullets/attack.h"
#include "stage/effects/barrier.h"
#include "stage/effects/messages.h"
#include "stage/field.h"
#include "stage/player/ship.h"

using vmath::Add;
using vmath::Div;
using vmath::Mul;
using vmath::Sub;
using G = BulletFamily;

namespace {

using PK = int32_t;
// The constructor sets phaseCount to 18 to match these entries; the named phase constants used
// below index this table.
constexpr PK kPhases[] = {
    PhaseKinds::Entrance,     PhaseKinds::Attack, PhaseKinds::Free,         PhaseKinds::Talk,
    PhaseKinds::SpellDeclare, PhaseKinds::Spell,  PhaseKinds::AttackIntro,  PhaseKinds::Attack,
    PhaseKinds::SpellDeclare, PhaseKinds::Spell,  PhaseKinds::Pause,        PhaseKinds::SpellDeclare,
    PhaseKinds::Spell,        PhaseKinds::Pause,  PhaseKinds::SpellDeclare, PhaseKinds::Spell,
    PhaseKinds::Free,         PhaseKinds::Talk,
};

// Her cut-in picture (the caption of kind 5 with this value).
constexpr int32_t kCutIn = 4;
// The music: the stage theme and hers.
constexpr int32_t kStageTheme = 3;
constexpr int32_t kBossTheme = 4;

// The attacks: hit points are trunc((base + perDifficulty x d) x factor).
struct AttackRow {
    // hpPerDifficulty is multiplied by the difficulty passed to AttackRecord.
    int32_t spellId, timeLimit, hpBase, hpPerDifficulty;
    double hpFactor;
    int32_t bonus;
    uint16_t dropClass;
    int32_t damageCap;
    // Copied into the record as gaugeFactor.
    double gaugeFactor;
};
// Rows are attack numbers: rows 0 and 2 are the normal attacks and rows 1, 3, 4 and 5 are spells 5
// to 8. Row 1 on difficulty 2 gives trunc(12900 x 1.66), about 21414 hit points.
constexpr AttackRow kAttacks[] = {
    {-1, 2100, 4000, 500, 1.627, 150000, 3, 40000, 1.0},
    {5, 3300, 10500, 1200, 1.66, 600000, 3, 60000, 1.0},
    {-1, 1500, 3000, 400, 1.693, 100000, 3, 30000, 1.0},
    {6, 4200, 21000, 1200, 1.726, 800000, 3, 80000, 1.0},
    {7, 3600, 15000, 900, 1.759, 800000, 3, 80000, 1.2},
    {8, 3600, 17500, 2000, 1.792, 1500000, 0, 120000, 0.8},
};
// Any attack past the table: the second normal attack's record without its factor.
constexpr AttackRow kLaterAttack = {-1, 1500, 3000, 400, 1.0, 100000, 3, 30000, 1.0};
// Attack 3's volley factor is 0.5 up to difficulty 2, then grows by 0.2 a step, reaching 1.1 at 5;
// every other attack uses 1.0.
constexpr int32_t kAttackVolleyRamp = 3;   // the attack whose volley factor grows with d

// The normal attacks' moves by difficulty: frames of a move and of a wait.
struct MoveRow {
    int32_t moveFrames, waitFrames;
};
// Row 0: each 120-frame move is followed by a 60-frame wait.
constexpr MoveRow kMoves[6] = {{120, 60}, {110, 45}, {100, 30}, {90, 18}, {80, 5}, {100, 3}};

// Attack 0 by Boss.difficulty: sweep frames, bullets a frame, the sweep's start and
// end (turns of 3.14159), start speed (base, per bullet), end speed, bullets a step.
struct SweepRow {
    int32_t frames;
    float rate, from, to, speed, speedStep, endSpeed;
    int32_t count;
};
// Row 0: trunc(1.6 x 80) = 128 steps sweep from -0.2 pi to 4.2 pi over 80 frames, each step firing
// 2 bullets at 0.5 and 1.0.
constexpr SweepRow kSweepRows[6] = {
    {80, 1.6f, -0.2f, 4.2f, 0.5f, 0.5f, 3.2f, 2},   {70, 2.2f, -0.2f, 4.2f, 0.5f, 0.45f, 4.0f, 3},
    {60, 2.8f, -0.4f, 4.2f, 0.5f, 0.35f, 4.3f, 4},  {50, 3.3f, -0.4f, 4.4f, 0.5f, 0.4f, 4.6f, 4},
    {40, 4.0f, -0.4f, 4.35f, 0.5f, 0.38f, 5.3f, 5}, {70, 3.2f, -0.4f, 6.5f, 0.55f, 0.42f, 5.2f, 5},
};

// Attack 2 by Boss.difficulty: bullets a frame, the arms' reach (turns of 3.14159),
// start speed (base, per bullet), end speed and bullets a step.
struct DoubleSweepRow {
    float rate, reach, speed, speedStep, endSpeed;
    int32_t count;
};
// Row 0: trunc(0.2 x 120) = 24 steps per arm, each turning 4.2 pi / 24 and firing 4 bullets.
constexpr DoubleSweepRow kDoubleSweepRows[6] = {
    {0.2f, 4.2f, 0.5f, 0.5f, 3.2f, 4},   {0.4f, 4.2f, 0.5f, 0.45f, 4.0f, 4},  {0.5f, 4.2f, 0.5f, 0.32f, 4.3f, 5},
    {0.6f, 4.4f, 0.5f, 0.34f, 4.6f, 5},  {0.7f, 4.35f, 0.5f, 0.3f, 5.4f, 6}, {0.7f, 6.5f, 0.55f, 0.32f, 5.2f, 6},
};
// The double sweep fires during cycle frames 0 to 120 and is silent for the rest of each 240-frame
// cycle.
constexpr int32_t kDoubleSweepPeriod = 240;
constexpr int32_t kDoubleSweepFrames = 120;

// A bullet of the sweeps: it slows to rest by its frame 120, then speeds up along the
// same angle by `gain` a frame over 30 frames.
void SweepBullet(float x, float y, float angle, float startSpeed, float gain, BulletGraphic graphic,
                 int32_t valueClass) {
    EShotParam p{.x = x, .y = y, .graphic = graphic, .valueClass = valueClass};
    p.SetMove(MoveBurstThenAccelerate(angle, startSpeed, gain, 120, 30));
    SpawnEShot(p);
}

// Clamps to the six table rows: -3 reads row 0 and 7 reads row 5.
int32_t DifficultyRow(int32_t d) { return d < 0 ? 0 : d > 5 ? 5 : d; }

// The darker sweep bullets are worth less on the hardest difficulties.
int32_t DarkValueClass() { return g_gameState.difficulty < 4 ? 1 : 0; }

}  // namespace

// ---- the boss ----------------------------------------------------------------------------

Boss_Sprelle1::Boss_Sprelle1(int32_t practiceSpell) : Boss(practiceSpell, 4) {
    // Matches the 18 entries of kPhases.
    phaseCount = 18;
    attacksLeft = 2;
    phaseKind = PhaseKinds::Entrance;
    // Each phase start resets the darkness the same way, so it never carries over into the next
    // phase.
    auxFloat = kNoDarkness;
    if (g_gameState.mode == GameMode::SpellPractice) {
        x = 280;
        y = -100;
        // In practice the boss comes in from 280 and drops to the centre over 120 frames.
        MoveTo(120, 210, 120);
    } else {
        // The entrance move starts in phase 0.
        x = 240;
        y = -100;
    }
}

std::span<const int32_t> Boss_Sprelle1::PhaseTable() const { return kPhases; }

bool Boss_Sprelle1::AttackRecord(int32_t n, int32_t d, BossAttackParams& out) const {
    // Negative attack numbers have no record; any number past row 5 falls back to kLaterAttack, so
    // every other call succeeds.
    if (n < 0) return false;
    constexpr int32_t kRows = static_cast<int32_t>(sizeof kAttacks / sizeof kAttacks[0]);
    const AttackRow& r = n < kRows ? kAttacks[n] : kLaterAttack;
    BossAttackParams a;
    a.spellId = r.spellId;
    a.timeLimit = r.timeLimit;
    a.maxHp = vmath::TruncToInt(Mul(r.hpBase + r.hpPerDifficulty * d, r.hpFactor));
    a.bonus = r.bonus;
    a.immune = 0;
    a.dropClass = r.dropClass;
    a.damageCap = r.damageCap;
    // With d = 5 this is 0.5 + 0.2 x 3 = 1.1.
    a.volleyFactor = n == kAttackVolleyRamp ? Add(0.5, Mul(0.2, d > 2 ? d - 2 : 0)) : 1.0f;
    a.gaugeFactor = vmath::F(r.gaugeFactor);
    out = a;
    return true;
}

// Maps a spell attack to its declaration phase; the normal attacks 0 and 2, and anything else, are
// ignored.
void Boss_Sprelle1::JumpToAttack(int32_t n) {
    int32_t declare;
    switch (n) {
    case 1: declare = kDeclareSpell5; break;
    case 3: declare = kDeclareSpell6; break;
    case 4: declare = kDeclareSpell7; break;
    case 5: declare = kDeclareSpell8; break;
    default: return;
    }
    // The last argument is true only for the first spell.
    JumpToPhase(n, declare, n == 1);
}

void Boss_Sprelle1::StartPractice(int32_t spell) {
    // Spells 1 to 4 map to attacks 1, 3, 4 and 5; spell 0 and anything out of range do nothing.
    static constexpr int32_t kAttackOfSpell[5] = {0, 1, 3, 4, 5};
    if (spell >= 1 && spell <= 4) JumpToAttack(kAttackOfSpell[spell]);
}

void Boss_Sprelle1::InitPhase() {
    auxFloat = kNoDarkness;
    // The global difficulty, not the Boss member read by the patterns.
    const int32_t d = g_gameState.difficulty;
    switch (phase) {
    case kToCentre: MoveTo(120, 210, 120); break;
    case kDeclareSpell5:
        SpawnInformation(5, kCutIn);
        MoveTo(240, 210, 120);
        break;
    case kSpell5:
        barrier = MakeBarrier(*this, 2, 32);
        sideFlag = 0;
        break;
    case kIntroDoubleSweep: MoveTo(90, 210, 120); break;
    case kDoubleSweep:
        // On difficulty 0 this is (50, 50, 90, 240, 30) and on 5 it is (50, 50, 70, 160, 10).
        SetAttackCycle(50, 50, 90 - 4 * d, (15 - d) * 16, 30 - 4 * d);
        sideFlag = 0;
        break;
    case kDeclareSpell6:
    case kDeclareSpell7:
        SpawnInformation(5, kCutIn);
        MoveTo(120, 211, 120);
        break;
    case kRestBeforeSpell7:
    case kRestBeforeSpell8: MoveTo(120, 211, 120); break;
    case kSpell7:
        // -1 marks both ring timers as not started for the new spell.
        ringTimer = -1;
        aimedRingTimer = -1;
        break;
    case kDeclareSpell8: SpawnInformation(5, kCutIn); break;
    default: break;
    }
}

// Only the move to the centre (after 120 frames) and the defeat (after 240 frames, running its
// effect every frame until then) end here; every other phase reports false.
bool Boss_Sprelle1::IsPhaseOver() {
    bool over = false;
    if (phase == kToCentre) {
        over = phaseFrame > 120;
    } else if (phase == kDefeat) {
        DefeatEffect();
        over = phaseFrame > 240;
    }
    if (!over) return false;
    // The talk that follows finds its dialogue started.
    vx = 0;
    vy = 0;
    Field().SetTalkState(1);
    return true;
}

void Boss_Sprelle1::PhaseExtras() {
    switch (phase) {
    case kEntrance:
        if (phaseFrame == 1) {
            x = 240;
            y = -100;
            // On frame 1 of the entrance the boss is put 100 pixels above the field and descends
            // to (120, 120) over 90 frames.
            MoveTo(90, 120, 120);
        }
        break;
    case kSweeps:
    case kDoubleSweep: MoveNonSpell(); break;
    case kDeclareSpell5:
        // Her theme comes in as full as the settings allow when it already plays.
        if (phaseFrame == 60) SetBgmVolume(255, kBossTheme);
        // Runs on every frame of the declaration, not only on frame 60.
        FadeMusicInto(kStageTheme, kBossTheme);
        break;
    case kSpell5: MoveAttack1(); break;
    case kSpell6:
    // Both spells walk the shared waypoint track.
    case kSpell8: MoveAttackWaypoints(); break;
    default: break;
    }
}

void Boss_Sprelle1::UpdatePattern() {
    switch (phase) {
    case kSweeps: Pattern0(); break;
    case kSpell5: Pattern1(); break;
    case kDoubleSweep: Pattern2(); break;
    case kSpell6:
        // Spell 6 runs two patterns on each frame, Pattern3 first.
        Pattern3();
        Spell6Ring();
        break;
    case kSpell7: Pattern4(); break;
    case kSpell8: Pattern5(); break;
    default: break;
    }
}

// ---- moves -----------------------------------------------------------------------------------

void Boss_Sprelle1::MoveNonSpell() {
    // Acts only between moves; a move (sideToggle 1) and a wait (sideToggle 0) alternate.
    if (moving) return;
    const MoveRow& t = kMoves[GetDifficultyIndex()];
    if (sideToggle) {
        // Out to one side of the centre line, alternately right and left.
        const float ry = RandomSigned();
        const float rx = RandomSigned();
        const float s = sideFlag == 0 ? 1.0f : -1.0f;
        // The target is 80 pixels either side of x 210 plus up to 20 more at random, at y 120 with
        // up to 29 either way; rx of 0 gives 290 or 130.
        MoveTo(t.moveFrames, Add(210.0, Mul(s, Add(80.0, Mul(20.0, rx)))), Add(120.0, Mul(29.0, ry)));
        // Flipped once the move starts, which Pattern0 relies on.
        sideFlag = sideFlag ? 0 : 1;
    } else {
        // moveTo is still 1 from MoveTo, so this snaps the boss onto the target it just reached
        // and holds it there.
        MoveToWaypoint(t.waitFrames, moveTo, 2);
    }
    sideToggle = sideToggle ? 0 : 1;
}

// ---- attack 0: sweeping fans -----------------------------------------------------------------

void Boss_Sprelle1::Pattern0() {
    // Fires only during the decelerating moves, step by step as moveFrame advances.
    if (moveMode != 1) return;
    const SweepRow& r = kSweepRows[DifficultyRow(difficulty)];
    const int32_t t = moveFrame;
    // With t = moveFrame, steps trunc(rate x t) up to trunc(rate x (t + 1)) are fired: with rate
    // 1.6, frame 0 fires step 0 and frame 1 fires steps 1 and 2.
    if (t > r.frames) return;
    const int32_t total = vmath::TruncToInt(Mul(r.rate, r.frames));
    const int32_t from = vmath::TruncToInt(Mul(r.rate, t));
    const int32_t to = vmath::TruncToInt(Mul(r.rate, t + 1));
    // The side flag has already flipped for the running move.
    const float s = sideFlag == 0 ? 1.0f : -1.0f;
    const float span = Sub(r.to, r.from);
    for (int32_t k = from; k < to; ++k) {
        const float share = Add(r.from, Div(Mul(span, k), total));
        // Step k lies from + span x k / total of the way, in multiples of pi, turned the other way
        // on the left-hand side.
        const float angle = Add(baseAngle, Mul(s, Mul(vmath::kPi, share)));
        BulletGraphic graphic;
        // Colours alternate by step, and the side flag swaps which pair uses the large and which
        // the medium bullet.
        if (k % 2 == 1) graphic = sideFlag == 0 ? PairB(G::kMedium) : PairB(G::kLarge);
        else graphic = sideFlag == 0 ? PairA(G::kLarge) : PairA(G::kMedium);
        // Large bullets are value class 7; medium ones take the difficulty-dependent class.
        const int32_t valueClass = graphic == PairA(G::kLarge) || graphic == PairB(G::kLarge) ? 7 : DarkValueClass();
        // The bullet picks up endSpeed over 30 frames: 3.2 gives about 0.107 a frame.
        const float gain = Div(r.endSpeed, 30.0);
        for (int32_t j = 0; j < r.count; ++j)
            SweepBullet(x, y, angle, Add(r.speed, Mul(r.speedStep, j)), gain, graphic, valueClass);
    }
}

// ---- attack 2: the double sweep --------------------------------------------------------------

void Boss_Sprelle1::Pattern2() {
    // c counts frames within the 240-frame cycle.
    const int32_t c = phaseFrame % kDoubleSweepPeriod;
    if (c > kDoubleSweepFrames) return;
    // The row is read before difficulty is refreshed below; every rate is below 1, so cycle frame
    // 0 fires nothing with it.
    const DoubleSweepRow& r = kDoubleSweepRows[DifficultyRow(difficulty)];
    const int32_t total = vmath::TruncToInt(Mul(r.rate, kDoubleSweepFrames));
    if (c == 0) {
        // Three eighths of a turn past the ship.
        baseAngle = Add(AimAtShip(x, y), 2.3561925);
        difficulty = g_gameState.difficulty;
        // Drawn for the sequence's sake; the attack does not use it.
        patternCounter = GetRandomUpTo(2 * g_gameState.difficulty + 3);
    }
    const int32_t from = vmath::TruncToInt(Mul(r.rate, c));
    const int32_t to = vmath::TruncToInt(Mul(r.rate, c + 1));
    for (int32_t s = -1; s <= 1; s += 2) {
        for (int32_t k = from; k < to; ++k) {
            // The left arm (s = -1) uses medium bullets and the right arm large ones, alternating
            // the pair member by step.
            const BulletGraphic graphic = PairMember(s < 0 ? G::kMedium : G::kLarge, k % 2 == 1);
            const int32_t valueClass = s < 0 ? DarkValueClass() : 7;
            // Step k of total covers k / total of reach x pi: row 0 turns 0.175 pi a step.
            const float sweep = Div(Mul(Mul(r.reach, vmath::kPi), k), total);
            // The right arm ends 2 pixels a frame faster than the left.
            const float gain = Div(Add(r.endSpeed, s), 30.0);
            for (int32_t j = 0; j < r.count; ++j) {
                // Each of the count bullets of a step sits 0.035 radians further out along its
                // arm.
                const float angle = Add(baseAngle, Mul(s, Add(sweep, Mul(0.035, j))));
                SweepBullet(x, y, angle, Add(r.speed, Mul(r.speedStep, j)), gain, graphic, valueClass);
            }
        }
    }
}

// ---- spell background --------------------------------------------------------------------------

void Boss_Sprelle1::DrawSpellBackground() const {
    // Draws nothing while the spell veil is off; the darkness goes over the ripples.
    if (SpellVeilStrength() <= 0) return;
    DrawRippleBackground();
    DrawDarkness();
}

// auxFloat holds the window's radius; the square window has sides 2.4 x radius, centred on the
// ship.
void Boss_Sprelle1::DrawDarkness() const {
    // Drawn once the window has started to shrink.
    if (!(auxFloat < kDarkFrom)) return;
    const MyShip* ship = Field().Ship();
    if (!ship) return;
    const float r = auxFloat;
    // The darkness deepens with attackFrame and is full from frame 255.
    const int32_t v = attackFrame < 0 ? 0 : attackFrame > 255 ? 255 : attackFrame;
    const int32_t left = vmath::TruncToInt(Sub(ship->x, Mul(1.2, r)));
    const int32_t top = vmath::TruncToInt(Sub(ship->y, Mul(1.2, r)));
    // A radius of 50 gives a 120-pixel square from 60 pixels up and left of the ship.
    const int32_t size = vmath::TruncToInt(Mul(Mul(2.0, 1.2), vmath::TruncToInt(r)));
    const int32_t right = left + size;
    const int32_t bottom = top + size;
    Kit& k = kit();
    const uint32_t white = MakeDisplayColor(255, 255, 255);
    k.SetBlendMode(kBlendSub, v);
    // White taken away round the window, on each side that has room.
    if (top > 0) k.DrawRectangle(0, 0, 440, top, white, 1);
    if (bottom < 560) k.DrawRectangle(0, bottom, 440, 560, white, 1);
    if (left > 0) k.DrawRectangle(0, top, left, bottom, white, 1);
    if (right < 440) k.DrawRectangle(right, top, 440, bottom, white, 1);
    k.DrawImageStretched(left, top, right, bottom, ImageTable.At(Cell::DarknessWindow), 0);
    k.SetBlendMode(kBlendNone, 255);
}

// ---- drawing -----------------------------------------------------------------------------------

int32_t Boss_Sprelle1::SpriteCell(bool& mirrored) const {
    // Returns row x 3 plus a frame that steps every 8 frames through 3 cells, or -1 to draw
    // nothing.
    mirrored = false;
    const int32_t pf = phaseFrame;
    if (phase == kClosingTalk || (phase == kDefeat && pf >= 90) || (phase == -2 && pf >= 61)) return -1;
    // Rows: 0 standing, 1 and 2 moving one way and the other, 3 casting, 4 declaring.
    auto walkRow = [&]() {
        // The decelerating move uses row 2, mirrored when heading right; a wait uses row 1 and
        // anything else row 0.
        if (moveMode == 1) {
            mirrored = vx > 0;
            return 2;
        }
        return moveMode == 2 ? 1 : 0;
    };
    int32_t row = 0;
    switch (phase) {
    case kEntrance: row = pf < 40 ? 3 : 1; break;
    case kSweeps:
    case kSpell5:
        // While waiting, the boss uses row 1 left of the centre line and row 0 otherwise; while
        // moving, row 1 heading left and row 2 otherwise.
        if (moveMode == 2) row = x < 210 ? 1 : 0;
        else row = vx < 0 ? 1 : 2;
        break;
    case kToCentre: row = 2; break;
    case kTalk: row = 0; break;
    case kDeclareSpell5:
    case kDeclareSpell8:
    case kSpell8: row = 4; break;
    case kIntroDoubleSweep:
    case kDeclareSpell6:
    case kRestBeforeSpell7:
    case kRestBeforeSpell8:
        row = 3;
        mirrored = vx > 0;
        break;
    case kDoubleSweep: {
        // Cycle steps 0 to 2 use row 2, 3 to 5 row 1, and any others row 0.
        const int32_t step = CycleStep();
        if (step >= 0 && step <= 2) {
            row = 2;
            mirrored = vx > 0;
        } else {
            row = step >= 3 && step <= 5 ? 1 : 0;
        }
        break;
    }
    case kSpell6: row = walkRow(); break;
    case kDeclareSpell7: row = 3; break;
    // Row 1 for the first 200 frames, row 3 until frame 360, then the move's row.
    case kSpell7: row = pf < 200 ? 1 : pf < 360 ? 3 : walkRow(); break;
    case kDefeat:
        row = 3;
        mirrored = true;
        break;
    default: break;
    }
    const int32_t shown = pf < 0 ? 0 : pf;
    // Row 3 at phase frame 20 gives 9 + (20 / 8) % 3 = 11.
    return row * 3 + (shown / 8) % 3;
}

void Boss_Sprelle1::DrawInLayer(int32_t) const {
    bool mirrored = false;
    const int32_t cell = SpriteCell(mirrored);
    if (cell < 0) return;
    const int32_t img = ImageTable.At(Cell::Sprelle, cell);
    const int32_t ix = vmath::TruncToInt(x);
    const int32_t iy = vmath::TruncToInt(y);
    // The mirrored image's corner is 50 pixels up and left of the position, one more than the
    // plain image's 49.
    if (mirrored) kit().DrawImageMirrored(ix - 50, iy - 50, img, 1);
    else kit().DrawImage(ix - 49, iy - 49, img, 1);
}
