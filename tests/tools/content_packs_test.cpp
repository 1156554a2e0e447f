// The four data packs of the default content, read back through the game's own
// pack loader: entry counts and order, record layouts, and the shape of each
// stage's timeline, dialogue, camera script and scenery map.
#include <cstring>
#include <string>
#include <vector>

#include "common/content_packs.h"
#include "framework/data_pack.h"
#include "harness.h"
#include "platform/byte_order.h"

namespace {

using namespace content;

int32_t I32(const uint8_t* p) { return static_cast<int32_t>(le::Get32(p)); }
int16_t I16(const uint8_t* p) { return static_cast<int16_t>(le::Get16(p)); }
float F32(const uint8_t* p) {
    uint32_t u = static_cast<uint32_t>(I32(p));
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

class ContentPacks : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        PackFiles p = CompilePacks(std::string(VELMORA_SOURCE_DIR) + "/content");
        dir->Write("dat\\stage.dat", p.stage);
        dir->Write("dat\\story.dat", p.story);
        dir->Write("dat\\camera.dat", p.camera);
        dir->Write("dat\\objmap.dat", p.objmap);
    }

    // The records of one entry, unscrambled by the game's loader.
    std::vector<std::vector<uint8_t>> Records(const char* path, const DataPackKey& key, uint16_t entry,
                                              int recordSize) {
        DataPack pack;
        EXPECT_TRUE(pack.Load(path));
        EXPECT_TRUE(pack.ToggleEntry(entry, key));
        DataPackRecords r;
        EXPECT_TRUE(ReadDataPackRecords(pack.entries[entry].data, pack.entries[entry].size, r));
        EXPECT_EQ(r.recordSize, recordSize);
        std::vector<std::vector<uint8_t>> out;
        for (int i = 0; i < r.count; ++i)
            out.emplace_back(r.records + i * recordSize, r.records + (i + 1) * recordSize);
        // The entry holds exactly its records.
        EXPECT_EQ(pack.entries[entry].size, kDataPackRecordHeaderBytes + static_cast<size_t>(r.count) * recordSize);
        return out;
    }
};

TEST_F(ContentPacks, EachPackLoadsWithItsEntries) {
    struct P { const char* path; uint16_t entries; } packs[] = {
        {"dat\\stage.dat", 4}, {"dat\\story.dat", 8}, {"dat\\camera.dat", 2}, {"dat\\objmap.dat", 2}};
    for (const auto& p : packs) {
        DataPack pack;
        ASSERT_TRUE(pack.Load(p.path)) << p.path;
        EXPECT_EQ(pack.count, p.entries) << p.path;
    }
}

TEST_F(ContentPacks, TimelinesEndTheirStageAndDemosHoldNoTalks) {
    for (uint16_t e = 0; e < 4; ++e) {
        SCOPED_TRACE(e);
        auto recs = Records("dat\\stage.dat", kStagePackKey, e, 32);
        ASSERT_FALSE(recs.empty());
        int lastFrame = -1, clears = 0;
        for (const auto& r : recs) {
            int kind = I32(&r[0]), frame = I32(&r[4]), id = I16(&r[8]);
            EXPECT_GE(frame, lastFrame);
            lastFrame = frame;
            EXPECT_GE(kind, 0);
            EXPECT_LE(kind, 8);
            if (kind == 4 && id == 0) ++clears;
            if (e >= 2) {
                EXPECT_FALSE(kind == 2 && id <= 4) << "a talk in a demo";
                EXPECT_FALSE(kind == 1 && (id == 2 || id == 4)) << "a stage boss in a demo";
            }
        }
        EXPECT_EQ(clears, e < 2 ? 1 : 0);
        EXPECT_EQ(I32(&recs.back()[0]), 4);   // flow: the end of the stage
        EXPECT_EQ(I16(&recs.back()[8]), 1);
    }
}

TEST_F(ContentPacks, DialogueEntriesFollowStageAndCharacterOrder) {
    // Entry 3 x (stage - 1) + character; demos (6, 7) hold only the first record.
    // A stage's entries hold one talk per talk event of its timeline and per talk
    // of its bosses.
    int stageTalks[2] = {0, 0};
    for (uint16_t s = 0; s < 2; ++s)
        for (const auto& r : Records("dat\\stage.dat", kStagePackKey, s, 32)) {
            const int kind = I32(&r[0]), id = I16(&r[8]);
            if (kind == 2 && id <= 4) ++stageTalks[s];
            if (kind == 1) stageTalks[s] += BossTalks(id);
        }
    EXPECT_EQ(stageTalks[0], 4);   // Orbelk, then Vessane's three
    EXPECT_EQ(stageTalks[1], 3);   // Tindrel, then Sprelle's two
    for (uint16_t e = 0; e < 8; ++e) {
        SCOPED_TRACE(e);
        auto recs = Records("dat\\story.dat", kStoryPackKey, e, 132);
        ASSERT_FALSE(recs.empty());
        EXPECT_EQ(I16(&recs[0][0]), 1);   // a talk that starts over ends at once
        int ends = 0;
        for (size_t i = 1; i < recs.size(); ++i) {
            int cmd = I16(&recs[i][0]);
            EXPECT_TRUE(cmd == 1 || cmd == 2 || cmd == 20 || cmd == 21 || cmd == 30 || cmd == 999) << cmd;
            if (cmd == 1) ++ends;
            // Both texts end inside their 64-byte fields.
            EXPECT_EQ(recs[i][2 + 63], 0);
            EXPECT_EQ(recs[i][66 + 63], 0);
        }
        if (e >= 6) {
            EXPECT_EQ(recs.size(), 1u);
        } else {
            EXPECT_EQ(ends, stageTalks[e / 3]);
        }
        if (e < 6) {
            EXPECT_EQ(I16(&recs.back()[0]), 1);
        }
    }
}

TEST_F(ContentPacks, CameraScriptsStartWithAnInitialBlockAndObjectsStayInTheirPieces) {
    for (uint16_t e = 0; e < 2; ++e) {
        SCOPED_TRACE(e);
        auto cam = Records("dat\\camera.dat", kCameraPackKey, e, 16);
        ASSERT_FALSE(cam.empty());
        size_t stop = 0;
        while (stop < cam.size() && I32(&cam[stop][0]) != 61) ++stop;
        ASSERT_LT(stop, cam.size());
        // Stage 2 starts in the meadow (section 2); stage 1 stays in section 1.
        if (e == 1) {
            EXPECT_EQ(I32(&cam[0][0]), 50);
            EXPECT_EQ(I32(&cam[0][12]) & 0xFFFF, 2);
        }
        int holds = 0;
        for (const auto& c : cam) holds += I32(&c[0]) == 60;
        EXPECT_EQ(holds, 1);

        auto obj = Records("dat\\objmap.dat", kObjMapPackKey, e, 28);
        ASSERT_FALSE(obj.empty());
        for (const auto& r : obj) {
            int section = I16(&r[0]) % 100, model = I32(&r[4]);
            float z = F32(&r[16]), scale = F32(&r[20]);
            EXPECT_GE(model, 1);
            EXPECT_LE(model, 6);
            EXPECT_GT(scale, 0);
            const float length = section == 1 ? 1800.0f : section == 2 ? 750.0f : 4600.0f;
            EXPECT_GE(z, 0);
            EXPECT_LT(z, length);
            if (e == 0) {
                EXPECT_EQ(section, 1);
            }
        }
    }
}

}  // namespace
