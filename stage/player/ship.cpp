/*
 * Runs the player's ship from frame to frame. Update reads the stage's input and, depending on the
 * state, does one of three things: it moves the ship, fires, switches polarity, starts bombs and
 * releases and launches homing volleys; or it runs the hit window's rescue checks; or it holds the
 * ship still while dying. It then eases the companion and the trails. Step applies the velocity
 * that Update left and advances the state timers that move the life cycle on. The stage's
 * collision passes ask TestBullet, TestBarrier and CollectItem, and offer homing candidates to
 * TrackTarget, whose pick Update clears each frame. Bombs, lives, gauge and tallies live in
 * g_gameState.
 */
#include "stage/player/ship.h"

#include "framework/game_state.h"
#include "framework/helpers.h"
#include "framework/resources.h"
#include "framework/vmath.h"
#include "stage/bullets/attack.h"
#include "stage/effects/barrier.h"
#include "stage/effects/messages.h"
#include "stage/effects/particle.h"
#include "stage/field.h"
#include "stage/player/bomb.h"
#include "stage/player/homing.h"
#include "stage/player/item.h"
#include "stage/rules.h"

using vmath::Add;
using vmath::Div;
using vmath::Mul;
using vmath::Sub;

namespace {

// One row per character, 0..2, with columns in ShipTraits' field order; for example character 1
// moves 6 px a frame, or 2.4 when slow (6 × 0.4).
const ShipTraits kTraits[3] = {
    // speed, slow, shrink, in release, graze, aura t, aura flash, bomb, death bomb, hit, release %
    {7.0f, 0.5, 3, 1, 20, 32, 12, 360, 180, 10, 70},
    {6.0f, 0.4, 2.6, 0.8, 22.5, 36, 9, 300, 150, 16, 70},
    {6.2f, 0.52, 3, 1, 10, 25, 20, 240, 240, 7, 50},
};

// Respawn places the ship here, and at frame 45 of dying the velocity is aimed here.
constexpr float kRespawnX = 210;
constexpr float kRespawnY = 490;

// One stick axis (byte = value + 127) as a speed: a dead zone of 30, a ramp to full
// speed at 100.
float StickAxis(uint8_t byte, float v) {
    // Examples: byte 227 gives d 100, which is not above 100, so the result is v × 70 / 70 = v.
    // Byte 200 gives v × 43 / 70. Byte 0 gives d -127, so -v.
    const int32_t d = static_cast<int32_t>(byte) - 127;
    const int32_t ad = d < 0 ? -d : d;
    if (ad <= 30) return 0;
    const float m = ad > 100 ? v : Div(Mul(v, ad - 30), 70);
    return d < 0 ? -m : m;
}

// The part of a step from `from` that keeps it within lo..hi.
float KeepWithin(float from, float step, float lo, float hi) {
    // Example: from 400 with step 5 and hi 402, the result is 2, so the ship stops on the edge
    // rather than short of it.
    const float to = Add(from, step);
    if (to > hi) return Sub(hi, from);
    if (to < lo) return Sub(lo, from);
    return step;
}

}  // namespace

int32_t PlayedCharacter() { return g_gameState.character <= 2 ? g_gameState.character : 0; }

const ShipTraits& TraitsOf(int32_t character) {
    // Out-of-range characters, negative ones included, read row 0.
    return kTraits[character >= 0 && character <= 2 ? character : 0];
}

// The see-through flags (1, 0) match what a switch to polarity 0 sets. Character 0's companion
// starts at its chase target, 120 px above the ship. The focus start values lie inside each
// character's clamp range used in Update.
MyShip::MyShip(float x0, float y0) : Character(x0, y0) {
    Field().SetSeeThrough(1, 0);
    FillTrails();
    const int32_t c = PlayedCharacter();
    spriteX = x;
    spriteY = c == 0 ? Sub(y, 120) : y;
    static const int32_t kFocus[3] = {40, 0, 12};
    focus = kFocus[c];
}

void MyShip::SetState(int32_t s) {
    state = s;
    stateFrames = 0;
}

void MyShip::FillTrails() {
    for (int32_t i = 0; i < kTrail; ++i) {
        trailX[i] = x;
        trailY[i] = y;
    }
}

// ---- one frame -------------------------------------------------------------------

