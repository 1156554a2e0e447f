// Sprelle's four spells. A spell whose pattern is not here yet ends the moment it
// starts, and the fight goes on to her next phase.
#include <algorithm>

#include "enemies/boss_shots.h"
#include "enemies/boss_sprelle1.h"
#include "framework/game_state.h"
#include "framework/image_table.h"
#include "framework/random.h"
#include "framework/resources.h"
#include "framework/vmath.h"
#include "platform/kit.h"
#include "stage/effects/barrier.h"
#include "stage/stage_scene.h"

using vmath::Add;
using vmath::Div;
using vmath::Mul;
using vmath::Sub;

namespace {

// (R(100) - 50) / 50: one draw, -1 .. 1.
float R1() { return Div(static_cast<float>(GetRandomUpTo(100) - 50), 50.0); }

const MyShip* Ship() { return StagePointer ? StagePointer->Ship() : nullptr; }

// Spell 5 by difficulty: the volleys (arms, bullets an arm, period, frames of the
// 240 that fire, distance of the arms' origin, speed spread, turn a volley, speed
// and its loss along an arm, the arm's spread) and the birds (period, speeds, how
// often a special one).
struct Spell5Row {
    int32_t arms, perArm, period, firing;
    float reach, speedSpread, turn, speed, speedLoss, armSpread;
    int32_t birdPeriod, birdSpeeds, specialEvery;
};
constexpr Spell5Row kSpell5Rows[6] = {
    {4, 6, 18, 160, 12, 0.0f, 0.3f, 2.55f, -0.064f, 0.015f, 40, 2, 3},
    {4, 7, 15, 180, 16, 0.05f, 0.25f, 2.8f, -0.062f, 0.017f, 40, 2, 3},
    {4, 7, 12, 200, 22, 0.08f, 0.2f, 3.2f, -0.06f, 0.019f, 30, 3, 5},
    {3, 4, 18, 190, 30, 0.08f, 0.45f, 3.3f, -0.05f, 0.012f, 32, 3, 5},
    {3, 5, 16, 210, 35, 0.1f, 0.6f, 3.45f, -0.05f, 0.012f, 38, 4, 5},
    {3, 5, 15, 240, 40, 0.12f, 0.75f, 3.6f, -0.05f, 0.013f, 40, 4, 5},
};

// A bird's fire by difficulty: shots a round, round period, end speed, the frame of
// a special bird's group-500 bullet.
struct BirdRow {
    int32_t shots, period;
    float speed;
    int32_t starAt;
};
constexpr BirdRow kBird[6] = {
    {3, 30, 1.5f, 19}, {4, 35, 1.5f, 22}, {5, 37, 1.5f, 26}, {6, 40, 1.6f, 29}, {7, 43, 1.8f, 32}, {8, 45, 2.1f, 34},
};

// Spell 6's curtains by difficulty: period, height jitter, bullets, spacing and
// reach of the row, speeds (base, extra for every other bullet), the lone bullet's
// reach.
struct CurtainRow {
    int32_t period;
    float jitter;
    int32_t count, spacing, reach;
    float speed, oddExtra, loneReach;
};
constexpr CurtainRow kCurtain[6] = {
    {80, 10, 8, 42, 90, 2.0f, 0.0f, 115},   {65, 12, 10, 35, 80, 2.1f, 0.0f, 120},
    {55, 15, 12, 28, 70, 2.3f, 0.0f, 135},  {50, 18, 15, 20, 60, 2.5f, 0.05f, 100},
    {45, 20, 20, 15, 54, 2.7f, 0.1f, 90},   {40, 22, 30, 10, 48, 3.0f, 0.1f, 85},
};

// Spell 6's stream from the top by difficulty: bullets a frame, spread of the
// place, of the angle, speed and its spread.
struct StreamRow {
    float rate, placeSpread, angleSpread, speed, speedSpread;
};
constexpr StreamRow kStream[6] = {
    {2.0f, 20, 0.05f, 2.5f, 0.5f},  {2.2f, 25, 0.08f, 2.7f, 0.65f}, {2.3f, 30, 0.11f, 3.0f, 0.8f},
    {2.45f, 34, 0.15f, 3.4f, 0.9f}, {2.6f, 38, 0.2f, 3.8f, 1.1f},   {2.9f, 42, 0.25f, 4.2f, 1.3f},
};

// Spell 5's darkness: the window's radius is 750 until phase frame 360, then it
// shrinks 2 a frame by at most 440 + 40 d.
float Spell5Window(int32_t phaseFrame, int32_t d) {
    const int32_t closing = std::max(0, std::min(440 + 40 * d, 2 * phaseFrame - 720));
    return static_cast<float>(750 - closing);
}

// The spray of spell 6 and its counter-spray, by difficulty.
constexpr SprelleSpray kSpray[6] = {
    {0.18f, 0.05f, 1.3f, 0.2f, 0.004f}, {0.26f, 0.08f, 1.6f, 0.25f, 0.006f}, {0.48f, 0.12f, 1.9f, 0.3f, 0.008f},
    {0.8f, 0.16f, 2.2f, 0.35f, 0.01f},  {1.3f, 0.2f, 2.6f, 0.4f, 0.011f},    {1.9f, 0.25f, 3.0f, 0.45f, 0.0114f},
};
constexpr SprelleSpray kCounterSpray[6] = {
    {0.2f, 0.05f, 2.0f, 0.2f, 0.006f},  {0.3f, 0.08f, 2.24f, 0.25f, 0.009f}, {0.5f, 0.12f, 2.5f, 0.3f, 0.0105f},
    {0.9f, 0.16f, 2.8f, 0.35f, 0.012f}, {1.2f, 0.2f, 3.3f, 0.4f, 0.013f},    {1.6f, 0.25f, 3.9f, 0.45f, 0.015f},
};

}  // namespace

