// The four data packs, compiled from their text sources and checked against each
// other: stage timelines (dat\stage.dat), dialogue (dat\story.dat), camera
// scripts (dat\camera.dat) and scenery maps (dat\objmap.dat). The packs
// themselves are made by the framework's data-pack writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content_source.h"

namespace content {

// ---- records as the game reads them ---------------------------------------------------

struct StageEventRec {
    int32_t kind = 0, frame = 0;
    uint16_t id = 0;
    int32_t arg1 = 0, arg2 = 0, arg3 = 0, difficulty = 0;
    uint8_t flag = 0;
    bool stay = false;   // a standing enemy meant to stay until shot (source only)
    int line = 0;
};
struct TalkRec {
    int16_t command = 0;
    std::string text1, text2;   // CP932
    int16_t param = 0;
    int line = 0;
};
struct CameraRec {
    int32_t command = 0;
    float value = 0;
    uint8_t toTarget = 1;
    int32_t frames = 0;
    int line = 0;
};
struct ObjMapRec {
    uint16_t section = 0;
    int32_t model = 0;
    float x = 0, y = 0, z = 0, scale = 1, spread = 0;
    int line = 0;
};

// Entry bytes: i32 record size, i32 count, the records little-endian.
std::vector<uint8_t> StageEntryBytes(const std::vector<StageEventRec>& events);
std::vector<uint8_t> StoryEntryBytes(const std::vector<TalkRec>& lines);
std::vector<uint8_t> CameraEntryBytes(const std::vector<CameraRec>& commands);
std::vector<uint8_t> ObjMapEntryBytes(const std::vector<ObjMapRec>& records);

// ---- sources ------------------------------------------------------------------------

enum class TimelineKind { Stage, Demo };

// "<frame> <kind> ..." lines (see content/stage/README.txt); checked on their own.
std::vector<StageEventRec> ParseTimeline(const std::vector<SourceLine>& src, TimelineKind kind);
// "character <n>" blocks of talk lines, each talk ending with "end". Returns one
// entry per character (record 0 included); every character has the same number
// of talks, returned in `talks`.
std::vector<std::vector<TalkRec>> ParseDialogue(const std::vector<SourceLine>& src, int characters,
                                                int& talks);
std::vector<CameraRec> ParseCamera(const std::vector<SourceLine>& src);
std::vector<ObjMapRec> ParseObjMap(const std::vector<SourceLine>& src);

// Cross-checks of one stage: the timeline's talks against the dialogue's, and its
// camera releases against the camera script's holds (each hold read before its
// release). Errors name the timeline's or the script's line.
void CheckStage(const std::string& timelineFile, const std::vector<StageEventRec>& events,
                int dialogueTalks, const std::string& dialogueFile, const std::string& cameraFile,
                const std::vector<CameraRec>& camera);

// The talks a stage's bosses hold (arrival, after flying in, after defeat ...).
int BossTalks(int bossId);

struct PackFiles {
    std::vector<uint8_t> stage, story, camera, objmap;
};
// Reads content/stage, content/story, content/camera and content/objmap under the
// content folder and builds the four pack files.
PackFiles CompilePacks(const std::string& contentDir);

}  // namespace content
