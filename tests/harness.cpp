/*
 * Supplies the per-test sandbox and fixture. TempWorkDir makes a unique folder under the system
 * temp path with mkdtemp, moves the process's working folder into it, and on destruction moves
 * back and deletes it; its file helpers turn game paths into host paths inside it through
 * MapGamePath. KitTest::SetUp creates the folder before the headless kit and installs the kit
 * globally, and TearDown undoes this in reverse, so the kit is gone before its folder is removed.
 */
#include "harness.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "framework/file_util.h"

namespace fs = std::filesystem;

namespace testing_support {

static std::string HostPath(const std::string& root, const std::string& gamePath) {
    std::string mapped;
    // The helpers have no error return, so a path MapGamePath refuses stops the whole test
    // process.
    if (!MapGamePath(gamePath.c_str(), mapped)) {
        std::fprintf(stderr, "not a game path: %s\n", gamePath.c_str());
        std::abort();
    }
    return root + "/" + mapped;
}

TempWorkDir::TempWorkDir() {
    previous_ = fs::current_path().string();
    std::string tmpl = (fs::temp_directory_path() / "velmora-test-XXXXXX").string();
    // mkdtemp rewrites the X's in place, so it needs a writable, NUL-terminated copy of the
    // template.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) std::abort();
    path_ = buf.data();
    fs::current_path(path_);
}

TempWorkDir::~TempWorkDir() {
    std::error_code ec;
    // The error_code overloads keep the destructor from throwing; the old folder is entered again
    // before this one is removed.
    fs::current_path(previous_, ec);
    fs::remove_all(path_, ec);
}

void TempWorkDir::Write(const std::string& gamePath, const std::string& bytes) const {
    std::string p = HostPath(path_, gamePath);
    fs::create_directories(fs::path(p).parent_path());
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void TempWorkDir::Write(const std::string& gamePath, const std::vector<uint8_t>& bytes) const {
    Write(gamePath, std::string(bytes.begin(), bytes.end()));
}

std::vector<uint8_t> TempWorkDir::Read(const std::string& gamePath) const {
    std::ifstream in(HostPath(path_, gamePath), std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool TempWorkDir::Exists(const std::string& gamePath) const {
    return fs::exists(HostPath(path_, gamePath));
}

}  // namespace testing_support

void KitTest::SetUp() {
    dir = std::make_unique<testing_support::TempWorkDir>();
    hk = std::make_unique<HeadlessKit>();
    SetKit(hk.get());
    ResetLogForTests();
    DiscardFileNotices();
    GetFileAccessTable() = PlainFileAccessTable();
}

void KitTest::TearDown() {
    ResetLogForTests();
    SetKit(nullptr);
    hk.reset();
    dir.reset();
}

int32_t KitTest::RunSceneFrames(Scene_Base& scene, int n, bool draw) {
    for (int i = 0; i < n; ++i) {
        int32_t r = scene.Frame(draw);
        // The clock also advances on the frame whose update returns a non-zero id.
        hk->WaitMilliseconds(17);
        if (r != 0) return r;
    }
    return 0;
}
