// What a shooter fills to make an enemy bullet: the EShotParam record, the named
// movement types with their numbers (replays store the play those numbers make, so
// they never change), and one builder per movement type that fills the type's
// parameters by name:
//
//     EShotParam p{.x = x, .y = y, .graphic = PairA(BulletFamily::kSpin), .valueClass = 3};
//     p.SetMove(MoveCruiseThenAccelerate(0.5f, aim, 0.05f, 75, 30));
//
// A builder only stores what it is given: the caller's arithmetic and rounding stay
// the caller's. Bullets are made from the record by SpawnEShot (attack.h).
#pragma once

#include <compare>
#include <cstdint>

#include "framework/task_list.h"

class Character;
struct CharacterRef;

// Movement types of enemy bullets. Shorthand of the comments: p1..p3 are
// param1..param3, i1, i2 iparam1, iparam2; "along a at s" is the velocity
// s (sin a, cos a); "common" is the common alive rule (in the field, age <= 3000).
namespace MoveType {
enum : int32_t {
    kStraight = 0,
    kVelocityAtStart = 1,           // at age 1: (vx, vy) = (p1, p2)
    kAlongAtStart = 2,              // at age 1: along p2 at p1
    kStraight3 = 3,                 // straight, as 0
    kAlongForFrames = 4,            // as 2; gone at age i1
    kTurn = 5,                      // turns by p1 a frame
    kTurnForFrames = 6,             // turns by p1 a frame while age < i1
    kTurnThenSetSpeed = 7,          // as 6, then its speed becomes p2 at age i1
    kTurnEasing = 8,                // turns by p1 - age p2 a frame
    kFireAtShipAt120 = 9,           // at age 120 fires at the ship by difficulty; gone after
    kHoldThenGo = 10,               // holds its place until age i1
    kAimAtFrame = 11,               // at age i1: along the angle to the ship at p1
    kAccelerate = 12,               // along p2 at p1 + age p3
    kScaleVelocity = 13,            // velocity x p1 a frame
    kCruiseThenAccelerate = 14,     // along p2 at p1, from age i1 for i2 frames speeding up by p3
    kRampSpeed = 15,                // along p1 at p2, which drops by p3 a frame for i1 frames
    kWaitThenRampSpeed = 16,        // 15 started i2 frames late (creeping meanwhile)
    kGravity = 17,                  // vy += p1
    kGravityCapped = 18,            // vy += p1 up to p2
    kDrift = 19,                    // pulled by p2 and damped by p3 (x along p1, y along p2)
    kReplaceAfter = 20,             // at age i2 + 1 replaced by a bullet of movement i1
    kSlowThenReplace = 21,          // slows toward age i2, then as 20 keeping its layers
    kAimAtStart = 22,               // at age 1: along the angle to the ship at p1
    kAimAtPointAtStart = 23,        // at age 1: along the angle to (p2, p3) at p1
    kAimSpreadAtStart = 24,         // at age 1: at the ship give or take p2 (one draw), at p1
    kAimOffsetAtStart = 25,         // at age 1: along the angle to the ship + p2 at p1
    kReflectAsGraphic = 26,         // at a side or the top: reflected, as graphic i1, straight
    kReaimAtWall = 27,              // at a side or the top: a sound, then aims anew as graphic i1
    kBounce = 28,                   // bounces off the sides and the top, i1 times in all
    kReenterFromSide = 29,          // at a side wall: back in at angle p2 below the horizontal
    kBurstTurnThenGo = 30,          // bursts out and stops at i2, turns by p2, goes at p3
    kBurstTurnThenAccelerate = 31,  // bursts out and stops at i2, speeds up along p1 + p2 by p3
    kBurstThenFireAimed = 32,       // bursts out and stops at i2, fires one bullet at the ship
    kBurstSwayThenFireAimed = 33,   // as 32 from a unit direction, its shot aimed off by p1
    kBurst60TurnThenGo = 34,        // as 30 with a 60-frame burst
    kStraight35 = 35,               // straight, as 0
    kBurstThenAccelerate = 36,      // along p1 at p2, stops at i1, speeds up by p3 for i2 frames
    kBurstPauseThenAccelerate = 37, // as 36 with a pause of i2 frames, over 40 frames to p3
    kOrbitSwinging = 38,            // circles the target, its radius swinging; gone after age i1
    kOrbitWidening = 39,            // circles the target on a radius growing for i1 frames
    kScatter = 40,                  // every i1 frames a random bullet (graphic i2)
    kScatterAccelerating = 41,      // as 40, the bullets accelerating
    kSplitOpposite = 42,            // at age i1 splits into two opposite bullets (graphic i2)
    kSplitFork = 43,                // at age i1 splits into two bullets p3 either side of p2
    kRiseThenLunge = 44,            // rises and stops, then lunges near the ship (one draw)
    kBurstThenReflect = 45,         // bursts, stops, goes along p2 and reflects i2 times
    kBurstThenReflect46 = 46,       // as 45
    kBurstThenReflect47 = 47,       // as 45
    kTurnSlowing = 48,              // along a turning p1, slowing by p3 a frame down to 0.35
    kShootAtShip = 49,              // fires at the ship every i1 frames (first after i2)
    kStraightPlainDraw = 50,        // straight; p3, which some looks read, is cleared
    kRiseThenRain = 51,             // as 14 for 120 frames; leaving the top it rains down (draws)
    kSpiralAroundTarget = 52,       // spirals out around the target; gone after age i1
    kSlowToStop = 53,               // slows to a standstill at age i1
    kStraight54 = 54,               // straight, as 0
    kStraight55 = 55,               // straight, as 0
    kStraight56 = 56,               // straight, as 0
    kArc = 57,                      // falls by p2 a frame up to p3, three times harder rising
    kSoundAtEnd = 58,               // plays the sound i1 at age i2 + 1 and goes
    kStraightFarOut = 59,           // straight, kept until 800 beyond the field
    kCircleTarget = 60,             // on a circle of radius p2 around the target, kept far out
    kCircleTargetInField = 61,      // as 60 with the common rule
    kCircleTargetWidening = 62,     // as 60, the radius growing to p3 over i1 frames
    kSlowThenRelease = 63,          // slows to a stop at age i1 and leaves a bullet of 64 there
    kSpeedByDifficulty = 64,        // along p1 at a speed by difficulty; kept until far out
    kHalfAimThenGo = 65,            // creeps along half the angle to the ship, goes at age i1
    kRideOn = 66,                   // rides on rideOn at offset (p1, p2); gone after age i2
    kVanish = 67,                   // gone at its first alive test
    kNone = 69,                     // the record's default: straight
};
// Types 0 to kCount - 1 have their own rows; every other number flies straight.
constexpr int32_t kCount = 68;
}  // namespace MoveType