void Boss_Sprelle1::SkipSpell() {
    if (StagePointer) StagePointer->spellActive = 0;
    attack.dropClass = 0;
    EndAttack(SpellResult::TimedOut);
    InitPhase();
}

// ---- spell 5 -------------------------------------------------------------------------------

void Boss_Sprelle1::MoveAttack1() {
    const int32_t f = phaseFrame;
    if (attackFrame == 1) {
        // A row of five across the top; the walk starts where she stands, with a step.
        for (int32_t k = 0; k < 5; ++k) {
            const float ra = R1();
            const float rb = R1();
            waypoints[k] = Waypoint{Add(50 + 80 * k, Mul(30.0, ra)), Add(70.0, Mul(10.0, rb))};
        }
        waypoints[2] = Waypoint{x, y};
        moveTo = 2;
        sideToggle = 1;
        moving = 0;
    }
    if (!moving) {
        // Snap to where the last move ended, then a step toward the ship's side or a wait.
        x = waypoints[moveTo].x;
        y = waypoints[moveTo].y;
        if (sideToggle) {
            const MyShip* s = Ship();
            int32_t next;
            if (s && x < s->x) next = moveTo + 1 == 5 ? 3 : moveTo + 1;
            else next = moveTo - 1 == -1 ? 1 : moveTo - 1;
            MoveToWaypoint(60, next, 1);
        } else {
            MoveToWaypoint(90, moveTo, 2);
        }
        sideToggle = sideToggle ? 0 : 1;
    }
    // Her ring grows from 16 to 48 round her.
    if (Barrier* b = barrier.Get()) b->Follow(static_cast<float>(std::min(f, 32) + 16), x, y);
    else if (attackFrame == 16) barrier = MakeBarrier(*this, 2, 16);
    auxFloat = Spell5Window(f, g_gameState.difficulty);
}