void MyShip::Update() {
    StageField& s = Field();
    GameState& gs = g_gameState;
    const int32_t c = PlayedCharacter();
    const InputFrame& in = s.input;
    // While either low bit of the talk state is set, no shots, switches, bombs or rescues are
    // taken from the input.
    const bool talkHolds = (s.talk.state & 3) != 0;
    // Reset every frame so TrackTarget's strict nearest test starts afresh from 999.
    targetDistance = 999;
    target.Reset();

    if (state == ShipState::Dying || state == ShipState::GameOver) {
        vx = 0;
        vy = 0;
        // The velocity is set on this one frame only; the next Update zeroes it. So exactly one
        // Step carries the ship onto the respawn point, after the trails were filled at the place
        // of death.
        if (state == ShipState::Dying && stateFrames == 45) {
            // From the next step on the ship stands at the respawn point.
            FillTrails();
            vx = Sub(kRespawnX, x);
            vy = Sub(kRespawnY, y);
        }
    } else if (state == ShipState::Hit) {
        // The window in which a bomb, a release or a full gauge can still save the ship.
        vx = 0;
        vy = 0;
        if (!talkHolds) {
            // StartBomb sets the final state itself; for character 2 that is Bombing, not the
            // DeathBombing set here.
            if (gs.bombs > 0 && (in.pressed & InputBit::Bomb)) {
                SetState(ShipState::DeathBombing);
                --gs.bombs;
                StartBomb(true);
            }
            // A running release also rescues once more than 2 frames of the window have passed. It
            // ends, then spends a bomb if one is left; otherwise the ship goes to AfterRelease
            // with two bomb spawns and loses the capture flag.
            if (s.ReleaseRuns() && stateFrames > 2) {
                s.EndRelease(false);
                stateFrames = 0;
                if (gs.bombs > 0) {
                    SetState(ShipState::DeathBombing);
                    --gs.bombs;
                    StartBomb(true);
                } else {
                    captureFlag = 0;
                    SetState(ShipState::AfterRelease);
                    SpawnBomb(MyBombKind::Both, x, y, 40, nullptr);
                    SpawnBomb(MyBombKind::Collect, 0, 0, 60, nullptr);
                }
            }
            // A full gauge rescues too: the ship returns to Normal with half the gauge spent on a
            // new release.
            if (gs.gauge == kGaugeMax && stateFrames > 2) {
                SetState(ShipState::Normal);
                gs.gauge = kGaugeMax / 2;
                s.StartRelease();
                captureFlag = 0;
            }
        }
    } else {
        Move(c);
        if (!talkHolds) {
            Shoot();
            // Shoot, called above, counts switchCounter from 1 up to 12 and back to 0, so a new
            // switch waits for that animation.
            if (switchCounter == 0 && (in.pressed & InputBit::Switch)) {
                polarity ^= 1;
                switchCounter = 1;
                s.SetSeeThrough(polarity == 0 ? 1 : 0, polarity == 0 ? 0 : 1);
            }
            // A bomb press starts a release when the gauge is ready, and spends a bomb otherwise;
            // nothing happens while bombing or just after a release.
            if ((in.pressed & InputBit::Bomb) && state != ShipState::Bombing &&
                state != ShipState::DeathBombing && state != ShipState::AfterRelease) {
                if (IsGaugeReady()) {
                    s.StartRelease();
                } else if (gs.bombs > 0) {
                    --gs.bombs;
                    StartBomb(false);
                }
            }
        }
        // The boss's homing volley goes out even while a talk holds.
        if (homingCharge > 0 && s.bossPresent) {
            // The charge sets the rate. Phase 1 of every 4 frames always launches, phase 2
            // launches above 5, phase 3 above 9, and above 12 every frame launches. Example:
            // charge 7 gives two launches per 4 frames.
            const int32_t a = age % 4;
            if (a == 1 || (a == 2 && homingCharge > 5) || (a == 3 && homingCharge > 9) || homingCharge > 12)
                LaunchHoming();
        }
    }

    // The trails follow a moving ship (and character 0's bombing ghosts in any case).
    if (GetVectorLength(vx, vy) > 0.1 || (c == 0 && state == ShipState::Bombing)) {
        // Entry 0 is the newest position; older ones shift down and the oldest drops off.
        for (int32_t i = kTrail - 1; i > 0; --i) {
            trailX[i] = trailX[i - 1];
            trailY[i] = trailY[i - 1];
        }
        trailX[0] = x;
        trailY[0] = y;
    }

    const bool slow = (in.buttons & InputBit::Slow) != 0;
    switch (c) {
    // Focus moves one step a frame toward a bound picked by the slow button: character 0 between 5
    // and 40, character 1 between 0 and 20, character 2 between -12 and 12 (slow raises it).
    case 0: focus = slow ? (focus - 1 < 5 ? 5 : focus - 1) : (focus + 1 > 40 ? 40 : focus + 1); break;
    case 1: focus = slow ? (focus - 1 < 0 ? 0 : focus - 1) : (focus + 1 > 20 ? 20 : focus + 1); break;
    default: focus = slow ? (focus + 1 > 12 ? 12 : focus + 1) : (focus - 1 < -12 ? -12 : focus - 1); break;
    }

    // Skipped while death bombing, so the sprite stays where the death bomb was spawned.
    if (state != ShipState::DeathBombing) {
        if (c == 0) {
            // Character 0's companion closes 15% of the gap to a point 120 px above the ship each
            // frame.
            spriteX = Add(spriteX, Mul(Sub(x, spriteX), 0.15));
            spriteY = Add(spriteY, Mul(Sub(Sub(y, 120), spriteY), 0.15));
        } else if (c == 1) {
            // The easing rate grows with focus: 0.183 at focus 20, 0.003 at focus 0.
            const float k = Mul(3 * focus + 1, 0.003);
            spriteX = Add(spriteX, Mul(Sub(x, spriteX), k));
            spriteY = Add(spriteY, Mul(Sub(Sub(y, 80), spriteY), k));
        } else {
            // For character 2 these are offsets, not a place: focus 12 gives sin 1 and (42, -12),
            // focus 0 gives (-8, 4), focus -12 gives (-58, 20).
            const float phase = Div(Mul(focus, 1.570795), 12);
            const double u = vmath::Sin(phase);
            spriteX = Sub(Mul(50, u), 8);
            spriteY = Sub(4, Mul(16, u));
        }
    }
    // Move multiplied this in during the frame; resetting here keeps character 0's bombing boost
    // from compounding.
    speedFactor = 1;
}

