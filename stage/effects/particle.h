// Particles: the stage's short-lived sparks, bursts, glows, markers and debris. A
// particle's kind (1 to 135) fixes its lifetime, motion, draw layer and look; a few
// kinds make further particles (bursts and rings) and some draw random numbers,
// which belong to the stage's one random sequence. They never touch play.
//
// Particles live in the field's particleList; a full pool silently drops new ones.
#pragma once

#include <cstdint>

#include "framework/kind_number.h"
#include "framework/task_list.h"
#include "stage/object.h"

namespace drawbatch {
class Order;
}

class StageField;

// Particle kinds by number (replays store the play these numbers make). Kinds that
// are never drawn only keep time; "dies after n" is the kind's alive rule.
enum class ParticleKind : int32_t {
    kNone = 0,                 // no kind: never made, flies on and lives 300 frames
    kShotHit = 1,              // a player's shot meets a unit
    kShotSpark = 2,            // small sparks of the shots, coloured by value
    kShotSparkSmall = 3,
    kBombGlow = 4,             // rises, speeding up, until 100 above the field
    kShotStar = 5,             // a growing star
    kShotBurst = 6,            // 6 and 7: by the shot's variant
    kShotBurstAlt = 7,
    kBombRay = 8,              // 8 and 9 slow down along a ray (value: thousandths of a turn)
    kBombRayLong = 9,
    kBombStreak = 10,          // a ray at a constant speed
    kUnitHitSpark = 11,        // its speed scaled once by value / 10
    kShotBlink = 12,           // 12, 13: two frames
    kBlink = 13,
    kShotRing = 14,
    kTimer300 = 15,            // never drawn, dies after 300
    kUnitHitStar = 16,
    kShotRingHit = 17,
    kBombStar = 18,
    kUnitHitStreak = 19,       // rises at 6
    kUnitHitFlash = 20,        // value: the strength of the hit
    kShotDot = 21,
    kHomingHit = 22,
    kHomingBurst = 23,         // makes rings of debris (61 to 63)
    kAbsorbLevel = 24,         // follows the ship; value: the absorb level
    kHitFlash = 25,            // the ship's hit, the end of a spell practice
    kDeathExplosion = 26,      // 26 to 57 and 94 to 96: enemies' death effects
    kDeathSmokeBurst = 27,
    kDeathSpiritFade = 28,
    kDeathFlare = 29,
    kDeathBurst = 30,
    kTimer300b = 31,           // never drawn, dies after 300
    kDeathFlare2 = 32,
    kDeathBlast = 33,
    kDeathBurstWhite = 34,
    kDeathStar = 35,
    kDeathShard = 36,
    kDeathPuff = 37,
    kDeathPuff2 = 38,
    kDeathTuft = 39,
    kDeathTuftLow = 40,
    kDeathPlumeShard = 41,
    kDeathPlume = 42,
    kDeathChunk = 43,
    kDeathChunkShadow = 44,
    kDeathFluff = 45,
    kDeathFluffDot = 46,
    kDeathGlowRing = 47,
    kDeathGlow = 48,
    kDeathFlash = 49,
    kDeathGlowRing2 = 50,
    kDeathGlow2 = 51,
    kDeathDebris = 52,
    kDeathDebrisBig = 53,
    kDeathShard2 = 54,
    kDeathShardLow = 55,
    kDeathShard3 = 56,
    kDeathShard4 = 57,
    kBossBlast = 58,           // 58 to 60: a boss's defeat
    kBossSmoke = 59,
    kBossShock = 60,
    kDebris = 61,              // 61 to 63 fall: start 0.3, 0.1, 0.6 a frame
    kDebrisFloating = 62,
    kDebrisFast = 63,
    kDragonflyTrail = 64,
    kShotThrow = 65,           // thrown at random, falling
    kGrazeStreak = 66,         // the graze sparks, flying away from the ship
    kGrazeRound = 67,
    kTimer12 = 68,             // 68 to 73 are never drawn
    kTimer12b = 69,
    kTimer20 = 70,
    kTimer20b = 71,
    kAuraMark = 72,            // on the ship's aura ring (value: thousandths of a radian)
    kAuraMark2 = 73,
    kItemStar = 74,
    kSpark = 75,               // made by kSparkMaker
    kSparkMaker = 76,          // never drawn: makes sparks in its first frames
    kAsterGlow = 77,           // 77 to 79 follow their owner while value is 0
    kAsterGlowShadow = 78,
    kShadowGlow = 79,
    kPetal = 80,               // a field message's falling petals
    kPetal2 = 81,
    kTitleCall = 82,           // the stage title call
    kTitleCallLetter = 83,
    kGaugeOverThreshold = 84,  // around the ship (Scene_Stage's gauge)
    kGaugeFull = 85,
    kPowerUpOdd = 86,          // power levels 1, 3 and 5
    kPowerUp = 87,             // the other levels
    kTwinkle = 88,             // 88 to 99: three a set, the third repeating every 20 frames
    kTwinkle2 = 89,
    kTwinkleLoop = 90,
    kTwinkleB = 91,
    kTwinkleB2 = 92,
    kTwinkleBLoop = 93,
    kDeathTwinkle = 94,
    kDeathTwinkle2 = 95,
    kDeathTwinkleLoop = 96,
    kTwinkleD = 97,
    kTwinkleD2 = 98,
    kTwinkleDLoop = 99,
    kTimer60 = 100,            // never drawn
    kFade40 = 101,
    kFade40b = 102,
    kTimer20c = 103,           // never drawn
    kNever = 104,              // removed at its first test, never drawn
    kCountdown = 105,          // never drawn: its age counts down
    kFade30 = 106,             // 106 to 109
    kFade30b = 107,
    kFade30c = 108,
    kFade30d = 109,
    kFade60 = 110,             // 110 to 113
    kFade60b = 111,
    kFade60c = 112,
    kFade60d = 113,
    kDrift120 = 114,
    kDrift80 = 115,
    kDrift55 = 116,
    kThroughOwner = 117,       // 117 to 120 pass through their owner along value radians
    kThroughOwnerWide = 118,
    kThroughOwnerWide2 = 119,
    kThroughOwner2 = 120,
    kBurstSpark = 121,         // 121, 122: made by kBurstMaker
    kBurstSparkSmall = 122,
    kBurstMaker = 123,         // never drawn
    kFade20 = 124,
    kFade40c = 125,
    kTimer300c = 126,          // 126 to 130 are never drawn
    kTimer300d = 127,
    kTimer300e = 128,
    kTimer300f = 129,
    kTimer300g = 130,
    kFade90High = 131,
    kRingCore = 132,           // 132, 133: made by kRingMaker
    kRingSpark = 133,
    kRingMaker = 134,          // never drawn
    kTimer120 = 135,           // never drawn
};
// Kinds 0 to kParticleKinds - 1 have rows of their own in the kinds' tables.
constexpr int32_t kParticleKinds = 136;

