// The player's ship. It turns the frame's input into movement, shots, bombs, releases
// and polarity switches, keeps its life cycle (hit, dying, respawning, bombing ...),
// and answers the stage's passes: its homing target, the items it collects and what
// bullets and barriers do to it. The stage keeps it in its own pool.
#pragma once

#include <cstdint>

#include "stage/object.h"

class Attack;
class Barrier;
class Item;

// MyShip.state: one bit value at a time.
namespace ShipState {
constexpr int32_t Normal = 2;
constexpr int32_t Bombing = 8;
constexpr int32_t DeathBombing = 16;
constexpr int32_t Respawning = 32;
constexpr int32_t Dying = 64;
constexpr int32_t Hit = 128;
constexpr int32_t GameOver = 256;
constexpr int32_t AfterBomb = 512;
constexpr int32_t AfterRelease = 1024;
constexpr int32_t Overcharged = 2048;
}  // namespace ShipState

// What tells the three characters (0 Bravika, 1 Peldrin, 2 Quorra) apart.
// The fractional constants are doubles: they take part in the float steps unrounded.
struct ShipTraits {
    float speed;             // px a frame
    double slowFactor;
    double shrink;           // hit allowance without a release
    double shrinkRelease;    // ... during a release
    double grazeMargin;
    double auraSwitch;       // aura radius: auraSwitch x t + auraFlash x FlashLevel
    double auraFlash;
    int32_t bombFrames;
    int32_t deathBombFrames; // characters 0 and 1
    int32_t hitWindow;       // frames to answer a hit with a bomb
    int32_t releasePercent;  // gauge needed for a release
};
// The traits of a character (0..2; others read as character 0).
const ShipTraits& TraitsOf(int32_t character);
// The played character, 0..2 (anything else plays as character 0).
int32_t PlayedCharacter();

class MyShip : public Character {
public:
    static constexpr int32_t kTrail = 30;

    MyShip(float x, float y);

    void Update() override;
    // Age + 1, position + velocity, then the state timers; the ship never leaves.
    bool Step() override;
    void Draw() const override;
    // The ship's hit marker, drawn above the bullets.
    void DrawHitMarker() const;

    // Offered every homing-shot candidate of the frame; keeps the nearest.
    void TrackTarget(Unit& unit);
    // True when the item is collected this frame (the stage then deletes it).
    bool CollectItem(Item& item);
    // What a bullet or laser node does to the ship: 0 nothing or a graze, 1 hit,
    // 2 absorbed, 3 an absorbed group-500 bullet during a release.
    int32_t TestBullet(Attack& bullet);
    // True when the barrier ring touches the ship.
    bool TestBarrier(const Barrier& barrier) const;
    // The ship was hit: the window for a death bomb opens.
    void OnHit();
    void Die();
    // Back at the start point (after a death, and after a continue).
    void Respawn();
    void StartBomb(bool deathBomb);
    void LaunchHoming();
    void AddHomingCharge(int32_t count, int32_t power, int32_t homingClass);
    float AuraRadius() const;
    // The firing routine of one frame (shot patterns and main volleys).
    void Shoot();

    int32_t state = ShipState::Normal;
    int32_t stateFrames = 0;
    uint16_t polarity = 0;        // bit 0: 0 polarity A, 1 polarity B
    uint16_t switchCounter = 0;   // 1..12 while the polarity switch animates
    int32_t shotCooldown = 0;
    int32_t volleyCount = 0;
    int32_t fireHold = 0;         // 0..8
    int32_t homingCharge = 0;
    int32_t homingPower = 0;
    int32_t homingClass = 0;
    uint8_t captureFlag = 1;      // no bomb and no death since the boss attack began
    float speedFactor = 1;
    float spriteX = 0;            // characters 0, 1: the companion; 2: its options' offset
    float spriteY = 0;
    float trailX[kTrail] = {};
    float trailY[kTrail] = {};
    int32_t focus = 0;
    Handle<Unit> target;          // the homing shots' target of this frame
    float targetDistance = 999;

private:
    void SetState(int32_t s);
    void RunStateTimers();
    void Move(int32_t character);
    void FillTrails();
    void FireVolley(int32_t character, bool release);
    void FirePatterns(int32_t character, bool release);
};