// Families of bullet looks, each by its first graphic number. A family's members are
// colours or sizes counted from it; the pair of the first two members is the
// family's polarity pair (A, B) where it has one.
enum class BulletFamily : uint16_t {
    kHidden = 1,              // 1, 2: never drawn, harmless
    kSmall = 101,             // 101-106 small round
    kMedium = 107,            // 107-112
    kLarge = 113,             // 113-118
    kHuge = 119,              // 119-124
    kRice = 201,              // 201-205 grains turned along their flight
    kLongGrain = 207,         // 207-211
    kNeedle = 213,            // 213-217
    kDrop = 221,              // 221-224 glowing drops with a shadow
    kOrb = 231,               // 231-234 animated orbs with a shadow
    kOrbBig = 235,            // 235-238 the same, twice the size
    kNeedleGlow = 241,        // 241-244 the needles drawn glowing
    kSpin = 251,              // 251-254 spinning
    kFire = 261,              // 261-263 flames
    kDagger = 301,            // 301-305
    kArrow = 306,             // 306-310
    kBigOrb = 321,            // 321, 322 turning glows of radius 18
    kHalo = 331,              // 331, 332 and (member 4) 335: large rounds with a tinted halo
    kHugeOrb = 336,           // its radius shrinks as it falls
    kAster = 341,             // a turning flower
    kFadeSmall = 401,         // 401-403 small rounds fading to grey away from the ship
    kFadeMedium = 406,        // 406-408
    kFadeLarge = 411,         // 411-413
    kFadeRice = 416,          // 416-418
    kHiddenMedium = 421,      // 421-423: never drawn, radius 3.2
    kBeam = 431,              // 431-434 beam pieces turned by p3
    kBeamGlow = 441,          // 441-444
    kFadeRiceByParam = 451,   // 451-453 as 416-418, faded by p3; 454, 455 never drawn
    kStar = 501,              // 501, 502 big stars; 503, 504 small (release group 501-600)
    kAnchor = 900,            // 900-902 the reflecting laser's ends: never hit, never removed
};

