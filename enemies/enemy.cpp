// The kill routine and the death bursts every enemy class shares.
#include "enemies/enemy.h"

#include "framework/game_state.h"
#include "framework/helpers.h"
#include "framework/random.h"
#include "framework/resources.h"
#include "framework/vmath.h"
#include "stage/effects/particle.h"
#include "stage/player/item.h"
#include "stage/rules.h"
#include "stage/field.h"

using vmath::Add;
using vmath::Mul;

void Enemy::Explode(bool silent) {
    if (!silent) {
        ++g_gameState.killsTotal;
        const int32_t drop = DropKind();
        if (drop >= 1 && drop <= 112) DropItems(*this, drop - 1);
        const int32_t score = ScoreValue();
        if (score >= 0) AddScore(score);
        const int32_t effect = DeathEffect();
        if (effect >= 1 && effect <= 17 && effect != 7) PlaySe(SE_Crash1, true, false, 1.0f);
    }
    BurstDeathEffect(DeathEffect(), x, y, (flags & UnitFlag::Variant) != 0);
}

namespace {

bool Room() { return Field().particleList.HasFreeSlot(); }

void Put(ParticleKind kind, float x, float y, int32_t age, int32_t value, float vx, float vy) {
    Field().particleList.Spawn(kind, x, y, age, value, vx, vy);
}

void Still(ParticleKind kind, float x, float y, int32_t value) { Put(kind, x, y, 0, value, 0, 0); }

// Speed s along angle a: standard (s sin a, s cos a) or crossed (s cos a, s sin a).
void Moving(ParticleKind kind, float x, float y, int32_t value, float s, float a, bool crossed) {
    const float sinPart = Mul(s, vmath::Sin(a));
    const float cosPart = Mul(s, vmath::Cos(a));
    Put(kind, x, y, 0, value, crossed ? cosPart : sinPart, crossed ? sinPart : cosPart);
}

// s = base + spread u, a = step k + wobble u: two draws, in this order.
struct Flight {
    float s, a;
};
Flight DrawFlight(double base, double spread, double step, int32_t k, double wobble) {
    const float su = RandomSigned();
    const float s = Add(base, Mul(spread, su));
    const float turn = Mul(step, k);
    if (wobble == 0) return {s, turn};   // a straight spread: no draw for the angle
    const float au = RandomSigned();
    const float a = Add(turn, Mul(wobble, au));
    return {s, a};
}

// The spark ring R(n): n sparks flying out at random angles.
void SparkRing(int32_t n, float x, float y) {
    for (int32_t i = 0; i < n; ++i) {
        const float su = RandomSigned();
        const float s = Add(4.5, Mul(2.5, su));
        const float au = RandomSigned();
        const float a = Mul(vmath::kPi, au);
        if (!Room()) continue;
        Moving(ParticleKind::kDeathStar, x, y, GetRandomUpTo(299), s, a, false);
    }
}

// An offset set drawn before the particles built from it: a place, a flight and a value.
struct Set {
    float dx, dy;
    Flight f;
    int32_t value;
};

// Three values w(k) = f + draw(9) + 10k, drawn before their particles.
void Glows(ParticleKind first, ParticleKind second, float x, float y, int32_t f) {
    int32_t w[3];
    for (int32_t k = 0; k < 3; ++k) w[k] = f + GetRandomUpTo(9) + 10 * k;
    for (int32_t k = 0; k < 3; ++k) Still(first, x, y, w[k]);
    for (int32_t k = 0; k < 3; ++k) Still(second, x, y, w[k]);
}

// n sets of (d u, d u, flight, value) drawn first, then one particle of each kind
// per set at the set's offset.
template <int N>
void OffsetSets(float x, float y, double reach, double base, double spread, double step, double wobble,
                int32_t valueRange, int32_t valueAdd, const ParticleKind* kinds, int32_t kindCount, bool crossed) {
    Set sets[N];
    for (int32_t k = 0; k < N; ++k) {
        const float ux = RandomSigned();
        sets[k].dx = Mul(reach, ux);
        const float uy = RandomSigned();
        sets[k].dy = Mul(reach, uy);
        sets[k].f = DrawFlight(base, spread, step, k, wobble);
        sets[k].value = GetRandomUpTo(valueRange) + valueAdd;
    }
    for (int32_t i = 0; i < kindCount; ++i)
        for (int32_t k = 0; k < N; ++k)
            Moving(kinds[i], Add(x, sets[k].dx), Add(y, sets[k].dy), sets[k].value, sets[k].f.s, sets[k].f.a,
                   crossed);
}

// Particles that fly from a jittered point: o = (u, u), then a flight, then the
// value once a slot is taken.
void JitteredSparks(int32_t n, ParticleKind kind, float x, float y, double spread, double base, double range,
                    double step, bool crossed) {
    for (int32_t k = 0; k < n; ++k) {
        const float ox = RandomSigned();
        const float oy = RandomSigned();
        const Flight f = DrawFlight(base, range, step, k, 0.4);
        if (!Room()) continue;
        const int32_t value = GetRandomUpTo(299);
        Moving(kind, Add(x, Mul(spread, ox)), Add(y, Mul(spread, oy)), value, f.s, f.a, crossed);
    }
}

// Five flights (and values) drawn first, then one particle of the kind per flight.
void FlightSets(ParticleKind kind, float x, float y, int32_t valueRange, int32_t valueAdd) {
    Flight f[5];
    int32_t value[5];
    for (int32_t k = 0; k < 5; ++k) {
        f[k] = DrawFlight(6.0, 0.5, 1.256636, k, 0.2);
        value[k] = GetRandomUpTo(valueRange) + valueAdd;
    }
    for (int32_t k = 0; k < 5; ++k) Moving(kind, x, y, value[k], f[k].s, f[k].a, false);
}

}  // namespace