void Boss_Sprelle1::Pattern1() {
    const int32_t d = GetDifficultyIndex();
    const Spell5Row& t = kSpell5Rows[d];
    const int32_t f = phaseFrame;
    if (f % 240 == 1) {
        sideFlag = sideFlag ? 0 : 1;
        baseAngle = Mul(R1(), vmath::kPi);
    }
    const float s = sideFlag == 0 ? 1.0f : -1.0f;
    if (f % t.period == 1 && f % 240 < t.firing) {
        // A volley of spiral arms, every other one in the second colour.
        baseAngle = Add(baseAngle, Mul(s, t.turn));
        PlaySe(SE_EShot_Normal, true);
        const bool flag = f % (2 * t.period) < 2;
        const uint16_t graphic = flag ? 416 : 417;
        const Handle<Character> me = Handle<Character>::Of(this);
        for (int32_t i = 0; i < t.arms; ++i) {
            const float r1 = R1();
            const float r2 = R1();
            const float a = Add(Div(Mul(Add(Mul(0.1, r1), i), vmath::kTwoPi), t.arms), baseAngle);
            const float m = Add(Mul(t.speedSpread, r2), 1.0);
            const float ox = boss_shots::RayX(x, a, t.reach);
            const float oy = boss_shots::RayY(y, a, t.reach);
            for (int32_t j = 0; j < t.perArm; ++j) {
                const float v = Mul(Add(t.speed, Mul(t.speedLoss, j)), m);
                for (int32_t side = -1; side <= 1; side += 2) {
                    const float b = Add(a, Mul(Mul(t.armSpread, j), side));
                    // Above the middle difficulty they come back once through the edge they leave by.
                    EShotParam p = boss_shots::Along(ox, oy, b, v, graphic, d > 2 ? 26 : 0, 5);
                    p.iparam1 = graphic;
                    p.target = me;
                    SpawnEShot(p);
                }
            }
        }
    }
    if (f % t.birdPeriod == 1) {
        // Birds alternately to the right and the left, nearly level.
        const int32_t c = patternCounter;
        if (StagePointer && StagePointer->enemyList.HasFreeSlot()) {
            const int32_t q = c == 0 ? 0 : 5 % t.birdSpeeds;
            const double off = q - (t.birdSpeeds - 1) / 2.0;
            const float s2 = c % 2 == 0 ? 1.0f : -1.0f;
            const float angle = Mul(s2, Add(Mul(0.08, off), vmath::kHalfPi));
            StagePointer->enemyList.Spawn<Sprelle1_Bird1>(*this, x, y, vmath::F(3 + off), angle,
                                                           c % t.specialEvery == 1);
        }
        ++patternCounter;
    }
}

Sprelle1_Bird1::Sprelle1_Bird1(const Boss& boss, float x, float y, float speed, float angle, bool special)
    : Enemy(x, y), owner(Handle<Character>::Of(&boss)), special(special ? 1 : 0) {
    vx = Mul(speed, vmath::Sin(angle));
    vy = Mul(speed, vmath::Cos(angle));
    kind = kClassCode;
    hp = 1;
    flags = UnitFlag::ShotsPass | UnitFlag::Armoured;
    damageFactor = 1.0f;
    layer = 3;
    delay = GetRandomUpTo(120);
}

void Sprelle1_Bird1::Update() {
    if (!bounced) {
        // It turns at a side wall and fires from the next frame on.
        if (x < 0) {
            x = 0;
            vx = -vx;
            bounced = 1;
        } else if (x > kFieldWidth) {
            x = kFieldWidth;
            vx = -vx;
            bounced = 1;
        }
        return;
    }
    Fire();
}

void Sprelle1_Bird1::Fire() {
    const BirdRow& t = kBird[GetDifficultyIndex()];
    const int32_t age0 = age + delay;
    auto shot = [&](float angle, uint16_t graphic, int32_t valueClass) {
        EShotParam p;
        p.x = x;
        p.y = y;
        p.graphic = graphic;
        p.movement = 15;
        p.valueClass = valueClass;
        p.param1 = angle;
        p.param2 = 0.2f;
        p.param3 = Div(Sub(0.2, t.speed), 120.0);
        p.iparam1 = 180;
        p.target = owner;
        SpawnEShot(p);
    };
    const uint16_t graphic = special ? 408 : vx > 0 ? 406 : 407;
    for (int32_t n = 0; n < t.shots; ++n) {
        if (age0 % t.period != 3 * n + 1) continue;
        shot(0, graphic, 1);
        shot(vmath::F(vmath::kPi), graphic, 1);
    }
    if (special && age0 % (2 * t.period) == t.starAt) shot(0, vx > 0 ? 501 : 502, 12);
}

void Sprelle1_Bird1::DrawInLayer(int32_t) const {
    Kit& k = kit();
    const double heading = vmath::Atan2(vx, vy);
    const int32_t ix = vmath::TruncToInt(Add(x, 10.0));
    const int32_t iy = vmath::TruncToInt(Add(y, 10.0));
    const int32_t shown = age < 0 ? 0 : age;
    k.SetBlendMode(kBlendSub, 191);
    k.DrawImageRotatedAroundPivot(ix, iy, 19, 19, 1.0, -heading, ImageTable.At(Cell::Bird, ((shown + 28) / 8) % 4), 0,
                                  0);
    k.SetBlendMode(kBlendAdd, 255);
    k.DrawImageRotatedAroundPivot(ix, iy, 19, 19, 1.0, -heading, ImageTable.At(Cell::Bird, (shown / 8) % 4), 0, 0);
    k.SetBlendMode(kBlendNone, 255);
}

// ---- spell 6 -------------------------------------------------------------------------------

