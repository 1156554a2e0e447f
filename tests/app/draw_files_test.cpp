// Drawing may be skipped on any frame without changing play, so the files that hold
// drawing code (*_draw.cpp, *_display.cpp) only read: no random draws, no sounds,
// no new objects. This reads their sources and names every line that breaks that.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What a line of drawing code may not call: the random generator, the sound player,
// and everything that makes an object of play.
const std::regex kActs(
    R"(\b(GetRandomUpTo|RandomSigned|RandomUnit|NextRandomWord|SeedRandom|PlaySe|PlayBgm|PlaySoundHandle|StopSoundHandle|Spawn\w*|FireEShot|FireAccelEShot|FireLaser|MakeBarrier|DropItems|AddRipple)\s*[(<])");

// The act a line of source calls, or "" (comments do not count).
std::string ActIn(std::string line) {
    const size_t comment = line.find("//");
    if (comment != std::string::npos) line.resize(comment);
    std::smatch m;
    return std::regex_search(line, m, kActs) ? m.str(1) : std::string();
}

bool IsDrawingFile(const fs::path& p) {
    const std::string name = p.filename().string();
    auto endsWith = [&](const char* tail) {
        const std::string t = tail;
        return name.size() >= t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0;
    };
    return endsWith("_draw.cpp") || endsWith("_display.cpp");
}

TEST(DrawFilesTest, TheCheckSeesDrawsSoundsAndSpawnsButNotComments) {
    const struct {
        const char* line;
        const char* act;
    } cases[] = {
        {"    const int32_t r = GetRandomUpTo(100);", "GetRandomUpTo"},
        {"    float u = RandomSigned();", "RandomSigned"},
        {"    PlaySe(SE_Crash1, true);", "PlaySe"},
        {"    SpawnParticle(26, x, y, 0, 0, 0);", "SpawnParticle"},
        {"    Field().particleList.Spawn(76, x, y);", "Spawn"},
        {"    pool.Spawn<Kedama2>(x, y);", "Spawn"},
        {"    AddRipple(static_cast<float>(age));", "AddRipple"},
        {"    // the draws and the sound: GetRandomUpTo(100), PlaySe(...)", ""},
        {"    k.DrawImage(px, py, image, 1);", ""},
        {"    const int32_t spawned = spawnCount;", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ActIn(c.line), c.act) << c.line;
}

TEST(DrawFilesTest, DrawingFilesOnlyRead) {
    const fs::path root = VELMORA_SOURCE_DIR;
    int files = 0;
    for (const char* folder : {"framework", "stage", "enemies", "scenes", "play", "app"}) {
        if (!fs::exists(root / folder)) continue;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder)) {
            if (!entry.is_regular_file() || !IsDrawingFile(entry.path())) continue;
            ++files;
            std::ifstream in(entry.path());
            std::string line;
            for (int n = 1; std::getline(in, line); ++n) {
                const std::string act = ActIn(line);
                EXPECT_EQ(act, "") << fs::relative(entry.path(), root).string() << ":" << n << " calls " << act
                                   << ", which changes play; it belongs in update code";
            }
        }
    }
    // The game's drawing lives in these files: finding none means the walk is wrong.
    EXPECT_GE(files, 8);
}

}  // namespace
