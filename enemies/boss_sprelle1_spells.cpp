// Sprelle's four spells and what they launch: the birds of spell 5, the blind
// loves and hearts of spell 8.
#include <algorithm>

#include "enemies/boss_shots.h"
#include "enemies/boss_sprelle1.h"
#include "framework/game_state.h"
#include "framework/image_table.h"
#include "framework/random.h"
#include "framework/resources.h"
#include "framework/vmath.h"
#include "platform/kit.h"
#include "stage/bullets/attack.h"
#include "stage/bullets/laser.h"
#include "stage/effects/barrier.h"
#include "stage/field.h"
#include "stage/player/ship.h"

using vmath::Add;
using vmath::Div;
using vmath::Mul;
using vmath::Sub;
using G = BulletFamily;

namespace {

const MyShip* Ship() { return Field().Ship(); }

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

// Spell 7 by difficulty: laser period and life, the emitters' offsets, the ring
// (bullets, speed swing, speed, rest) and the aimed ring (bullets, speed, rest).
struct Spell7Row {
    int32_t laserPeriod, laserLife;
    float ex, ey;
    int32_t ringCount;
    float ringSwing, ringSpeed;
    int32_t ringRest, aimedCount;
    float aimedSpeed;
    int32_t aimedRest;
};
constexpr Spell7Row kSpell7Rows[6] = {
    {390, 430, 140, 20, 40, 0.1f, 1.1f, 230, 18, 2.5f, 250},
    {330, 375, 120, 30, 60, 0.09f, 1.25f, 180, 28, 2.5f, 210},
    {265, 330, 110, 35, 80, 0.0825f, 1.35f, 155, 40, 2.5f, 190},
    {220, 310, 105, 40, 90, 0.075f, 1.5f, 130, 54, 3.0f, 140},
    {195, 290, 100, 40, 110, 0.07f, 1.7f, 90, 65, 3.4f, 135},
    {170, 270, 100, 40, 120, 0.0675f, 1.9f, 75, 75, 4.0f, 110},
};

// Spell 7's volleys and side streams by difficulty: volleys a series, series
// period, frames between volleys, bullets a ring, turn a volley, speed, the frame
// of the group-500 ring; the streams' sway, bullets and spread.
struct Spell7VolleyRow {
    int32_t volleys, period, gap, ring;
    float turn, speed;
    int32_t starAt;
    float sway;
    int32_t streamCount;
    float streamSpread;
};
constexpr Spell7VolleyRow kSpell7Volley[6] = {
    {3, 120, 4, 8, 0.0f, 1, 40, 0.001f, 2, 0.95f},     {4, 110, 4, 12, 0.0f, 2, 37, 0.002f, 4, 0.9f},
    {5, 100, 4, 10, 0.015f, 2, 35, 0.004f, 4, 0.85f},  {7, 95, 3, 12, 0.013f, 2, 33, 0.006f, 6, 0.8f},
    {8, 90, 3, 14, 0.012f, 3, 31, 0.008f, 6, 0.75f},   {9, 80, 3, 16, 0.01f, 3, 30, 0.009f, 6, 0.7f},
};

// Spell 8 by difficulty: cycle length, the fan (launches a side, spacing, angle
// step), the aimed launches (a series, first frames of the two series, spacing).
struct Spell8Row {
    int32_t cycle, fanCount, fanGap;
    float fanStep;
    int32_t aimedCount, firstSeries, secondSeries, aimedGap;
};
constexpr Spell8Row kSpell8Rows[6] = {
    {700, 2, 60, 0.5f, 2, 300, 450, 30}, {610, 2, 50, 0.5f, 2, 260, 385, 30}, {520, 2, 50, 0.4f, 3, 220, 370, 24},
    {470, 3, 45, 0.4f, 3, 200, 315, 24}, {440, 3, 45, 0.3f, 4, 190, 290, 20}, {410, 4, 40, 0.3f, 4, 180, 275, 15},
};

// A blind love's burst by difficulty: bullets, bullets a point of the star, speed
// and its step.
struct BurstRow {
    int32_t count, perPoint;
    float speed, step;
};
constexpr BurstRow kBurst[6] = {
    {80, 4, 1.4f, 0.17f}, {100, 5, 1.6f, 0.16f},  {120, 6, 1.8f, 0.15f},
    {144, 6, 1.8f, 0.15f}, {168, 7, 2.1f, 0.15f}, {196, 7, 2.3f, 0.155f},
};

// A heart by difficulty: its size in rows, the rows' spacing and its flight speed.
struct HeartRow {
    int32_t rows;
    float spacing, speed;
};
constexpr HeartRow kHeart[6] = {{4, 6.0f, 2.2f}, {4, 6.5f, 2.5f}, {4, 7.2f, 2.8f},
                                {4, 8.0f, 3.3f}, {5, 9.0f, 3.8f}, {5, 10.5f, 4.5f}};

int32_t Row6(int32_t d) { return d < 0 ? 0 : d > 5 ? 5 : d; }

// Spell 8's darkness: 750 until frame 500 - 50 d, then shrinking by 0.85 + 0.15 d a
// frame down to 203 - 11 d.
float Spell8Window(int32_t phaseFrame, int32_t d) {
    const float rate = Add(0.85, Mul(0.15, d));
    float closing = Mul(phaseFrame + 50 * d - 500, rate);
    if (closing < 0) closing = 0;
    const int32_t most = 547 + 11 * d;
    if (closing > most) closing = static_cast<float>(most);
    return Sub(750.0, closing);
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

// ---- spell 5 -------------------------------------------------------------------------------

void Boss_Sprelle1::MoveAttack1() {
    const int32_t f = phaseFrame;
    if (attackFrame == 1) {
        // A row of five across the top; the walk starts where she stands, with a step.
        for (int32_t k = 0; k < 5; ++k) {
            const float ra = RandomSigned();
            const float rb = RandomSigned();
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
        baseAngle = Mul(RandomSigned(), vmath::kPi);
    }
    const float s = sideFlag == 0 ? 1.0f : -1.0f;
    if (f % t.period == 1 && f % 240 < t.firing) {
        // A volley of spiral arms, every other one in the second colour.
        baseAngle = Add(baseAngle, Mul(s, t.turn));
        PlaySe(SE_EShot_Normal, true);
        const bool flag = f % (2 * t.period) < 2;
        const BulletGraphic graphic = PairMember(G::kFadeRice, !flag);
        const Handle<Character> me = Handle<Character>::Of(this);
        for (int32_t i = 0; i < t.arms; ++i) {
            const float r1 = RandomSigned();
            const float r2 = RandomSigned();
            const float a = Add(Div(Mul(Add(Mul(0.1, r1), i), vmath::kTwoPi), t.arms), baseAngle);
            const float m = Add(Mul(t.speedSpread, r2), 1.0);
            const float ox = boss_shots::RayX(x, a, t.reach);
            const float oy = boss_shots::RayY(y, a, t.reach);
            for (int32_t j = 0; j < t.perArm; ++j) {
                const float v = Mul(Add(t.speed, Mul(t.speedLoss, j)), m);
                for (int32_t side = -1; side <= 1; side += 2) {
                    const float b = Add(a, Mul(Mul(t.armSpread, j), side));
                    // Every one carries its graphic as the one after a bounce; only
                    // above the middle difficulty do they bounce.
                    EShotParam p = EShotAlong(ox, oy, b, v, graphic, MoveType::kStraight, 5);
                    p.iparam1 = graphic.Number();
                    if (d > 2) p.SetMove(MoveReflectAsGraphic(graphic));
                    p.target = me;
                    SpawnEShot(p);
                }
            }
        }
    }
    if (f % t.birdPeriod == 1) {
        // Birds alternately to the right and the left, nearly level.
        const int32_t c = patternCounter;
        if (Field().enemyList.HasFreeSlot()) {
            const int32_t q = c == 0 ? 0 : 5 % t.birdSpeeds;
            const double off = q - (t.birdSpeeds - 1) / 2.0;
            const float s2 = c % 2 == 0 ? 1.0f : -1.0f;
            const float angle = Mul(s2, Add(Mul(0.08, off), vmath::kHalfPi));
            Field().enemyList.Spawn<Sprelle1_Bird1>(*this, x, y, vmath::F(3 + off), angle,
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
    auto shot = [&](float angle, BulletGraphic graphic, int32_t valueClass) {
        EShotParam p{.x = x, .y = y, .graphic = graphic, .valueClass = valueClass};
        p.SetMove(MoveRampSpeed(angle, 0.2f, Div(Sub(0.2, t.speed), 120.0), 180));
        p.target = owner;
        SpawnEShot(p);
    };
    const BulletGraphic graphic = special ? G::kFadeMedium + 2 : PairMember(G::kFadeMedium, !(vx > 0));
    for (int32_t n = 0; n < t.shots; ++n) {
        if (age0 % t.period != 3 * n + 1) continue;
        shot(0, graphic, 1);
        shot(vmath::F(vmath::kPi), graphic, 1);
    }
    if (special && age0 % (2 * t.period) == t.starAt) shot(0, PairMember(G::kStar, !(vx > 0)), 12);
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
        const float y0 = Add(Sub(y, 10.0), Mul(c.jitter, RandomSigned()));
        const MyShip* s = Ship();
        const float out = Mul(flip ? 0.5 : 1.5, vmath::kPi);
        float turn = Mul(flip ? -0.5 : -1.5, vmath::kPi);
        if (s && s->y < y) turn = -turn;
        EShotParam p{.x = x, .y = y0, .graphic = G::kMedium + 3, .valueClass = 1};
        float speed = 0;
        for (int32_t n = 0; n < c.count; ++n) {
            speed = Add(c.speed, n % 2 == 1 ? c.oddExtra : 0.0f);
            p.SetMove(MoveBurstTurnThenGo(out, turn, speed, c.spacing * n + c.reach, 60));
            SpawnEShot(p);
        }
        // The lone one goes the other way at the row's last speed, kept inside the field.
        int32_t reach = vmath::TruncToInt(c.loneReach);
        if (!flip && Add(c.loneReach, x) > 380) reach = vmath::TruncToInt(Sub(380.0, x));
        if (flip && Sub(x, c.loneReach) < 40) reach = vmath::TruncToInt(Sub(x, 40.0));
        p.graphic = PairMember(G::kStar, !flip);
        p.SetMove(MoveBurstTurnThenGo(-out, -turn, speed, reach, 60));
        SpawnEShot(p);
    }
    if (f < 200 - 15 * d) return;
    // A stream from the top edge sweeping back and forth.
    const StreamRow& st = kStream[d];
    const int32_t n = vmath::TruncToInt(Mul(f, st.rate));
    const int32_t e = n % 880 > 440 ? (n % 440) - 10 : 430 - (n % 440);
    const int32_t count = vmath::TruncToInt(Mul(f + 1, st.rate)) - n;
    for (int32_t i = 0; i < count; ++i) {
        const float rx = RandomSigned();
        const float ra = RandomSigned();
        const float rs = RandomSigned();
        const float px = Add(e, Mul(st.placeSpread, rx));
        const float speed = Add(st.speed, Mul(st.speedSpread, rs));
        SpawnEShot(EShotAlong(px, -30, Mul(st.angleSpread, ra), speed, PairA(G::kRice), MoveType::kStraight, 1));
    }
    if (f < 300 - 20 * d) return;
    Spray(kSpray[d], baseAngle, PairB(G::kRice), false);
    // The counter-spray when she is hard pressed.
    const bool pressed = chainLevel >= 9 - g_gameState.difficulty || attack.timeLimit - f <= 600 ||
                         Div(static_cast<float>(hp), static_cast<float>(attack.maxHp)) <= 0.5;
    if (pressed) Spray(kCounterSpray[d], baseAngle2, G::kMedium + 4, true);
}

void Boss_Sprelle1::Spray(const SprelleSpray& row, float& angle, BulletGraphic graphic, bool clockwise) {
    const int32_t f = phaseFrame;
    const int32_t from = vmath::TruncToInt(Mul(f, row.rate));
    const int32_t to = vmath::TruncToInt(Mul(f + 1, row.rate));
    for (int32_t k = from; k < to; ++k) {
        const float ry = RandomSigned();
        const float rx = RandomSigned();
        const float ra = RandomSigned();
        const float rs = RandomSigned();
        // Four arms a quarter turn apart.
        const float a = Add(Add(angle, Mul(Mul(k % 4, 0.5), vmath::kPi)), Mul(row.angleSpread, ra));
        const float speed = Add(row.speed, Mul(row.speedSpread, rs));
        SpawnEShot(EShotAlong(Add(x, Mul(10.0, rx)), Add(y, Mul(10.0, ry)), a, speed, graphic, MoveType::kStraight, 1));
    }
    angle = clockwise ? Sub(angle, row.turn) : Add(angle, row.turn);
}

void Boss_Sprelle1::Spell6Ring() {
    // Her ring grows from 32 to 128; a lost one is made anew at 16.
    if (Barrier* b = barrier.Get()) b->Follow(static_cast<float>(std::min(phaseFrame, 96) + 32), x, y);
    else barrier = MakeBarrier(*this, 2, 16);
}

// ---- spell 7 -------------------------------------------------------------------------------

void Boss_Sprelle1::Pattern4() {
    const int32_t d = GetDifficultyIndex();
    const Spell7Row& t = kSpell7Rows[d];
    const Spell7VolleyRow& v = kSpell7Volley[d];
    const int32_t f = phaseFrame;
    if (f % t.laserPeriod == 0) {
        // Two lasers from beside her sweeping nine tenths of a turn opposite ways;
        // their kinds swap at each pair.
        const bool even = f % (2 * t.laserPeriod) <= 10;
        for (int32_t s = -1; s <= 1; s += 2) {
            LaserHead g;
            g.x = Add(x, Mul(Sub(t.ex, 20.0), s));
            g.y = Sub(y, t.ey);
            g.heading = Mul(2.513272, s);
            g.speed = 10;
            g.duration = t.laserLife;
            g.pathMode = 2;
            g.step = Div(Mul(5.654862, s), t.laserLife);
            g.nodeMode = 4;
            g.kind = (s == 1) != even ? 4 : 5;
            g.polarityA = g.kind == 4 ? 1 : 0;
            g.polarityB = g.kind == 5 ? 1 : 0;
            g.cooldown = 15;
            SpawnGenerator(g);
        }
        PlaySe(SE_Laser2, true);
    }
    // A wide ring, four directions a little faster than the others.
    if (ringTimer < 0) {
        ringTimer = 350;
    } else if (ringTimer > 0) {
        --ringTimer;
    } else {
        for (int32_t i = 0; i < t.ringCount; ++i) {
            const float a = Div(Mul(i, vmath::kTwoPi), t.ringCount);
            const float swing = Add(Mul(vmath::Cos(Mul(2.0, Sub(a, vmath::kQuarterPi))), t.ringSwing), 1.0);
            SpawnEShot(EShotAlong(x, y, a, Mul(swing, t.ringSpeed), PairA(G::kRice), MoveType::kStraight, 8));
        }
        ringTimer = GetRandomUpTo(40) + t.ringRest;
    }
    // An aimed ring.
    if (aimedRingTimer < 0) {
        aimedRingTimer = 400;
    } else if (aimedRingTimer > 0) {
        --aimedRingTimer;
    } else {
        baseAngle = AngleToShip(x, y);
        for (int32_t i = 0; i < t.aimedCount; ++i) {
            const float a = Add(Div(Mul(i, vmath::kTwoPi), t.aimedCount), baseAngle);
            const float swing = Add(Mul(vmath::Cos(Mul(2.0, Add(a, vmath::kQuarterPi))), t.ringSwing), 1.0);
            SpawnEShot(EShotAlong(x, y, a, Mul(swing, t.aimedSpeed), PairB(G::kSpin), MoveType::kStraight, 5));
        }
        aimedRingTimer = GetRandomUpTo(6 * g_gameState.difficulty + 30) + t.aimedRest;
    }
    if (f > 300) Spell7Volleys();
    // Fast aimed fans from four emitters beside her, every third frame, swaying.
    const float sway = Mul(Mul(vmath::Sin(Mul(0.35, f)), v.sway), vmath::kPi);
    if (f % 3 == 1) {
        struct Emitter {
            float ox, oy;
            BulletGraphic graphic;
        };
        const Emitter emitters[4] = {{Sub(20.0, t.ex), -t.ey, PairB(G::kRice)},
                                     {Sub(-20.0, t.ex), t.ey, PairA(G::kRice)},
                                     {Sub(t.ex, 20.0), -t.ey, PairA(G::kRice)},
                                     {Add(t.ex, 20.0), t.ey, PairB(G::kRice)}};
        for (const Emitter& e : emitters) {
            const float ex = Add(x, e.ox);
            const float ey = Add(y, e.oy);
            const float q = AngleToShip(ex, ey);
            for (int32_t k = 0; k < v.streamCount; ++k) {
                const float a = Add(Add(q, Mul(k - (v.streamCount - 1) / 2.0, v.streamSpread)), sway);
                SpawnEShot(EShotAlong(ex, ey, a, 12, e.graphic, MoveType::kStraight, 11));
            }
        }
    }
}

void Boss_Sprelle1::Spell7Volleys() {
    const int32_t d = GetDifficultyIndex();
    const Spell7VolleyRow& v = kSpell7Volley[d];
    const int32_t g = (phaseFrame - 300) % v.period;
    for (int32_t i = 0; i < v.volleys; ++i) {
        if (g != v.gap * i + 1) continue;
        if (i == 0) baseAngle2 = AngleToShip(x, y);
        // A ring, two slightly turned ones from difficulty 2 on.
        for (int32_t j = 0; j < v.ring; ++j) {
            for (int32_t s = d <= 1 ? 1 : -1; s <= 1; s += 2) {
                const float a =
                    Add(Add(baseAngle2, Div(Mul(j, vmath::kTwoPi), v.ring)), Mul(Mul(v.turn, i), s));
                SpawnEShot(EShotAlong(x, y, a, v.speed, G::kNeedleGlow + 3, MoveType::kStraight, 12));
            }
        }
    }
    if (g == v.starAt) {
        for (int32_t j = 0; j < v.ring; ++j) {
            const float a = Add(baseAngle2, Div(Mul(j, vmath::kTwoPi), v.ring));
            const BulletGraphic graphic = PairMember(G::kStar, (patternCounter + j) % 2 != 1);
            SpawnEShot(EShotAlong(x, y, a, v.speed, graphic, MoveType::kStraight, 12));
        }
        ++patternCounter;
    }
}

// ---- spell 8 -------------------------------------------------------------------------------

void Boss_Sprelle1::Pattern5() {
    const int32_t d = GetDifficultyIndex();
    const Spell8Row& t = kSpell8Rows[d];
    const int32_t f = phaseFrame;
    const int32_t c = f % t.cycle;
    Pool<Enemy>* pool = &Field().enemyList;
    auto launch = [&](float tx, float ty, uint8_t flags) {
        if (pool && pool->HasFreeSlot()) pool->Spawn<Sprelle1_BlindLove>(*this, x, y, tx, ty, flags);
    };
    // A fan of blind loves to points along an ellipse about (210, 90).
    for (int32_t s = -1; s <= 1; s += 2) {
        for (int32_t i = 0; i < t.fanCount; ++i) {
            if ((i == 0 && s == -1) || c != t.fanGap * i + 5) continue;
            const float a = Mul(Mul(Mul(t.fanStep, i), vmath::kPi), s);
            launch(Add(210.0, Mul(210.0, vmath::Sin(a))), Add(90.0, Mul(75.0, vmath::Cos(a))), i % 2 == 0 ? 7 : 6);
        }
    }
    // Two aimed series fanning out to opposite sides of the aim.
    for (int32_t h = 0; h < 2; ++h) {
        for (int32_t j = 0; j < t.aimedCount; ++j) {
            if (c != (h == 0 ? t.firstSeries : t.secondSeries) + t.aimedGap * j) continue;
            const float q = AngleToShip(x, y);
            const float a = Add(q, Mul(Mul(j - 1, 0.8), h == 0 ? -1 : 1));
            const float tx = Add(x, Mul(400 - 60 * j, vmath::Sin(a)));
            const float ty = Add(Sub(y, 200.0), Div(Mul(300 + 60 * j, vmath::Cos(a)), 1.5));
            launch(tx, ty, h == 0 ? 7 : 6);
        }
    }
    if (f % 90 == 1) {
        if (pool && pool->HasFreeSlot())
            pool->Spawn<Sprelle1_Heart>(*this, x, y, AngleToShip(x, y), patternCounter % 2 == 1 ? 1 : 2);
        ++patternCounter;
    }
    auxFloat = Spell8Window(f, g_gameState.difficulty);
}

Sprelle1_BlindLove::Sprelle1_BlindLove(const Boss& boss, float x, float y, float targetX, float targetY,
                                       uint8_t flags)
    : Enemy(x, y, 0, 1.0f), owner(Handle<Character>::Of(&boss)), targetX(targetX), targetY(targetY) {
    kind = kClassCode;
    hp = 1;
    this->flags = flags;
    damageFactor = 1.0f;
    layer = 3;
    difficulty = g_gameState.difficulty;
}

void Sprelle1_BlindLove::Update() {
    // It closes a hundredth of the way each frame.
    vx = Mul(0.01, Sub(targetX, x));
    vy = Mul(0.01, Sub(targetY, y));
    const float radius = static_cast<float>(4 * difficulty + 30);
    if (Barrier* b = barrier.Get()) b->Follow(radius, x, y);
    else barrier = MakeBarrier(*this, 2, radius);
}

bool Sprelle1_BlindLove::Step() {
    if (Enemy::Step()) return true;
    Burst();
    return false;
}

void Sprelle1_BlindLove::Burst() {
    const int32_t j = Row6(difficulty);
    const BurstRow& t = kBurst[j];
    const bool second = flags & UnitFlag::Variant;
    for (int32_t k = 0; k < t.count; ++k) {
        const int32_t q = k / t.perPoint;
        const int32_t r = k % t.perPoint;
        // The speeds climb and fall over every two points: a star.
        const int32_t m = (q % 2 == 0) == second ? r : t.perPoint - r;
        EShotParam p{.x = Sub(x, Mul(5.0, vx)),
                     .y = Sub(y, Mul(5.0, vy)),
                     .graphic = r == 0 ? G::kSpin + 3 : PairMember(G::kFadeRice, q % 2 != 0),
                     .valueClass = 8};
        const float angle = Div(Mul(k, vmath::kTwoPi), t.count);
        p.SetMove(MoveBurstTurnThenGo(angle, 0, Add(t.speed, Mul(t.step, m)), 4 * difficulty + 60, 60));
        p.target = owner;
        SpawnEShot(p);
    }
}

void Sprelle1_BlindLove::DrawInLayer(int32_t) const {
    Kit& k = kit();
    const double heading = vmath::Atan2(vx, vy);
    const int32_t row = (flags & UnitFlag::Variant) ? 1 : 0;
    const int32_t shown = age < 0 ? 0 : age;
    k.SetBlendMode(kBlendAlpha, 255);
    k.DrawImageRotatedAroundPivot(vmath::TruncToInt(Add(x, 10.0)), vmath::TruncToInt(Add(y, 10.0)), 19, 19, 1.0,
                                  -heading, ImageTable.At(Cell::Hearts, row * 4 + (shown / 8) % 4), 1, 0);
    k.SetBlendMode(kBlendNone, 255);
}

Sprelle1_Heart::Sprelle1_Heart(const Boss& boss, float x, float y, float angle, int32_t variant)
    : Enemy(x, y), owner(Handle<Character>::Of(&boss)), angle(angle) {
    kind = kClassCode;
    hp = 1;
    flags = variant == 2 ? 1 : 0;
    damageFactor = 1.0f;
    layer = 0;
}

bool Sprelle1_Heart::Step() {
    if (!Enemy::Step()) return false;
    Fire();
    return true;
}

int32_t Sprelle1_Heart::BulletsLaid(int32_t difficulty) {
    const int32_t n = kHeart[Row6(difficulty)].rows;
    int32_t laid = 1;
    for (int32_t k = 0; k < n; ++k) laid += 4 * (k + 1);
    for (int32_t k = 0; k < n; ++k) laid += 2 * (k % 2 == 1 ? n : n - 1);
    return laid;
}

void Sprelle1_Heart::Fire() {
    const HeartRow& t = kHeart[GetDifficultyIndex()];
    const int32_t n = t.rows;
    const float w = t.spacing;
    const bool second = flags & UnitFlag::Variant;
    auto bullet = [&](float px, float py, BulletGraphic graphic, int32_t valueClass, bool core) {
        EShotParam p{.x = px, .y = py, .graphic = graphic, .valueClass = valueClass};
        p.SetMove(MoveCruiseThenAccelerate(0.001f, angle, Div(t.speed, 80.0), core ? 59 : 60 - age, 80));
        if (core) {
            SpawnEShot(p);
            return;
        }
        static constexpr uint8_t kLayers[4] = {1, 2, 0, 0};
        p.target = owner;
        SpawnEShot(p, 0, kLayers);
    };
    // A point P out along phi and Q across it.
    auto at = [&](float phi, float pOut, float qAcross, float& px, float& py) {
        const double c = vmath::Cos(phi);
        const double s = vmath::Sin(phi);
        px = Add(Add(x, Mul(pOut, c)), Mul(qAcross, s));
        py = Add(Sub(y, Mul(pOut, s)), Mul(qAcross, c));
    };
    if (age == 1) {
        // The core, behind the centre.
        const float back = Add(angle, vmath::kPi);
        const float dist = Mul(Mul(0.3, n), w);
        bullet(boss_shots::RayX(x, back, dist), boss_shots::RayY(y, back, dist), PairMember(G::kStar, second), 4, true);
    }
    if (age % 2 != 1) return;
    const int32_t k = age / 2;
    const BulletGraphic graphic = PairMember(G::kFadeRice, second);
    float px, py;
    if (k < n) {
        // The body: a square growing row by row, one corner at the ship.
        for (int32_t u = 0; u < 4; ++u) {
            const float phi = Add(angle, Mul(u + 0.5, vmath::kHalfPi));
            const float pOut = Mul(k, w);
            for (int32_t v = 0; v <= k; ++v) {
                at(phi, pOut, Mul(Mul(2.0, w), v - k / 2.0), px, py);
                bullet(px, py, graphic, 8, false);
            }
        }
    } else if (k < 2 * n) {
        // The lobes, out from the two rear sides, rounding off.
        const int32_t kk = k - n;
        const int32_t m = kk % 2 == 1 ? n : n - 1;
        const float shrink = Div(n * n - kk * kk, n * n);
        for (int32_t u = 0; u < 2; ++u) {
            const float phi = Add(angle, Mul(u + 0.5, vmath::kHalfPi));
            const float pOut = Mul(n + kk, w);
            for (int32_t v = 0; v < m; ++v) {
                at(phi, pOut, Mul(Mul(Mul(2.0, w), v - (m - 1) / 2.0), shrink), px, py);
                bullet(px, py, graphic, 8, false);
            }
        }
    }
}
