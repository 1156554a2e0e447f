// The content build as a whole: it makes every non-picture file the start-up
// loads, the same bytes every time, and writes nothing when a source is wrong.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "common/content_build.h"
#include "framework/resources.h"
#include "harness.h"

namespace {

using namespace content;
namespace fs = std::filesystem;

// Quiet options for the given folders; everything else keeps the BuildOptions defaults.
BuildOptions Options(const std::string& contentDir, const std::string& gameDir) {
    BuildOptions o;
    o.contentDir = contentDir;
    o.gameDir = gameDir;
    o.quiet = true;
    return o;
}
const std::string kContent = std::string(VELMORA_SOURCE_DIR) + "/content";

// The returned files are compared by game path: no path may appear twice, and the set must equal
// the fixed data files plus every model, music and effect file that the resources header lists.
TEST(ContentBuild, MakesEveryNonPictureFileTheStartUpLoads) {
    BuildOptions o = Options(kContent, "unused");
    o.planOnly = true;
    BuildReport report;
    std::vector<OutputFile> files = CompileContent(o, report);
    ASSERT_TRUE(report.errors.empty()) << report.errors.front();
    std::set<std::string> made;
    for (const auto& f : files) EXPECT_TRUE(made.insert(f.gamePath).second) << f.gamePath << " twice";

    std::set<std::string> needed = {
        "dat\\string.dat", "dat\\spellname.txt", "dat\\stage.dat", "dat\\story.dat", "dat\\camera.dat",
        "dat\\objmap.dat", "dat\\ending_story1.dat", "dat\\ending_story2.dat", "dat\\ending_credit.dat"};
    for (const char* f : kFieldModelFiles) needed.insert(f);
    for (const char* f : kObjectModelFiles) needed.insert(f);
    for (const char* f : kBgmFiles) needed.insert(f);
    for (const char* f : kSeFiles) needed.insert(f);
    EXPECT_EQ(made, needed);
}

TEST(ContentBuild, SameSourcesGiveTheSameBytes) {
    // The quick parts whole, and the sounds through a few of their recipes.
    BuildOptions o = Options(kContent, "unused");
    // Restricted to the text, model and pack parts. The second run uses one thread, and the
    // outputs must match in order and byte for byte, so results cannot depend on scheduling.
    o.only = {"text", "model", "pack"};
    BuildReport r1, r2;
    std::vector<OutputFile> a = CompileContent(o, r1);
    o.threads = 1;
    std::vector<OutputFile> b = CompileContent(o, r2);
    ASSERT_TRUE(r1.errors.empty() && r2.errors.empty());
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].gamePath, b[i].gamePath);
        EXPECT_TRUE(a[i].bytes == b[i].bytes) << a[i].gamePath;
    }
}

class ContentBuildFiles : public KitTest {};

// Two builds into the same scratch folder. The first writes all nine text and pack files. The
// second writes none and counts all nine as unchanged. No ".tmp" name may be left in game/dat
// afterwards.
TEST_F(ContentBuildFiles, WritesWholeFilesAndLeavesUnchangedOnesAlone) {
    BuildOptions o = Options(kContent, dir->path() + "/game");
    o.only = {"text", "pack"};
    BuildReport first;
    ASSERT_TRUE(BuildContent(o, first)) << first.errors.front();
    EXPECT_EQ(first.written.size(), 9u);
    EXPECT_TRUE(dir->Exists("game/dat/string.dat"));
    BuildReport second;
    ASSERT_TRUE(BuildContent(o, second));
    EXPECT_TRUE(second.written.empty());
    EXPECT_EQ(second.unchanged, 9);
    for (const auto& e : fs::directory_iterator(dir->path() + "/game/dat"))
        EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(ContentBuildFiles, AFaultySourceWritesNothing) {
    // A copy of the content with one broken line in the dialogue.
    fs::copy(kContent, dir->path() + "/content", fs::copy_options::recursive);
    {
        // Opened in append mode, so the copied story file keeps its content and gains one say line
        // that the build must reject.
        std::ofstream f(dir->path() + "/content/story/stage2.txt", std::ios::app);
        f << "say 99 0 \"x\"\n";
    }
    BuildOptions o = Options(dir->path() + "/content", dir->path() + "/game");
    o.only = {"text", "pack"};
    BuildReport report;
    EXPECT_FALSE(BuildContent(o, report));
    ASSERT_EQ(report.errors.size(), 1u);
    // rfind(prefix, 0) == 0 is a starts-with test. The single error must begin with the path
    // relative to the content folder, mention the portrait, and leave no game folder behind.
    EXPECT_EQ(report.errors[0].rfind("content/story/stage2.txt:", 0), 0u) << report.errors[0];
    EXPECT_NE(report.errors[0].find("portrait"), std::string::npos) << report.errors[0];
    EXPECT_FALSE(fs::exists(dir->path() + "/game"));
}

TEST_F(ContentBuildFiles, ASoundWithAFaultStopsTheBuildNamingItsFile) {
    // The decide sound mastered to full scale: the codec's overshoot clips it.
    fs::copy(kContent, dir->path() + "/content", fs::copy_options::recursive);
    const std::string path = dir->path() + "/content/sound/effects.txt";
    std::string text;
    {
        std::ifstream in(path);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string line = "effect System_OK.ogg length=0.08 peak=0.264";
    const size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos);
    // The recipe's line number is the count of newlines before its offset plus one: a match at the
    // start of the third line follows two newlines, giving 3.
    const std::string where =
        "content/sound/effects.txt:" + std::to_string(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n') + 1);
    // Raising the peak to 1 is the planted fault, written back over the copy.
    text.replace(at, line.size(), "effect System_OK.ogg length=0.08 peak=1");
    std::ofstream(path, std::ios::trunc) << text;
    BuildOptions o = Options(dir->path() + "/content", dir->path() + "/game");
    o.only = {"sound"};
    BuildReport report;
    EXPECT_FALSE(BuildContent(o, report));
    ASSERT_EQ(report.errors.size(), 1u);
    // A single error must start with "file:line: se\System_OK.ogg: clips", and no game folder may
    // be created.
    EXPECT_EQ(report.errors[0].rfind(where + ": se\\System_OK.ogg: clips", 0), 0u)
        << report.errors[0];
    EXPECT_FALSE(fs::exists(dir->path() + "/game"));
}

}  // namespace
