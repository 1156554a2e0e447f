// The draw benchmark's real frame (stage_frame.cpp).
#pragma once

#include <string>
#include <vector>

// Draws the real peak-load frame `frames` times on the SDL/GL kit with the pictures
// of the built game folder; fills each frame's milliseconds and GL draw calls and
// the frame's floor (its pixels at the fill probe's rate, plus composing and
// presenting). 0 on success.
int RunStageFrameBench(const std::string& gameDir, int frames, std::vector<double>& times, std::vector<long>& calls,
                       double& floorMs);
