// One frame of play: the background, every object list in a fixed order, the
// collision passes in a fixed order, the time line and the counters. The order
// decides which object sees which state in a frame and the order of random draws,
// so it is part of every replay.
#include "enemies/boss.h"
#include "enemies/enemy.h"
#include "framework/game_state.h"
#include "framework/resources.h"
#include "framework/vmath.h"
#include "play/stage_scene.h"
#include "stage/rules.h"

void Scene_Stage::UpdatePlay() {
    ++playSteps;
    if (freezeFrames <= 0) {
        if (background.Update() && background.ScrollObjects()) background.UpdateDrawList();
        background.RefreshDomeLevel();
        UpdateGenerators();
        UpdateLeaves();
        UpdateTaskList(myShipList);
        FindHomingTarget();
        UpdateTaskList(myShotList);
        UpdateTaskList(enemyList);
        UpdateTaskList(eshotList);
        UpdateTaskList(plaserList);
        UpdateLasers();
        UpdateTaskList(bossList);
        UpdateTaskList(particleList);
        UpdateTaskList(itemList);
        UpdateBombs();
        UpdateBarriers();
        UpdateHomingAttacks();
        UpdateRelease();
        UpdateStageClear();
        CollectItems();
        CollideShipBullets();
        CollideShotsEnemies();
        CollideShipBarriers();
        RemoveMarkedEnemies();
        CollideShotsBosses();
        CollideBombsEnemies();
        CollideBombsBosses();
        CollideHomingBosses();
        CollideBombsBullets();
        script.Dispatch(g_gameState.difficulty, stageFrame);
        UpdateInformation();
    }
    // Frozen or not:
    if (talk.state != 0) talk.Update(input);
    UpdateGlobalInfo();
    if (!(talk.state & 3) && !bossPresent && !clearBoard) ++stageFrame;
    if (flashCountdown > 0) --flashCountdown;
    if (freezeFrames > 0) --freezeFrames;
}

// ---- special list passes ---------------------------------------------------------------

void Scene_Stage::UpdateGenerators() {
    generatorList.Pass([](PLaserGenerator& g) { return !g.Update(); });
}

void Scene_Stage::UpdateLasers() {
    laserList.Pass([](Laser& l) { return !l.Update(); });
}

void Scene_Stage::UpdateBombs() {
    myBombList.Pass([](MyBomb& b) { return !b.Update(); });
}

void Scene_Stage::UpdateHomingAttacks() {
    homingList.Pass([](HomingAttack& h) { return !h.Update(); });
}

void Scene_Stage::UpdateBarriers() {
    barrierList.Pass([](Barrier& b) {
        ++b.frame;
        --b.life;
        return b.life < 0;
    });
}

void Scene_Stage::UpdateLeaves() {
    leafList.Pass([](OmbrelParticle& leaf) {
        leaf.time = (leaf.time + 1) % 10000;
        if (leaf.fadeIn > 0) --leaf.fadeIn;
        if (leaf.fadeOut > 0) {
            ++leaf.fadeOut;
            if (leaf.fadeOut >= 20) return true;
        }
        return false;
    });
}

void Scene_Stage::UpdateInformation() {
    informationList.Pass([](Information& info) { return !info.Update(); });
}

void Scene_Stage::UpdateGlobalInfo() {
    globalInfoList.Pass([](GlobalInfo& info) {
        ++info.age;
        if (info.age > info.Lifetime()) return true;
        if (info.kind == 21 && info.age % 46 == 1) {
            PlaySe(SE_System_Attention, true);
        }
        return false;
    });
}

void Scene_Stage::UpdateStageClear() {
    if (!clearBoard) return;
    const BoardReport r = clearBoard->Update();
    if (r == BoardReport::Closed) {
        clearBoard.reset();
    } else if (r == BoardReport::Counted && g_gameState.mode == GameMode::ReplayPlayback) {
        subState = StageSubState::ReplayFinished;
        endFrame = 1;
    }
}

