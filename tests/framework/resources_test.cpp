#include "framework/config.h"
#include "framework/game_state.h"
#include "framework/image_table.h"
#include "framework/resources.h"
#include "framework/scene_base.h"
#include "harness.h"

namespace {

class ResourcesTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        g_config = Config();
        ResetSoundHandles();
    }
};

TEST(VolumeRule, PercentToLevel) {
    struct { int percent, level; } cases[] = {{100, 10000}, {80, 9515}, {50, 8450}, {10, 4771},
                                             {1, 0}, {0, 0}, {150, 10000}, {-3, 0}};
    for (auto& c : cases) EXPECT_EQ(VolumeLevel(c.percent), c.level) << c.percent;
}

TEST_F(ResourcesTest, PlaySeScalesByFactorAndRespectsSilence) {
    const SoundHandle s{hk->LoadSoundFile("se\\x.ogg", 3, -1)};
    g_config.seVolume = 100;
    PlaySe(s, true, false, 0.5f);
    EXPECT_EQ(hk->FindSound(s.value)->level, 8450);   // 127, then 49
    EXPECT_EQ(hk->FindSound(s.value)->plays, 1);
    hk->SetSoundLoopStart(0, s.value);                 // keep it "playing"
    PlaySe(s, false);
    EXPECT_EQ(hk->FindSound(s.value)->plays, 1);       // playing and no restart: volume only
    PlaySe(s, true);
    EXPECT_EQ(hk->FindSound(s.value)->plays, 2);
    g_config.seVolume = 0;
    PlaySe(s, true);
    EXPECT_EQ(hk->FindSound(s.value)->plays, 2);
}

// A table id and a kit handle are different kinds of argument: an id with all four
// arguments plays the table's sound, and a bare integer is taken by neither form.
template <class A>
concept PlaysSe = requires(A a) { PlaySe(a, true, true, 1.0f); };
static_assert(PlaysSe<SeId> && PlaysSe<SoundHandle>);
static_assert(!PlaysSe<int32_t> && !PlaysSe<int>);

TEST_F(ResourcesTest, PlaySeByTableIdTakesEveryArgument) {
    ASSERT_TRUE(LoadSounds());
    g_config.seVolume = 100;
    PlaySe(SE_Graze, true, true, 0.5f);
    const auto* graze = hk->FindSound(SoundTable.se[SE_Graze]);
    EXPECT_EQ(graze->plays, 1);
    EXPECT_EQ(graze->level, 8450);
    for (int i = 0; i < kSeCount; ++i) {
        if (i == SE_Graze) continue;
        EXPECT_EQ(hk->FindSound(SoundTable.se[i])->plays, 0) << i;
    }
}

TEST_F(ResourcesTest, BgmSetsItsLoopStartAndVolumeOnlyWhilePlaying) {
    ASSERT_TRUE(LoadSounds());
    g_config.bgmVolume = 80;
    SetBgmVolume(50, 2);
    EXPECT_EQ(hk->FindSound(SoundTable.bgm[2].handle)->level, 10000);   // not playing: unchanged
    PlayBgm(2, true);
    const auto* s = hk->FindSound(SoundTable.bgm[2].handle);
    EXPECT_EQ(s->loopStartMs, 1680);
    EXPECT_EQ(s->level, 9515);
    SetBgmVolume(50, 2);
    EXPECT_EQ(s->level, 8450);
    StopBgm(2);
    EXPECT_FALSE(s->playing);
}

TEST_F(ResourcesTest, LoadSoundsStopsAtTheFirstFailure) {
    hk->FailPath("se\\Graze.ogg");
    EXPECT_FALSE(LoadSounds());
    EXPECT_GT(SoundTable.se[SE_Crash1 - 2], 0);
    EXPECT_EQ(SoundTable.se[SE_Graze], -1);
    EXPECT_EQ(SoundTable.se[SE_Crash1], 0);
}

