// Particles: construction, lifetimes, motion and the generator kinds. Their looks
// are in particle_draw.cpp.
#include "stage/effects/particle.h"

#include <utility>

#include "framework/helpers.h"
#include "framework/random.h"
#include "framework/vmath.h"
#include "stage/field.h"
#include "stage/player/ship.h"
#include "stage/field.h"

using vmath::Add;
using vmath::Div;
using vmath::Mul;
using vmath::Sub;

namespace P = ParticleKind;

namespace {

Pool<Particle>* ParticlePool() { return &Field().particleList; }

bool ParticleSlotFree() {
    const Pool<Particle>* pool = ParticlePool();
    return pool && pool->HasFreeSlot();
}

template <class... Args>
void Make(Args&&... args) {
    if (Pool<Particle>* pool = ParticlePool()) pool->Spawn(std::forward<Args>(args)...);
}

}  // namespace

// ---- construction ---------------------------------------------------------------------

Particle::Particle(int32_t k, float px, float py) : Character(px, py), kind(k) {
    if (k == P::kGrazeStreak || k == P::kGrazeRound) {
        // A graze spark flies away from the ship, spread by a radian either way.
        const float f = RandomSigned();
        const float away = Add(AngleToShip(px, py), vmath::kPi);
        const float a = Add(away, f);
        vx = Mul(5, vmath::Sin(a));
        vy = Mul(5, vmath::Cos(a));
    } else if (k == P::kTwinkleLoop || k == P::kTwinkleBLoop || k == P::kDeathTwinkleLoop ||
               k == P::kTwinkleDLoop) {
        value = 20 * GetRandomUpTo(5);
    }
    lifetime = Lifetime(k);
}

Particle::Particle(int32_t k, float px, float py, float pvx, float pvy)
    : Character(px, py, pvx, pvy), kind(k), lifetime(Lifetime(k)) {}

Particle::Particle(int32_t k, float px, float py, int32_t v, Handle<Character> o)
    : Character(px, py), kind(k), value(v), owner(o), lifetime(Lifetime(k)) {}

Particle::Particle(int32_t k, float px, float py, int32_t startAge, int32_t v, float pvx, float pvy)
    : Character(px, py, pvx, pvy), kind(k), value(v), lifetime(Lifetime(k)) {
    age = startAge;
}

void SpawnParticle(int32_t kind, float x, float y, float vx, float vy, int32_t value) {
    Make(kind, x, y, 0, value, vx, vy);
}

void SpawnParticle(int32_t kind, float x, float y) { Make(kind, x, y); }

void SpawnParticleWithOwner(int32_t kind, float x, float y, int32_t value, const Character& owner) {
    Make(kind, x, y, value, Handle<Character>::Of(&owner));
}