// A bullet's graphic: a family and the member counted from its first number,
// written BulletFamily::kRice + 2 (graphic 203); a family alone is its member 0.
// A bare number does not pass for one. The number is what a bullet keeps, what its
// movement parameters carry and what replays rely on, so it never changes.
class BulletGraphic {
public:
    constexpr BulletGraphic() = default;   // 0: no look, harmless
    constexpr BulletGraphic(BulletFamily family) : number_(static_cast<uint16_t>(family)) {}
    // The graphic a number names, for numbers a bullet carries in its parameters.
    static constexpr BulletGraphic FromNumber(uint16_t number) {
        BulletGraphic g;
        g.number_ = number;
        return g;
    }
    constexpr uint16_t Number() const { return number_; }
    friend constexpr bool operator==(BulletGraphic, BulletGraphic) = default;
    friend constexpr auto operator<=>(BulletGraphic, BulletGraphic) = default;   // by number

private:
    uint16_t number_ = 0;
};

// Member `member` of a family (0 is the family's first graphic).
constexpr BulletGraphic operator+(BulletFamily family, int32_t member) {
    return BulletGraphic::FromNumber(static_cast<uint16_t>(static_cast<uint16_t>(family) + member));
}
// The family's polarity pair: member 0 has polarity A, member 1 polarity B.
constexpr BulletGraphic PairA(BulletFamily family) { return family + 0; }
constexpr BulletGraphic PairB(BulletFamily family) { return family + 1; }
// Member 1 (B) when b is set, else member 0 (A).
constexpr BulletGraphic PairMember(BulletFamily family, bool b) { return family + (b ? 1 : 0); }

// A movement type with the parameters it reads; the rest stay 0.
struct EShotMove {
    int32_t movement = MoveType::kNone;
    float param1 = 0;
    float param2 = 0;
    float param3 = 0;
    int32_t iparam1 = 0;
    int32_t iparam2 = 0;
};

// What every shooter fills before creating a bullet; the members say the defaults.
struct EShotParam {
    float x = 0;
    float y = 0;
    float vx = 0;
    float vy = 0;
    BulletGraphic graphic{};
    int32_t movement = MoveType::kNone;
    int32_t valueClass = 1;
    float param1 = 0;
    float param2 = 0;
    float param3 = 0;
    int32_t iparam1 = 0;
    int32_t iparam2 = 0;
    uint8_t delay = 0;
    Handle<Character> target{};   // object for the movement type or the draw
    // Where the target was last seen: a successor's target may be gone already.
    float targetLastX = 0;
    float targetLastY = 0;
    uint8_t group = 0;
    // Movement 66 rides on this object.
    Handle<Character> rideOn{};

    // The movement type and all five of its parameters.
    void SetMove(const EShotMove& m) {
        movement = m.movement;
        param1 = m.param1;
        param2 = m.param2;
        param3 = m.param3;
        iparam1 = m.iparam1;
        iparam2 = m.iparam2;
    }
    // The target of the bullet this one succeeds, with where it was last seen.
    void TakeTarget(const CharacterRef& r);
};

// ---- one builder per movement type ----------------------------------------------------
// Angles in radians from +y toward +x; speeds in pixels a frame; frames and ages in
// frames of the bullet's own age.

