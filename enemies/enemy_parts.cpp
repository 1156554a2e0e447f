/*
 * Shared helpers for the enemy classes: they fill an enemy's common fields, read the stage through
 * Field() (the ship, the group counter, the enemy pool), hand lasers to the generator pool and
 * move enemies in patterns several classes use. Drawing follows a fixed order: each DrawCentred
 * sets the blend mode and alpha and then draws one image, and EndDraw puts the blend back to none
 * at full alpha so the next drawer starts unblended. Stage lookups that need an open field return
 * 0 or null outside one.
 */
#include "enemies/enemy_parts.h"

#include "framework/helpers.h"
#include "framework/image_table.h"
#include "platform/kit.h"
#include "stage/bullets/laser.h"
#include "stage/field.h"
#include "stage/player/ship.h"

using vmath::Add;
using vmath::Mul;

namespace enemy_parts {

int32_t Level() { return GetDifficultyIndex(); }

void Init(Enemy& e, int32_t kind, int32_t hp, uint8_t layer, uint8_t flags, float x, float y) {
    e.kind = kind;
    e.hp = hp;
    e.layer = layer;
    e.flags = flags;
    e.x = x;
    e.y = y;
}

void FiringSound(SeId id) { PlaySe(id, true); }

// ---- the stage as an enemy sees it ----

bool ShipPolarityA() {
    const MyShip* s = Field().Ship();
    // Only bit 0 of the ship's polarity counts: clear means A.
    return !s || (s->polarity & 1) == 0;
}

bool ShipPosition(float& x, float& y) {
    const MyShip* s = Field().Ship();
    if (!s) return false;
    x = s->x;
    y = s->y;
    return true;
}

// Outside an open field this returns 0 and leaves the counter alone.
uint16_t NextGroup() { return Field().IsOpen() ? Field().NextSpawnGroup() : 0; }

bool EnemySlotFree() { return Field().enemyList.HasFreeSlot(); }

Pool<Enemy>* EnemyPool() { return Field().IsOpen() ? &Field().enemyList : nullptr; }

PLaserGenerator* FireLaser(const Enemy& owner, const EnemyLaser& laser) {
    LaserHead head;
    head.x = laser.x;
    head.y = laser.y;
    head.heading = laser.heading;
    head.speed = laser.speed;
    head.kind = laser.kind;
    // Node mode 2 and a cooldown of 1 are fixed for every enemy laser; only the fields of
    // EnemyLaser vary.
    head.nodeMode = 2;
    head.duration = laser.duration;
    head.cooldown = 1;
    // Kind 0 raises only polarity A, kind 1 only polarity B, and any other kind neither.
    head.polarityA = laser.kind == 0 ? 1 : 0;
    head.polarityB = laser.kind == 1 ? 1 : 0;
    PLaserGenerator* g = SpawnGenerator(head);
    // The owner handle is set only when the generator pool gave a head.
    if (g) g->owner = Handle<Character>::Of(&owner);
    return g;
}

// ---- drawing ----

void DrawCentred(const Character& c, int32_t image, int32_t blend, int32_t alpha, bool mirrored, float scale,
                 float angle) {
    Kit& k = kit();
    k.SetBlendMode(blend, alpha);
    // The +10 on both axes turns the field position into the draw position the header calls
    // centred.
    k.DrawImageRotated(vmath::TruncToInt(c.x) + 10, vmath::TruncToInt(c.y) + 10, scale, angle, image, 1,
                       mirrored ? 1 : 0);
}

void EndDraw() { kit().SetBlendMode(kBlendNone, 255); }

int32_t Frame(int32_t age, int32_t period, int32_t frames) {
    // Negative ages count as 0. Example: age 17, period 5, frames 3 gives 17 / 5 = 3, and 3 mod 3
    // = 0.
    const int32_t t = age > 0 ? age : 0;
    return (t / period) % frames;
}

void DrawElf(const Enemy& e) {
    // The variant picks frames 3..5 instead of 0..2, stepping every 9 frames; at age 0 the integer
    // division (-1) / 9 is 0, so the frame stays in range.
    const int32_t f = 3 * (Variant(e) ? 1 : 0) + ((e.age - 1) / 9) % 3;
    // Unlike the other looks, an elf with vx of exactly 0 is drawn mirrored.
    const bool mirrored = e.vx <= 0;
    DrawCentred(e, ImageTable.At(Cell::ElfGlow, f), kBlendAdd, 255, mirrored);
    DrawCentred(e, ImageTable.At(Cell::ElfBody, f), kBlendAlpha, 255, mirrored);
    EndDraw();
}

void DrawSmallKedama(const Enemy& e) {
    const Cell cell = Variant(e) ? Cell::KedamaSmallBMoving : Cell::KedamaSmallAMoving;
    DrawCentred(e, ImageTable.At(cell, Frame(e.age, 5, 3)), kBlendAlpha, 255, e.vx < 0);
    EndDraw();
}

void DrawGhost(const Enemy& e) {
    const int32_t f = 3 * (Variant(e) ? 1 : 0) + Frame(e.age, 8, 3);
    DrawCentred(e, ImageTable.At(Cell::Ghost, f), kBlendAlpha, 255, e.vx < 0);
    EndDraw();
}

void DrawSpirit(const Enemy& e) {
    const int32_t f = Frame(e.age, 6, 4);
    // The fade grows linearly over 60 frames: age 30 gives 30 * 255 / 60 = 127, and from age 60 on
    // it stays at 255.
    const int32_t fade = e.age < 60 ? e.age * 255 / 60 : 255;
    const float spin = Mul(0.05, e.age);
    // Three passes: a large additive glow at half the fade, the body turning by 0.05 more each
    // frame, then a small glow at a third of the fade.
    DrawCentred(e, ImageTable.At(Cell::SpiritGlow, f), kBlendAdd, fade / 2, false, 1.2f);
    const Cell body = Variant(e) ? Cell::SpiritB : Cell::SpiritA;
    DrawCentred(e, ImageTable.At(body, f), kBlendAlpha, fade, false, 1, spin);
    DrawCentred(e, ImageTable.At(Cell::SpiritGlow, f), kBlendAdd, fade / 3, false, 0.7f);
    EndDraw();
}

void DrawTengu(const Enemy& e) {
    const int32_t f = Frame(e.age, 8, 3);
    DrawCentred(e, ImageTable.At(Cell::TenguGlow, f), kBlendAdd, 96, false);
    DrawCentred(e, ImageTable.At(Variant(e) ? Cell::TenguB : Cell::TenguA, f), kBlendAlpha, 255, false);
    EndDraw();
}

void DrawFluffTarget(const Enemy& e) {
    const bool b = Variant(e);
    // Still means a vertical speed of at most 2 either way.
    const bool still = (e.vy < 0 ? -e.vy : e.vy) <= 2;
    const int32_t f = ((e.age > 1 ? e.age - 1 : 0) / 7) % 3;
    Cell cell = Cell::KedamaSmallAMoving;
    // With the flag the small B cells are used, still or moving; without it a still ball uses the
    // large A cell and a moving one the small A cell.
    if (b) cell = still ? Cell::KedamaSmallBStill : Cell::KedamaSmallBMoving;
    else if (still) cell = Cell::KedamaLargeA;
    Kit& k = kit();
    k.SetBlendMode(kBlendAlpha, 255);
    const int32_t image = ImageTable.At(cell, f);
    // Drawn from a corner 20 units up and left of the unit, with its own blend setup instead of
    // DrawCentred.
    const int32_t px = vmath::TruncToInt(e.x) - 20;
    const int32_t py = vmath::TruncToInt(e.y) - 20;
    if (e.vx < 0) k.DrawImageMirrored(px, py, image, 1);
    else k.DrawImage(px, py, image, 1);
    EndDraw();
}

// ---- movement ----

void KedamaDrift(Enemy& e, uint8_t variant) {
    // The swerve runs only while |vx| is below 4; at 0.1 a frame it stops after about 40 frames,
    // and vy shrinks by 3% on each of them.
    if ((variant == 0 || variant == 1) && e.y > 180 && (e.vx < 0 ? -e.vx : e.vx) < 4) {
        e.vx = Add(e.vx, variant == 0 ? -0.1 : 0.1);
        e.vy = Mul(e.vy, 0.97);
    }
}

bool BrakeToHold(Enemy& e, float from, double brake) {
    // Nothing changes until the enemy is below `from`; then vy drops by `brake` each frame.
    // Example: vy 3 and brake 0.075 reach 0 after 40 frames, so the frame after that is the one
    // that turns negative and returns true.
    if (!(e.y > from)) return false;
    e.vy = vmath::Sub(e.vy, brake);
    if (!(e.vy < 0)) return false;
    e.vx = 0;
    e.vy = 0;
    return true;
}

void KeepFlagRing(Handle<Barrier>& ring, const Enemy& e, bool due, float radius, float madeRadius) {
    // A live ring is moved along every frame; once the handle resolves to nothing, a new ring is
    // made on the next due frame.
    if (Barrier* b = ring.Get()) b->Follow(radius, e.x, e.y);
    else if (due) ring = MakeBarrier(e, Variant(e) ? BarrierColour::Red : BarrierColour::Blue, madeRadius);
}

}  // namespace enemy_parts