void MyShip::Move(int32_t c) {
    StageField& s = Field();
    const ShipTraits& t = kTraits[c];
    const InputFrame& in = s.input;
    const float v = t.speed;
    float mx = StickAxis(in.stickX, v);
    float my = StickAxis(in.stickY, v);
    const float length = GetVectorLength(mx, my);
    // A full diagonal of two axes at v = 7 has length about 9.9, so each axis is scaled to about
    // 4.95.
    if (length > v) {
        mx = Div(Mul(mx, v), length);
        my = Div(Mul(my, v), length);
    }
    if (in.buttons & InputBit::Slow) {
        mx = Mul(mx, t.slowFactor);
        my = Mul(my, t.slowFactor);
    }
    // Character 0's bomb doubles the speed for stateFrames 0..30 and then drops it to 5%.
    if (c == 0 && state == ShipState::Bombing) speedFactor = Mul(speedFactor, stateFrames < 31 ? 2.0 : 0.05);
    if (state == ShipState::Overcharged) s.AddGauge(500, false, false, true);
    // Keeps the ship's centre within 18..402 across and 18..522 down.
    vx = KeepWithin(x, Mul(mx, speedFactor), 18, 402);
    vy = KeepWithin(y, Mul(my, speedFactor), 18, 522);
}

bool MyShip::Step() {
    ++age;
    x = Add(x, vx);
    y = Add(y, vy);
    RunStateTimers();
    return true;
}

void MyShip::RunStateTimers() {
    const ShipTraits& t = kTraits[PlayedCharacter()];
    // Counted before the checks, so a state set during Update reads 1 here on its first Step.
    ++stateFrames;
    switch (state) {
    case ShipState::Bombing:
    case ShipState::DeathBombing:
        // Example: character 0's bomb lasts 360 frames and its death bomb 180.
        if (stateFrames >= (state == ShipState::Bombing ? t.bombFrames : t.deathBombFrames)) {
            SetState(ShipState::AfterBomb);
            SpawnBomb(MyBombKind::Collect, 0, 0, 2, nullptr);
        }
        break;
    case ShipState::Respawning:
        if (stateFrames >= 120) SetState(ShipState::Normal);
        break;
    case ShipState::Dying:
        // The dying state lasts 90 frames; with fewer than 2 lives the game ends instead of
        // spending one.
        if (stateFrames > 89) {
            if (g_gameState.lives < 2) {
                SetState(ShipState::GameOver);
                Field().OnGameOver();
            } else {
                --g_gameState.lives;
                Respawn();
            }
        }
        break;
    case ShipState::Hit:
        // Example: character 0 has 10 frames to answer a hit before it dies.
        if (stateFrames >= t.hitWindow) Die();
        break;
    case ShipState::AfterBomb:
    case ShipState::AfterRelease:
        if (stateFrames >= 60) SetState(ShipState::Normal);
        break;
    case ShipState::Overcharged:
        if (stateFrames >= 100) SetState(ShipState::Normal);
        break;
    default: break;
    }
}