TEST_F(ResourcesTest, FontFaceNeedsExactlyOneInstalledFamily) {
    hk->RegisterFontFamily("HGS明朝B", 2);
    hk->RegisterFontFamily("ＭＳ 明朝", 1);
    ChooseFontFace();
    EXPECT_STREQ(FontFaceName, "ＭＳ 明朝");
    ASSERT_TRUE(CreateFonts());
    EXPECT_EQ(hk->FindFont(FontHandles.font40)->size, 40);
    hk->failFonts = true;
    EXPECT_FALSE(CreateFonts());
}

TEST_F(ResourcesTest, StringTableKeepsTheFirst150LinesCutAtCharacterBoundaries) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line" + std::to_string(i) + "\r\n";
    // Line 3: 125 ASCII bytes, then a double-byte character that would end at byte 127.
    std::string longLine(125, 'a');
    longLine += "\x82\xa0";
    text.replace(text.find("line3\r\n"), 7, longLine + "\r\n");
    dir->Write("dat\\string.dat", text);
    ASSERT_TRUE(LoadStringTable());
    EXPECT_STREQ(StringTable[0], "line0");
    EXPECT_STREQ(StringTable[149], "line149");
    EXPECT_EQ(std::string(StringTable[3]), std::string(125, 'a'));
    EXPECT_STREQ(StringTable[150], "");
    dir->Write("dat\\string.dat", std::string());
    std::remove("dat/string.dat");
    EXPECT_FALSE(LoadStringTable());
}

TEST_F(ResourcesTest, ModelTablesShareTheRiceModelAndKeepTheirConstants) {
    InitModelTables();
    ASSERT_TRUE(LoadFieldModels());
    ASSERT_TRUE(LoadObjectModels());
    EXPECT_EQ(ObjectModel[3].handle, ObjectModel[5].handle);
    // Bit for bit: pi taken as a float gives these, pi's double gives
    // -0.34906554, 0.69813108, 0.17453277.
    EXPECT_EQ(ObjectModel[3].rotation[2], -0.34906557f);
    EXPECT_EQ(ObjectModel[4].rotation[2], 0.69813114f);
    EXPECT_EQ(ObjectModel[5].rotation[2], 0.17453279f);
    EXPECT_EQ(FieldModel[0].pieceLength, 1800.0f);
    EXPECT_EQ(FieldModel[3].pieceLength, 100.0f);
    hk->FailPath("model_object\\forest_stall.mqo");
    EXPECT_FALSE(LoadObjectModels());
}

TEST_F(ResourcesTest, ImagesAreCutFromTheManifestAndMissingFilesAreLogged) {
    hk->InitSystem();
    ResetImageTable();
    hk->FailPath("img\\enemy_crow.png");
    ASSERT_TRUE(LoadImages());
    int32_t d = ImageTable.At(Cell::Digits40, 7);
    ASSERT_GT(d, 0);
    const auto* img = hk->FindImage(d);
    CellRectT r = CellRect(Cell::Digits40, 7);
    EXPECT_EQ(img->sx, r.x);
    EXPECT_EQ(img->sy, r.y);
    EXPECT_EQ(img->w, r.w);
    EXPECT_EQ(ImageTable.Of(Pic::EnemyCrow), -1);
    EXPECT_GT(ImageTable.banner360, 0);
    for (int32_t f : ImageTable.flashCopies) EXPECT_GT(f, 0);
    auto log = dir->Read("Log.txt");
    EXPECT_NE(std::string(log.begin(), log.end()).find("img\\enemy_crow.png"), std::string::npos);
    EXPECT_EQ(ImageTable.At(Cell::Digits40, 99), 0);   // outside the group
}

