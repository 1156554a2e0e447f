// A stage with its pools and a ship at (210, 450), for the enemy tests: enemies are
// made from their stage events, as the time line makes them.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "../stage/play_fixture.h"
#include "enemies/enemy.h"
#include "enemies/stage_script.h"
#include "framework/fnv_hash.h"
#include "stage/bullets/laser.h"
#include "stage/player/bomb.h"

// FNV-1a over the bits of what a trace sees.
using Digest = Fnv1a;

// One row of an enemy golden trace: the event, the difficulty, the frames flown and
// what came of it.
struct TraceCase {
    const char* name;
    uint16_t id;
    int32_t x, arg2, arg3;
    uint8_t flag;
    int32_t difficulty, frames;
    const char* trace;
};

class EnemyFixture : public PlayTest {
protected:
    // An enemy event of the time line.
    static StageEvent EnemyEvent(int32_t frame, uint16_t id, int32_t x, int32_t arg2, int32_t arg3 = 0,
                                 uint8_t flag = 0) {
        StageEvent e;
        e.kind = StageEventKind::Enemy;
        e.frame = frame;
        e.id = id;
        e.arg1 = x;
        e.arg2 = arg2;
        e.arg3 = arg3;
        e.flag = flag;
        return e;
    }
    void SetUp() override {
        PlayTest::SetUp();
        NewShip(0, 210, 450);
    }
    // The enemy an event of the id makes (the newest of the pool), or null when
    // it made none.
    Enemy* Create(uint16_t id, int32_t x, int32_t arg2, int32_t arg3 = 0, uint8_t flag = 0) {
        const StageEvent e = EnemyEvent(0, id, x, arg2, arg3, flag);
        const int32_t before = stage->enemyList.Count();
        CreateEnemyById(e);
        if (stage->enemyList.Count() == before) return nullptr;
        Enemy* last = nullptr;
        for (Enemy* en = stage->enemyList.First(); en; en = stage->enemyList.After(en)) last = en;
        return last;
    }

    // One play frame of the enemies and the rings (bullets stay where they were made).
    void EnemyFrame() {
        UpdateTaskList(stage->enemyList);
        stage->UpdateBarriers();
    }

    // A class from its event, flown for some frames at a difficulty with the ship at
    // (210, 450), then killed: where it went, what it fired, how many numbers it drew,
    // what its death left, and a digest of its path and of every bullet it made. The
    // wider trace adds the laser heads made, the enemies it brought with it and a
    // digest of the heads. Last, the frames on which bullets or lasers were made: how
    // many, the first and the last, and a digest of each one's frame and what it made
    // (bullets stay where they were made: without it a volley fired a frame late by an
    // enemy that stands still would look the same).
    std::string Trace(const TraceCase& c, bool wide) {
        stage->enemyList.Clear();
        stage->eshotList.Clear();
        stage->barrierList.Clear();
        stage->myBombList.Clear();
        stage->particleList.Clear();
        stage->generatorList.Clear();
        stage->spawnCounter = 0;
        g_gameState.difficulty = static_cast<uint16_t>(c.difficulty);
        SeedRandom(777);
        const uint64_t draws = RandomWordsDrawn();
        Enemy* e = Create(c.id, c.x, c.arg2, c.arg3, c.flag);
        if (!e) return "not made";
        const Handle<Enemy> handle = Handle<Enemy>::Of(e);
        Digest path;
        Digest heads;
        Digest rhythm;
        int maxRings = 0;
        int lasers = 0;
        int volleys = 0;
        int firstVolley = 0;
        int lastVolley = 0;
        for (int f = 0; f < c.frames && handle.Get(); ++f) {
            const int generatorsBefore = stage->generatorList.Count();
            const int shotsBefore = stage->eshotList.Count();
            EnemyFrame();
            const int shotsMade = stage->eshotList.Count() - shotsBefore;
            const int lasersMade = stage->generatorList.Count() - generatorsBefore;
            if (shotsMade != 0 || lasersMade != 0) {
                ++volleys;
                if (!firstVolley) firstVolley = f + 1;
                lastVolley = f + 1;
                rhythm.Add(f + 1), rhythm.Add(shotsMade), rhythm.Add(lasersMade);
            }
            if (const Enemy* live = handle.Get()) {
                path.Add(live->x);
                path.Add(live->y);
                path.Add(live->flags);
            }
            maxRings = std::max(maxRings, stage->barrierList.Count());
            lasers += lasersMade;
        }
        stage->generatorList.ForEach([&](const PLaserGenerator& g) {
            heads.Add(g.x), heads.Add(g.y), heads.Add(g.heading), heads.Add(g.speed), heads.Add(g.duration);
            heads.Add(g.kind), heads.Add(g.nodeMode), heads.Add(g.polarityA), heads.Add(g.polarityB);
            heads.Add(g.owner.IsEmpty());
        });
        const int others = stage->enemyList.Count() - (handle.Get() ? 1 : 0);
        const int fired = stage->eshotList.Count();
        char where[64] = "gone";
        if (Enemy* live = handle.Get()) {
            std::snprintf(where, sizeof where, "%.6g,%.6g", live->x, live->y);
            live->Explode(false);
            live->OnDeath();
            stage->enemyList.Delete(live);
        }
        Digest shots;
        stage->eshotList.ForEach([&](const EShot& b) {
            shots.Add(b.x), shots.Add(b.y), shots.Add(b.vx), shots.Add(b.vy), shots.Add(b.graphic);
            shots.Add(b.movement), shots.Add(b.param1), shots.Add(b.param2), shots.Add(b.param3);
            shots.Add(b.iparam1), shots.Add(b.iparam2), shots.Add(b.group), shots.Add(b.valueClass);
        });
        std::string bombs;
        stage->myBombList.ForEach([&](const MyBomb& b) {
            bombs += std::to_string(KindNumber(b.kind)) + ":" + std::to_string(b.duration) + " ";
        });
        char trace[320];
        std::snprintf(trace, sizeof trace, "at %s fired %d revenge %d draws %d rings %d bombs %spath %016llx shots %016llx",
                      where, fired, stage->eshotList.Count() - fired, static_cast<int>(RandomWordsDrawn() - draws),
                      maxRings, bombs.c_str(), static_cast<unsigned long long>(path.value()),
                      static_cast<unsigned long long>(shots.value()));
        std::string out = trace;
        if (wide) {
            std::snprintf(trace, sizeof trace, " lasers %d enemies %d heads %016llx", lasers, others,
                          static_cast<unsigned long long>(heads.value()));
            out += trace;
        }
        out += " volleys " + std::to_string(volleys);
        if (volleys) {
            std::snprintf(trace, sizeof trace, " from %d to %d rhythm %016llx", firstVolley, lastVolley,
                          static_cast<unsigned long long>(rhythm.value()));
            out += trace;
        }
        return out;
    }
};