// ---- targets and collisions --------------------------------------------------------------

void Scene_Stage::FindHomingTarget() {
    MyShip* s = Ship();
    if (!s) return;
    constexpr uint8_t kNotTargets = UnitFlag::ShotsPass | UnitFlag::NoDamage | UnitFlag::Untouchable;
    bossList.Pass([&](Boss& b) {
        if (!(b.flags & kNotTargets)) s->TrackTarget(b);
    });
    enemyList.Pass([&](Enemy& e) {
        if (!(e.flags & kNotTargets)) s->TrackTarget(e);
    });
}

void Scene_Stage::CollectItems() {
    MyShip* s = Ship();
    if (!s) return;
    for (Item* item = itemList.First(); item; item = itemList.After(item)) {
        if (s->CollectItem(*item)) {
            itemList.Delete(item);
            return;   // at most one item a frame
        }
    }
}

namespace {

// Walks a pool oldest first until fn(object) returns true; fn may delete the object
// it is given (nothing else). True when fn stopped the walk. An object appended while
// the walk visits the last one is visited too.
template <class T, class F>
bool WalkUntil(Pool<T>& pool, F&& fn) {
    return pool.WalkUntil(std::forward<F>(fn));
}

// Absorbing a bullet: gauge, counters, and a Normal bullet turns Absorbed.
void Absorb(Scene_Stage& stage, Attack& bullet) {
    GameState& gs = g_gameState;
    stage.AddGauge(static_cast<uint16_t>(bullet.GaugeValue()), true, true, false);
    ++gs.absorbStage;
    ++gs.absorbTotal;
    if (bullet.state == AttackState::Normal) {
        bullet.state = AttackState::Absorbed;
        bullet.age = 0;
    }
}

// Tests one bullet or node against the ship; true when the pass ends (a hit).
template <class T>
bool TestShipBullet(Scene_Stage& stage, MyShip& ship, Pool<T>& pool, T& bullet) {
    const int32_t r = ship.TestBullet(bullet);
    if (r == 1) {
        ship.OnHit();
        if (!(bullet.flags & 0x04)) pool.Delete(&bullet);
        return true;
    }
    if (r == 2 || r == 3) {
        Absorb(stage, bullet);
        Boss* b = stage.CurrentBoss();
        if (r == 3 && stage.bossPresent && b && !(b->flags & UnitFlag::HomingBroken)) {
            b->RaiseChain();
        }
    }
    return false;
}

// Damage of one shot hit on a unit, with its score.
void DealShotDamage(const MyShot& shot, Unit& unit) {
    const int32_t dealt = vmath::TruncToInt(vmath::Mul(static_cast<float>(shot.Damage()), unit.damageFactor));
    unit.hp -= dealt > 0 ? dealt : 0;
    const int32_t points = dealt / 10 * 100;
    if (points >= 0) AddScore(points);
}

}  // namespace

void Scene_Stage::CollideShipBullets() {
    MyShip* s = Ship();
    if (!s) return;
    // A hit ends the pass: later bullets are not tested (and cannot graze) this frame.
    if (WalkUntil(eshotList, [&](EShot& b) { return TestShipBullet(*this, *s, eshotList, b); })) return;
    WalkUntil(plaserList, [&](PLaser& n) { return TestShipBullet(*this, *s, plaserList, n); });
}

void Scene_Stage::CollideShotsEnemies() {
    constexpr uint8_t kNoDamage = UnitFlag::NoDamage | UnitFlag::Untouchable | UnitFlag::NoShotDamage;
    WalkUntil(enemyList, [&](Enemy& e) {
        // An enemy takes at most one shot a frame, killed or not.
        WalkUntil(myShotList, [&](MyShot& shot) {
            if (!HitShotTarget(shot, e)) return false;
            bool killed = false;
            if (!(e.flags & kNoDamage)) {
                DealShotDamage(shot, e);
                killed = e.hp <= 0;
            }
            myShotList.Delete(&shot);
            if (killed) {
                e.Explode(false);
                e.OnDeath();
                enemyList.Delete(&e);
            }
            return true;
        });
        return false;
    });
}

