// Curved lasers (the head's emission, the nodes' ride, warning, widening, harm, end
// and cut) and the reflecting laser.
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

#include "bullet_fixture.h"

namespace {

class LaserTest : public BulletTest {
protected:
    PLaserGenerator* Head(float x, float y, int32_t kind, int32_t nodeMode, float heading, float speed) {
        PLaserGenerator* g = stage->generatorList.Spawn();
        g->x = x;
        g->y = y;
        g->duration = 100;
        g->endLength = 10;
        g->nodeMode = nodeMode;
        g->kind = kind;
        g->heading = heading;
        g->speed = speed;
        return g;
    }
    std::vector<const PLaser*> Nodes() {
        std::vector<const PLaser*> v;
        stage->plaserList.ForEach([&](const PLaser& n) { v.push_back(&n); });
        return v;
    }
};

TEST_F(LaserTest, AStreamingChainKeepsItsSpacing) {
    Head(210, 100, 0, 0, 0, 10);
    // Nodes made per frame: the first at the head, none in the second, then five
    // frames in six.
    const int expected[] = {1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0};
    int before = 0;
    for (int f = 0; f < 14; ++f) {
        Step();
        const int now = stage->plaserList.Count();
        EXPECT_EQ(now - before, expected[f]) << "frame " << f + 1;
        before = now;
    }
    const std::vector<const PLaser*> nodes = Nodes();
    for (size_t i = 1; i < nodes.size(); ++i) EXPECT_NEAR(nodes[i - 1]->y - nodes[i]->y, 12, 0.05) << i;
    // Nodes made at counts 0, 3, 6, ... start grazed; every node turned harmful.
    for (size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(nodes[i]->grazed, i % 3 == 0 ? 1 : 0) << i;
        EXPECT_EQ(nodes[i]->flags & AttackFlag::Harmless, 0);
    }
    // Only the newest keeps its indestructible bit.
    EXPECT_TRUE(nodes.back()->flags & AttackFlag::Indestructible);
    EXPECT_FALSE(nodes.front()->flags & AttackFlag::Indestructible);
}

TEST_F(LaserTest, AStraightBeamWarnsWidensAndHurts) {
    PLaserGenerator* g = Head(210, 100, 4, 3, 0, 0);
    g->cooldown = 60;
    g->duration = 1000;
    Step();
    // The first node 40 beyond the field edge, then the rest back to within 18 of
    // the head, one every 12 pixels.
    ASSERT_EQ(Nodes().size(), 1u);
    Step();
    std::vector<const PLaser*> nodes = Nodes();
    ASSERT_EQ(nodes.size(), 41u);
    EXPECT_FLOAT_EQ(nodes.front()->y, 590);
    EXPECT_FLOAT_EQ(nodes.back()->y, 110);
    for (const PLaser* n : nodes) {
        EXPECT_TRUE(n->flags & AttackFlag::Harmless);
        EXPECT_NEAR(n->widthScale, 0.1f, 1e-6);
        EXPECT_NEAR(n->HitRadius(), 1.2f, 1e-5);
    }
    Step(29);   // cooldown 29: widening starts (still at the floor of 0.1)
    EXPECT_EQ(g->cooldown, 29);
    EXPECT_NEAR(nodes[5]->widthScale, 0.1f, 1e-6);
    Step(14);   // cooldown 15: half width, harmless still
    EXPECT_NEAR(nodes[5]->widthScale, 0.5f, 1e-6);
    EXPECT_TRUE(nodes[5]->flags & AttackFlag::Harmless);
    Step(9);    // cooldown 6
    EXPECT_TRUE(nodes[5]->flags & AttackFlag::Harmless);
    Step();     // cooldown 5: it hurts
    EXPECT_FALSE(nodes[5]->flags & AttackFlag::Harmless);
    Step(10);
    EXPECT_FLOAT_EQ(nodes[5]->widthScale, 1);
    EXPECT_EQ(Nodes().size(), 41u);   // held in place: no new nodes
}

TEST_F(LaserTest, AStraightBeamStopsHurtingOnceAFifthOfItsEndingHasRun) {
    // End length, and the end counter from which its nodes are harmless: the share
    // counter / length is compared with 0.2 itself, so a share of fl(0.2) (1 of 5,
    // 2 of 10, 3 of 15) is already past it.
    const std::pair<int, int> cases[] = {{5, 1}, {10, 2}, {15, 3}, {20, 4}, {4, 1}, {7, 2}, {12, 3}};
    for (auto [length, first] : cases) {
        stage->plaserList.Clear();
        stage->generatorList.Clear();
        PLaserGenerator* g = Head(210, 100, 4, 3, 0, 0);
        g->duration = 3;
        g->endLength = static_cast<uint16_t>(length);
        int harmlessFrom = 0;
        for (int f = 0; f < 40 && harmlessFrom == 0 && g->endCounter < length; ++f) {
            Step();
            const PLaser* node = stage->plaserList.First();
            ASSERT_NE(node, nullptr);
            if (g->endCounter == 0) EXPECT_FALSE(node->flags & AttackFlag::Harmless);
            else if (node->flags & AttackFlag::Harmless) harmlessFrom = g->endCounter;
        }
        EXPECT_EQ(harmlessFrom, first) << "end length " << length;
    }
}

TEST_F(LaserTest, PathModesMoveAndTurnTheHead) {
    // Ten updates of a head at (210, 100) heading 0, its owner standing at (200, 300):
    // path mode, step, cooldown, time parameter, then the heading and the head.
    struct Case {
        const char* what;
        uint8_t pathMode;
        float step;
        uint16_t cooldown;
        int32_t timeParam;
        float heading, x, y;
    };
    const float s8 = std::sin(0.8f), c8 = std::cos(0.8f), s975 = std::sin(0.975f), c975 = std::cos(0.975f);
    const Case cases[] = {
        {"orbit the owner", 1, 30, 0, 0, 0, 200, 330},
        {"turn in place", 2, 0.1f, 0, 0, 1.0f, 210, 100},
        {"turn once past the cooldown, 40 out", 3, 0.1f, 4, 0, 0.8f, 200 + 40 * s8, 300 + 40 * c8},
        {"turning fades over the last 60 frames, 50 out", 4, 0.1f, 0, 65, 0.975f, 200 + 50 * s975, 300 + 50 * c975},
        {"slide down", 5, 2, 0, 0, 0, 210, 120},
        {"stand still", 6, 2, 0, 0, 0, 210, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stage->generatorList.Clear();
        stage->plaserList.Clear();
        stage->enemyList.Clear();
        const Enemy* owner = stage->enemyList.Spawn(200.0f, 300.0f);
        PLaserGenerator* g = Head(210, 100, 0, 0, 0, 0);
        g->duration = 1000;
        g->pathMode = c.pathMode;
        g->step = c.step;
        g->cooldown = c.cooldown;
        g->timeParam = c.timeParam;
        g->owner = Handle<Character>::Of(owner);
        for (int i = 0; i < 10; ++i) stage->UpdateGenerators();
        EXPECT_NEAR(g->heading, c.heading, 1e-5);
        EXPECT_NEAR(g->x, c.x, 1e-3);
        EXPECT_NEAR(g->y, c.y, 1e-3);
        EXPECT_EQ(g->endCounter, 0);
    }
    // A head tied to an owner that is gone begins its ending.
    for (uint8_t mode : {1, 3, 4}) {
        stage->generatorList.Clear();
        PLaserGenerator* g = Head(210, 100, 0, 0, 0, 0);
        g->pathMode = mode;
        g->duration = 1000;
        g->owner = Handle<Character>::Of(stage->enemyList.Spawn(200.0f, 300.0f));
        stage->enemyList.Clear();
        stage->UpdateGenerators();
        EXPECT_EQ(g->endCounter, 1) << int(mode);
    }
}

TEST_F(LaserTest, ANodeOfMode4WidensWithItsDistanceFromTheHead) {
    // Distance from the head, then width and alpha scale.
    PLaserGenerator* g = Head(210, 100, 0, 4, 0, 0);
    g->duration = 1000;
    g->cut = 100;   // no emission of its own
    const uint8_t layers[4] = {4, 3, 1, 1};
    for (auto [d, width, alpha] : {std::tuple{0.0f, 0.8f, 0.8f}, {187.5f, 1.1f, 1.0f}, {375.0f, 1.4f, 1.0f}}) {
        SCOPED_TRACE(d);
        stage->plaserList.Clear();
        PLaser* n = stage->plaserList.Spawn<PLaser>(0, g, 4, 210.0f, 100 + d, 0.0f, 0.0f, uint8_t{0}, layers);
        UpdateTaskList(stage->plaserList);
        EXPECT_NEAR(n->widthScale, width, 1e-4);   // a distance is never below 0.01
        EXPECT_NEAR(n->alphaScale, alpha, 1e-4);
    }
}

TEST_F(LaserTest, TheSpeedRampOfNodeMode2) {
    // Nodes riding up the ray of a head at the bottom.
    PLaserGenerator* g = Head(210, 530, 0, 2, 3.14159f, 10);
    const uint8_t layers[4] = {4, 3, 1, 1};
    g->cut = 5;   // no emission of its own at first
    PLaser* slow = stage->plaserList.Spawn<PLaser>(0, g, 2, 210.0f, 500.0f, 10.0f, 3.14159f, uint8_t{0}, layers);
    PLaser* fast = stage->plaserList.Spawn<PLaser>(0, g, 2, 210.0f, 450.0f, 10.0f, 3.14159f, uint8_t{0}, layers);
    fast->rampStart = 60;
    EXPECT_FLOAT_EQ(slow->speed, 1);   // 0.1 x the generator's speed until it runs
    Step();
    EXPECT_NEAR(slow->speed, 1.15f, 1e-5);
    EXPECT_FLOAT_EQ(fast->speed, 10);
    Step(70);
    EXPECT_NEAR(slow->speed, 9.85f, 1e-4);   // 0.985 of the speed, not all of it
    EXPECT_FLOAT_EQ(fast->speed, 10);
}

TEST_F(LaserTest, TheEndDetachesEveryNode) {
    PLaserGenerator* stream = Head(100, 100, 1, 0, 0, 4);
    PLaserGenerator* beam = Head(300, 100, 8, 3, 0, 0);
    stream->duration = beam->duration = 20;
    stream->endLength = beam->endLength = 5;
    const Handle<PLaserGenerator> streamH = Handle<PLaserGenerator>::Of(stream);
    Step(20);
    EXPECT_EQ(stream->endCounter, 0);
    Step();
    EXPECT_EQ(stream->endCounter, 1);   // age 21 > 20: the ending
    const int streamNodes = [&] {
        int n = 0;
        stage->plaserList.ForEach([&](const PLaser& node) { n += node.kind == 1; });
        return n;
    }();
    Step(4);   // endCounter 5 = endLength: every node detaches
    int beamNodes = 0, attached = 0;
    stage->plaserList.ForEach([&](const PLaser& node) {
        beamNodes += node.kind == 8;
        attached += node.generator.Get() != nullptr;
    });
    EXPECT_EQ(beamNodes, 0);   // straight beams vanish with their head
    EXPECT_EQ(attached, 0);
    EXPECT_GE(stage->plaserList.Count(), streamNodes);   // the stream flies on (one node a frame in the ending)
    Step();
    EXPECT_FALSE(Alive(streamH));   // deleted on the update after
    const float vy = stage->plaserList.First()->vy;
    Step();
    EXPECT_FLOAT_EQ(stage->plaserList.First()->vy, vy);
}

TEST_F(LaserTest, ACutStopsTheEmissionAndEndsTheLaser) {
    PLaserGenerator* g = Head(210, 100, 0, 0, 0, 10);
    Step(5);
    const int made = stage->plaserList.Count();
    g->cut = 9999;
    Step();
    EXPECT_EQ(g->age, g->duration);
    EXPECT_EQ(g->endCounter, 0);
    Step();
    EXPECT_EQ(g->endCounter, 1);
    Step(5);
    EXPECT_EQ(stage->plaserList.Count(), made);   // nothing emitted while cut
}

TEST_F(LaserTest, GoneOwnersAndNodes) {
    // An owner that goes ends the laser; a stale newest node starts a fresh chain.
    Particle* mark = stage->particleList.Spawn(ParticleKind::kDeathFluffDot, 100.0f, 100.0f);
    PLaserGenerator* g = Head(0, 0, 0, 0, 0, 0);
    g->pathMode = 1;
    g->step = 30;
    g->owner = Handle<Character>::Of(mark);
    Step();
    EXPECT_FLOAT_EQ(g->y, 130);   // orbits the owner
    stage->plaserList.Clear();
    stage->particleList.Delete(mark);
    Step();
    EXPECT_EQ(g->endCounter, 1);
    EXPECT_EQ(stage->plaserList.Count(), 1);   // the gone newest: a new node at the head
}

TEST_F(LaserTest, NodeGaugeValues) {
    PLaserGenerator* g = Head(210, 100, 0, 0, 0, 0);
    const uint8_t layers[4] = {4, 3, 1, 1};
    PLaser* n = stage->plaserList.Spawn<PLaser>(0, g, 0, 210.0f, 200.0f, 0.0f, 0.0f, uint8_t{0}, layers);
    EXPECT_EQ(n->GaugeValue(), 1);   // harmless
    n->SetCancelMode1();
    EXPECT_EQ(n->GaugeValue(), 0);
    n->flags = 0;
    n->cancelMode = 0;
    EXPECT_EQ(n->GaugeValue(), 12);   // difficulty 3
    n->SetCancelMode1();
    EXPECT_EQ(n->GaugeValue(), 7);
    for (auto [d, v] : {std::pair{0, 11}, {5, 13}}) {
        g_gameState.difficulty = static_cast<uint16_t>(d);
        n->cancelMode = 2;
        EXPECT_EQ(n->GaugeValue(), v);
    }
    EXPECT_FALSE(n->IsGroup500());
}

// ---- the reflecting laser ----

class ReflectingLaserTest : public BulletTest {
protected:
    EShot* Anchor(float x, float y, float vx, float vy) { return Fire(x, y, vx, vy, 0, 900); }
};

TEST_F(ReflectingLaserTest, ReflectsOffTheLeftWall) {
    EShot* lead = Anchor(-3, 200, -4, 2);
    EShot* trail = Anchor(37, 180, -4, 2);
    Laser* l = stage->laserList.Spawn<Laser>(lead, trail, 9, 10);
    ASSERT_TRUE(l->Update());
    EXPECT_EQ(l->trailFrames, -1);
    ASSERT_EQ(stage->laserList.Count(), 2);
    const Laser* next = stage->laserList.After(l);
    EXPECT_EQ(next->kind, 10);
    EXPECT_EQ(next->trailFrames, 10);
    const EShot* a = next->anchorA.Get();
    const EShot* b = next->anchorB.Get();
    ASSERT_TRUE(a && b);
    EXPECT_FLOAT_EQ(a->x, 3);
    EXPECT_FLOAT_EQ(a->y, 200);
    EXPECT_FLOAT_EQ(b->x, -37);
    EXPECT_FLOAT_EQ(b->y, 180);
    EXPECT_FLOAT_EQ(a->vx, 4);
    EXPECT_FLOAT_EQ(b->vy, 2);
    // The quad: 8 either side of the segment.
    EXPECT_NEAR(next->cornerX[0] - next->cornerX[1], 2 * 8 * 0.4472136f, 1e-3);
    // It reflects once.
    EXPECT_TRUE(l->Update());
    EXPECT_EQ(stage->laserList.Count(), 2);
}

TEST_F(ReflectingLaserTest, TheEdgeCrossedAndTheEnds) {
    // Beyond the left and the top edge: the left one only.
    EShot* lead = Anchor(-2, -5, -1, -1);
    Laser* l = stage->laserList.Spawn<Laser>(lead, Anchor(10, 10, -1, -1), 13, 5);
    l->Update();
    const Laser* next = stage->laserList.After(l);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->kind, 14);
    EXPECT_FLOAT_EQ(next->anchorA.Get()->x, 2);
    EXPECT_FLOAT_EQ(next->anchorA.Get()->y, -5);
    // Below the bottom: none.
    stage->laserList.Clear();
    Laser* low = stage->laserList.Spawn<Laser>(Anchor(200, 560, 0, 1), Anchor(200, 550, 0, 1), 9, 5);
    low->Update();
    EXPECT_EQ(stage->laserList.Count(), 1);
    EXPECT_EQ(low->trailFrames, 5);

    // Kind 1 ends when neither anchor is within 20 of the field.
    struct Case {
        float x;
        bool lives;
    };
    for (const Case& c : {Case{-25, false}, Case{-15, true}}) {
        stage->laserList.Clear();
        EShot* a = Anchor(c.x, 100, 0, 0);
        EShot* b = Anchor(c.x, 120, 0, 0);
        Laser* k1 = stage->laserList.Spawn<Laser>(a, b, 1, 0);
        EXPECT_EQ(k1->Update(), c.lives) << c.x;
        if (!c.lives) {
            EXPECT_EQ(a->movement, 67);   // its anchors vanish
        }
    }
}

TEST_F(ReflectingLaserTest, TheWideningKindEndsOnItsThirtiethUpdate) {
    Laser* l = stage->laserList.Spawn<Laser>(Anchor(100, 100, 0, 0), Anchor(100, 120, 0, 0), 19, 0);
    float expected = 1.5f;
    for (int u = 1; u < 30; ++u) {
        ASSERT_TRUE(l->Update()) << u;
        expected += 0.05f * static_cast<float>(u + 1);
    }
    EXPECT_NEAR(l->halfWidth, expected, 1e-3);
    EXPECT_FALSE(l->Update());
    EXPECT_NEAR(l->halfWidth, 1.5f + 0.05f * (31 * 32 / 2 - 1), 1e-3);
}

TEST_F(ReflectingLaserTest, AMissingAnchorEndsItAtOnce) {
    EShot* only = Anchor(100, 100, 0, 0);
    Laser* l = stage->laserList.Spawn<Laser>(only, nullptr, 5, 0);
    EXPECT_EQ(only->movement, 67);
    EXPECT_FALSE(l->Update());
    Step();
    EXPECT_EQ(stage->eshotList.Count(), 0);
}

}  // namespace