// ---- what touches the ship ------------------------------------------------------

int32_t MyShip::TestBullet(Attack& b) {
    const StageField& s = Field();
    // Delayed bullets, bullets not in the normal state, and any bullet while the present boss has
    // HomingBroken set are ignored.
    if (b.delay > 0 || b.state != AttackState::Normal) return 0;
    const Unit* boss = s.PresentBossUnit();
    if (boss && (boss->flags & UnitFlag::HomingBroken)) return 0;
    const float d = GetDistance(x, y, b.x, b.y);
    const bool samePolarity = (b.polarityA && polarity == 0) || (b.polarityB && polarity == 1);
    if (samePolarity) {
        // The aura takes bullets of the ship's own colour; they never hit.
        if (state != ShipState::Normal && state != ShipState::AfterRelease) return 0;
        if (!(d < AuraRadius())) return 0;
        return b.IsGroup500() && s.ReleaseRuns() ? 3 : 2;
    }
    if (state != ShipState::Normal || (b.flags & 0x01)) return 0;
    const ShipTraits& t = kTraits[PlayedCharacter()];
    const bool release = s.ReleaseRuns();
    const float reach = Mul(b.HitRadius(), release ? 0.75 : 1.0);
    // Example for character 0 without a release: a bullet of radius 4 at distance 6 gives e = 6 −
    // 3 − 4 = −1, a hit.
    const float e = Sub(Sub(d, release ? t.shrinkRelease : t.shrink), reach);
    if (e < 0) return 1;
    // Each bullet grazes once, and only while moving; the sparks go halfway between ship and
    // bullet.
    if (!b.grazed && e < t.grazeMargin && GetVectorLength(b.vx, b.vy) > 0.1) {
        PlaySe(SE_Graze, false);
        const float mx = Mul(Add(x, b.x), 0.5);
        const float my = Mul(Add(y, b.y), 0.5);
        SpawnParticle(ParticleKind::kGrazeStreak, mx, my);
        SpawnParticle(ParticleKind::kGrazeRound, mx, my);
        b.grazed = 1;
        // Grazes count to the game score alone.
        AddGameScoreOnly(2000);
        ++g_gameState.grazeTotal;
        ++g_gameState.grazeStage;
    }
    return 0;
}

bool MyShip::TestBarrier(const Barrier& r) const {
    const StageField& s = Field();
    // Barriers younger than 40 frames of life, or of the ship's own colour, never touch it.
    if (r.life < 40) return false;
    if ((r.colour == 0 && polarity == 0) || (r.colour == 1 && polarity == 1)) return false;
    if (state != ShipState::Normal) return false;
    const Unit* boss = s.PresentBossUnit();
    if (boss && (boss->flags & UnitFlag::HomingBroken)) return false;
    const ShipTraits& t = kTraits[PlayedCharacter()];
    const float d = GetDistance(x, y, r.x, r.y);
    const float e = Sub(Sub(d, s.ReleaseRuns() ? t.shrinkRelease : t.shrink), Mul(0.75, r.radius));
    return e < 0;
}

float MyShip::AuraRadius() const {
    const ShipTraits& t = kTraits[PlayedCharacter()];
    // After a switch the aura regrows from 1/12 to full over 12 frames. Example for character 0
    // with flash 0: 32 px.
    const float phase = switchCounter == 0 ? 1.0f : Div(switchCounter, 12);
    const float flash = Field().FlashLevel();
    return Add(Mul(t.auraSwitch, phase), Mul(t.auraFlash, flash));
}

bool MyShip::CollectItem(Item& item) {
    if (state == ShipState::Dying || state == ShipState::GameOver) return false;
    // The item must come within 8 px; a dying or ended ship takes nothing.
    if (!(GetDistance(x, y, item.x, item.y) < 8)) return false;
    GameState& gs = g_gameState;
    ++gs.itemsCollected;
    switch (item.kind) {
    case ItemKind::Point:
        Field().AddGauge(500, false, false, false);
        ++gs.specialItemsTotal;
        AddScore(30000);
        PlaySe(SE_Item_Get, true, true, 0.8f);
        break;
    // Kind 2 gives only 1000 points; kinds not listed are counted as collected but grant nothing.
    case 2: AddScore(1000); break;
    case ItemKind::Bomb: AddBomb(true); break;
    case ItemKind::Extend: ExtendLife(); break;
    default: break;
    }
    return true;
}

void MyShip::TrackTarget(Unit& unit) {
    const float d = GetDistance(x, y, unit.x, unit.y);
    // Strict test: on a tie the first unit offered stays the target.
    if (d < targetDistance) {
        target = Handle<Unit>::Of(&unit);
        targetDistance = d;
    }
}