void Boss_Sprelle1::Pattern3() {
    const int32_t d = GetDifficultyIndex();
    const int32_t f = phaseFrame;
    if (f == 1) {
        baseAngle = 0.628318f;
        baseAngle2 = -1.256636f;
    }
    const CurtainRow& c = kCurtain[d];
    if (f % c.period == 2) {
        // A row that spreads to one side, then falls (rises when the ship is above
        // her), and one bullet the other way.
        const bool flip = f % (2 * c.period) > c.period;
        const float y0 = Add(Sub(y, 10.0), Mul(c.jitter, R1()));
        const MyShip* s = Ship();
        const float out = Mul(flip ? 0.5 : 1.5, vmath::kPi);
        float turn = Mul(flip ? -0.5 : -1.5, vmath::kPi);
        if (s && s->y < y) turn = -turn;
        EShotParam p;
        p.x = x;
        p.y = y0;
        p.movement = 30;
        p.valueClass = 1;
        p.graphic = 110;
        p.iparam2 = 60;
        p.param1 = out;
        p.param2 = turn;
        for (int32_t n = 0; n < c.count; ++n) {
            p.iparam1 = c.spacing * n + c.reach;
            p.param3 = Add(c.speed, n % 2 == 1 ? c.oddExtra : 0.0f);
            SpawnEShot(p);
        }
        p.param1 = -out;
        p.param2 = -turn;
        p.graphic = flip ? 501 : 502;
        p.iparam1 = vmath::TruncToInt(c.loneReach);
        if (!flip && Add(c.loneReach, x) > 380) p.iparam1 = vmath::TruncToInt(Sub(380.0, x));
        if (flip && Sub(x, c.loneReach) < 40) p.iparam1 = vmath::TruncToInt(Sub(x, 40.0));
        SpawnEShot(p);
    }
    if (f < 200 - 15 * d) return;
    // A stream from the top edge sweeping back and forth.
    const StreamRow& st = kStream[d];
    const int32_t n = vmath::TruncToInt(Mul(f, st.rate));
    const int32_t e = n % 880 > 440 ? (n % 440) - 10 : 430 - (n % 440);
    const int32_t count = vmath::TruncToInt(Mul(f + 1, st.rate)) - n;
    for (int32_t i = 0; i < count; ++i) {
        const float rx = R1();
        const float ra = R1();
        const float rs = R1();
        const float px = Add(e, Mul(st.placeSpread, rx));
        const float speed = Add(st.speed, Mul(st.speedSpread, rs));
        SpawnEShot(boss_shots::Along(px, -30, Mul(st.angleSpread, ra), speed, 201, 0, 1));
    }
    if (f < 300 - 20 * d) return;
    Spray(kSpray[d], baseAngle, 202, false);
    // The counter-spray when she is hard pressed.
    const bool pressed = chainLevel >= 9 - g_gameState.difficulty || attack.timeLimit - f <= 600 ||
                         Div(static_cast<float>(hp), static_cast<float>(attack.maxHp)) <= 0.5;
    if (pressed) Spray(kCounterSpray[d], baseAngle2, 111, true);
}

void Boss_Sprelle1::Spray(const SprelleSpray& row, float& angle, uint16_t graphic, bool clockwise) {
    const int32_t f = phaseFrame;
    const int32_t from = vmath::TruncToInt(Mul(f, row.rate));
    const int32_t to = vmath::TruncToInt(Mul(f + 1, row.rate));
    for (int32_t k = from; k < to; ++k) {
        const float ry = R1();
        const float rx = R1();
        const float ra = R1();
        const float rs = R1();
        // Four arms a quarter turn apart.
        const float a = Add(Add(angle, Mul(Mul(k % 4, 0.5), vmath::kPi)), Mul(row.angleSpread, ra));
        const float speed = Add(row.speed, Mul(row.speedSpread, rs));
        SpawnEShot(boss_shots::Along(Add(x, Mul(10.0, rx)), Add(y, Mul(10.0, ry)), a, speed, graphic, 0, 1));
    }
    angle = clockwise ? Sub(angle, row.turn) : Add(angle, row.turn);
}

void Boss_Sprelle1::Spell6Ring() {
    // Her ring grows from 32 to 128; a lost one is made anew at 16.
    if (Barrier* b = barrier.Get()) b->Follow(static_cast<float>(std::min(phaseFrame, 96) + 32), x, y);
    else barrier = MakeBarrier(*this, 2, 16);
}

// ---- spells 7 and 8 ------------------------------------------------------------------------

void Boss_Sprelle1::Pattern4() { SkipSpell(); }
void Boss_Sprelle1::Pattern5() { SkipSpell(); }
