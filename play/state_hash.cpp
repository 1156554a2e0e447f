#include "play/state_hash.h"

#include "framework/fnv_hash.h"
#include "framework/game_state.h"
#include "framework/random.h"
#include "play/stage_scene.h"

uint64_t StageStateHash(const Scene_Stage& s) {
    const GameState& gs = g_gameState;
    Fnv1a d;
    d.Add(RandomWordsDrawn());
    d.Add(gs.scoreLow).Add(gs.scoreHigh).Add(gs.stageScoreLow).Add(gs.stageScoreHigh);
    d.Add(gs.lives).Add(gs.bombs).Add(gs.power).Add(gs.gauge).Add(gs.stage);
    if (const MyShip* ship = s.Ship()) {
        d.Add(ship->x).Add(ship->y).Add(ship->age).Add(ship->state).Add(ship->stateFrames);
        d.Add(ship->polarity).Add(ship->spriteX).Add(ship->spriteY).Add(ship->focus);
    } else {
        d.Add(int32_t{-1});
    }
    // The stage's absorb count, not the game's: a stage's start record does not carry
    // the game's, so a stage played back on its own starts it from 0.
    d.Add(gs.extendIndex).Add(gs.grazeTotal).Add(gs.absorbStage).Add(gs.specialItemsTotal);
    s.myShotList.ForEach([&](const MyShot& shot) { d.Add(shot.x).Add(shot.y); });
    s.itemList.ForEach([&](const Item& item) { d.Add(item.x).Add(item.y).Add(item.collect); });
    s.ForEachPool([&](const auto& pool) { d.Add(pool.Count()); });
    // What flies: an empty pool adds nothing.
    s.eshotList.ForEach([&](const EShot& b) {
        d.Add(b.x).Add(b.y).Add(b.vx).Add(b.vy).Add(b.age).Add(b.state).Add(b.movement).Add(b.flags);
    });
    s.plaserList.ForEach([&](const PLaser& n) {
        d.Add(n.x).Add(n.y).Add(n.age).Add(n.state).Add(n.flags).Add(n.widthScale);
    });
    s.generatorList.ForEach([&](const PLaserGenerator& g) {
        d.Add(g.x).Add(g.y).Add(g.heading).Add(g.age).Add(g.count).Add(g.endCounter);
    });
    s.laserList.ForEach([&](const Laser& l) { d.Add(l.age).Add(l.halfWidth).Add(l.trailFrames); });
    s.enemyList.ForEach([&](const Enemy& e) { d.Add(e.x).Add(e.y).Add(e.age).Add(e.kind).Add(e.hp).Add(e.flags); });
    s.barrierList.ForEach([&](const Barrier& b) { d.Add(b.x).Add(b.y).Add(b.radius).Add(b.life); });
    s.bossList.ForEach([&](const Boss& b) {
        d.Add(b.x).Add(b.y).Add(b.hp).Add(b.flags).Add(b.phase).Add(b.phaseFrame).Add(b.attackFrame);
        d.Add(b.chainLevel).Add(b.gaugeMeter).Add(b.homingDamage);
    });
    s.homingList.ForEach([&](const HomingAttack& h) { d.Add(h.headIndex).Add(h.hitIndex).Add(h.targetX); });
    s.particleList.ForEach([&](const Particle& p) { d.Add(p.x).Add(p.y).Add(p.age).Add(p.kind).Add(p.value); });
    s.myBombList.ForEach([&](const MyBomb& m) { d.Add(m.kind).Add(m.age).Add(m.x).Add(m.y).Add(m.duration); });
    s.leafList.ForEach([&](const OmbrelParticle& l) { d.Add(l.seed).Add(l.time).Add(l.fadeIn).Add(l.fadeOut); });
    d.Add(s.stageFrame).Add(s.freezeFrames).Add(s.subState).Add(s.releaseTimer).Add(s.releaseFrames);
    const BackManager& b = s.background;
    d.Add(b.section).Add(b.blockFrames).Add(b.rowCursor).Add(b.scrollSpeed).Add(b.cameraX).Add(b.cameraY);
    d.Add(b.yaw).Add(b.pitch).Add(b.rowPool.Count());
    int32_t scenery = 0;
    for (int32_t i = 0; i < b.drawList.capacity; ++i) scenery += b.drawList.entries[i].inUse;
    d.Add(scenery);
    d.Add(s.talk.state).Add(s.talk.lines.cursor).Add(s.talk.frames);
    return d.value();
}
