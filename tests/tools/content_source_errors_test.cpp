// Every faulty content source stops the build with an error naming its file and
// line, whatever part of the content it feeds.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/content_models.h"
#include "common/content_music.h"
#include "common/content_packs.h"
#include "common/content_source.h"
#include "common/content_synth.h"
#include "common/content_text.h"

namespace {

using namespace content;

// Test texts are UTF-8 like the sources, whatever the tests' own character set.
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

using Compile = std::function<void(const std::vector<SourceLine>&)>;

// One fault case: a label for the trace, the compile step that must throw, the source text, the
// line the error must name, and a fragment its message must contain.
struct Case {
    const char* what;
    Compile compile;
    std::string text;
    int line;
    const char* fragment;
};

// Each compiler has its own signature and result, so these wrappers adapt them all to Compile and
// throw the result away; only whether they throw matters here.
void Strings(const std::vector<SourceLine>& s) { CompileStringTable(s); }
void Spells(const std::vector<SourceLine>& s) { CompileSpellNames(s); }
void Story(const std::vector<SourceLine>& s) { CompileEndingStory(s, 0); }
void Credits(const std::vector<SourceLine>& s) { CompileEndingCredits(s); }
void Effects(const std::vector<SourceLine>& s) { ParseEffects(s); }
void Music(const std::vector<SourceLine>& s) { ParseMusic(s, 1000); }
void Timeline(const std::vector<SourceLine>& s) { ParseTimeline(s, TimelineKind::Stage); }
void Demo(const std::vector<SourceLine>& s) { ParseTimeline(s, TimelineKind::Demo); }
// The talk count that ParseDialogue writes back is ignored; only the throw is checked.
void Dialogue(const std::vector<SourceLine>& s) {
    int talks;
    ParseDialogue(s, 2, talks);
}
// The parsed script goes through CheckStage with an empty timeline and no talks, so faults that
// only that check finds also surface. The cases still expect "src.txt", so camera faults are
// blamed on the camera source and not on "t" or "d".
void Camera(const std::vector<SourceLine>& s) {
    CheckStage("t", {}, 0, "d", "src.txt", ParseCamera(s));
}
void ObjMap(const std::vector<SourceLine>& s) { ParseObjMap(s); }
void Models(const std::vector<SourceLine>& s) { BuildModels(s); }

// A complete ending page set for the story of character 0, with one change.
std::string StoryPages(int badPage, const std::string& extra) {
    static const int counts[17] = {5, 5, 3, 3, 5, 5, 5, 5, 5, 5, 3, 5, 4, 4, 4, 4, 5};
    std::string s;
    for (int p = 1; p <= 17; ++p) {
        s += "page " + std::to_string(p) + "\n";
        // Every page line is full-width text, so the only fault in a generated set is the one that
        // badPage or extra brings in.
        for (int i = 0; i < counts[p - 1] - (p == badPage ? 1 : 0); ++i) s += U8(u8"\"ながい夜\"\n");
        if (p == 1) s += extra;
    }
    return s;
}

const char* kMusicHead =
    "track t.ogg\ntempo 120\nintro 2\nbody 8\n"
    "instrument pad wave=saw attack=0.1\n"
    "chords intro C:2\nchords body C G\n";

TEST(ContentSourceErrors, NameTheFileAndTheLine) {
    const Case cases[] = {
        // Text files.
        {"string lines out of order", Strings, "5 10 \"a\"\n3 10 \"b\"\n", 2, "comes after line 5"},
        {"string over its room", Strings, U8(u8"0 2 \"あいう\"\n"), 1, "more than 4"},
        {"string not in Shift-JIS", Strings, U8(u8"1 20 \"ok\"\n2 20 \"a😀b\"\n"), 2, "Shift-JIS"},
        {"unclosed quote", Strings, "\n\n0 10 \"abc\n", 3, "not closed"},
        {"spell named twice", Spells, U8(u8"0 0 \"火\"\n0 0 \"水\"\n"), 2, "already named on line 1"},
        {"spell without a name", Spells, U8(u8"0 0 \"火\"\n"), 1, "difficulty 1 has no name"},
        {"story page short", Story, StoryPages(4, ""), 17, "page 4 has 2 lines"},
        {"story half-width text", Story, StoryPages(1, "\"abc\"\n"), 6, "full-width"},
        {"credits before a page", Credits, "\"head\"\n", 1, "before the first 'page'"},
        // Sound effects.
        {"layer before an effect", Effects, "sine f=440\n", 1, "before the first 'effect'"},
        {"unknown layer key", Effects, "effect a.ogg length=0.1\n  sine pitch=3\n", 2, "unknown parameter 'pitch'"},
        {"effect of no known kind", Effects, "effect a.mp3\n", 1, ".ogg or .wav"},
        {"sweep out of range", Effects, "effect a.wav length=0.1\n saw f=100>90000\n", 2, "outside"},
        // Music.
        {"part for no instrument", Music, std::string(kMusicHead) + "part lead body all arp\n", 8, "no instrument named 'lead'"},
        {"chords short of the body", Music, "track t.ogg\ntempo 120\nintro 2\nbody 8\nchords intro C:2\nchords body C\n", 6,
         "cover 4"},
        {"intro off the loop start", Music, "track t.ogg\ntempo 100\nintro 2\nbody 8\n", 3, "loops this track from 1000 ms"},
        {"bad chord", Music, "track t.ogg\ntempo 120\nintro 2\nbody 8\nchords body C Hm\n", 5, "'Hm' is not a chord"},
        {"bad drum step", Music, std::string(kMusicHead) + "instrument k drum=kick\npart k body all drum steps=\"x..y\"\n", 9,
         "steps are x, X, o or ."},
        // Stage timelines.
        {"events out of order", Timeline, "100 info 12\n50 info 12\n", 2, "comes before"},
        {"event on a boss's frame", Timeline, "10 boss Orbelk\n10 info 12\n20 flow clear\n30 flow end\n", 2,
         "shares frame 10"},
        {"text notice", Timeline, "10 notice 3\n", 1, "text notices"},
        {"enemy id of a boss", Timeline, "10 enemy 2 100 100\n", 1, "write 'boss'"},
        {"unknown enemy", Timeline, "10 enemy Elf9 100\n", 1, "unknown enemy 'Elf9'"},
        {"enemy without its y", Timeline, "10 enemy Kedama1 100\n", 1, "needs its y"},
        {"boss after the end", Timeline, "10 flow clear\n20 flow end\n30 boss Vessane\n", 3, "nothing may follow"},
        {"boss after the clear board", Timeline, "10 flow clear\n20 boss Vessane\n30 flow end\n", 2, "after the clear board"},
        {"timeline that never ends", Timeline, "10 boss Orbelk\n20 flow clear\n", 2, "never ends the stage"},
        {"standing enemy left behind", Timeline, "10 enemy Kasya1 200 100\n20 boss Orbelk\n30 flow clear\n40 flow end\n", 1,
         "before the boss of line 2"},
        {"spawner flags beyond its two bits", Timeline, "10 enemy Kedama2Generator 100 4 6\n", 1,
         "generator flags 4 is outside 0..3"},
        {"dragonfly's exit beyond left and right", Timeline, "10 enemy DragonFly2 100 80 2\n", 1, "outside 0..1"},
        {"flag on the cart", Timeline, "10 enemy Kasya1 200 100 flag\n", 1, "Kasya1 takes no flag"},
        {"spirit with a variant", Timeline, "10 enemy Spirit2 100 80 1\n", 1, "variant (arg3) 1 is outside 0..0"},
        {"fairy that stands (variant 0)", Timeline, "10 enemy Elf2 100 50 0\n20 flow clear\n30 flow end\n", 1,
         "standing enemy never leaves"},
        {"stage without its clear", Timeline, "10 info 12\n20 flow end\n", 2, "before its clear board"},
        {"demo with a talk", Demo, "10 control talk\n20 flow end\n", 1, "no talks"},
        {"too many banners", Timeline, "1 global 21\n2 global 21\n3 global 10\n", 3, "banners"},
        // Dialogue.
        {"dialogue line too long", Dialogue, U8(u8"character 0\nsay 1 0 \"あ\" \"あいうえおかきくけこさしすせそたa\"\n"), 2,
         "33 bytes"},
        {"portrait never painted", Dialogue, "character 0\nsay 9 0 \"a\"\nend\n", 2, "portrait 9 has no picture"},
        {"unknown talk command", Dialogue, "character 0\nsay 1 0 \"a\"\nsing\nend\n", 3, "unknown talk command 'sing'"},
        {"talks differ per character", Dialogue, "character 0\nslide\nend\nslide\nend\ncharacter 1\nslide\nend\n", 6,
         "character 1 has 1 talks"},
        {"talk without its end", Dialogue, "character 0\nslide\nend\ncharacter 1\nslide\n", 5, "does not end with 'end'"},
        // Camera scripts.
        {"initial block never closed", Camera, "y 100 to\npitch -10 to\n", 1, "never ends"},
        {"command outside a block", Camera, "y 100\nstop\nx 50 by\n", 3, "frames >= 1"},
        {"clip inside a block", Camera, "stop\nwait 10\nfar 3000 to 0\n", 3, "near and far clip"},
        {"commands after the last stop", Camera, "stop\nstop 1\nx 5 by 10\n", 3, "stops for good"},
        {"hold never released", Camera, "stop\nwait 10\nhold 1\n", 3, "wait forever"},
        {"near clip behind the camera", Camera, "near 0 to\nstop\n", 2, "above 0"},
        {"far clip inside the dome", Camera, "near 50 to\nfar 190 to\nstop\n", 3, "at least 200"},
        {"scroll running backwards", Camera, "speed 4 to\nstop\nspeed -3 by 60\nspeed -2 by 60\n", 4, "below 0"},
        // Scenery maps.
        {"object beyond its piece", ObjMap, "obj 2 1 0 0 750 1 0\n", 1, "outside the section's piece"},
        {"unknown section", ObjMap, "obj 4 1 0 0 10 1 0\n", 1, "section is 1-3"},
        {"too many objects a piece", ObjMap, "row 2 1 0 0 0 10 40 1 0\nrow 2 1 5 0 0 10 10 1 0\n", 2, "more than 45"},
        // Models.
        {"ground without whole tiles", Models, "model_base\\g.mqo ground length=1000 cells=4,4 texture=field_main.png\n", 1,
         "whole texture tiles"},
        {"model over its budget", Models,
         "model_base\\g.mqo ground length=1200 cells=4,4 texture=field_main.png\n"
         "model_base\\h.mqo ground length=1200 cells=60,20 texture=field_main.png\n",
         2, "2400 triangles"},
        {"scenery in the wrong folder", Models, "model_base\\t.mqo tree texture=field_tree.png\n", 1, "model_object"},
    };
    // Each case must throw a SourceError. Returning normally is recorded as a failure, and any
    // other exception type is not caught here, so it escapes the test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // ParseSource is given the name "src.txt", and every error must carry that name back
            // as its file.
            c.compile(ParseSource("src.txt", c.text));
            ADD_FAILURE() << "no error";
        } catch (const SourceError& e) {
            const std::string file = "src.txt";
            EXPECT_EQ(e.file(), file);
            EXPECT_EQ(e.line(), c.line) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
            // rfind from position 0 checks a prefix: the message must begin with "src.txt:<line>:
            // ", such as "src.txt:2: ", and not merely contain it.
            EXPECT_EQ(std::string(e.what()).rfind(file + ":" + std::to_string(c.line) + ": ", 0), 0u) << e.what();
        }
    }
}

