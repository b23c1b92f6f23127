// Files a project names that are not what they claim, and jobs that would
// put or lose data where they should not, through the engine binary.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "e2e/project_fixture.h"

namespace vexor {
namespace {

bool has_box_containing(const std::vector<std::string>& boxes, const std::string& part) {
  return std::any_of(boxes.begin(), boxes.end(),
                     [&](const std::string& b) { return b.find(part) != std::string::npos; });
}

// While it lives, pipes that the engine would wait on for good are opened
// for writing after `patience`, so that a test fails instead of hanging.
class PipeWatch {
 public:
  PipeWatch(std::vector<std::string> pipes, std::chrono::seconds patience)
      : pipes_(std::move(pipes)), thread_([this, patience] { watch(patience); }) {}
  ~PipeWatch() {
    done_ = true;
    thread_.join();
  }
  bool had_to_release() const { return released_; }

 private:
  void watch(std::chrono::seconds patience) {
    const auto start = std::chrono::steady_clock::now();
    while (!done_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (std::chrono::steady_clock::now() - start < patience) continue;
      for (const std::string& p : pipes_) {
        int fd = ::open(p.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
          released_ = true;
          ::close(fd);
        }
      }
    }
  }
  std::vector<std::string> pipes_;
  std::atomic<bool> done_{false};
  std::atomic<bool> released_{false};
  std::thread thread_;
};

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(test::run_vexor(dir.path(), {"init", "."}), 0); }
  test::TempFolder dir;
};

// Pipes named as an aspect, a brain, an array file and a globals file: each
// is refused with a box and read as a missing file, and the run goes on.
TEST_F(FilesTest, APipeNamedAsAFileIsRefusedAndTheRunGoesOn) {
  const std::vector<std::string> pipes = {dir.file("pipe.i3d"), dir.file("pipe.brn"), dir.file("pipe.bin"),
                                          dir.file("pipe.txt")};
  for (const std::string& p : pipes) ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0);
  test::write_project(dir, "p",
                      {{"Reader", "var a\r\nvar b\r\na=a_load(\"" + pipes[2] + "\")\r\nb=globals_load(\"" + pipes[3] +
                                      "\",0,3)\r\n"},
                       {"Track", ""},
                       {"Brain", ""}});
  // The second element a track on a pipe, the third a brain file that is one.
  std::string text = dir.read("p.prj");
  size_t track = text.find("Track|./cameras/default_.03d");
  text.replace(text.find("./cameras/default_.03d", track), 22, "./pipe.i3d");
  text.replace(text.find("|0/0/639/479", track) - 1, 1, "9");  // field 36: type 9, a track
  size_t brain = text.find("Brain|");
  text.replace(text.find("|-|", brain), 3, "|./pipe.brn|");
  dir.write("p.prj", text);

  int status;
  {
    PipeWatch watch(pipes, std::chrono::seconds(20));
    status = test::run_vexor(dir.path(), {"run", "p.prj", "--headless", "--steps", "3", "--dump-state", "dump.json"});
    EXPECT_FALSE(watch.had_to_release()) << "the engine waited on a pipe";
  }
  EXPECT_EQ(status, 0);
  const std::string dump = dir.read("dump.json");
  EXPECT_EQ(test::dump_int(dump, "logic_steps"), 3);
  const std::vector<std::string> boxes = test::dump_boxes(dump);
  for (const std::string& p : pipes) EXPECT_TRUE(has_box_containing(boxes, p + "' is not a regular file")) << p;
  EXPECT_EQ(dir.read("temp/wasok.dat"), "wasok\r\n");
}

// A job on a path that is not a project, or on a project of more elements
// than the engine holds, saves nothing anywhere.
TEST_F(FilesTest, AnEditingJobOnAPathItCannotTakeWritesNothing) {
  ASSERT_EQ(test::run_vexor(dir.path(), {"init", "work"}), 0);
  const std::string work = dir.file("work/");
  std::vector<test::ElementSpec> many(300, test::ElementSpec{"E", ""});
  test::write_project(dir, "work/big", many);
  test::write_project(dir, "work/q", {{"Camera", ""}});
  std::rename(dir.file("work/q.prj").c_str(), dir.file("work/q.col").c_str());
  const std::string big = dir.read("work/big.prj"), col = dir.read("work/q.col");
  for (const char* project : {"q.col", "ab", "big.prj"}) {
    SCOPED_TRACE(project);
    auto before = test::list_files(dir.path());
    EXPECT_EQ(test::run_vexor(work, {"job", "--mode", "5", "--project", project, "--headless", "--dump-state",
                                     dir.file("dump.json")}),
              0);
    std::vector<std::string> boxes = test::dump_boxes(dir.read("dump.json"));
    EXPECT_EQ(boxes.size(), 1u);
    const bool too_many = std::string(project) == "big.prj";
    EXPECT_TRUE(has_box_containing(boxes, too_many ? "holds 300 elements" : "is not a project file"));
    // Only the job file, the dump and the engine settings written at every
    // start may be new.
    auto after = test::list_files(dir.path());
    for (auto* list : {&before, &after})
      for (const char* made : {"dump.json", "work/runmode.ini", "work/config.ini"})
        list->erase(std::remove(list->begin(), list->end(), made), list->end());
    EXPECT_EQ(after, before);
  }
  EXPECT_EQ(dir.read("work/big.prj"), big);
  EXPECT_EQ(dir.read("work/q.col"), col);
}

}  // namespace
}  // namespace vexor