void BurstDeathEffect(int32_t effect, float x, float y, bool variant) {
    const int32_t F = variant ? 100 : 0;
    switch (effect) {
    case 1:
        Still(ParticleKind::kDeathTwinkle, x, y, 0);
        Still(ParticleKind::kDeathTwinkle2, x, y, 0);
        if (Room()) Put(ParticleKind::kDeathTwinkleLoop, x, y, 20 * GetRandomUpTo(5), 0, 0, 0);
        break;
    // One still particle: effects 2 to 5 and 8 to 10 count their kinds from the explosion.
    case 2: case 3: case 4: case 5: Still(ParticleKind::kDeathExplosion + (effect - 2), x, y, 0); break;
    case 6: Still(ParticleKind::kDeathBurst, x, y, variant ? 1 : 0); break;
    case 8: case 9: case 10: Still(ParticleKind::kDeathExplosion + (effect - 2), x, y, 0); break;
    case 11:
        SparkRing(40, x, y);
        for (int32_t k = 0; k < 3; ++k) {
            const Flight f = DrawFlight(6.0, 0.5, 2.0943933, k, 0.4);
            if (!Room()) continue;
            Moving(ParticleKind::kDeathShard, x, y, GetRandomUpTo(99) + F, f.s, f.a, false);
        }
        break;
    case 12: {
        const ParticleKind tufts[1] = {ParticleKind::kDeathTuft};
        OffsetSets<10>(x, y, 15, 2.0, 0.6, 0.628318, 0.4, 299, 0, tufts, 1, false);
        struct Puff {
            float dx, dy;
            int32_t age;
        } puffs[5];
        for (Puff& p : puffs) {
            const float ux = RandomSigned();
            p.dx = Mul(30, ux);
            const float uy = RandomSigned();
            p.dy = Mul(30, uy);
            p.age = GetRandomUpTo(10);
        }
        for (const Puff& p : puffs) {
            if (!Room()) continue;
            Put(ParticleKind::kDeathPuff, Add(x, p.dx), Add(y, p.dy), p.age, GetRandomUpTo(99) + F, 0, 0);
        }
        break;
    }
    case 13:
        SparkRing(30, x, y);
        JitteredSparks(10, ParticleKind::kDeathDebris, x, y, 3, 5.0, 1.5, 0.628318, false);
        for (int32_t k = 0; k <= 10; k += 10) {
            if (!Room()) continue;
            Still(ParticleKind::kDeathFlash, x, y, k + GetRandomUpTo(9));
        }
        break;
    case 14: {
        const ParticleKind plumes[2] = {ParticleKind::kDeathPlume, ParticleKind::kDeathPlumeShard};
        OffsetSets<15>(x, y, 10, 3.0, 1.5, 0.41887867, 0.4, 299, 0, plumes, 2, true);
        JitteredSparks(18, ParticleKind::kDeathDebrisBig, x, y, 5, 4.5, 2.5, 0.34906554, true);
        const ParticleKind shards[2] = {ParticleKind::kDeathChunkShadow, ParticleKind::kDeathChunk};
        OffsetSets<5>(x, y, 1, 8.0, 1.0, 1.256636, 0.0, 299, 0, shards, 2, true);
        break;
    }
    case 15:
        SparkRing(40, x, y);
        Glows(ParticleKind::kDeathGlow, ParticleKind::kDeathGlowRing, x, y, F);
        FlightSets(ParticleKind::kDeathShard2, x, y, 99, F);
        break;
    case 16:
        SparkRing(40, x, y);
        Glows(ParticleKind::kDeathGlow2, ParticleKind::kDeathGlowRing2, x, y, 0);
        FlightSets(ParticleKind::kDeathShard3, x, y, 299, 0);
        break;
    case 17: {
        const ParticleKind fluff[2] = {ParticleKind::kDeathFluffDot, ParticleKind::kDeathFluff};
        OffsetSets<15>(x, y, 10, 1.5, 0.9, 0.41887867, 0.4, 99, F, fluff, 2, false);
        Glows(ParticleKind::kDeathGlow, ParticleKind::kDeathGlowRing, x, y, F);
        break;
    }
    case 21:
        Field().particleList.Spawn(ParticleKind::kSparkMaker, x, y);
        break;
    default: break;   // 0, 7, 18-20 and anything else: no burst
    }
}