TEST(ContentSource, SplitsWordsQuotesAndComments) {
    // The input holds a comment after words, a blank line, a comment-only line, and a CRLF ending
    // on the last line.
    auto lines = ParseSource("f", "a \"b c\" key=\"d e\" F#m7 # note\n\n  # only a comment\nx\r\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].number, 1);
    ASSERT_EQ(lines[0].size(), 4u);
    EXPECT_EQ(lines[0][1], "b c");
    EXPECT_TRUE(lines[0].words[1].quoted);
    // A quote inside a word joins its text to the word, which stays unquoted; only a word that is
    // quoted whole is marked as quoted.
    EXPECT_EQ(lines[0][2], "key=d e");
    EXPECT_FALSE(lines[0].words[2].quoted);
    // A # inside a word is kept, as in a chord name; only a # that starts a word opens a comment.
    EXPECT_EQ(lines[0][3], "F#m7");
    EXPECT_EQ(lines[1].number, 4);
    EXPECT_EQ(lines[1][0], "x");
}

// Cross-checks between a stage's timeline, dialogue and camera name the file at fault.
TEST(ContentSourceErrors, StageCrossChecksNameTheFileAtFault) {
    // The two sources get different names so that each SourceError shows which file CheckStage
    // blames.
    auto timeline = [](const std::string& t) { return ParseTimeline(ParseSource("stage.txt", t), TimelineKind::Stage); };
    auto camera = [](const std::string& t) { return ParseCamera(ParseSource("camera.txt", t)); };
    const std::string stage = "10 boss Vessane\n400 control camera-release\n401 flow clear\n402 flow end\n";
    // Vessane talks three times: a dialogue with two talks does not fit.
    try {
        // Given a talk count of 2 against Vessane's three, the fault is put on the dialogue source
        // rather than on the timeline.
        CheckStage("stage.txt", timeline(stage), 2, "story.txt", "camera.txt", camera("stop\nhold 1\n"));
        ADD_FAILURE();
    } catch (const SourceError& e) {
        EXPECT_EQ(e.file(), "story.txt");
        EXPECT_NE(std::string(e.what()).find("starts 3"), std::string::npos) << e.what();
    }
    // The camera reaches its hold at frame 501, after the release at 400.
    try {
        CheckStage("stage.txt", timeline(stage), 3, "story.txt", "camera.txt", camera("stop\nwait 500\nhold 1\n"));
        ADD_FAILURE();
    } catch (const SourceError& e) {
        // A hold that comes too late is blamed on the timeline's release line, not on the camera
        // script.
        EXPECT_EQ(e.file(), "stage.txt");
        EXPECT_EQ(e.line(), 2);
        EXPECT_NE(std::string(e.what()).find("frame 501"), std::string::npos) << e.what();
    }
    // A release with no hold, and a script that fits.
    EXPECT_THROW(CheckStage("stage.txt", timeline(stage), 3, "story.txt", "camera.txt", camera("stop\nwait 5\n")),
                 SourceError);
    // By the count that puts wait 500 at frame 501, wait 398 brings the hold to frame 399, before
    // the release at 400. A speed change after the hold is accepted.
    EXPECT_NO_THROW(CheckStage("stage.txt", timeline(stage), 3, "story.txt", "camera.txt",
                               camera("stop\nwait 398\nhold 1\nspeed 3 to 60\n")));
}

}  // namespace