// The kind n places after first in a run of kinds alike (kDebris + 2 is kDebrisFast).
constexpr ParticleKind operator+(ParticleKind first, int32_t n) {
    return static_cast<ParticleKind>(KindNumber(first) + n);
}
// How many places a kind lies after the first of its run.
constexpr int32_t operator-(ParticleKind kind, ParticleKind first) { return KindNumber(kind) - KindNumber(first); }

class Particle : public Character {
public:
    // Still, value 0; kinds 66 and 67 fly away from the ship (one draw), kinds 90,
    // 93, 96 and 99 take a random value (one draw).
    Particle(ParticleKind kind, float x, float y);
    Particle(ParticleKind kind, float x, float y, float vx, float vy);
    // Still, following (or standing for) an owner.
    Particle(ParticleKind kind, float x, float y, int32_t value, Handle<Character> owner);
    // The age can start above 0 (or count down, kind 105).
    Particle(ParticleKind kind, float x, float y, int32_t age, int32_t value, float vx, float vy);
    // Moving, with a value, age 0 (as SpawnParticle makes them).
    Particle(ParticleKind kind, float x, float y, float vx, float vy, int32_t value)
        : Particle(kind, x, y, 0, value, vx, vy) {}

    bool Step() override;
    void Update() override;
    bool IsAlive() const override;

    // The kind's lifetime (0..65535) as the looks read it; creators that fill a
    // particle field by field set Particle.lifetime from it.
    static uint16_t Lifetime(ParticleKind kind);
    uint16_t Lifetime() const { return Lifetime(kind); }
    // The draw layer of a kind, -1 when the kind is never drawn.
    static int32_t LayerOf(ParticleKind kind);
    // Draws the particle when its kind's layer is the given one.
    static void DrawLayer(const Particle& particle, int32_t layer);

    ParticleKind kind = ParticleKind::kNone;
    int32_t value = 0;
    Handle<Character> owner;
    int32_t lifetime = 1;
};

// A particle of a kind at a place with a velocity and a value; nothing when the
// pool refuses.
void SpawnParticle(ParticleKind kind, float x, float y, float vx, float vy, int32_t value);
// A particle made with its kind's own start (graze sparks fly off by themselves,
// with their draw); nothing, and no draw, when the pool refuses.
void SpawnParticle(ParticleKind kind, float x, float y);
// A particle that follows an owner; nothing when the pool refuses.
void SpawnParticleWithOwner(ParticleKind kind, float x, float y, int32_t value, const Character& owner);

// Every particle of the layer (0..10), as the stage's field drawing walks them,
// sorted in `order` (the caller's storage kept from frame to frame).
void DrawParticleLayer(const StageField& stage, int32_t layer, drawbatch::Order& order);
