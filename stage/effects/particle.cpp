// Particles: construction, lifetimes, motion and the generator kinds. Their looks
// are in particle_draw.cpp.
#include "stage/effects/particle.h"

#include <iterator>
#include <utility>

#include "framework/helpers.h"
#include "framework/random.h"
#include "framework/vmath.h"
#include "stage/field.h"
#include "stage/player/ship.h"

using vmath::Add;
using vmath::Div;
using vmath::Mul;
using vmath::Sub;

using P = ParticleKind;

namespace {

// The field's particle pool, which every generator spawns into.
Pool<Particle>* ParticlePool() { return &Field().particleList; }

// Generators call this between their random draws: draws made before it happen whether or not the
// piece is made, draws after it only when a slot is free.
bool ParticleSlotFree() {
    const Pool<Particle>* pool = ParticlePool();
    return pool && pool->HasFreeSlot();
}

// The argument list picks the Particle constructor: (kind, x, y), (kind, x, y, vx, vy), (kind, x,
// y, value, owner) or (kind, x, y, startAge, value, vx, vy).
template <class... Args>
void Make(Args&&... args) {
    if (Pool<Particle>* pool = ParticlePool()) pool->Spawn(std::forward<Args>(args)...);
}

}  // namespace

// ---- construction ---------------------------------------------------------------------

Particle::Particle(ParticleKind k, float px, float py) : Character(px, py), kind(k) {
    // The spark leaves at speed 5 along the bearing to the ship turned by pi plus a signed draw; x
    // takes the sine and y the cosine, the convention throughout this file.
    if (k == P::kGrazeStreak || k == P::kGrazeRound) {
        // A graze spark flies away from the ship, spread by a radian either way.
        const float f = RandomSigned();
        const float away = Add(AngleToShip(px, py), vmath::kPi);
        const float a = Add(away, f);
        vx = Mul(5, vmath::Sin(a));
        vy = Mul(5, vmath::Cos(a));
    } else if (k == P::kTwinkleLoop || k == P::kTwinkleBLoop || k == P::kDeathTwinkleLoop ||
               k == P::kTwinkleDLoop) {
        // Loop twinkles start with a value that is a multiple of 20.
        value = 20 * GetRandomUpTo(5);
    }
    // lifetime is stored per kind, but IsAlive, not lifetime, decides when a particle ends.
    lifetime = Lifetime(k);
}

Particle::Particle(ParticleKind k, float px, float py, float pvx, float pvy)
    : Character(px, py, pvx, pvy), kind(k), lifetime(Lifetime(k)) {}

Particle::Particle(ParticleKind k, float px, float py, int32_t v, Handle<Character> o)
    : Character(px, py), kind(k), value(v), owner(o), lifetime(Lifetime(k)) {}

Particle::Particle(ParticleKind k, float px, float py, int32_t startAge, int32_t v, float pvx, float pvy)
    : Character(px, py, pvx, pvy), kind(k), value(v), lifetime(Lifetime(k)) {
    // startAge lets a particle begin partway through its life; SpawnParticle passes 0.
    age = startAge;
}

void SpawnParticle(ParticleKind kind, float x, float y, float vx, float vy, int32_t value) {
    Make(kind, x, y, 0, value, vx, vy);
}

void SpawnParticle(ParticleKind kind, float x, float y) { Make(kind, x, y); }

void SpawnParticleWithOwner(ParticleKind kind, float x, float y, int32_t value, const Character& owner) {
    // The owner is held as a handle; the motions that read it leave the particle alone once Get
    // returns null.
    Make(kind, x, y, value, Handle<Character>::Of(&owner));
}

