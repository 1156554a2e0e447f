// The draw benchmark's frames of real play: the stage runner plays a replay or a
// practice (a spell practice too) with every frame drawn by the SDL/GL kit
// offscreen, and each frame is timed, its GL draw calls counted and its filled
// pixels set against the frame's floor from a fill probe (play_frames.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PlayFramesOptions {
    std::vector<std::string> simArgs;   // as velmora_sim takes them (--game, --replay, --mode ...)
    std::string timesPath;              // every frame's figures, a line each ("" none)
    int shotFrame = 0;                  // the screen of this frame (1-based) as a PNG picture
    std::string shotPath;
    int traceFrame = 0;                 // this frame's kit calls that sent GL draws, to stderr
    int timelineFrame = 0;              // this frame's kit calls as they returned, to stderr
    bool paced = true;                  // frames start 17 ms apart, as in the game
    // Set, the run only counts each frame's filled pixels (with its triangles,
    // copies and draw calls) into this file: the counting run the timed one
    // starts first.
    std::string countPath;
};

// Runs the play and prints the summary. 0 on success, 2 for bad arguments.
int RunPlayFrames(const PlayFramesOptions& options);

// Pixels in a libpng simplified-API format (PNG_FORMAT_...) as a PNG picture.
bool WritePng(const char* path, int w, int h, uint32_t format, const std::vector<uint8_t>& px);
// 0xAARRGGBB pixels as an opaque PNG picture.
bool WriteOpaquePng(const char* path, int w, int h, const std::vector<uint32_t>& argb);
