/*
 * Builds the stage's state digest by walking the game state, the ship, every pool, the background
 * and the talk in a fixed order, and feeding each value to one Fnv1a digest for the whole and,
 * when parts are asked for, to a second digest for the part it belongs to. PartedDigest does that
 * routing: In picks the part, Add feeds both digests, and Into copies the values out. Summarise
 * does the walk once. StageStateHash keeps only the total, and SummariseStageState adds the part
 * digests, the pool counts and a few plain values; the total is fed the same values in the same
 * order either way.
 */
#include "play/state_hash.h"

#include "framework/fnv_hash.h"
#include "framework/game_state.h"
#include "framework/random.h"
#include "play/stage_scene.h"

namespace {

// Feeds every value to the whole state's digest and to the digest of the part it
// belongs to (the part set last).
class PartedDigest {
public:
    // Without parts only the total is kept (half the hashing, the same total).
    explicit PartedDigest(bool withParts) : withParts_(withParts) {}
    // The part stays set until the next In, so values added after a walk go to whatever part was
    // set last.
    PartedDigest& In(int part) {
        part_ = part;
        return *this;
    }
    template <class T>
    PartedDigest& Add(const T& v) {
        // The total is fed whether or not parts are kept, so a bare hash and a summary of one
        // state give the same total.
        total_.Add(v);
        // part_ is one of StatePart's values, 0 to Count-1, as every In call here passes.
        if (withParts_) parts_[part_].Add(v);
        return *this;
    }
    void Into(StageStateSummary& s) const {
        s.total = total_.value();
        // Without parts no part digest was fed, so every entry of s.parts holds the same starting
        // value.
        for (int i = 0; i < StatePart::Count; ++i) s.parts[i] = parts_[i].value();
    }

private:
    Fnv1a total_;
    std::array<Fnv1a, StatePart::Count> parts_{};
    // Starts at Random, the first part Summarise sets.
    int part_ = StatePart::Random;
    bool withParts_;
};

// A pool's name in traces and the part its count belongs to.
struct PoolLabel {
    const char* name;
    int part;
};
// The overload is picked by the pool's element type inside the generic lambda of Summarise's pool
// walk, so each pool type that ForEachPool hands over needs one here.
PoolLabel LabelOf(const Pool<MyShip>&) { return {"ship", StatePart::Ship}; }
PoolLabel LabelOf(const Pool<MyShot>&) { return {"shot", StatePart::Ship}; }
PoolLabel LabelOf(const Pool<MyBomb>&) { return {"bomb", StatePart::Ship}; }
PoolLabel LabelOf(const Pool<Enemy>&) { return {"enemy", StatePart::Enemies}; }
PoolLabel LabelOf(const Pool<EShot>&) { return {"bullet", StatePart::Bullets}; }
PoolLabel LabelOf(const Pool<Laser>&) { return {"laser", StatePart::Bullets}; }
PoolLabel LabelOf(const Pool<PLaser>&) { return {"node", StatePart::Bullets}; }
PoolLabel LabelOf(const Pool<PLaserGenerator>&) { return {"generator", StatePart::Bullets}; }
PoolLabel LabelOf(const Pool<Information>&) { return {"info", StatePart::Background}; }
PoolLabel LabelOf(const Pool<Particle>&) { return {"particle", StatePart::Background}; }
PoolLabel LabelOf(const Pool<Item>&) { return {"item", StatePart::Ship}; }
PoolLabel LabelOf(const Pool<Boss>&) { return {"boss", StatePart::Boss}; }
PoolLabel LabelOf(const Pool<Barrier>&) { return {"barrier", StatePart::Bullets}; }
PoolLabel LabelOf(const Pool<OmbrelParticle>&) { return {"leaf", StatePart::Background}; }
PoolLabel LabelOf(const Pool<GlobalInfo>&) { return {"global", StatePart::Background}; }
PoolLabel LabelOf(const Pool<HomingAttack>&) { return {"homing", StatePart::Ship}; }

}  // namespace

const char* StatePartName(int part) {
    static const char* const kNames[StatePart::Count] = {"random", "ship", "bullets", "enemies", "boss",
                                                         "background"};
    // A part outside 0 to Count-1 gives "?" instead of an index into the table.
    return part >= 0 && part < StatePart::Count ? kNames[part] : "?";
}