// Kinds without a case get 1. This table is separate from IsAlive's: kTimer20c is not listed here
// and gets 1 while IsAlive keeps it to age 20, so changing one does not change the other.
uint16_t Particle::Lifetime(ParticleKind k) {
    switch (k) {
    case P::kShotHit: case P::kShotStar: case P::kShotRingHit: case P::kHomingHit: return 30;
    case P::kShotSpark: case P::kDeathSmokeBurst: case P::kDeathSpiritFade: case P::kDeathFlash:
    case P::kTimer20: case P::kTimer20b:
        return 20;
    case P::kShotSparkSmall: case P::kTimer12: case P::kTimer12b: return 12;
    case P::kShotBurst: case P::kShotRing: return 48;
    case P::kShotBurstAlt: case P::kDeathFlare: case P::kDeathFlare2: case P::kBossBlast: return 72;
    case P::kBombRay: case P::kDeathBurst: case P::kDeathBlast: case P::kDeathBurstWhite: case P::kDebris:
        return 60;
    case P::kBombRayLong: case P::kBombStreak: case P::kBombStar: case P::kHitFlash:
    case P::kGaugeOverThreshold: case P::kGaugeFull:
        return 120;
    case P::kUnitHitSpark: case P::kUnitHitFlash: case P::kDeathDebris: case P::kDeathShard2:
    case P::kDeathShardLow: case P::kDeathShard3: case P::kDeathShard4:
        return 25;
    case P::kUnitHitStar: case P::kAbsorbLevel: case P::kShotThrow: case P::kSpark: return 40;
    case P::kHomingBurst: case P::kDeathDebrisBig: return 45;
    case P::kUnitHitStreak: case P::kShotDot: case P::kAuraMark: case P::kAuraMark2: case P::kItemStar:
        return 16;
    case P::kDebrisFloating: return 90;
    case P::kDebrisFast: return 160;
    case P::kGrazeStreak: case P::kGrazeRound: return 15;
    case P::kDragonflyTrail: return 24;
    case P::kSparkMaker: return 10;
    // 9999 marks kinds that end by position or value rather than by age.
    case P::kBombGlow: case P::kAsterGlow: case P::kPetal: case P::kPetal2: return 9999;
    case P::kTitleCall: return 240;
    case P::kTitleCallLetter: return 210;
    case P::kDeathExplosion: return 27;
    case P::kDeathStar: case P::kDeathShard: return 21;
    case P::kDeathPuff: case P::kDeathPuff2: case P::kDeathTuft: case P::kDeathTuftLow: case P::kDeathChunk:
    case P::kDeathChunkShadow: case P::kDeathGlowRing: case P::kDeathGlow: case P::kDeathGlowRing2:
    case P::kDeathGlow2:
        return 23;
    case P::kDeathPlumeShard: case P::kDeathPlume: case P::kDeathFluff: return 50;
    case P::kBossSmoke: return 96;
    case P::kBossShock: return 32;
    default: return 1;
    }
}

// ---- life ------------------------------------------------------------------------------

