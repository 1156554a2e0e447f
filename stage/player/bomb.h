// Bombs and bullet clears: timed area effects on the field. One class serves every
// clear of the game: the ship's bombs, death bombs and death blast, the release, the
// ends of bomb states, boss attack ends, enemy deaths and the stage's own clears. A
// bomb keeps its time, follows its owner and makes its particles, shots and sounds;
// the stage's passes apply it to bullets, laser generators, enemies and bosses.
#pragma once

#include <cstdint>

#include "framework/kind_number.h"
#include "framework/task_list.h"

class Attack;
class Character;
class PLaserGenerator;

// The kinds of bomb (MyBomb.kind). Replays store the play these numbers make, so
// they never change; a kind is always named, a bare number does not pass for one.
enum class MyBombKind : int32_t {
    Erase = 0,           // erasing ring of the stage
    Silent = 2,          // reward-less kill of enemies
    Collect = 3,         // cancel points fly to the ship at its end
    AttackEnd = 6,       // cancelling ring when a boss attack ends
    ShipDeath = 7,       // cancelling ring of a dying ship
    Release = 10,        // the release's polarity blast
    PolarityA = 11,      // enemy death: cancels polarity A bullets
    PolarityB = 12,      // enemy death: cancels polarity B bullets
    Both = 13,           // enemy death or release save: cancels both
    Group = 18,          // cancels one enemy's bullet group
    Bravika = 20,        // character 0's bomb
    Peldrin = 21,        // character 1's bomb
    Quorra = 22,         // character 2's bomb (three emitters)
    Fenwyl = 23,         // character 0's death bomb
    Dallimer = 24,       // character 1's death bomb
};

// What a bomb does to a bullet (MyBomb::HitBullet).
namespace BombHit {
constexpr int32_t None = 0;
constexpr int32_t Erase = 1;
constexpr int32_t Cancel = 2;
constexpr int32_t Collect = 3;
}  // namespace BombHit

class MyBomb : public Task {
public:
    MyBomb(MyBombKind kind, float x, float y, int32_t duration)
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
    MyBombKind kind = MyBombKind::Erase;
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
void SpawnBomb(MyBombKind kind, float x, float y, int32_t duration, const Character* owner);

// A bomb the stage script makes (erase, reward-less kill, collect), not following
// the ship. Nothing when the pool refuses.
void SpawnStageBomb(MyBombKind kind, float x, float y, int32_t duration);