namespace {

StageStateSummary Summarise(const Scene_Stage& s, bool withParts) {
    const GameState& gs = g_gameState;
    StageStateSummary out;
    PartedDigest d(withParts);
    // Two runs that draw a different number of random words differ in the Random part even where
    // every object agrees.
    d.In(StatePart::Random).Add(RandomWordsDrawn());
    d.In(StatePart::Ship);
    d.Add(gs.scoreLow).Add(gs.scoreHigh).Add(gs.stageScoreLow).Add(gs.stageScoreHigh);
    d.Add(gs.lives).Add(gs.bombs).Add(gs.power).Add(gs.gauge);
    d.In(StatePart::Background).Add(gs.stage);
    d.In(StatePart::Ship);
    if (const MyShip* ship = s.Ship()) {
        d.Add(ship->x).Add(ship->y).Add(ship->age).Add(ship->state).Add(ship->stateFrames);
        d.Add(ship->polarity).Add(ship->spriteX).Add(ship->spriteY).Add(ship->focus);
        out.hasShip = true;
        out.shipX = ship->x;
        out.shipY = ship->y;
    } else {
        // With no ship, -1 is added in place of its nine fields, so a missing ship still changes
        // the digest.
        d.Add(int32_t{-1});
    }
    // The stage's absorb count, not the game's: a stage's start record does not carry
    // the game's, so a stage played back on its own starts it from 0.
    d.Add(gs.extendIndex).Add(gs.grazeTotal).Add(gs.absorbStage).Add(gs.specialItemsTotal);
    s.myShotList.ForEach([&](const MyShot& shot) { d.Add(shot.x).Add(shot.y); });
    s.itemList.ForEach([&](const Item& item) { d.Add(item.x).Add(item.y).Add(item.collect); });
    // The counts are listed for a summary alone: the bare hash of every play step
    // allocates nothing.
    if (withParts) out.pools.reserve(16);
    // Each count goes to its pool's part; with parts, a name and count pair is also listed in the
    // order ForEachPool visits the pools.
    s.ForEachPool([&](const auto& pool) {
        const PoolLabel label = LabelOf(pool);
        d.In(label.part).Add(pool.Count());
        if (withParts) out.pools.push_back({label.name, pool.Count()});
    });
    // What flies: an empty pool adds nothing.
    d.In(StatePart::Bullets);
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
    d.In(StatePart::Enemies);
    s.enemyList.ForEach([&](const Enemy& e) { d.Add(e.x).Add(e.y).Add(e.age).Add(e.kind).Add(e.hp).Add(e.flags); });
    d.In(StatePart::Bullets);
    s.barrierList.ForEach([&](const Barrier& b) { d.Add(b.x).Add(b.y).Add(b.radius).Add(b.life); });
    d.In(StatePart::Boss);
    s.bossList.ForEach([&](const Boss& b) {
        d.Add(b.x).Add(b.y).Add(b.hp).Add(b.flags).Add(b.phase).Add(b.phaseFrame).Add(b.attackFrame);
        d.Add(b.chainLevel).Add(b.gaugeMeter).Add(b.homingDamage);
    });
    // Only the first boss in the pool fills the summary's plain boss values; all of them were
    // hashed above.
    if (const Boss* boss = s.bossList.First()) {
        out.hasBoss = true;
        out.bossPhase = boss->phase;
        out.bossHp = boss->hp;
    }
    d.In(StatePart::Ship);
    s.homingList.ForEach([&](const HomingAttack& h) { d.Add(h.headIndex).Add(h.hitIndex).Add(h.targetX); });
    d.In(StatePart::Background);
    s.particleList.ForEach([&](const Particle& p) { d.Add(p.x).Add(p.y).Add(p.age).Add(p.kind).Add(p.value); });
    d.In(StatePart::Ship);
    s.myBombList.ForEach([&](const MyBomb& m) { d.Add(m.kind).Add(m.age).Add(m.x).Add(m.y).Add(m.duration); });
    d.In(StatePart::Background);
    s.leafList.ForEach([&](const OmbrelParticle& l) { d.Add(l.seed).Add(l.time).Add(l.fadeIn).Add(l.fadeOut); });
    // The stage counters go to Background, the part still set from the leaf walk.
    d.Add(s.stageFrame).Add(s.freezeFrames).Add(s.subState).Add(s.releaseTimer).Add(s.releaseFrames);
    const BackManager& b = s.background;
    d.Add(b.section).Add(b.blockFrames).Add(b.rowCursor).Add(b.scrollSpeed).Add(b.cameraX).Add(b.cameraY);
    d.Add(b.yaw).Add(b.pitch).Add(b.rowPool.Count());
    int32_t scenery = 0;
    // Only the draw list's entries in use are counted, across its whole capacity; what those
    // entries hold is not hashed.
    for (int32_t i = 0; i < b.drawList.capacity; ++i) scenery += b.drawList.entries[i].inUse;
    d.Add(scenery);
    d.In(StatePart::Boss).Add(s.talk.state).Add(s.talk.lines.cursor).Add(s.talk.frames);
    d.Into(out);
    out.draws = RandomWordsDrawn();
    // The score joins the pair as high × 100000000 + low, formed in 64 bits: a scoreHigh of 3 and
    // a scoreLow of 45 give 300000045.
    out.score = static_cast<int64_t>(gs.scoreHigh) * 100000000 + gs.scoreLow;
    out.lives = gs.lives;
    return out;
}

}  // namespace

// The bare hash skips the part digests and reserves no pool list.
uint64_t StageStateHash(const Scene_Stage& s) { return Summarise(s, false).total; }

StageStateSummary SummariseStageState(const Scene_Stage& s) { return Summarise(s, true); }