bool Particle::IsAlive() const {
    // Step raises age before asking, so age <= N keeps a particle spawned at age 0 through N steps
    // and ends it on step N + 1; kShotHit's age < 30 ends it on step 30 instead.
    switch (kind) {
    case P::kShotHit: return age < 30;
    case P::kShotSpark: case P::kDeathSmokeBurst: case P::kDeathSpiritFade: case P::kDeathFlash:
    case P::kTimer20: case P::kTimer20b: case P::kTimer20c: case P::kFade20:
        return age <= 20;
    case P::kShotSparkSmall: case P::kTimer12: case P::kTimer12b: return age <= 12;
    // The glow ends once it has risen above y = -100.
    case P::kBombGlow: return y >= -100;
    case P::kShotStar: case P::kShotRingHit: case P::kHomingHit: case P::kFade30: case P::kFade30b:
    case P::kFade30c: case P::kFade30d: case P::kThroughOwner: case P::kThroughOwner2: case P::kRingCore:
        return age <= 30;
    case P::kShotBurst: case P::kShotRing: return age <= 48;
    case P::kShotBurstAlt: case P::kDeathFlare: case P::kDeathFlare2: case P::kBossBlast: return age <= 72;
    case P::kBombRay: case P::kDeathBurst: case P::kDeathBlast: case P::kDeathBurstWhite: case P::kDebris:
    case P::kTimer60: case P::kFade60: case P::kFade60b: case P::kFade60c: case P::kFade60d:
    case P::kBurstSpark:
        return age <= 60;
    case P::kBombRayLong: case P::kBombStreak: case P::kBombStar: case P::kHitFlash:
    case P::kGaugeOverThreshold: case P::kGaugeFull: case P::kDrift120: case P::kTimer120:
        return age <= 120;
    case P::kFade90High: return age <= 90;
    case P::kUnitHitSpark: case P::kUnitHitFlash: case P::kDeathDebris: case P::kDeathShard2:
    case P::kDeathShardLow: case P::kDeathShard3: case P::kDeathShard4:
        return age <= 25;
    // Alive after one step only.
    case P::kShotBlink: case P::kBlink: case P::kPowerUpOdd: case P::kPowerUp: return age <= 1;
    case P::kTimer300: case P::kTimer300b: case P::kDeathFluffDot: case P::kTimer300c: case P::kTimer300d:
    case P::kTimer300e: case P::kTimer300f: case P::kTimer300g:
        return age <= 300;
    case P::kUnitHitStar: case P::kAbsorbLevel: case P::kShotThrow: case P::kSpark: case P::kFade40:
    case P::kFade40b: case P::kBurstSparkSmall: case P::kFade40c:
        return age <= 40;
    case P::kUnitHitStreak: case P::kShotDot: case P::kAuraMark: case P::kAuraMark2: case P::kItemStar:
        return age <= 16;
    case P::kHomingBurst: case P::kDeathDebrisBig: case P::kThroughOwnerWide: case P::kThroughOwnerWide2:
    case P::kRingSpark:
        return age <= 45;
    case P::kDeathExplosion: return age <= 27;
    case P::kDeathStar: case P::kDeathShard: return age <= 21;
    case P::kDeathPuff: case P::kDeathPuff2: case P::kDeathTuft: case P::kDeathTuftLow: case P::kDeathChunk:
    case P::kDeathChunkShadow: case P::kDeathGlowRing: case P::kDeathGlow: case P::kDeathGlowRing2:
    case P::kDeathGlow2:
        return age <= 23;
    case P::kDeathPlumeShard: case P::kDeathPlume: case P::kDeathFluff: return age <= 50;
    case P::kBossSmoke: return age <= 96;
    case P::kBossShock: return age <= 32;
    case P::kDebrisFloating: return age <= 90;
    case P::kDebrisFast: return age <= 160;
    case P::kDragonflyTrail: return age <= 24;
    case P::kGrazeStreak: case P::kGrazeRound: return age <= 15;
    case P::kSparkMaker: return age <= 10;
    // These live while value stays 0.
    case P::kAsterGlow: case P::kAsterGlowShadow: case P::kShadowGlow: return value == 0;
    // Petals end once they pass y = 640.
    case P::kPetal: case P::kPetal2: return y <= 640;
    case P::kTitleCall: return age <= 240;
    case P::kTitleCallLetter: return age <= 210;
    case P::kTwinkle: case P::kTwinkle2: case P::kTwinkleB: case P::kTwinkleB2: case P::kDeathTwinkle:
    case P::kDeathTwinkle2: case P::kTwinkleD: case P::kTwinkleD2:
        return age <= 18;
    case P::kTwinkleLoop: case P::kTwinkleBLoop: case P::kDeathTwinkleLoop: case P::kTwinkleDLoop:
        // False whenever age % 20 is 19, first at age 19.
        return age % 20 <= 18;
    // Ends on its first step.
    case P::kNever: return false;
    // With CountDown the age falls by one a frame overall (minus 2 there, plus 1 in Step), and the
    // particle ends once age reaches 1.
    case P::kCountdown: return age > 1;
    case P::kDrift80: return age <= 80;
    case P::kDrift55: return age <= 55;
    case P::kBurstMaker: return age <= 3;
    case P::kRingMaker: return age <= 35;
    default: return age <= 300;   // 0 and kinds above 135
    }
}

