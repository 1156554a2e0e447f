// The stage's input record: while playing, every play frame's input is kept as runs
// of identical frames and written to the stage's record file when the stage is
// left; a replay or demo plays those runs back with the stage's seed.
#include <cstdio>

#include "framework/game_state.h"
#include "framework/replay_file.h"
#include "platform/kit.h"
#include "play/stage_scene.h"

void Scene_Stage::StoreRun() {
    GameState& gs = g_gameState;
    if (replayRun.length == 0) return;   // no run has started (every button value is a real frame)
    if (gs.runCount >= kMaxRuns) {
        if (gs.replaySavable) {
            AppendLogLine("入力の記録が上限に達したため、このステージはリプレイに保存できません。\n");
            gs.replaySavable = 0;
        }
        return;
    }
    replayRuns[gs.runCount] = replayRun;
    ++gs.runCount;
}

void Scene_Stage::RecordInput() {
    if (replayRun.length < 255 && replayRun.buttons == input.buttons && replayRun.stickX == input.stickX &&
        replayRun.stickY == input.stickY) {
        ++replayRun.length;
        return;
    }
    StoreRun();
    replayRun = ReplayRun{input.buttons, input.stickX, input.stickY, 1};
}

void Scene_Stage::PlaybackInput() {
    GameState& gs = g_gameState;
    if (replayRun.length == 0) {
        // Past the stored runs the stream holds neutral ones.
        replayRun = gs.runCount < kMaxRuns ? replayRuns[gs.runCount] : ReplayRun{0, 127, 127, 0};
        if (gs.runCount < kMaxRuns) ++gs.runCount;
    }
    --replayRun.length;
    input.buttons = replayRun.buttons;
    input.stickX = replayRun.stickX;
    input.stickY = replayRun.stickY;
}

void Scene_Stage::SaveStageStart() {
    GameState& gs = g_gameState;
    gs.seed = kit().GetMillisecondClock();
    if (gs.mode == GameMode::Story) WriteStageStart(StageStartPath(gs.stage).c_str(), MakeStageStart(gs));
}

bool Scene_Stage::SaveInputChunk() {
    GameState& gs = g_gameState;
    int stage = gs.stage;
    if (gs.mode == GameMode::Story && stageFinished) stage = gs.stage - 1;
    StoreRun();
    replayRun.length = 0;   // stored once
    return WriteInputRecord(stage, gs.stageScoreLow, gs.stageScoreHigh, replayRuns.get(), gs.runCount);
}

bool Scene_Stage::LoadReplay() {
    GameState& gs = g_gameState;
    ResetGameState(gs, false);
    std::string path;
    if (gs.mode == GameMode::ReplayPlayback) {
        if (gs.replaySlot < 1 || gs.replaySlot > kReplaySlots) {
            AppendLogLine("リプレイの番号が範囲外です。\n");
            return false;
        }
        path = ReplaySlotPath(gs.replaySlot);
    } else {
        path = DemoReplayPath(gs.stage);
    }
    // The whole file is read and checked before anything of it is used.
    ReplayFile file;
    if (!LoadReplayFile(path.c_str(), file)) return false;
    const ReplayHeader& h = file.header;
    gs.difficulty = h.difficulty;
    gs.character = h.character;
    shotOption = h.shotType;
    replayMode = h.mode;

    const ReplayStage* played = nullptr;
    if (gs.mode == GameMode::DemoPlay) {
        gs.stage = h.stage;
        gs.seed = file.practice.seed;
        gs.lives = 3;
        played = &file.stages[0];
    } else if (h.mode == ReplayMode::Practice) {
        gs.stage = h.stage;
        gs.seed = file.practice.seed;
        gs.lives = 6;
        played = &file.stages[0];
    } else if (h.mode == ReplayMode::Story) {
        if (gs.stage < 1 || gs.stage > file.stageCount || !file.stages[gs.stage - 1].hasStart) {
            AppendLogLine("リプレイにこのステージの記録がありません。\n");
            return false;
        }
        played = &file.stages[gs.stage - 1];
        ApplyStageStart(played->start, gs);
    } else {
        AppendLogLine("リプレイの種類が不明です。\n");
        return false;
    }
    const size_t runs = played->runs.size();
    if (runs > static_cast<size_t>(kMaxRuns)) return false;
    for (size_t i = 0; i < runs; ++i) replayRuns[i] = played->runs[i];
    gs.runCount = 0;
    return true;
}
