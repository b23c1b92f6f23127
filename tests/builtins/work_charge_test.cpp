// Built-ins whose work grows with an argument pay for it from the brain's
// step budget: a call of a normal size does its work and the run goes on; a
// call the budget cannot pay for leaves its work undone and stops the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "brain/run_guard.h"
#include "builtins/data_rig.h"

namespace vexor::test {
namespace {

std::string lit(const std::string& text) { return "\"" + text + "\""; }

// `count` calls of `call` in a loop; x counts them.
std::vector<std::string> calls(const std::string& call, int count) {
  return {"again:", call, "x=x+1", "if x<" + std::to_string(count), "goto again", "endif"};
}

TEST(WorkChargeTest, ANormalCallIsPaidAndAnOversizedOneStopsTheRun) {
  LowerCaseFolder dir;
  const std::string out = lit(dir.file("out.bin"));
  const std::string kept = lit(dir.file("kept.bin"));
  dir.write("kept.bin", "1234");
  // 1 << 26 integers: 256 MB, blocks the system hands over as untouched
  // zero pages; copying or walking them costs 16 million units.
  const std::string big = std::to_string(1 << 26), big_less = std::to_string((1 << 26) - 1);
  const std::string half = std::to_string(1 << 25);
  struct Case {
    const char* what;
    std::vector<std::string> body;
    int32_t done;           // x once the work is done
    bool stops;
    const char* file = "";  // instead of x: written only when the work is done
  } cases[] = {
      {"a_copy of 1000 integers",
       {"h=a_create(1000)", "g=a_create(1000)", "a_set(h,999,7)", "a_copy(h,g,0,0,1000)", "x=a(g,999)"}, 7, false},
      {"a_copy of 256 MB",
       {"h=a_create(" + big + ")", "g=a_create(" + big + ")", "a_set(h," + big_less + ",7)",
        "a_copy(h,g,0,0," + big + ")", "x=a(g," + big_less + ")"},
       7, true},
      {"a_interpolate of a record of 1000",
       {"h=a_create(2000)", "a_set(h,1999,9)", "x=a_interpolate(h,0,100,1000,1)"}, 9, false},
      {"a_interpolate of a record of 128 MB",
       {"h=a_create(" + big + ")", "a_set(h," + big_less + ",9)", "x=a_interpolate(h,0,100," + half + ",1)"}, 9,
       true},
      {"str_num filling 100 characters", {"s=str_create(100)", "str_num(s,1,100)", "x=str_len(s)"}, 100, false},
      {"str_num filling 256 MB",
       {"s=str_create(" + std::to_string(1 << 28) + ")", "str_num(s,1," + std::to_string(1 << 28) + ")",
        "x=a_byte(s,100)"},
       '0', true},
      // 60 million characters are paid twice (filled, stored) and once more
      // to be read: 11.25 million units.
      {"reading a text past the budget",
       {"s=str_create(60000000)", "str_num(s,1,60000000)", "x=str_len(s)"}, 60000000, true},
      {"a_save of 4 KB", {"h=a_create(1000)", "a_save(h," + out + ")"}, 0, false, "out.bin"},
      {"a_save of 256 MB", {"h=a_create(" + big + ")", "a_save(h," + out + ")"}, 0, true, "out.bin"},
      {"str_create of 1 GB, zeroed", {"s=str_create(1073741823)", "x=a_size(s)"}, 1073741824, false},
      {"opening 100 files", calls("k=file_exists(" + kept + ")", 100), 100, false},
      {"opening 2000 files", calls("k=file_exists(" + kept + ")", 2000), 2000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir.file("out.bin"));
    ElementRecord& e = run_data_brain({"x", "h", "g", "s", "k"}, c.body);
    EXPECT_EQ(brain_stop_reason(), c.stops ? BrainStop::kTooMuchWork : BrainStop::kNone);
    if (*c.file) {
      EXPECT_EQ(std::filesystem::exists(dir.file(c.file)), !c.stops);
    } else if (c.stops) {
      EXPECT_NE(local(e, 0), c.done) << "the work was left undone";
    } else {
      EXPECT_EQ(local(e, 0), c.done);
    }
  }
  handle_table_clear();
}

}  // namespace
}  // namespace vexor::test
