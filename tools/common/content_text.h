// The game's text files, compiled from UTF-8 sources into CP932 with CR LF line
// ends: the interface string table, the spell names and the ending texts.
#pragma once

#include <string>
#include <vector>

#include "content_source.h"

namespace content {

constexpr int kStringTableLines = 150;
constexpr int kStringLineMaxBytes = 126;
constexpr int kSpellNameCount = 54;
constexpr int kSpellNameMaxBytes = 44;   // 22 full-width characters (the buffer holds 47)

// Lines "<line> <width> "text"": line 0..149 in rising order, width = the room on
// screen in full-width characters. Unlisted lines are written empty.
std::string CompileStringTable(const std::vector<SourceLine>& src);
// Lines "<spell> <difficulty> "name"", every one of the 54 exactly once.
std::string CompileSpellNames(const std::vector<SourceLine>& src);

// Ending texts: "page <n>" lines, each followed by its text lines ("quoted").
// The story files hold pages 1-17 with the line counts of the ending's page
// tables (character 0 or 1); the credits file holds the credit pages.
extern const int kEndingStoryLines[2][17];
extern const int kEndingCreditLines[17];
std::string CompileEndingStory(const std::vector<SourceLine>& src, int character);
std::string CompileEndingCredits(const std::vector<SourceLine>& src);

// Lines joined with CR LF, each line ended.
std::string JoinCrlf(const std::vector<std::string>& lines);

}  // namespace content