// Which kind of scene, by the pictures it draws, a scene id starts: a stage by
// the stage it plays, a spell practice by the stage of the spell chosen, whatever
// section was practised before (none yet, coming from the title).
TEST(PictureScenes, SceneIdsAndStagesGiveTheirKind) {
    struct Case {
        int32_t scene;
        uint16_t mode, stage;
        int32_t spell, section;
        PictureScene kind;
    };
    const Case cases[] = {
        {SceneId::Title, GameMode::Story, 1, 0, 0, PictureScene::Menus},
        {SceneId::Result, GameMode::Story, 2, 0, 0, PictureScene::Menus},
        {SceneId::Stage, GameMode::Story, 1, 6, 4, PictureScene::Stage1},
        {SceneId::Stage, GameMode::Story, 2, 0, 0, PictureScene::Stage2},
        {SceneId::Stage, GameMode::SpellPractice, 1, 4, 0, PictureScene::Stage2},   // the mid-boss's
        {SceneId::Stage, GameMode::SpellPractice, 1, 8, 1, PictureScene::Stage2},
        {SceneId::Stage, GameMode::SpellPractice, 2, 3, 4, PictureScene::Stage1},
        {SceneId::Stage, GameMode::SpellPractice, 2, 0, 0, PictureScene::Stage1},
        {SceneId::Ending, GameMode::Story, 3, 0, 0, PictureScene::Ending},
        {SceneId::Quit, GameMode::Story, 1, 0, 0, PictureScene::None},
    };
    for (const Case& c : cases) {
        GameState gs;
        gs.mode = c.mode;
        gs.stage = c.stage;
        gs.practiceSpell = c.spell;
        gs.practiceSection = c.section;
        EXPECT_EQ(PictureSceneOf(c.scene, gs), c.kind)
            << c.scene << " stage " << c.stage << " spell " << c.spell << " section " << c.section;
    }
    EXPECT_TRUE(SceneDraws(PictureScene::Stage2, Pic::DistantForest));
    EXPECT_FALSE(SceneDraws(PictureScene::Stage1, Pic::DistantForest));
    EXPECT_FALSE(SceneDraws(PictureScene::None, Pic::Chars));
}

