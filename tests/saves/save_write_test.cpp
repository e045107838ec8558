// Writing a slot: a write that fails leaves the slot's old files and shows the save's box; a
// writer killed at any moment leaves the old slot or the new one, never a broken one.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <random>
#include <thread>

#include "app/slot_requests.h"
#include "scene/wait_state.h"
#include "script/script_state.h"
#include "slot_test.h"

extern char** environ;

namespace {

using namespace slot_test;

constexpr const char* kSaveFailed = "確認\tセーブに失敗しました。\tok";

class SaveWrite : public SlotTest {
 protected:
  fs::path save() const { return dir / "save"; }
};

// A file's place taken by a folder with something in it: nothing can be renamed over it.
void Block(const fs::path& p) {
  fs::remove_all(p);
  fs::create_directories(p / "x");
}

TEST_F(SaveWrite, AFailedWriteLeavesTheOldFilesAndShowsTheBox) {
  PlayToTheSubText();
  struct Case {
    const char* what;
    bool old_slot, old_thumb;
    const char* blocked;  // the file that cannot be written
  } cases[] = {
      {"the thumbnail cannot be written", true, false, "file02c.dat"},
      {"the slot file cannot be written over an old thumbnail", false, true, "file02.dat"},
      {"the slot file cannot be written, no thumbnail before", false, false, "file02.dat"},
  };
  for (const Case& c : cases) {
    fs::remove_all(save() / "file02.dat");
    fs::remove_all(save() / "file02c.dat");
    if (c.old_slot) WriteFile(save() / "file02.dat", std::string("old slot"));
    if (c.old_thumb) WriteFile(save() / "file02c.dat", std::string("old thumbnail"));
    Block(save() / c.blocked);
    plat::invalidate_path_cache();
    const auto global = fs::last_write_time(save() / "global.dat");
    const size_t from = engine->LogSize();
    std::vector<uint8_t> pixels(size_t(kThumbWidth) * kThumbHeight * 4, 0x55);
    EXPECT_EQ(SaveGame(1, pixels.data(), kThumbWidth, kThumbHeight), 0) << c.what;
    EXPECT_EQ(engine->Log("box", from), std::vector<std::string>{kSaveFailed}) << c.what;
    if (c.old_slot) {
      EXPECT_EQ(ReadFile(save() / "file02.dat"), "old slot") << c.what;
    }
    if (c.old_thumb) {
      EXPECT_EQ(ReadFile(save() / "file02c.dat"), "old thumbnail") << c.what;
    } else if (std::string(c.blocked) != "file02c.dat") {
      EXPECT_FALSE(fs::exists(save() / "file02c.dat")) << c.what << ": the new thumbnail was left without its slot";
    }
    EXPECT_EQ(fs::last_write_time(save() / "global.dat"), global) << c.what;
    fs::remove_all(save() / c.blocked);
  }
}

TEST_F(SaveWrite, AScriptPositionThatCannotBeStoredIsNotSaved) {
  PlayToTheSubText();
  const std::string label = g_szLabel;
  g_szLabel = std::string(40, 'L');
  const size_t from = engine->LogSize();
  EXPECT_EQ(SaveGame(3, nullptr, 0, 0), 0);
  g_szLabel = label;
  EXPECT_EQ(engine->Log("box", from), std::vector<std::string>{kSaveFailed});
  EXPECT_TRUE(engine->Log("file", from).empty());
}

// The game of the writer: a loop that quick-saves with a new count every frame.
const char* kSavingLoop =
    "::START\n"
    "\n"
    "mode(1)\n"
    "var %n\n"
    "^wh(1==1)\n"
    "%n+=1\n"
    "float(7)\n"
    "wait(1)\n"
    "^endw\n"
    "::END\n";

pid_t Spawn(const std::vector<std::string>& args, const fs::path& runtime_dir) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env_text{"XDG_RUNTIME_DIR=" + runtime_dir.string(), "ASAN_OPTIONS=detect_leaks=0"};
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("XDG_RUNTIME_DIR=", 0) != 0 && std::string(*e).rfind("ASAN_OPTIONS=", 0) != 0)
      env_text.push_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

bool Known(const std::string& name) {
  for (const char* k : {"file101.dat", "file101c.dat", "global.dat", "readal.dat", "system.dat"})
    if (name == k) return true;
  return false;
}
// A file of the save folder that is none of the saved ones: a write under way.
bool Stray(const fs::path& save) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(save, ec))
    if (!Known(e.path().filename().string())) return true;
  return false;
}

// The count of a whole slot, or -1 when the slot does not read.
int32_t CountIn(const std::string& slot) {
  SavedGame g;
  if (!ParseSlotData(reinterpret_cast<const uint8_t*>(slot.data()), slot.size(), g, nullptr)) return -1;
  for (const SavedVar& v : g.vars)
    if (v.name == "n" && v.type == '%') return int32_t(v.word);
  return -1;
}

TEST_F(SaveWrite, AWriterKilledAtAnyMomentLeavesAWholeSlot) {
  WriteFile(dir / "txt" / "START.TXT", Script(kSavingLoop));
  const fs::path runtime = dir / "run";
  fs::create_directories(runtime);
  const fs::path log = dir / "log.txt", slot = save() / "file101.dat", thumb = save() / "file101c.dat";
  constexpr int kRounds = 24;
  std::mt19937 random(21);
  int mid_write = 0;
  for (int round = 0; round < kRounds; ++round) {
    const pid_t pid = Spawn({std::string(QOR_BIN_DIR) + "/qor-headless", "--ms", "600000", "--log", log.string(),
                             dir.string()},
                            runtime);
    ASSERT_GT(pid, 0);
    // Once the first save of this run is written, the kill comes at a random moment of the saves
    // that follow.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const std::string marker = "save/file101.dat";
    while (ReadFile(log).find(marker) == std::string::npos && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (round % 2 == 0) {
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
    } else {
      // Every other kill waits for a write to be under way and comes a moment into it.
      while (!Stray(save()) && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 1000));
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the writer ended before it was killed";
    const std::string bytes = ReadFile(slot);
    const int32_t n = CountIn(bytes);
    ASSERT_GE(n, 1) << "round " << round << ": the slot left by the kill does not read (" << bytes.size()
                    << " bytes)";
    EXPECT_EQ(fs::file_size(thumb), size_t(kThumbWidth) * kThumbHeight * 4) << "round " << round;
    // A file of its own beside the saved ones: the kill came in the middle of a write.
    if (Stray(save())) {
      ++mid_write;
      for (const auto& e : fs::directory_iterator(save()))
        if (!Known(e.path().filename().string())) fs::remove(e.path());
    }
  }
  // The kills are meant to land inside the writes, not only between them.
  EXPECT_GE(mid_write, kRounds / 4);
}

}  // namespace
