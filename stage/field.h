// The field: what the stage's objects share while a stage is played. Its sixteen
// pools, the handles of the ship and the boss, the input of the frame, the talk, and
// the counters the objects read and change: the play's freeze, the camera hold, the
// spell, the gauge's release. Objects reach it through Field() and change the stage
// through its verbs; the stage scene is a field, and answers the verbs that end or
// clear the stage.
//
// Outside a played stage Field() is an empty field: its pools were never made, so
// they hold nothing and refuse every spawn, and it has no ship and no boss.
#pragma once

#include <cstdint>

#include "framework/task_list.h"
#include "stage/object.h"
#include "stage/input_frame.h"
#include "stage/talk.h"

class Barrier;
class Boss;
class EShot;
class Enemy;
class GlobalInfo;
class HomingAttack;
class Information;
class Item;
class Laser;
class MyBomb;
class MyShip;
class MyShot;
class OmbrelParticle;
class PLaser;
class PLaserGenerator;
class Particle;

class StageField {
public:
    StageField() = default;
    virtual ~StageField();
    StageField(const StageField&) = delete;
    StageField& operator=(const StageField&) = delete;

    // Makes this the field Field() answers, until it is destroyed or another opens.
    void Open();
    // Field() answers the empty field again (the program's start).
    static void CloseAll();
    // True for the field of a played stage, false for the empty field.
    bool IsOpen() const;

    // ---- what only the stage can do (the empty field does nothing) ----
    // The stage ends 45 frames from now.
    virtual void ScheduleEnd() {}
    // The stage is cleared: the clear board starts.
    virtual void StartStageClear() {}
    // The stage's boss declares its last spell: the clear board's pictures
    // come back ahead of the board.
    virtual void PrepareStageClear() {}
    // The last life was lost (or a spell practice ended).
    virtual void OnGameOver() {}
    // True while the stage's clear board runs.
    virtual bool ClearBoardRuns() const { return false; }
    // The background brings in its extra scenery.
    virtual void TriggerExtraScenery() {}

    // ---- verbs on the shared counters ----
    // The play holds still for at least n frames from now.
    void FreezePlay(int32_t frames) {
        if (freezeFrames < frames) freezeFrames = frames;
    }
    // The camera stops at its next hold mark, and goes on again.
    void HoldCamera() { cameraHold = 1; }
    void ReleaseCamera() { cameraHold = 0; }
    // A boss's spell starts or ends.
    void StartSpell() { spellActive = 1; }
    void EndSpell() { spellActive = 0; }
    // Talk states: 1 and 2 hold the time line; 4, 8, 16 run beside play. Ends a
    // running release first unless the state is 2.
    void SetTalkState(int32_t state);
    int32_t TalkState() const { return talk.state; }
    // The group number of the next enemy group that shares one (1, 2, ...).
    uint16_t NextSpawnGroup() { return ++spawnCounter; }
    // Which polarities of bullets draw see-through.
    void SetSeeThrough(uint8_t a, uint8_t b) {
        seeThroughA = a;
        seeThroughB = b;
    }

    // ---- the gauge and the release (the stage runs them) ----
    // Adds to the gauge: from the ship's aura (fromShip, withBoss), items, cancel
    // points, or raw (the overcharged ship). Pays its points and feeds a running
    // release.
    virtual void AddGauge(uint16_t /*value*/, bool /*fromShip*/, bool /*withBoss*/, bool /*raw*/) {}
    // The bomb button with a ready gauge, or the full-gauge save.
    virtual void StartRelease() {}
    // Ends a running release; withAward pays (timer + 5000) x 100 points.
    virtual void EndRelease(bool /*withAward*/ = true) {}
    // 0..1: how bright the release flash is (also widens the ship's aura).
    virtual float FlashLevel() const { return 0; }
    // A release broken by the boss: the leaves fade, the timer and the flash start
    // over, without a bonus.
    void BreakRelease();
    bool ReleaseRuns() const { return releaseTimer > 0; }
    // Every falling leaf starts fading.
    void FadeLeaves();

    // The ship on the field, or null.
    MyShip* Ship() const;
    // The boss as the field's objects see it (a unit: where it stands, its flags),
    // or null; Present: only while it is present on the field. The boss's own
    // header gives it as a boss.
    Unit* CurrentBossUnit() const;
    Unit* PresentBossUnit() const;
    // A boss comes onto the field, or leaves it.
    void BossArrives(const Unit& b);
    void BossLeaves();
    // True when every homing attack on the field has landed (or there is none).
    bool HaveHomingAttacksLanded() const;

    // ---- the pools ----
    // Visits the sixteen pools in their one order: they are made, released and
    // counted by the state hash in it.
    template <class F>
    void ForEachPool(F&& f) { VisitPools(*this, f); }
    template <class F>
    void ForEachPool(F&& f) const { VisitPools(*this, f); }
    // The one order, for the field and for a const field alike.
    template <class Self, class F>
    static void VisitPools(Self& s, F& f) {
        f(s.myShipList);
        f(s.myShotList);
        f(s.myBombList);
        f(s.enemyList);
        f(s.eshotList);
        f(s.laserList);
        f(s.plaserList);
        f(s.generatorList);
        f(s.informationList);
        f(s.particleList);
        f(s.itemList);
        f(s.bossList);
        f(s.barrierList);
        f(s.leafList);
        f(s.globalInfoList);
        f(s.homingList);
    }

    Pool<MyShip> myShipList;
    Pool<MyShot> myShotList;
    Pool<MyBomb> myBombList;
    Pool<Enemy> enemyList;
    Pool<EShot> eshotList;
    Pool<Laser> laserList;
    Pool<PLaser> plaserList;
    Pool<PLaserGenerator> generatorList;
    Pool<Information> informationList;
    Pool<Particle> particleList;
    Pool<Item> itemList;
    Pool<Boss> bossList;
    Pool<Barrier> barrierList;
    Pool<OmbrelParticle> leafList;
    Pool<GlobalInfo> globalInfoList;
    Pool<HomingAttack> homingList;

    Handle<MyShip> ship;
    Handle<Unit> boss;

    // The image the field is drawn into.
    int32_t fieldScreen = 0;

    InputFrame input;
    uint8_t shotOption = 0;
    Talk talk;

    int32_t freezeFrames = 0;
    uint8_t bossPresent = 0;
    uint8_t cameraHold = 0;
    int32_t releaseTimer = 0;
    uint16_t releaseFrames = 0;
    uint16_t flashCountdown = 0;
    int16_t leafVariant = 0;
    uint16_t absorbCount = 0;
    uint32_t absorbValueSum = 0;
    uint16_t spawnCounter = 0;
    uint8_t spellActive = 0;
    uint8_t seeThroughA = 0;
    uint8_t seeThroughB = 0;
};

// The field of the played stage, or the empty field outside one.
StageField& Field();