// A stage keeps of the pictures of one character or one boss only the part
// it can draw: the bomb picture and cut-in of the character played (the third
// character has no bomb picture and shows the first one's cut-in), the title
// picture of the stage's boss, the stage's own title call. The clear board's
// pictures wait for the stage's end, a boss fight's (the cut-in, the boss's
// title picture, the spell results) for the boss, but in a spell practice.
// Another game brings back what it draws.
TEST_F(ResourcesTest, StagesKeepOnlyThePartsOfThePlayedCharacterAndTheirBoss) {
    hk->InitSystem();
    ResetImageTable();
    ASSERT_TRUE(LoadImages());
    auto rect = [](Cell c, int i) {
        const CellRectT r = CellRect(c, i);
        return std::vector<int>{r.x, r.y, r.w, r.h};
    };
    const std::vector<int> halves0 = {0, 0, 900, 600}, halves1 = {0, 600, 900, 600};
    EXPECT_EQ(rect(Cell::ForceOutHalves, 0)[2] + rect(Cell::ForceOutHalves, 1)[2], 900);
    const std::vector<int> none;   // let go
    // The stage's title call: its picture, subtitle and column, held together.
    auto titleCall = [&](int n) {
        std::vector<int> all;
        for (const Cell c : {Cell::StageTitlePictures, Cell::StageSubtitles, Cell::StageColumns})
            for (const int v : rect(c, n)) all.push_back(v);
        return all;
    };
    struct Case {
        PictureScene scene;
        uint16_t character, mode;
        std::vector<int> bomb, cutIn, spell, call;
    };
    const uint16_t story = GameMode::Story, practice = GameMode::SpellPractice;
    const Case cases[] = {
        {PictureScene::Stage1, 0, story, rect(Cell::BombPictures, 0), halves0, rect(Cell::SpellPictureVessane, 0), titleCall(0)},
        {PictureScene::Stage2, 2, story, none, halves0, rect(Cell::SpellPictureSprelle, 0), titleCall(1)},
        {PictureScene::Stage2, 1, practice, rect(Cell::BombPictures, 1), halves1, rect(Cell::SpellPictureSprelle, 0), titleCall(1)},
        {PictureScene::Menus, 1, story, none, none, none, none},
        {PictureScene::Stage1, 1, GameMode::DemoPlay, rect(Cell::BombPictures, 1), halves1, rect(Cell::SpellPictureVessane, 0), titleCall(0)},
    };
    auto expectHeld = [&](Pic pic, const std::vector<int>& want) {
        const int32_t h = ImageTable.Of(pic);
        EXPECT_EQ(hk->releasedImages.count(h) == 1, want.empty()) << PictureOf(pic).name;
        const auto held = hk->preparedParts.find(h);
        EXPECT_EQ(held == hk->preparedParts.end() ? none : held->second, want) << PictureOf(pic).name;
    };
    const Pic wholeForBoss[] = {Pic::SpellResult, Pic::CutinLine, Pic::CutinBack, Pic::Glare};
    int returned = hk->memoryReturned;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.scene) * 100 + c.character * 10 + c.mode);
        g_gameState.character = c.character;
        g_gameState.mode = c.mode;
        KeepPicturesFor(c.scene);
        EXPECT_EQ(hk->memoryReturned, ++returned) << "once a scene change";
        expectHeld(Pic::CMyBomb, c.bomb);
        expectHeld(Pic::StageTitleCall2, c.call);
        // Pictures drawn whole stay whole.
        EXPECT_EQ(hk->preparedParts.count(ImageTable.Of(Pic::Chars)), 0u);
        EXPECT_EQ(hk->releasedImages.count(ImageTable.Of(Pic::Chars)), 0u);
        if (c.scene == PictureScene::Menus) {
            expectHeld(Pic::ForceOut, none);
            expectHeld(Pic::CSpell, none);
            PrepareBossFightPictures(c.scene);   // nothing of a boss fight drawn here
            for (const Pic p : wholeForBoss) EXPECT_EQ(hk->releasedImages.count(ImageTable.Of(p)), 1u) << PictureOf(p).name;
            expectHeld(Pic::CSpell, none);
            continue;
        }
        // A boss fight's wait for the boss, unless the stage is one.
        const bool fromStart = c.mode == practice;
        for (const Pic p : wholeForBoss)
            EXPECT_EQ(hk->releasedImages.count(ImageTable.Of(p)), fromStart ? 0u : 1u) << PictureOf(p).name;
        expectHeld(Pic::ForceOut, fromStart ? c.cutIn : none);
        expectHeld(Pic::CSpell, fromStart ? c.spell : none);
        PrepareBossFightPictures(c.scene);
        for (const Pic p : wholeForBoss) EXPECT_EQ(hk->releasedImages.count(ImageTable.Of(p)), 0u) << PictureOf(p).name;
        expectHeld(Pic::ForceOut, c.cutIn);
        expectHeld(Pic::CSpell, c.spell);
        // The clear board's wait for the stage's end.
        const Pic board[] = {Pic::InfoResult, Pic::ReportString};
        for (const Pic p : board) EXPECT_EQ(hk->releasedImages.count(ImageTable.Of(p)), 1u) << PictureOf(p).name;
        PrepareStageClearPictures();
        for (const Pic p : board) EXPECT_EQ(hk->releasedImages.count(ImageTable.Of(p)), 0u) << PictureOf(p).name;
    }
}

// As the title fades out towards a stage, what the title brought back and
// the stage does not draw may go if it was never drawn; the stage's own come back.
TEST_F(ResourcesTest, TheComingSceneLetsGoOfUndrawnPicturesItDoesNotKeep) {
    hk->InitSystem();
    ResetImageTable();
    ASSERT_TRUE(LoadImages());
    g_gameState.character = 0;
    PreparePicturesFor(PictureScene::Stage1);
    auto undrawn = [&](Pic p) { return hk->undrawnReleased.count(ImageTable.Of(p)) == 1; };
    for (const Pic p : {Pic::TitleBack, Pic::CBack, Pic::BSprelle, Pic::EndingLogo}) EXPECT_TRUE(undrawn(p)) << PictureOf(p).name;
    for (const Pic p : {Pic::Particles, Pic::Chars, Pic::BVessane, Pic::DistantField}) EXPECT_FALSE(undrawn(p)) << PictureOf(p).name;
    EXPECT_TRUE(hk->releasedImages.empty()) << "pictures drawn stay until the stage begins";
}

// A scene that leaves for the title on its third frame: either straight from
// the frame that names it (as a stage does after its own fade), or after
// fading out over its own leave frames.
class LeavingScene : public Scene_Base {
public:
    explicit LeavingScene(bool fadesOut) : fadesOut_(fadesOut) {}
    int32_t Update() override {
        if (fadesOut_ && nextScene == 0) nextScene = SceneId::Title;
        return ++updates >= 3 ? SceneId::Title : SceneId::Stay;
    }
    void Draw() const override {}
    int updates = 0;

private:
    bool fadesOut_;
};