uint16_t Particle::Lifetime(int32_t k) {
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
    switch (kind) {
    case P::kShotHit: return age < 30;
    case P::kShotSpark: case P::kDeathSmokeBurst: case P::kDeathSpiritFade: case P::kDeathFlash:
    case P::kTimer20: case P::kTimer20b: case P::kTimer20c: case P::kFade20:
        return age <= 20;
    case P::kShotSparkSmall: case P::kTimer12: case P::kTimer12b: return age <= 12;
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
    case P::kAsterGlow: case P::kAsterGlowShadow: case P::kShadowGlow: return value == 0;
    case P::kPetal: case P::kPetal2: return y <= 640;
    case P::kTitleCall: return age <= 240;
    case P::kTitleCallLetter: return age <= 210;
    case P::kTwinkle: case P::kTwinkle2: case P::kTwinkleB: case P::kTwinkleB2: case P::kDeathTwinkle:
    case P::kDeathTwinkle2: case P::kTwinkleD: case P::kTwinkleD2:
        return age <= 18;
    case P::kTwinkleLoop: case P::kTwinkleBLoop: case P::kDeathTwinkleLoop: case P::kTwinkleDLoop:
        return age % 20 <= 18;
    case P::kNever: return false;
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
    x = Add(x, vx);
    y = Add(y, vy);
    return IsAlive();
}

// ---- motion ----------------------------------------------------------------------------

void Particle::Damp(double m) {
    vx = Mul(vx, m);
    vy = Mul(vy, m);
}

bool Particle::FollowOwner() {
    const Character* o = owner.Get();
    if (!o) return false;   // a gone owner: the particle stops following
    vx = 0;
    vy = 0;
    x = o->x;
    y = o->y;
    return true;
}

void Particle::MakeDebrisRing() {
    if (age % 8 != 6) return;
    const int32_t n = 2 * (age / 8);
    const float reach = Mul(6, age);
    for (int32_t i = 0; i < n; ++i) {
        const float f = RandomSigned();
        const float b = Mul(vmath::kPi, f);
        if (!ParticleSlotFree()) continue;
        const int32_t v = GetRandomUpTo(299);
        const int32_t w = GetRandomUpTo(299);
        const float px = Add(x, Mul(reach, vmath::Sin(b)));
        const float py = Add(y, Mul(reach, vmath::Cos(b)));
        Make(P::kDebris + w / 100, px, py, 0, v, 0.0f, 0.0f);
    }
}

void Particle::MakeSparks() {
    if (age == 0 || age == 2 || age == 4 || age == 6) {
        const float f = RandomSigned();
        if (ParticleSlotFree()) {
            const float c = Add(Mul(0.5, age), Mul(vmath::kPi, f));
            const float svx = Mul(3.5, vmath::Sin(c));
            const float svy = Mul(3.5, vmath::Cos(c));
            const int32_t v = GetRandomUpTo(1000);
            Make(P::kSpark, x, y, 0, v, svx, svy);
        }
    }
    if (age == 1) Make(P::kSpark, x, y, 0, 3, 0.0f, 0.0f);
}

void Particle::MakeBurst() {
    if (age == 2) {
        for (int32_t k = 0; k < 5; ++k) {
            const float b = Mul(1.256636, k);
            const float f1 = RandomSigned();
            const float f2 = RandomSigned();
            if (ParticleSlotFree()) {
                const float a = Add(b, Mul(0.2, f1));
                const float s = Add(5, Mul(3, f2));
                Make(P::kBurstSpark, x, y, Mul(s, vmath::Sin(a)), Mul(s, vmath::Cos(a)));
            }
            const float f3 = RandomSigned();
            const float f4 = RandomSigned();
            if (ParticleSlotFree()) {
                const float a = Add(Add(b, Mul(0.2, f3)), vmath::kPi);
                const float s = Add(4, Mul(2, f4));
                Make(P::kBurstSparkSmall, x, y, Mul(s, vmath::Sin(a)), Mul(s, vmath::Cos(a)));
            }
        }
    }
    Damp(0.9);
}

void Particle::MakeRing() {
    if (age == 1) Make(P::kRingCore, x, y, 0, 0, 0.0f, 0.0f);
    if (age == 30) {
        for (int32_t k = 0; k < 7; ++k) {
            const float f = RandomSigned();
            if (!ParticleSlotFree()) continue;
            const float c = Mul(Add(f, k), 0.8975971428571429);
            Make(P::kRingSpark, x, y, Mul(4, vmath::Sin(c)), Mul(4, vmath::Cos(c)));
        }
    }
}

void Particle::Update() {
    switch (kind) {
    case P::kShotHit: case P::kGrazeRound: case P::kBurstSpark: case P::kBurstSparkSmall: case P::kRingSpark:
        Damp(0.9);
        break;
    case P::kUnitHitStar: case P::kDeathStar: Damp(0.95); break;
    case P::kDeathShard: case P::kDeathShard2: case P::kDeathShardLow: case P::kDeathShard3: case P::kDeathShard4:
        Damp(0.8);
        break;
    case P::kDeathTuft: case P::kDeathTuftLow: case P::kDrift120: case P::kDrift80: case P::kDrift55:
        Damp(0.98);
        break;
    case P::kDeathPlumeShard: case P::kDeathPlume: Damp(0.97); break;
    case P::kDeathChunk: case P::kDeathChunkShadow:
        Damp(0.82);
        vy = Add(vy, 0.03);
        break;
    case P::kDeathFluff:
        Damp(0.97);
        vy = Add(vy, 0.03);
        break;
    case P::kDeathDebris: case P::kDeathDebrisBig:
        Damp(0.92);
        vy = Add(vy, 0.03);
        break;
    case P::kBombGlow:
        if (age == 1) vy = -8;
        vy = Sub(vy, 0.3);
        break;
    case P::kBombRay: case P::kBombRayLong: case P::kBombStreak: {
        const float a = Div(Mul(value, 6.28318), 1000);
        double s = 0;   // kind 10's constant speed takes part unrounded
        if (kind == P::kBombRay && age < 60) s = Div(Mul(60 - age, 3.9333334), 60);
        if (kind == P::kBombRayLong && age < 90) s = Div(Mul(90 - age, 4), 90);
        if (kind == P::kBombStreak && age < 85) s = 1.7058823;
        vx = Mul(s, vmath::Sin(a));
        vy = Mul(s, vmath::Cos(a));
        break;
    }
    case P::kUnitHitSpark:
        if (age == 1) {
            const float f = Div(value, 10);
            vx = Mul(vx, f);
            vy = Mul(vy, f);
        }
        break;
    case P::kUnitHitStreak: vy = -6; break;
    case P::kHomingBurst: MakeDebrisRing(); break;
    case P::kAbsorbLevel:
        if (const Character* o = owner.Get()) {
            const MyShip* ship = Field().Ship();
            if (ship && o == ship) {
                x = ship->spriteX;
                y = ship->spriteY;
            } else {
                x = o->x;
                y = o->y;
            }
        }
        break;
    case P::kDebris: case P::kDebrisFloating: case P::kDebrisFast: {
        static const float kStart[3] = {0.3f, 0.1f, 0.6f};
        static const double kGravity[3] = {0.01, 0.008, 0.005};
        const int32_t i = kind - P::kDebris;
        if (age == 1) vy = kStart[i];
        float v = Add(vy, kGravity[i]);
        if (v > 3) v = 3;
        const float m = Add(1, Mul(0.01, (value / 10) % 10));
        vy = Mul(v, m);
        break;
    }
    case P::kShotThrow:
        if (age == 1) {
            const float f1 = RandomSigned();
            const float f2 = RandomSigned();
            vx = Mul(1.5, f1);
            vy = Sub(f2, 0.35);
        }
        vy = Add(vy, 0.3);
        break;
    case P::kAuraMark: case P::kAuraMark2: {
        const Character* o = owner.Get();
        if (!o) break;
        vx = 0;
        vy = 0;
        const MyShip* ship = Field().Ship();
        const float r = ship && o == ship ? ship->AuraRadius() : 0.0f;
        const float a = Div(value, 1000);
        x = Add(o->x, Mul(r, vmath::Sin(a)));
        y = Add(o->y, Mul(r, vmath::Cos(a)));
        break;
    }
    case P::kSpark: Damp(Sub(0.93, Mul(0.1, value % 4))); break;
    case P::kSparkMaker: MakeSparks(); break;
    case P::kAsterGlow: case P::kAsterGlowShadow: case P::kShadowGlow:
    case P::kGaugeOverThreshold: case P::kGaugeFull: case P::kPowerUpOdd: case P::kPowerUp: FollowOwner(); break;
    case P::kPetal: case P::kPetal2:
        if (age == 1) {
            vy = Add(Mul(0.2, value % 9), 1.4);
            vx = Sub(Mul(0.01, value % 7), 0.03);
        }
        break;
    case P::kCountdown: age -= 2; break;
    case P::kThroughOwner: case P::kThroughOwner2: case P::kThroughOwnerWide: case P::kThroughOwnerWide2: {
        const Character* o = owner.Get();
        if (!o) break;
        const bool shortRay = kind == P::kThroughOwner || kind == P::kThroughOwner2;
        const int32_t along = shortRay ? (age - 30) * 4 : (age - 45) * 6;
        const double a = static_cast<double>(value);
        x = Add(o->x, Mul(along, vmath::Sin(a)));
        y = Add(o->y, Mul(along, vmath::Cos(a)));
        break;
    }
    case P::kBurstMaker: MakeBurst(); break;
    case P::kRingMaker: MakeRing(); break;
    default: break;
    }
}