bool Particle::Step() {
    ++age;
    // Velocity is added to whatever position a motion set, which is why the following motions zero
    // it first.
    x = Add(x, vx);
    y = Add(y, vy);
    return IsAlive();
}

// ---- motion ----------------------------------------------------------------------------
//
// What a particle does each frame before its step, one function a kind (or a group of
// kinds that move alike) in a table indexed by the kind. Kinds without a motion fly
// on at their velocity.

namespace {

using Motion = void (*)(Particle&);

// Damped<0.9> leaves 0.9^10, about 0.35, of the speed after 10 frames.
void Damp(Particle& p, double m) {
    p.vx = Mul(p.vx, m);
    p.vy = Mul(p.vy, m);
}

// Slowed by m every frame.
template <double M>
void Damped(Particle& p) {
    Damp(p, M);
}

// Slowed by m, then falling 0.03 faster.
template <double M>
void DampedFalling(Particle& p) {
    // Damping and then adding 0.03 settles vy at 0.03 / (1 - M): about 0.17 for 0.82, 0.375 for
    // 0.92, 1.0 for 0.97.
    Damp(p, M);
    p.vy = Add(p.vy, 0.03);
}

// Kind 75: the lower two bits of the value slow it more.
void DampByValue(Particle& p) { Damp(p, Sub(0.93, Mul(0.1, p.value % 4))); }

// Kind 4: -8 at age 1, rising 0.3 faster every frame.
void Rise(Particle& p) {
    // vy is -8.3 after the first frame and 3 more negative every 10 frames after, negative y being
    // up.
    if (p.age == 1) p.vy = -8;
    p.vy = Sub(p.vy, 0.3);
}

// Along the ray of value thousandths of a turn at speed s (a constant speed takes
// part unrounded).
void AlongRay(Particle& p, double s) {
    // value 250 is a quarter turn, giving vx = s and vy = 0; value 0 points along +y.
    const float a = Div(Mul(p.value, 6.28318), 1000);
    p.vx = Mul(s, vmath::Sin(a));
    p.vy = Mul(s, vmath::Cos(a));
}

// Kind 8: from 3.9333334 down to a stop at age 60.
void RaySlowing(Particle& p) {
    double s = 0;
    // Age 30 gives 30 x 3.9333334 / 60, about 1.97.
    if (p.age < 60) s = Div(Mul(60 - p.age, 3.9333334), 60);
    AlongRay(p, s);
}

// Kind 9: from 4 down to a stop at age 90.
void RaySlowingLong(Particle& p) {
    double s = 0;
    // Age 45 gives 2.
    if (p.age < 90) s = Div(Mul(90 - p.age, 4), 90);
    AlongRay(p, s);
}

// Kind 10: a constant speed until age 85, then still.
void RayStreak(Particle& p) {
    double s = 0;
    // It stops at age 85 but stays alive to 120.
    if (p.age < 85) s = 1.7058823;
    AlongRay(p, s);
}

// Kind 11: the speed scaled once, at age 1, by value / 10.
void ScaleOnce(Particle& p) {
    if (p.age != 1) return;
    // value 15 multiplies the speed by 1.5; value 0 stops the particle.
    const float f = Div(p.value, 10);
    p.vx = Mul(p.vx, f);
    p.vy = Mul(p.vy, f);
}

// Kind 19.
void RiseAt6(Particle& p) { p.vy = -6; }

// Kind 23: every 8 frames from age 6 a ring of debris, two pieces more and 48 wider
// each time; the angle is drawn even when the pool is full.
void MakeDebrisRing(Particle& p) {
    // Rings come at ages 6, 14, 22, 30 and 38 with 0, 2, 4, 6 and 8 pieces at 36, 84, 132, 180 and
    // 228 pixels, so the first ring is empty.
    if (p.age % 8 != 6) return;
    const int32_t n = 2 * (p.age / 8);
    const float reach = Mul(6, p.age);
    for (int32_t i = 0; i < n; ++i) {
        const float f = RandomSigned();
        // A signed draw times pi: anywhere around the centre.
        const float b = Mul(vmath::kPi, f);
        if (!ParticleSlotFree()) continue;
        const int32_t v = GetRandomUpTo(299);
        const int32_t w = GetRandomUpTo(299);
        const float px = Add(p.x, Mul(reach, vmath::Sin(b)));
        const float py = Add(p.y, Mul(reach, vmath::Cos(b)));
        // w / 100 adds 0, 1 or 2 to kDebris, choosing among the three kinds Fall handles; v feeds
        // Fall's speed multiplier.
        Make(P::kDebris + w / 100, px, py, 0, v, 0.0f, 0.0f);
    }
}

// Kind 24: on its owner, on the ship's sprite when the owner is the ship.
void OnOwnerSprite(Particle& p) {
    const Character* o = p.owner.Get();
    if (!o) return;
    const MyShip* ship = Field().Ship();
    // The ship is followed at its sprite position, other owners at x and y; with no owner the
    // particle goes on at its velocity.
    if (ship && o == ship) {
        p.x = ship->spriteX;
        p.y = ship->spriteY;
    } else {
        p.x = o->x;
        p.y = o->y;
    }
}

// Kinds 61 to 63: fall from the kind's start speed, by its gravity, capped at 3,
// and by (value / 10) mod 10 hundredths.
void Fall(Particle& p) {
    static const float kStart[3] = {0.3f, 0.1f, 0.6f};
    static const double kGravity[3] = {0.01, 0.008, 0.005};
    // i is 0..2 only for kDebris and the two kinds after it, the three rows that use Fall.
    const int32_t i = p.kind - P::kDebris;
    // kDebris's first frame gives 0.3 + 0.01 = 0.31 before the multiplier.
    if (p.age == 1) p.vy = kStart[i];
    float v = Add(p.vy, kGravity[i]);
    // The cap comes before the multiplier, so vy can reach 3 x 1.09, and the multiplier compounds:
    // (value / 10) % 10 = 5 grows the speed 5% a frame on top of gravity.
    if (v > 3) v = 3;
    const float m = Add(1, Mul(0.01, (p.value / 10) % 10));
    p.vy = Mul(v, m);
}

// Kind 65: thrown at age 1 (two draws), then falling 0.3 faster every frame.
void Throw(Particle& p) {
    if (p.age == 1) {
        // The two draws happen only at age 1; from then on vy gains 0.3 a frame.
        const float f1 = RandomSigned();
        const float f2 = RandomSigned();
        p.vx = Mul(1.5, f1);
        p.vy = Sub(f2, 0.35);
    }
    p.vy = Add(p.vy, 0.3);
}

// Kinds 72 and 73: still, on the owner's aura ring (only the ship has one) at the
// angle value / 1000.
void OnAuraRing(Particle& p) {
    const Character* o = p.owner.Get();
    if (!o) return;
    // Velocity is zeroed so Step leaves it on the ring.
    p.vx = 0;
    p.vy = 0;
    const MyShip* ship = Field().Ship();
    // Owners other than the ship get radius 0 and the mark sits on them. The angle is value / 1000
    // in radians, not turns as in AlongRay.
    const float r = ship && o == ship ? ship->AuraRadius() : 0.0f;
    const float a = Div(p.value, 1000);
    p.x = Add(o->x, Mul(r, vmath::Sin(a)));
    p.y = Add(o->y, Mul(r, vmath::Cos(a)));
}

// Kind 76: a flying spark at ages 0, 2, 4 and 6 (the angle is drawn even when the
// pool is full), a still one at age 1.
void MakeSparks(Particle& p) {
    // Spark angle 0.5 x age plus a signed draw times pi, speed 3.5; the random value also sets how
    // hard DampByValue slows it through value % 4.
    if (p.age == 0 || p.age == 2 || p.age == 4 || p.age == 6) {
        const float f = RandomSigned();
        if (ParticleSlotFree()) {
            const float c = Add(Mul(0.5, p.age), Mul(vmath::kPi, f));
            const float svx = Mul(3.5, vmath::Sin(c));
            const float svy = Mul(3.5, vmath::Cos(c));
            const int32_t v = GetRandomUpTo(1000);
            Make(P::kSpark, p.x, p.y, 0, v, svx, svy);
        }
    }
    // Value 3 gives the strongest damping, 0.63, though this spark has no speed to lose.
    if (p.age == 1) Make(P::kSpark, p.x, p.y, 0, 3, 0.0f, 0.0f);
}

// Still, on the owner while it lives.
void FollowOwner(Particle& p) {
    const Character* o = p.owner.Get();
    if (!o) return;   // a gone owner: the particle stops following
    p.vx = 0;
    p.vy = 0;
    p.x = o->x;
    p.y = o->y;
}

// Kinds 80 and 81: their falling speed set once, at age 1, from the value.
void StartFalling(Particle& p) {
    // value 500 gives vy = 0.2 x 5 + 1.4 = 2.4 and vx = 0.01 x 3 - 0.03 = 0; vy spans 1.4..3.0 and
    // vx -0.03..0.03.
    if (p.age != 1) return;
    p.vy = Add(Mul(0.2, p.value % 9), 1.4);
    p.vx = Sub(Mul(0.01, p.value % 7), 0.03);
}

// Kind 105: the age counts down.
void CountDown(Particle& p) { p.age -= 2; }

// Kinds 117 to 120: along value radians through the owner, `step` a frame, passing
// it at age `at`.
void ThroughOwner(Particle& p, int32_t at, int32_t step) {
    const Character* o = p.owner.Get();
    if (!o) return;
    // along is negative before age at, so the particle comes in from the far side, passes the
    // owner at that age and goes on out; value is used directly as radians. ThroughOwnerShort at
    // age 20 is 40 pixels on the far side.
    const int32_t along = (p.age - at) * step;
    const double a = static_cast<double>(p.value);
    p.x = Add(o->x, Mul(along, vmath::Sin(a)));
    p.y = Add(o->y, Mul(along, vmath::Cos(a)));
}

// Short: through the owner at age 30, 4 pixels a frame; wide: at age 45, 6 a frame.
void ThroughOwnerShort(Particle& p) { ThroughOwner(p, 30, 4); }
void ThroughOwnerWide(Particle& p) { ThroughOwner(p, 45, 6); }

// Kind 123: at age 2 five pairs of sparks, each pair four draws (angle and speed of
// each; drawn even when the pool is full); slowed by 0.9 every frame.
void MakeBurst(Particle& p) {
    if (p.age == 2) {
        for (int32_t k = 0; k < 5; ++k) {
            // Five directions 2 pi / 5 apart; each big spark leaves within 0.2 times a signed draw
            // of its direction at 5 plus 3 times a draw, the small one the opposite way at 4 plus
            // 2 times a draw.
            const float b = Mul(1.256636, k);
            const float f1 = RandomSigned();
            const float f2 = RandomSigned();
            if (ParticleSlotFree()) {
                const float a = Add(b, Mul(0.2, f1));
                const float s = Add(5, Mul(3, f2));
                Make(P::kBurstSpark, p.x, p.y, Mul(s, vmath::Sin(a)), Mul(s, vmath::Cos(a)));
            }
            const float f3 = RandomSigned();
            const float f4 = RandomSigned();
            if (ParticleSlotFree()) {
                const float a = Add(Add(b, Mul(0.2, f3)), vmath::kPi);
                const float s = Add(4, Mul(2, f4));
                Make(P::kBurstSparkSmall, p.x, p.y, Mul(s, vmath::Sin(a)), Mul(s, vmath::Cos(a)));
            }
        }
    }
    // The maker itself slows by 0.9 every frame.
    Damp(p, 0.9);
}

// Kind 134: a still core at age 1, seven sparks around at age 30 (one draw each,
// drawn even when the pool is full).
void MakeRing(Particle& p) {
    // The core is still and is made without checking for a free slot.
    if (p.age == 1) Make(P::kRingCore, p.x, p.y, 0, 0, 0.0f, 0.0f);
    if (p.age == 30) {
        for (int32_t k = 0; k < 7; ++k) {
            const float f = RandomSigned();
            if (!ParticleSlotFree()) continue;
            // 0.8975971... is 2 pi / 7: spark k leaves at (k + draw) sevenths of a turn, speed 4.
            const float c = Mul(Add(f, k), 0.8975971428571429);
            Make(P::kRingSpark, p.x, p.y, Mul(4, vmath::Sin(c)), Mul(4, vmath::Cos(c)));
        }
    }
}

// ---- the table ------------------------------------------------------------------------

struct MotionRow {
    ParticleKind kind;
    Motion update;
};

// Update skips the call for these rows.
constexpr Motion kStraight = nullptr;   // on at its velocity

// Row i must describe kind number i; adding a kind means inserting its row at that position, which
// the static_assert below checks.
constexpr MotionRow kMotions[] = {
    {P::kNone, kStraight},
    {P::kShotHit, Damped<0.9>},
    {P::kShotSpark, kStraight}, {P::kShotSparkSmall, kStraight},
    {P::kBombGlow, Rise},
    {P::kShotStar, kStraight}, {P::kShotBurst, kStraight}, {P::kShotBurstAlt, kStraight},
    {P::kBombRay, RaySlowing},
    {P::kBombRayLong, RaySlowingLong},
    {P::kBombStreak, RayStreak},
    {P::kUnitHitSpark, ScaleOnce},
    {P::kShotBlink, kStraight}, {P::kBlink, kStraight}, {P::kShotRing, kStraight}, {P::kTimer300, kStraight},
    {P::kUnitHitStar, Damped<0.95>},
    {P::kShotRingHit, kStraight}, {P::kBombStar, kStraight},
    {P::kUnitHitStreak, RiseAt6},
    {P::kUnitHitFlash, kStraight}, {P::kShotDot, kStraight}, {P::kHomingHit, kStraight},
    {P::kHomingBurst, MakeDebrisRing},
    {P::kAbsorbLevel, OnOwnerSprite},
    {P::kHitFlash, kStraight}, {P::kDeathExplosion, kStraight}, {P::kDeathSmokeBurst, kStraight},
    {P::kDeathSpiritFade, kStraight}, {P::kDeathFlare, kStraight}, {P::kDeathBurst, kStraight},
    {P::kTimer300b, kStraight}, {P::kDeathFlare2, kStraight}, {P::kDeathBlast, kStraight},
    {P::kDeathBurstWhite, kStraight},
    {P::kDeathStar, Damped<0.95>},
    {P::kDeathShard, Damped<0.8>},
    {P::kDeathPuff, kStraight}, {P::kDeathPuff2, kStraight},
    {P::kDeathTuft, Damped<0.98>},
    {P::kDeathTuftLow, Damped<0.98>},
    {P::kDeathPlumeShard, Damped<0.97>},
    {P::kDeathPlume, Damped<0.97>},
    {P::kDeathChunk, DampedFalling<0.82>},
    {P::kDeathChunkShadow, DampedFalling<0.82>},
    {P::kDeathFluff, DampedFalling<0.97>},
    {P::kDeathFluffDot, kStraight}, {P::kDeathGlowRing, kStraight}, {P::kDeathGlow, kStraight},
    {P::kDeathFlash, kStraight}, {P::kDeathGlowRing2, kStraight}, {P::kDeathGlow2, kStraight},
    {P::kDeathDebris, DampedFalling<0.92>},
    {P::kDeathDebrisBig, DampedFalling<0.92>},
    {P::kDeathShard2, Damped<0.8>},
    {P::kDeathShardLow, Damped<0.8>},
    {P::kDeathShard3, Damped<0.8>},
    {P::kDeathShard4, Damped<0.8>},
    {P::kBossBlast, kStraight}, {P::kBossSmoke, kStraight}, {P::kBossShock, kStraight},
    {P::kDebris, Fall},
    {P::kDebrisFloating, Fall},
    {P::kDebrisFast, Fall},
    {P::kDragonflyTrail, kStraight},
    {P::kShotThrow, Throw},
    {P::kGrazeStreak, kStraight},
    {P::kGrazeRound, Damped<0.9>},
    {P::kTimer12, kStraight}, {P::kTimer12b, kStraight}, {P::kTimer20, kStraight}, {P::kTimer20b, kStraight},
    {P::kAuraMark, OnAuraRing},
    {P::kAuraMark2, OnAuraRing},
    {P::kItemStar, kStraight},
    {P::kSpark, DampByValue},
    {P::kSparkMaker, MakeSparks},
    {P::kAsterGlow, FollowOwner},
    {P::kAsterGlowShadow, FollowOwner},
    {P::kShadowGlow, FollowOwner},
    {P::kPetal, StartFalling},
    {P::kPetal2, StartFalling},
    {P::kTitleCall, kStraight}, {P::kTitleCallLetter, kStraight},
    {P::kGaugeOverThreshold, FollowOwner},
    {P::kGaugeFull, FollowOwner},
    {P::kPowerUpOdd, FollowOwner},
    {P::kPowerUp, FollowOwner},
    {P::kTwinkle, kStraight}, {P::kTwinkle2, kStraight}, {P::kTwinkleLoop, kStraight},
    {P::kTwinkleB, kStraight}, {P::kTwinkleB2, kStraight}, {P::kTwinkleBLoop, kStraight},
    {P::kDeathTwinkle, kStraight}, {P::kDeathTwinkle2, kStraight}, {P::kDeathTwinkleLoop, kStraight},
    {P::kTwinkleD, kStraight}, {P::kTwinkleD2, kStraight}, {P::kTwinkleDLoop, kStraight},
    {P::kTimer60, kStraight}, {P::kFade40, kStraight}, {P::kFade40b, kStraight}, {P::kTimer20c, kStraight},
    {P::kNever, kStraight},
    {P::kCountdown, CountDown},
    {P::kFade30, kStraight}, {P::kFade30b, kStraight}, {P::kFade30c, kStraight}, {P::kFade30d, kStraight},
    {P::kFade60, kStraight}, {P::kFade60b, kStraight}, {P::kFade60c, kStraight}, {P::kFade60d, kStraight},
    {P::kDrift120, Damped<0.98>},
    {P::kDrift80, Damped<0.98>},
    {P::kDrift55, Damped<0.98>},
    {P::kThroughOwner, ThroughOwnerShort},
    {P::kThroughOwnerWide, ThroughOwnerWide},
    {P::kThroughOwnerWide2, ThroughOwnerWide},
    {P::kThroughOwner2, ThroughOwnerShort},
    {P::kBurstSpark, Damped<0.9>},
    {P::kBurstSparkSmall, Damped<0.9>},
    {P::kBurstMaker, MakeBurst},
    {P::kFade20, kStraight}, {P::kFade40c, kStraight},
    {P::kTimer300c, kStraight}, {P::kTimer300d, kStraight}, {P::kTimer300e, kStraight},
    {P::kTimer300f, kStraight}, {P::kTimer300g, kStraight},
    {P::kFade90High, kStraight},
    {P::kRingCore, kStraight},
    {P::kRingSpark, Damped<0.9>},
    {P::kRingMaker, MakeRing},
    {P::kTimer120, kStraight},
};

// Runs at compile time through the static_assert: each row's kind must equal its index.
constexpr bool RowsInKindOrder() {
    for (int32_t i = 0; i < kParticleKinds; ++i) {
        if (KindNumber(kMotions[i].kind) != i) return false;
    }
    return true;
}
static_assert(std::size(kMotions) == kParticleKinds && RowsInKindOrder(), "one row a particle kind, in order");

}  // namespace

void Particle::Update() {
    // Numbers without a kind fly on at their velocity.
    const int32_t k = KindNumber(kind);
    // The lookup is by kind number, which the table's order makes valid.
    if (k < 0 || k >= kParticleKinds) return;
    if (const Motion update = kMotions[k].update) update(*this);
}
