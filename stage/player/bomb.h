// Bombs and bullet clears: timed area effects on the field. One class serves every
// clear of the game: the ship's bombs, death bombs and death blast, the release, the
// ends of bomb states, boss attack ends, enemy deaths and the stage's own clears. A
// bomb keeps its time, follows its owner and makes its particles, shots and sounds;
// the stage's passes apply it to bullets, laser generators, enemies and bosses.
#pragma once

#include <cstdint>

#include "framework/task_list.h"

class Attack;
class Character;
class PLaserGenerator;

// The kinds of bomb (MyBomb.kind).
namespace MyBombKind {
constexpr int32_t Erase = 0;           // erasing ring of the stage
constexpr int32_t Silent = 2;          // reward-less kill of enemies
constexpr int32_t Collect = 3;         // cancel points fly to the ship at its end
constexpr int32_t AttackEnd = 6;       // cancelling ring when a boss attack ends
constexpr int32_t ShipDeath = 7;       // cancelling ring of a dying ship
constexpr int32_t Release = 10;        // the release's polarity blast
constexpr int32_t PolarityA = 11;      // enemy death: cancels polarity A bullets
constexpr int32_t PolarityB = 12;      // enemy death: cancels polarity B bullets
constexpr int32_t Both = 13;           // enemy death or release save: cancels both
constexpr int32_t Group = 18;          // cancels one enemy's bullet group
constexpr int32_t Bravika = 20;        // character 0's bomb
constexpr int32_t Peldrin = 21;        // character 1's bomb
constexpr int32_t Quorra = 22;         // character 2's bomb (three emitters)
constexpr int32_t Fenwyl = 23;         // character 0's death bomb
constexpr int32_t Dallimer = 24;       // character 1's death bomb
}  // namespace MyBombKind

// What a bomb does to a bullet (MyBomb::HitBullet).
namespace BombHit {
constexpr int32_t None = 0;
constexpr int32_t Erase = 1;
constexpr int32_t Cancel = 2;
constexpr int32_t Collect = 3;
}  // namespace BombHit

class MyBomb : public Task {
public:
    MyBomb(int32_t kind, float x, float y, int32_t duration)
        : duration(duration), x(x), y(y), kind(kind) {}

    // One frame: age, following, the kind's own effects; false once the bomb is over.
    bool Update();
    // Frames of life the kind gives this bomb (0 for an unknown kind).
    int32_t Lifetime() const;
    int32_t RemainingFrames() const { return Lifetime() - age; }
    // What the bomb does to a bullet this frame: BombHit::None, Erase, Cancel (the
    // bullet's cancel mode is set first where the kind names one) or Collect.
    int32_t HitBullet(Attack& bullet) const;
    // Kinds 0, 6 and 7 cut a generator inside their ring; true when this one did.
    bool CutGenerator(PLaserGenerator& generator) const;
    // The bomb's look (most kinds show nothing of their own).
    void Draw() const;
    // Radius of the sweeping ring of kinds 0, 6 and 7 at this age.
    float SweepRadius() const;

    int32_t duration = 0;   // lifetime, radius, polarity, group tag or emitter, by kind
    Handle<Character> ship; // the ship (kinds 7, 20-22) or boss (kind 6); kinds 20 and 22 follow it
    float x = 0;
    float y = 0;
    int32_t kind = 0;
    int32_t age = 0;

private:
    void Follow();
    void MakeEffects();
    void DrawRing() const;
    void DrawBravika() const;
    void DrawQuorra() const;
    void DrawFenwyl() const;
};

// A bomb with an owner: the ship's bombs, death bombs and death blast, the clears
// that end its states, and the clears of bosses (kind 6 with the boss as owner) and
// enemies. Clears of a dying ship (7) or a finished boss attack (6) are centred on
// their owner as it stands now. Nothing when the pool refuses.
void SpawnBomb(int32_t kind, float x, float y, int32_t duration, const Character* owner);

// A bomb the stage script makes (erase, reward-less kill, collect), not following
// the ship. Nothing when the pool refuses.
void SpawnStageBomb(int32_t kind, float x, float y, int32_t duration);
