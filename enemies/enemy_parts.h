// Small pieces every enemy class is built from: the difficulty, the flag colour and
// its graphic pairs, fans, bullet records, the constructor values, the looks several
// classes share, and the narrow bits of the stage an enemy reads (the ship, the group
// counter, free slots, laser heads).
#pragma once

#include <cstdint>
#include <utility>

#include "enemies/enemy.h"
#include "framework/resources.h"
#include "framework/task_list.h"
#include "framework/vmath.h"
#include "stage/bullets/attack.h"
#include "stage/effects/barrier.h"

class PLaserGenerator;

namespace enemy_parts {

// GetDifficultyIndex: the difficulty clamped to 0..5.
int32_t Level();

inline bool Variant(const Unit& u) { return (u.flags & UnitFlag::Variant) != 0; }
// The second of two graphics when the unit carries its event flag.
inline BulletGraphic ByFlag(const Unit& u, BulletGraphic first, BulletGraphic second) {
    return Variant(u) ? second : first;
}
// The family's polarity pair by the flag: member A, or B when the unit carries it.
inline BulletGraphic PairByFlag(const Unit& u, BulletFamily family) { return PairMember(family, Variant(u)); }
// Bit 0x01 from the event's flag byte.
inline uint8_t FlagBit(uint8_t flag) { return flag ? UnitFlag::Variant : 0; }
// The event flag byte back from the bit (for the enemies a spawner makes).
inline uint8_t FlagByte(const Unit& u) { return Variant(u) ? 1 : 0; }

// Angle j of a fan of n at spacing s around a: a + (j - (n - 1)/2) s.
inline float FanAngle(float a, int32_t j, int32_t n, double s) {
    const float half = vmath::Div(n - 1, 2);
    const float off = vmath::Sub(j, half);
    return vmath::Add(a, vmath::Mul(off, s));
}

// Angle j of a ring of n from a: a + 6.28318 j / n.
inline float RingAngle(float a, double j, int32_t n) {
    const float step = vmath::Mul(vmath::kTwoPi, j);
    return vmath::Add(a, vmath::Div(step, n));
}

// The constructor values every class sets: class code, hit points, draw layer,
// flags and place (velocity 0, damage factor 1 until the class says otherwise).
void Init(Enemy& e, int32_t kind, int32_t hp, uint8_t layer, uint8_t flags, float x, float y);

void FiringSound(SeId id = SE_EShot_Normal);

// ---- the stage as an enemy sees it ----

// True while the ship flies polarity A (also with no ship).
bool ShipPolarityA();
// The ship's place; false (and nothing written) with no ship.
bool ShipPosition(float& x, float& y);
// The stage's group counter after adding one (0 outside a stage).
uint16_t NextGroup();
// Whether the enemy pool would take one more enemy.
bool EnemySlotFree();
// The stage's enemy pool; null outside a stage.
Pool<Enemy>* EnemyPool();
// An enemy of class T in the stage's pool; null when there is no stage or the pool
// refuses (the constructor, and the draws it makes, run only for a taken slot).
template <class T, class... Args>
T* SpawnEnemy(Args&&... args) {
    Pool<Enemy>* pool = EnemyPool();
    return pool ? pool->template Spawn<T>(std::forward<Args>(args)...) : nullptr;
}

// What an enemy's curved laser differs in; every one of them leaves path mode 0 and
// node mode 2, with a warning of one frame and an ending of 30.
struct EnemyLaser {
    float x = 0;
    float y = 0;
    float heading = 0;
    float speed = 0;
    int32_t duration = 0;
    int32_t kind = 0;   // 0 polarity A, 1 polarity B
};
// A laser head of the enemy from the stage's generator pool; null when it refuses.
PLaserGenerator* FireLaser(const Enemy& owner, const EnemyLaser& laser);

// ---- drawing ----

// A cell centred on the unit (field position + 10).
void DrawCentred(const Character& c, int32_t image, int32_t blend, int32_t alpha, bool mirrored, float scale = 1,
                 float angle = 0);
void EndDraw();
// Frame of a looping animation: (age / period) mod frames, never negative.
int32_t Frame(int32_t age, int32_t period, int32_t frames);

// Looks several classes share.
void DrawElf(const Enemy& e);
void DrawSmallKedama(const Enemy& e);
void DrawGhost(const Enemy& e);
void DrawSpirit(const Enemy& e);
void DrawTengu(const Enemy& e);
// The test enemies' fluff ball (also the laser throwers'): the large cells while it
// is still or slow, the small ones while it moves fast; the flag's colour; mirrored
// while it moves left.
void DrawFluffTarget(const Enemy& e);

// ---- movement several classes share ----

// The approach of the enemies that come down to hold: below `from` the fall slows by
// `brake` a frame; true on the frame it comes to rest (velocity 0).
bool BrakeToHold(Enemy& e, float from, double brake);
// The enemy's ring in its flag's colour (red with the flag, blue without): followed
// at `radius` while it lives, else made at `madeRadius` once `due`.
void KeepFlagRing(Handle<Barrier>& ring, const Enemy& e, bool due, float radius, float madeRadius);

// The small fluff balls' drift: variants 0 and 1 swerve left or right below y 180
// while they slow down.
void KedamaDrift(Enemy& e, uint8_t variant);

}  // namespace enemy_parts
