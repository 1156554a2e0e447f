/*
 * Exercises the headless kit that stands in for the real platform. It records each draw with the
 * blend, tint and clip state current at the call, keeps handles in separate families, reads image
 * and sound sizes from file headers, measures text, runs a virtual millisecond clock that sound
 * playback follows, merges keyboard and pad input, and writes the stamped log. KitTest gives each
 * test a fresh kit and temp folder, so the clock, the call list and the log start over per test.
 */
#include "harness.h"

#include <fstream>

namespace {

using testing_support::StateHash;

class HeadlessKitTest : public KitTest {};

TEST_F(HeadlessKitTest, RecordsDrawsWithTheStateTheyWereDrawnUnder) {
    int target = hk->CreateRenderTargetImage(440, 560, 0);
    ASSERT_GT(target, 0);
    int img = hk->CreateRenderTargetImage(40, 40, 1);
    ASSERT_EQ(hk->SelectRenderTarget(target), 0);
    hk->SetClipRect(0, 0, 440, 560);
    hk->SetBlendMode(kBlendAdd, 96);
    // The blue value 300 exceeds 255; the expected tint 0x0A14FF shows it clamped to 255 and the
    // colour packed as RGB with red in the highest byte.
    hk->SetTintColor(10, 20, 300);
    EXPECT_EQ(hk->DrawImageRotated(100, 120, 1.5, 0.25, img, 1, 0), 0);
    hk->ResetBlendAndTint();
    EXPECT_EQ(hk->DrawRectangle(1, 2, 3, 4, 0xFF000000, 1), 0);

    // Only the two draws are recorded: creating and selecting targets and setting state add no
    // calls.
    ASSERT_EQ(hk->calls.size(), 2u);
    const DrawCall& c = hk->calls[0];
    EXPECT_EQ(c.op, "DrawImageRotated");
    EXPECT_EQ(c.target, target);
    EXPECT_EQ(c.img, img);
    EXPECT_EQ(c.x, 100);
    EXPECT_EQ(c.y, 120);
    EXPECT_EQ(c.scale, 1.5);
    EXPECT_EQ(c.angle, 0.25);
    EXPECT_EQ(c.blend, kBlendAdd);
    EXPECT_EQ(c.strength, 96);
    EXPECT_EQ(c.tint, 0x0A14FFu);
    EXPECT_EQ(c.clip[2], 440);
    EXPECT_EQ(hk->calls[1].blend, 0);
    EXPECT_EQ(hk->calls[1].tint, 0xFFFFFFu);
}

TEST_F(HeadlessKitTest, InvalidHandlesFailAndHandleFamiliesDoNotMix) {
    int font = hk->CreateFontObject("x", 24, -1, 2, -1, -1, 0, -1);
    ASSERT_GT(font, 0);
    // Font and image handles are separate families, so the font's handle passed as an image fails
    // with -1 and records nothing.
    EXPECT_EQ(hk->DrawImage(0, 0, font, 0), -1);   // a font is not an image
    EXPECT_EQ(hk->DrawImage(0, 0, 0, 0), -1);
    EXPECT_EQ(hk->SelectRenderTarget(12345), -1);
    int t = hk->CreateRenderTargetImage(8, 8, 0);
    hk->SelectRenderTarget(t);
    // A render target cannot be drawn while it is itself the selected target.
    EXPECT_EQ(hk->DrawImage(0, 0, t, 0), -1);      // into itself
    EXPECT_TRUE(hk->calls.empty());
}

TEST_F(HeadlessKitTest, ImageSizesComeFromTheFileHeader) {
    // Minimal PNG and BMP headers are enough for the size.
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\x0dIHDR", 8) +
                      std::string("\0\0\x01\x40\0\0\0\xf0", 8);
    dir->Write("img\\a.png", png);
    std::string bmp(54, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    // Offset 18 holds the width, 40; the height bytes that follow sign-extend to the negative
    // height, and the kit reports its magnitude.
    bmp[18] = 40;
    bmp[22] = static_cast<char>(0xE0);   // height -32: top-down
    bmp[23] = bmp[24] = bmp[25] = static_cast<char>(0xFF);
    dir->Write("img/b.bmp", bmp);
    int a = hk->LoadImageFile("img\\a.png", 0), b = hk->LoadImageFile("img\\b.bmp", 0);
    int w = 0, h = 0;
    hk->QueryImageSize(a, &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    hk->QueryImageSize(b, &w, &h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 32);
    // A missing file still gives a handle, one pixel wide; only a path set with FailPath makes the
    // load itself return -1.
    int missing = hk->LoadImageFile("img\\none.png", 0);
    hk->QueryImageSize(missing, &w, &h);
    EXPECT_EQ(w, 1);
    hk->FailPath("img\\a.png");
    EXPECT_EQ(hk->LoadImageFile("img\\a.png", 0), -1);

    int sheet[4];
    // Four cells, 2 across and 2 down, each 20 by 16: cell 3 is the bottom right, so its source
    // origin is (20, 16).
    ASSERT_EQ(hk->LoadImageSheet("img\\b.bmp", 4, 2, 2, 20, 16, sheet), 0);
    EXPECT_EQ(hk->FindImage(sheet[3])->sx, 20);
    EXPECT_EQ(hk->FindImage(sheet[3])->sy, 16);
}

TEST_F(HeadlessKitTest, TextWidthIsDeterministic) {
    int f = hk->CreateFontObject("x", 24, -1, 2, -1, -1, 0, -1);
    // "AB" + one double-byte character + a split lead byte.
    const char text[] = "AB\x82\xa0\x82";
    // At size 24 each single-byte character counts 12 and the double-byte pair 24; four bytes end
    // just after the pair.
    EXPECT_EQ(hk->MeasureTextWidth(text, 4, f), 12 + 12 + 24);
    EXPECT_EQ(hk->MeasureTextWidth(text, 5, f), 12 + 12 + 24);   // split character counts nothing
    // Three bytes stop after the pair's lead byte, leaving only the two letters.
    EXPECT_EQ(hk->MeasureTextWidth(text, 3, f), 12 + 12);
}

TEST_F(HeadlessKitTest, VirtualClockAndSoundPlayState) {
    // The final reading 7000 is this 1000 plus the waits 999, 1 and 5000.
    hk->SetClock(1000);
    std::string wav = "RIFF" + std::string(4, '\0') + "WAVEfmt " + std::string("\x10\0\0\0", 4) +
                      std::string("\x01\0\x01\0\x44\xac\0\0\x88\x58\x01\0\x02\0\x10\0", 16) + "data" +
                      std::string("\x88\x58\x01\0", 4);   // one second of 16-bit mono
    dir->Write("se\\a.wav", wav);
    int s = hk->LoadSoundFile("se\\a.wav", 3, -1);
    ASSERT_GT(s, 0);
    EXPECT_EQ(hk->FindSound(s)->lengthMs, 1000);
    hk->PlaySoundHandle(s, kPlayBack, 1);
    EXPECT_EQ(hk->IsSoundPlaying(s), 1);
    hk->WaitMilliseconds(999);
    EXPECT_EQ(hk->IsSoundPlaying(s), 1);
    hk->WaitMilliseconds(1);
    // Playback ends exactly when the sound's length has passed on the virtual clock: playing at
    // 999 ms, stopped at 1000.
    EXPECT_EQ(hk->IsSoundPlaying(s), 0);
    hk->SetSoundLoopStart(100, s);
    hk->PlaySoundHandle(s, kPlayBack, 1);
    hk->WaitMilliseconds(5000);
    EXPECT_EQ(hk->IsSoundPlaying(s), 1);   // a loop start makes it repeat
    hk->StopSoundHandle(s);
    EXPECT_EQ(hk->IsSoundPlaying(s), 0);
    EXPECT_EQ(hk->GetMillisecondClock(), 7000);
}

TEST_F(HeadlessKitTest, PadAndKeyboardMergeThroughTheKeyTable) {
    hk->keysDown = {Key::Z, Key::Down};
    // With the keyboard flag, Z and Down map through the key table to pad bits whose union is
    // 0x11.
    EXPECT_EQ(hk->ReadPadButtons(kPadKeyPad1), 0x11u);
    EXPECT_EQ(hk->ReadPadButtons(1), 0u);   // without the keyboard flag
    // Binds LShift to bit 0x4000 on pad 1; the -1 slots bind no further keys.
    hk->MapKeysToPadBit(1, 0x4000, Key::LShift, -1, -1, -1);
    hk->keysDown = {Key::LShift};
    EXPECT_EQ(hk->ReadPadButtons(kPadKeyPad1), 0x4000u);
    hk->MapKeysToPadBit(17, 0x1, Key::Q, -1, -1, -1);   // no pad 17: nothing changes
    hk->keysDown = {Key::Q};
    // Q still reads as its table bit 0x400, since the binding to pad 17 was ignored.
    EXPECT_EQ(hk->ReadPadButtons(kPadKeyPad1), 0x400u);
    hk->padPresent = true;
    hk->stickX = -600;
    hk->padButtons = 0x20;
    hk->keysDown.clear();
    // A present pad adds its own buttons, 0x20, and the stick at -600 adds bit 0x02, giving 0x22.
    EXPECT_EQ(hk->ReadPadButtons(kPadKeyPad1), 0x22u);
    int x, y;
    hk->ReadPadStick(&x, &y, 1);
    EXPECT_EQ(x, -600);
    EXPECT_EQ(y, 0);
}

TEST_F(HeadlessKitTest, PumpReportsACloseAndKeepsReportingIt) {
    // After two pumps the budget is spent and the kit reports a close.
    hk->pumpBudget = 2;
    EXPECT_EQ(hk->PumpWindowMessages(), 0);
    EXPECT_EQ(hk->PumpWindowMessages(), 0);
    EXPECT_EQ(hk->PumpWindowMessages(), -1);
    EXPECT_EQ(hk->PumpWindowMessages(), -1);
}

// A scene that counts frames and draws one rectangle a frame.
class CountingScene : public Scene_Base {
public:
    int updates = 0;
    // Draw is const, so the counter must be mutable to count its calls.
    mutable int draws = 0;
    int32_t Update() override { return ++updates == 5 ? SceneId::Title : SceneId::Stay; }
    void Draw() const override {
        ++draws;
        kit().DrawRectangle(0, 0, updates, updates, 0xFFFFFFFF, 1);
    }
};

TEST_F(HeadlessKitTest, HarnessRunsSceneFramesOnTheVirtualClock) {
    CountingScene scene;
    scene.Enter(false);
    EXPECT_EQ(RunSceneFrames(scene, 3), 0);
    EXPECT_EQ(scene.frameCount, 3);
    // Three frames at 17 ms each give 51.
    EXPECT_EQ(hk->GetMillisecondClock(), 51);
    // The fifth update returns Title, so this run stops after 2 of its 10 frames, and since those
    // frames are not drawn, draws stays 3.
    EXPECT_EQ(RunSceneFrames(scene, 10, false), SceneId::Title);
    EXPECT_EQ(scene.updates, 5);
    EXPECT_EQ(scene.draws, 3);
    // Each drawn frame: the frame's black rectangle, then the scene's own.
    EXPECT_EQ(hk->CountCalls("DrawRectangle"), 6);
    // Only drawn frames present.
    EXPECT_EQ(hk->presentCount, 3);

    StateHash a, b;
    a.Add(scene.updates).Add(1.5f);
    b.Add(scene.updates).Add(1.5f);
    EXPECT_EQ(a.value(), b.value());
    // One more fed value changes the hash.
    b.Add(0);
    EXPECT_NE(a.value(), b.value());
}

TEST_F(HeadlessKitTest, LogLinesCarryTimestampsAndCrLf) {
    // AppendLogLine fails with -1 until InitSystem has started the kit.
    EXPECT_EQ(AppendLogLine("early\n"), -1);   // no log before the kit starts
    hk->SetClock(500);
    ASSERT_EQ(hk->InitSystem(), 0);
    // Stamps count from InitSystem: 1734 - 500 gives the 1234 expected.
    hk->SetClock(1734);
    AppendLogLine("first\n");
    // Text without a line end leaves the line open; the next call continues it without a new
    // stamp, and every line end it holds becomes CR LF.
    AppendLogLine("no end ");
    AppendLogLine("continues\nsecond part\n");
    // A CR LF already present is kept, not doubled.
    AppendLogLine("already\r\n");
    auto bytes = dir->Read("Log.txt");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "1234:first\r\n1234:no end continues\r\nsecond part\r\n1234:already\r\n");
}

TEST_F(HeadlessKitTest, LogIndentsLongTextsAndRestartsEmpty) {
    ASSERT_EQ(hk->InitSystem(), 0);
    // A second start replaces the first log.
    AppendLogLine("from the first start\n");
    hk->SetClock(100);
    // CreateLogFile empties the log and restarts its time base, so at clock 107 the stamp is 7.
    ASSERT_EQ(CreateLogFile(), 0);
    hk->SetClock(107);
    // Indent level 2 puts two tabs after the stamp.
    LogIndent(2);
    AppendLogLine("nested\n");
    LogIndent(-5);   // never below zero
    // 300 bytes with a line feed every 10: each doubles its line end, none gets a stamp.
    std::string longText;
    for (int i = 0; i < 30; ++i) longText += "123456789\n";
    AppendLogLine(longText.c_str());
    AppendLogLine("\xe3\x83\x86\n");   // bytes pass through unchanged
    std::string expectLong;
    for (int i = 0; i < 30; ++i) expectLong += "123456789\r\n";

    testing::internal::CaptureStderr();
    AppendLogLine("echoed\n");
    // Each line is also written to stderr with its stamp but a plain LF.
    std::string echoed = testing::internal::GetCapturedStderr();

    auto bytes = dir->Read("Log.txt");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "7:\t\tnested\r\n7:" + expectLong + "7:\xe3\x83\x86\r\n7:echoed\r\n");
    EXPECT_EQ(echoed, "7:echoed\n");
}

}  // namespace