constexpr EShotMove MoveStraight() { return {.movement = MoveType::kStraight}; }
constexpr EShotMove MoveVelocityAtStart(float vx, float vy) {
    return {.movement = MoveType::kVelocityAtStart, .param1 = vx, .param2 = vy};
}
constexpr EShotMove MoveAlongAtStart(float speed, float angle) {
    return {.movement = MoveType::kAlongAtStart, .param1 = speed, .param2 = angle};
}
constexpr EShotMove MoveAlongForFrames(float speed, float angle, int32_t frames) {
    return {.movement = MoveType::kAlongForFrames, .param1 = speed, .param2 = angle, .iparam1 = frames};
}
constexpr EShotMove MoveTurn(float turn) { return {.movement = MoveType::kTurn, .param1 = turn}; }
constexpr EShotMove MoveTurnForFrames(float turn, int32_t frames) {
    return {.movement = MoveType::kTurnForFrames, .param1 = turn, .iparam1 = frames};
}
constexpr EShotMove MoveTurnThenSetSpeed(float turn, int32_t frames, float speed) {
    return {.movement = MoveType::kTurnThenSetSpeed, .param1 = turn, .param2 = speed, .iparam1 = frames};
}
// Turns by turn - age x turnFall a frame; kept while age < frames, then the common rule.
constexpr EShotMove MoveTurnEasing(float turn, float turnFall, int32_t frames) {
    return {.movement = MoveType::kTurnEasing, .param1 = turn, .param2 = turnFall, .iparam1 = frames};
}
constexpr EShotMove MoveFireAtShipAt120() { return {.movement = MoveType::kFireAtShipAt120}; }
constexpr EShotMove MoveHoldThenGo(int32_t frames) {
    return {.movement = MoveType::kHoldThenGo, .iparam1 = frames};
}
constexpr EShotMove MoveAimAtFrame(float speed, int32_t age) {
    return {.movement = MoveType::kAimAtFrame, .param1 = speed, .iparam1 = age};
}
constexpr EShotMove MoveAccelerate(float startSpeed, float angle, float accel) {
    return {.movement = MoveType::kAccelerate, .param1 = startSpeed, .param2 = angle, .param3 = accel};
}
constexpr EShotMove MoveScaleVelocity(float factor) {
    return {.movement = MoveType::kScaleVelocity, .param1 = factor};
}
constexpr EShotMove MoveCruiseThenAccelerate(float speed, float angle, float accel, int32_t cruiseFrames,
                                             int32_t accelFrames) {
    return {.movement = MoveType::kCruiseThenAccelerate, .param1 = speed, .param2 = angle, .param3 = accel,
            .iparam1 = cruiseFrames, .iparam2 = accelFrames};
}
// The speed drops by drop a frame for frames frames (a negative drop speeds up).
constexpr EShotMove MoveRampSpeed(float angle, float startSpeed, float drop, int32_t frames) {
    return {.movement = MoveType::kRampSpeed, .param1 = angle, .param2 = startSpeed, .param3 = drop,
            .iparam1 = frames};
}
constexpr EShotMove MoveWaitThenRampSpeed(float angle, float startSpeed, float drop, int32_t frames,
                                          int32_t wait) {
    return {.movement = MoveType::kWaitThenRampSpeed, .param1 = angle, .param2 = startSpeed, .param3 = drop,
            .iparam1 = frames, .iparam2 = wait};
}
constexpr EShotMove MoveGravity(float gravity) { return {.movement = MoveType::kGravity, .param1 = gravity}; }
constexpr EShotMove MoveGravityCapped(float gravity, float maxFall) {
    return {.movement = MoveType::kGravityCapped, .param1 = gravity, .param2 = maxFall};
}
// vx = (pull sin angle + vx) damping, vy = (pull cos pull + vy) damping.
constexpr EShotMove MoveDrift(float angle, float pull, float damping) {
    return {.movement = MoveType::kDrift, .param1 = angle, .param2 = pull, .param3 = damping};
}
// At age frames + 1 a still bullet of the same graphic takes over with next's movement
// and its three float parameters (next's integer parameters are not passed on).
constexpr EShotMove MoveReplaceAfter(int32_t frames, const EShotMove& next) {
    return {.movement = MoveType::kReplaceAfter, .param1 = next.param1, .param2 = next.param2,
            .param3 = next.param3, .iparam1 = next.movement, .iparam2 = frames};
}
constexpr EShotMove MoveSlowThenReplace(int32_t frames, const EShotMove& next) {
    EShotMove m = MoveReplaceAfter(frames, next);
    m.movement = MoveType::kSlowThenReplace;
    return m;
}
constexpr EShotMove MoveAimAtStart(float speed) { return {.movement = MoveType::kAimAtStart, .param1 = speed}; }
constexpr EShotMove MoveAimAtPointAtStart(float speed, float px, float py) {
    return {.movement = MoveType::kAimAtPointAtStart, .param1 = speed, .param2 = px, .param3 = py};
}
// Aims at the ship give or take spread x a draw in -1..1.
constexpr EShotMove MoveAimSpreadAtStart(float speed, float spread) {
    return {.movement = MoveType::kAimSpreadAtStart, .param1 = speed, .param2 = spread};
}
constexpr EShotMove MoveAimOffsetAtStart(float speed, float offset) {
    return {.movement = MoveType::kAimOffsetAtStart, .param1 = speed, .param2 = offset};
}
constexpr EShotMove MoveReflectAsGraphic(BulletGraphic graphic) {
    return {.movement = MoveType::kReflectAsGraphic, .iparam1 = graphic.Number()};
}
// The new bullet aims at the ship at speed.
constexpr EShotMove MoveReaimAtWall(float speed, BulletGraphic graphic) {
    return {.movement = MoveType::kReaimAtWall, .param1 = speed, .iparam1 = graphic.Number()};
}
constexpr EShotMove MoveBounce(int32_t bounces) { return {.movement = MoveType::kBounce, .iparam1 = bounces}; }
constexpr EShotMove MoveReenterFromSide(float speed, float angle) {
    return {.movement = MoveType::kReenterFromSide, .param1 = speed, .param2 = angle};
}
// Out along angle at 2 reach / stopAge, slowing to a stop at stopAge; 20 frames later
// it turns by turn and goes at speed.
constexpr EShotMove MoveBurstTurnThenGo(float angle, float turn, float speed, int32_t reach, int32_t stopAge) {
    return {.movement = MoveType::kBurstTurnThenGo, .param1 = angle, .param2 = turn, .param3 = speed,
            .iparam1 = reach, .iparam2 = stopAge};
}
// As 30, then for 60 frames it speeds up along angle + turn by speed / 60 a frame.
constexpr EShotMove MoveBurstTurnThenAccelerate(float angle, float turn, float speed, int32_t reach,
                                                int32_t stopAge) {
    return {.movement = MoveType::kBurstTurnThenAccelerate, .param1 = angle, .param2 = turn, .param3 = speed,
            .iparam1 = reach, .iparam2 = stopAge};
}
// Its shot (graphic, movement 15) speeds up from 0.001 to 0.001 + speed over 90 frames.
constexpr EShotMove MoveBurstThenFireAimed(float angle, float reach, float speed, BulletGraphic graphic,
                                           int32_t stopAge) {
    return {.movement = MoveType::kBurstThenFireAimed, .param1 = angle, .param2 = reach, .param3 = speed,
            .iparam1 = graphic.Number(), .iparam2 = stopAge};
}
// The creator gives a unit direction as the velocity; sway both sways the standing
// bullet and turns its shot off the ship.
constexpr EShotMove MoveBurstSwayThenFireAimed(float sway, float reach, float speed, BulletGraphic graphic,
                                               int32_t stopAge) {
    return {.movement = MoveType::kBurstSwayThenFireAimed, .param1 = sway, .param2 = reach, .param3 = speed,
            .iparam1 = graphic.Number(), .iparam2 = stopAge};
}
constexpr EShotMove MoveBurst60TurnThenGo(float angle, float turn, float speed, int32_t reach, int32_t pause) {
    return {.movement = MoveType::kBurst60TurnThenGo, .param1 = angle, .param2 = turn, .param3 = speed,
            .iparam1 = reach, .iparam2 = pause};
}
constexpr EShotMove MoveBurstThenAccelerate(float angle, float speed, float accel, int32_t stopAge,
                                            int32_t accelFrames) {
    return {.movement = MoveType::kBurstThenAccelerate, .param1 = angle, .param2 = speed, .param3 = accel,
            .iparam1 = stopAge, .iparam2 = accelFrames};
}
constexpr EShotMove MoveBurstPauseThenAccelerate(float angle, float speed, float endSpeed, int32_t stopAge,
                                                 int32_t pause) {
    return {.movement = MoveType::kBurstPauseThenAccelerate, .param1 = angle, .param2 = speed,
            .param3 = endSpeed, .iparam1 = stopAge, .iparam2 = pause};
}
// Needs a target. The radius swings between radius and radius + swing with the given
// period; one turn takes turnFrames (0: no turning).
constexpr EShotMove MoveOrbitSwinging(float angle, float radius, float swing, int32_t period,
                                      int32_t turnFrames) {
    return {.movement = MoveType::kOrbitSwinging, .param1 = angle, .param2 = radius, .param3 = swing,
            .iparam1 = period, .iparam2 = turnFrames};
}
// Needs a target. The radius grows from radius by about growth over growFrames, then
// it turns once in turnFrames (0: no turning).
constexpr EShotMove MoveOrbitWidening(float radius, float angle, float growth, int32_t growFrames,
                                      int32_t turnFrames) {
    return {.movement = MoveType::kOrbitWidening, .param1 = radius, .param2 = angle, .param3 = growth,
            .iparam1 = growFrames, .iparam2 = turnFrames};
}
// Every interval frames a bullet of graphic at speed give or take spread (draws).
constexpr EShotMove MoveScatter(float speed, float spread, int32_t interval, BulletGraphic graphic) {
    return {.movement = MoveType::kScatter, .param1 = speed, .param2 = spread, .iparam1 = interval,
            .iparam2 = graphic.Number()};
}
// As MoveScatter, each bullet speeding up by accel a frame.
constexpr EShotMove MoveScatterAccelerating(float speed, float spread, float accel, int32_t interval,
                                            BulletGraphic graphic) {
    return {.movement = MoveType::kScatterAccelerating, .param1 = speed, .param2 = spread, .param3 = accel,
            .iparam1 = interval, .iparam2 = graphic.Number()};
}
// Creeps along angle; at age splitAge two bullets of graphic along angle and its
// opposite, from 0.1 to speed in 30 frames.
constexpr EShotMove MoveSplitOpposite(float speed, float angle, int32_t splitAge, BulletGraphic graphic) {
    return {.movement = MoveType::kSplitOpposite, .param1 = speed, .param2 = angle, .iparam1 = splitAge,
            .iparam2 = graphic.Number()};
}
constexpr EShotMove MoveSplitFork(float speed, float angle, float spread, int32_t splitAge) {
    return {.movement = MoveType::kSplitFork, .param1 = speed, .param2 = angle, .param3 = spread,
            .iparam1 = splitAge};
}
// Stops at age stopAge - 1 and aims at the ship give or take spread x a signed draw of
// range, then speeds up by speed / 60 a frame for 60 frames.
constexpr EShotMove MoveRiseThenLunge(float speed, float spread, int32_t stopAge, int32_t range) {
    return {.movement = MoveType::kRiseThenLunge, .param1 = speed, .param2 = spread, .iparam1 = stopAge,
            .iparam2 = range};
}
// Out along angle at reach x 2.4 / 40, still from age 40 to 60, then along goAngle up to
// speed over 40 frames, reflecting off the walls at most reflections times.
constexpr EShotMove MoveBurstThenReflect(float angle, float goAngle, float speed, int32_t reach,
                                         int32_t reflections) {
    return {.movement = MoveType::kBurstThenReflect, .param1 = angle, .param2 = goAngle, .param3 = speed,
            .iparam1 = reach, .iparam2 = reflections};
}
constexpr EShotMove MoveBurstThenReflect46(float angle, float goAngle, float speed, int32_t reach,
                                           int32_t reflections) {
    EShotMove m = MoveBurstThenReflect(angle, goAngle, speed, reach, reflections);
    m.movement = MoveType::kBurstThenReflect46;
    return m;
}
constexpr EShotMove MoveBurstThenReflect47(float angle, float goAngle, float speed, int32_t reach,
                                           int32_t reflections) {
    EShotMove m = MoveBurstThenReflect(angle, goAngle, speed, reach, reflections);
    m.movement = MoveType::kBurstThenReflect47;
    return m;
}
// Turns once in turnFrames while age < frames, slowing by slow a frame down to 0.35.
constexpr EShotMove MoveTurnSlowing(float angle, float speed, float slow, int32_t frames, int32_t turnFrames) {
    return {.movement = MoveType::kTurnSlowing, .param1 = angle, .param2 = speed, .param3 = slow,
            .iparam1 = frames, .iparam2 = turnFrames};
}
// Fires at the ship at speed every interval frames, the first after firstWait, while
// above lowMargin from the bottom.
constexpr EShotMove MoveShootAtShip(float speed, float lowMargin, int32_t interval, int32_t firstWait) {
    return {.movement = MoveType::kShootAtShip, .param1 = speed, .param3 = lowMargin, .iparam1 = interval,
            .iparam2 = firstWait};
}
constexpr EShotMove MoveStraightPlainDraw() { return {.movement = MoveType::kStraightPlainDraw}; }
// As MoveCruiseThenAccelerate for 120 frames; leaving through the top it rains down as a
// star (graphic 502) when star is 1, else as graphic 232.
constexpr EShotMove MoveRiseThenRain(float speed, float angle, float accel, int32_t cruiseFrames, int32_t star) {
    return {.movement = MoveType::kRiseThenRain, .param1 = speed, .param2 = angle, .param3 = accel,
            .iparam1 = cruiseFrames, .iparam2 = star};
}
// Needs a target: at radius + (widen + 12) age around it, the angle turning by turn.
constexpr EShotMove MoveSpiralAroundTarget(float turn, float radius, float angle, int32_t frames,
                                           int32_t widen) {
    return {.movement = MoveType::kSpiralAroundTarget, .param1 = turn, .param2 = radius, .param3 = angle,
            .iparam1 = frames, .iparam2 = widen};
}
constexpr EShotMove MoveSlowToStop(int32_t stopAge) {
    return {.movement = MoveType::kSlowToStop, .iparam1 = stopAge};
}
constexpr EShotMove MoveArc(float fastRise, float gravity, float maxFall) {
    return {.movement = MoveType::kArc, .param1 = fastRise, .param2 = gravity, .param3 = maxFall};
}
// soundHandle: the value of a sound's handle.
constexpr EShotMove MoveSoundAtEnd(int32_t soundHandle, int32_t frames) {
    return {.movement = MoveType::kSoundAtEnd, .iparam1 = soundHandle, .iparam2 = frames};
}
constexpr EShotMove MoveStraightFarOut() { return {.movement = MoveType::kStraightFarOut}; }
// Needs a target: on the circle of radius around it at angle, which turns by turn a frame.
constexpr EShotMove MoveCircleTarget(float angle, float radius, float turn) {
    return {.movement = MoveType::kCircleTarget, .param1 = angle, .param2 = radius, .param3 = turn};
}
constexpr EShotMove MoveCircleTargetInField(float angle, float radius, float turn) {
    return {.movement = MoveType::kCircleTargetInField, .param1 = angle, .param2 = radius, .param3 = turn};
}
// Kept while within margin beyond the field.
constexpr EShotMove MoveCircleTargetWidening(float angle, float turn, float radius, int32_t growFrames,
                                             int32_t margin) {
    return {.movement = MoveType::kCircleTargetWidening, .param1 = angle, .param2 = turn, .param3 = radius,
            .iparam1 = growFrames, .iparam2 = margin};
}
// Out along angle at 2 reach / stopAge to a stop at stopAge, where it leaves a
// bullet of graphic heading along angle + turn (movement 64).
constexpr EShotMove MoveSlowThenRelease(float angle, float reach, float turn, int32_t stopAge,
                                        BulletGraphic graphic) {
    return {.movement = MoveType::kSlowThenRelease, .param1 = angle, .param2 = reach, .param3 = turn,
            .iparam1 = stopAge, .iparam2 = graphic.Number()};
}
// Difficulty 5 keeps speed; the others take their own.
constexpr EShotMove MoveSpeedByDifficulty(float angle, float speed) {
    return {.movement = MoveType::kSpeedByDifficulty, .param1 = angle, .param2 = speed};
}
constexpr EShotMove MoveHalfAimThenGo(float speed, int32_t goAge) {
    return {.movement = MoveType::kHalfAimThenGo, .param1 = speed, .iparam1 = goAge};
}
// Rides on the record's rideOn at (dx, dy); gone after age frames.
constexpr EShotMove MoveRideOn(float dx, float dy, int32_t frames) {
    return {.movement = MoveType::kRideOn, .param1 = dx, .param2 = dy, .iparam2 = frames};
}
constexpr EShotMove MoveVanish() { return {.movement = MoveType::kVanish}; }