// ---- life and death -------------------------------------------------------------

void MyShip::OnHit() {
    SpawnParticle(ParticleKind::kHitFlash, x, y);
    PlaySe(SE_Miss, true);
    SetState(ShipState::Hit);
}

void MyShip::Die() {
    SpawnBomb(MyBombKind::ShipDeath, x, y, 75, this);
    SetState(ShipState::Dying);
    ++g_gameState.deaths;
    captureFlag = 0;
}

void MyShip::Respawn() {
    x = kRespawnX;
    y = kRespawnY;
    // Bombs are topped up to 3, never lowered.
    if (g_gameState.bombs < 3) g_gameState.bombs = 3;
    SetState(ShipState::Respawning);
    SpawnBomb(MyBombKind::Collect, x, y, 10, this);
}

void MyShip::StartBomb(bool deathBomb) {
    stateFrames = 0;
    captureFlag = 0;
    ++g_gameState.bombsUsed;
    const int32_t c = PlayedCharacter();
    // Character 2 has one bomb for both cases, spawned at the ship and at its two emitters
    // ±spriteX from it.
    if (c == 2) {
        // Character 2's death bomb is its bomb.
        SetState(ShipState::Bombing);
        PlaySe(SE_Bomb_Quorra, true);
        SpawnBomb(MyBombKind::Quorra, x, y, 0, this);
        SpawnBomb(MyBombKind::Quorra, Add(x, spriteX), Add(y, spriteY), 1, this);
        SpawnBomb(MyBombKind::Quorra, Sub(x, spriteX), Add(y, spriteY), 2, this);
        SpawnInformation(CaptionKind::BombQuorra, 0);
    } else if (!deathBomb && c == 0) {
        SetState(ShipState::Bombing);
        SpawnBomb(MyBombKind::Bravika, x, y, 0, this);
        // The trails are packed at the bomb's start, so the ghosts begin at the ship.
        FillTrails();
    } else if (!deathBomb) {
        SetState(ShipState::Bombing);
        PlaySe(SE_Bomb_Peldrin, true);
        SpawnBomb(MyBombKind::Peldrin, x, y, 0, this);
        SpawnInformation(CaptionKind::BombPeldrin, 0);
    } else if (c == 0) {
        SetState(ShipState::DeathBombing);
        // Characters 0 and 1 spawn their death bombs at the companion's place.
        SpawnBomb(MyBombKind::Fenwyl, spriteX, spriteY, 0, nullptr);
        SpawnInformation(CaptionKind::DeathBombFenwyl, 0);
        PlaySe(SE_Bomb_Fenwyl, true);
    } else {
        SetState(ShipState::DeathBombing);
        SpawnBomb(MyBombKind::Dallimer, spriteX, spriteY, 0, nullptr);
        SpawnInformation(CaptionKind::DeathBombDallimer, 0);
        PlaySe(SE_Bomb_Dallimer, true);
    }
}

// ---- homing volleys -----------------------------------------------------------------

void MyShip::AddHomingCharge(int32_t count, int32_t power, int32_t homingClass) {
    // Class 4 and classes up to 3 play different sounds, and other classes none. The counts add
    // up, while power and class are replaced by the last call.
    if (homingClass == 4) PlaySe(SE_Homing_Generate2, false);
    else if (homingClass <= 3) PlaySe(SE_Homing_Generate, true);
    homingCharge += count;
    homingPower = power;
    this->homingClass = homingClass;
}

void MyShip::LaunchHoming() {
    // Spent before the checks below, so a launch without a boss or a free slot still uses up
    // charge.
    --homingCharge;
    static const int32_t kKinds[2][4] = {{1, 2, 4, 0}, {6, 7, 9, 5}};
    // Column by class: 1 → 0, 2 → 1, 4 → 2, any other → 3. Example: polarity B and class 2 take
    // kind 7.
    const int32_t k = homingClass == 1 ? 0 : homingClass == 2 ? 1 : homingClass == 4 ? 2 : 3;
    const StageField& s = Field();
    const Unit* boss = s.CurrentBossUnit();
    if (!boss || !s.bossPresent || !s.homingList.HasFreeSlot()) return;
    // From the companion; character 2's sprite fields hold its emitters' offset, not
    // a place: its volley starts at the ship.
    const bool offset = PlayedCharacter() == 2;
    SpawnHomingAttack(offset ? x : spriteX, offset ? y : spriteY, boss->x, boss->y, kKinds[polarity & 1][k],
                      homingPower, homingCharge % 2 == 0);
}
