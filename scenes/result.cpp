/*
 * The result screen's logic and drawing. Enter ranks a story game's score against the stored top
 * ten of its character and difficulty, and a ranking score opens in name entry (step 2). Once the
 * name is decided the screen drops to step 1, where the OK button starts the leave fade towards
 * the replay scene or the title. Leave writes the ranked entry, dated today, into the score table
 * and saves it. Button input waits until the opening fade of kFadeFrames frames is over.
 */
#include "scenes/result.h"

#include "framework/config.h"
#include "framework/game_state.h"
#include "framework/helpers.h"
#include "framework/image_table.h"
#include "framework/input.h"
#include "framework/records.h"
#include "framework/resources.h"
#include "platform/kit.h"
#include "scenes/menu_draw.h"

// Walks ranks 1 to 10 and returns the first entry the game beats, comparing scoreHigh first and
// scoreLow only on a tie. For example, if rank 3 holds exactly the game's score, rank 3 is passed
// over. A negative index stops the search with -1.
int32_t FindStoryRank(const ScoreData& scores, const GameState& gs) {
    for (int32_t r = 1; r <= 10; ++r) {
        const int index = ScoreData::RankingIndex(gs.character, gs.difficulty, r);
        if (index < 0) return -1;
        const ScoreEntry& e = scores.ranking[index];
        if (e.scoreHigh < gs.scoreHigh || (e.scoreHigh == gs.scoreHigh && e.scoreLow < gs.scoreLow))
            return r;
    }
    return -1;
}

bool Scene_Result::Enter(bool allowSkip) {
    Scene_Base::Enter(allowSkip);
    nextScene = 0;
    leaveFrames = 0;
    rank = g_gameState.mode == GameMode::Story ? FindStoryRank(g_scoreData, g_gameState) : -1;
    // A ranking score must be named before the result can be left.
    step = rank > 0 ? 2 : 1;
    // Starts each visit with an empty name, so a name entered on an earlier visit does not carry
    // over.
    nameEntry = NameEntry();
    return true;
}

bool Scene_Result::Leave() {
    if (rank > 0) {
        const GameState& gs = g_gameState;
        ScoreEntry e;
        e.date = GetTodayYmd();
        for (int i = 0; i < 8; ++i) e.name[i] = nameEntry.letters[i];
        e.scoreLow = gs.scoreLow;
        e.scoreHigh = gs.scoreHigh;
        e.stage = static_cast<int16_t>(gs.stage);
        g_scoreData.Insert(gs.character, e, rank, gs.difficulty);
        // A failed write is only logged, and Leave still reports success.
        if (!g_scoreData.Save()) AppendLogLine("スコアデータを保存できませんでした。\n");
    }
    return true;
}

int32_t Scene_Result::Update() {
    if (nextScene == 0 && frameCount >= kFadeFrames) {
        if (step == 1) {
            if (g_padInput.pressed & static_cast<uint32_t>(g_config.buttons[0])) {
                PlaySe(SE_System_OK, true);
                // Only a story game leads here; anything else goes back to the title.
                const bool savable = g_gameState.mode == GameMode::Story && g_gameState.replaySavable;
                nextScene = savable ? SceneId::Replay : SceneId::Title;
                leaveFrames = 0;
            }
        } else if (step == 2) {
            if (nameEntry.Update() == MenuResult::Decided) step = 1;
        } else {
            // Any other step hands -1 straight back to the caller.
            return -1;
        }
    }
    // After the choice, the next scene is returned only once the leave fade has run kFadeFrames
    // frames.
    return nextScene != 0 && leaveFrames >= kFadeFrames ? nextScene : SceneId::Stay;
}

void Scene_Result::Draw() const {
    Kit& k = kit();
    const GameState& gs = g_gameState;
    const int32_t* letters = ImageTable.Set(Cell::Letters);
    const int32_t font24 = FontHandles.font24;
    k.ResetBlendAndTint();
    DrawBackdrop(gs.character, 191);

    for (int i = 0; i < 4; ++i) k.DrawImage(100, 100 + 42 * i, ImageTable.At(Cell::ResultLabels, i), 1);
    k.DrawImage(370, 100, ImageTable.At(Cell::ResultCharNames, gs.character), 1);
    k.DrawImage(330, 142, ImageTable.At(Cell::DifficultyLit, gs.difficulty), 1);
    // Stage 3 or beyond shows the all-clear picture; otherwise stage n picks picture n-1.
    const int32_t stagePicture = gs.stage >= 3 ? ImageTable.At(Cell::ResultAllClear)
                                               : ImageTable.At(Cell::ResultStages, gs.stage - 1);
    k.DrawImage(270, 184, stagePicture, 1);
    DrawScoreDigits(gs.scoreLow, 450, 226);

    if (rank > 0) {
        k.DrawImage(190, 320, ImageTable.At(Cell::Ranks, rank - 1), 1);
        if (step == 1) {
            for (int j = 0; j < 8; ++j) {
                const int32_t code = nameEntry.letters[j];
                // Codes outside 0..80 are skipped, which leaves that letter's place blank.
                if (code >= 0 && code <= 80) k.DrawImage(280 + 20 * j, 320, letters[code], 1);
            }
        } else {
            nameEntry.DrawName(320, 280, letters, 20, frameCount, true);
            nameEntry.DrawGrid(100, 360, letters, frameCount);
            // The prompt blinks, shown for 40 frames and hidden for 40.
            if ((frameCount / 40) % 2 == 0)
                DrawShadowedText(280, 280, "名前を入力", MakeDisplayColor(255, 255, 255), font24, 32);
        }
    }
    if (!gs.replaySavable && (frameCount / 45) % 2 == 1)
        DrawShadowedText(125, 570, "コンティニューしているため、リプレイは保存できません",
                         MakeDisplayColor(255, 255, 255), FontHandles.font14, 32);

    // The fade-in cover thins linearly; at frame 60 it is 255 - 127 = 128.
    if (frameCount < kFadeFrames) DrawBlackCover(255 - 255 * frameCount / kFadeFrames);
    if (nextScene != 0) DrawBlackCover(255 * leaveFrames / kFadeFrames);
    k.ResetBlendAndTint();
}