// A scene drawing all it holds to its last frame leaves the next scene's
// pictures to the change, which lets its own go first: on that last frame
// nothing of the title's comes back, nor is anything let go. A scene with a
// fade of its own brings them back from its first leave frame.
TEST_F(ResourcesTest, TheNextScenesPicturesWaitForTheChangeUnlessTheSceneFadesOut) {
    hk->InitSystem();
    ResetImageTable();
    ASSERT_TRUE(LoadImages());
    g_gameState.character = 0;
    const int32_t back = ImageTable.Of(Pic::TitleBack);
    for (const bool fadesOut : {false, true}) {
        SCOPED_TRACE(fadesOut ? "fading out" : "leaving from its last frame");
        hk->ReleaseImagePixels(back);
        hk->undrawnReleased.clear();
        LeavingScene s(fadesOut);
        EXPECT_EQ(s.Frame(false), SceneId::Stay);
        EXPECT_EQ(hk->releasedImages.count(back), fadesOut ? 0u : 1u);
        s.Frame(false);
        EXPECT_EQ(s.Frame(false), SceneId::Title);
        EXPECT_EQ(hk->releasedImages.count(back), fadesOut ? 0u : 1u);
        if (!fadesOut) {
            EXPECT_TRUE(hk->undrawnReleased.empty()) << "nothing of this scene's goes on its last frame";
            const int returned = hk->memoryReturned;
            KeepPicturesFor(PictureSceneOf(SceneId::Title, g_gameState));   // the change
            EXPECT_EQ(hk->memoryReturned, returned + 1);
            EXPECT_EQ(hk->releasedImages.count(back), 0u);
        }
    }
}

TEST_F(ResourcesTest, TitleLogoDrawsSixteenPartsAndTheGlowTwice) {
    ResetImageTable();
    LoadImages();
    hk->ClearCalls();
    DrawTitleLogo(64, 10, 20, 0.5f);
    ASSERT_EQ(hk->calls.size(), 18u);
    const DrawCall& first = hk->calls[0];   // part 13 at (0, 100)
    EXPECT_EQ(first.img, ImageTable.At(kTitleLogoParts[13]));
    EXPECT_EQ(first.x, 10);
    EXPECT_EQ(first.y, 70);
    EXPECT_EQ(first.x2, 10 + 300);
    int glows = 0;
    for (const auto& c : hk->calls) glows += c.blend == kBlendAdd && c.strength == 32;
    EXPECT_EQ(glows, 2);
    EXPECT_EQ(hk->blendMode(), kBlendNone);
}

TEST_F(ResourcesTest, TitleLogoGlowScalesItsFarCorner) {
    // The panel's logo at scale 0.55 with the strongest glow (g = 20): part 7
    // (280 x 240 at (126, 53)) glows from (x + 0.55 * 126 - 20, ...) to
    // (x + 0.55 * (126 + 280 + 20), ...), not to the plain corner plus 20.
    ResetImageTable();
    LoadImages();
    hk->ClearCalls();
    DrawTitleLogo(160, 0, 310, 0.55f);
    std::vector<DrawCall> glows;
    for (const auto& c : hk->calls)
        if (c.blend == kBlendAdd) glows.push_back(c);
    ASSERT_EQ(glows.size(), 2u);
    for (const DrawCall& g : glows) {
        EXPECT_EQ(g.strength, 80);
        EXPECT_EQ(g.x, 49);    // trunc(69.3 - 20)
        EXPECT_EQ(g.y, 319);   // trunc(339.15 - 20)
        EXPECT_EQ(g.x2, 234);
        EXPECT_EQ(g.y2, 482);
    }
    EXPECT_EQ(glows[0].img, ImageTable.At(kTitleLogoParts[7]));
    EXPECT_EQ(glows[1].img, ImageTable.At(kTitleLogoParts[6]));
}

}  // namespace