void Scene_Stage::CollideShipBarriers() {
    MyShip* s = Ship();
    if (!s) return;
    WalkUntil(barrierList, [&](Barrier& b) {
        if (!s->TestBarrier(b)) return false;
        s->OnHit();
        return true;
    });
}

void Scene_Stage::RemoveMarkedEnemies() {
    WalkUntil(enemyList, [&](Enemy& e) {
        if (e.killMark) {
            e.Explode(false);
            e.OnDeath();
            enemyList.Delete(&e);
        }
        return false;
    });
}

void Scene_Stage::CollideShotsBosses() {
    constexpr uint8_t kNoDamage = UnitFlag::NoDamage | UnitFlag::Untouchable | UnitFlag::NoShotDamage;
    WalkUntil(bossList, [&](Boss& b) {
        b.hp -= b.pendingDamage;
        b.pendingDamage = 0;
        // A boss takes every shot that reaches it; it ends its attack itself.
        WalkUntil(myShotList, [&](MyShot& shot) {
            if (!HitShotTarget(shot, b)) return false;
            if (!(b.flags & kNoDamage)) DealShotDamage(shot, b);
            myShotList.Delete(&shot);
            return false;
        });
        return false;
    });
}

void Scene_Stage::CollideBombsEnemies() {
    // Once the walk has met a kind-2 bomb, every later bomb kill of the pass is silent.
    bool silent = false;
    WalkUntil(enemyList, [&](Enemy& e) {
        WalkUntil(myBombList, [&](MyBomb& bomb) {
            if (bomb.kind == MyBombKind::Silent) silent = true;
            if (!HitBombTarget(bomb, e)) return false;
            e.Explode(silent);
            e.OnDeath();
            enemyList.Delete(&e);
            return true;
        });
        return false;
    });
}

void Scene_Stage::CollideBombsBosses() {
    WalkUntil(bossList, [&](Boss& b) {
        WalkUntil(myBombList, [&](MyBomb& bomb) { return HitBombTarget(bomb, b); });
        return false;
    });
}

void Scene_Stage::CollideHomingBosses() {
    WalkUntil(bossList, [&](Boss& b) {
        WalkUntil(homingList, [&](HomingAttack& h) {
            h.targetX = b.x;
            h.targetY = b.y;
            b.CheckHomingHit(h);
            return false;
        });
        return false;
    });
}

namespace {

template <class T>
void ClearBulletsByBombs(Pool<T>& bullets, Pool<MyBomb>& bombs) {
    WalkUntil(bullets, [&](T& bullet) {
        // Every bomb is tried: one may cancel a bullet and a later one collect it.
        WalkUntil(bombs, [&](MyBomb& bomb) {
            const int32_t r = bomb.HitBullet(bullet);
            if (r == 1 && bullet.state == AttackState::Normal) {
                bullet.state = AttackState::Erased;
                bullet.age = 0;
            } else if (r == 2 && bullet.state == AttackState::Normal) {
                bullet.state = AttackState::Cancelled;
                bullet.age = 0;
            } else if (r == 3 && bullet.state == AttackState::Cancelled) {
                bullet.state = AttackState::Collected;
            }
            return false;
        });
        return false;
    });
}

}  // namespace

void Scene_Stage::CollideBombsBullets() {
    ClearBulletsByBombs(eshotList, myBombList);
    ClearBulletsByBombs(plaserList, myBombList);
    WalkUntil(generatorList, [&](PLaserGenerator& g) {
        WalkUntil(myBombList, [&](MyBomb& bomb) {
            bomb.CutGenerator(g);
            return false;
        });
        return false;
    });
}
