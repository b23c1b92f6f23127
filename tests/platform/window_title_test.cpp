// The window's title names the project a job works on.
#include <gtest/gtest.h>

#include "platform/window/window.h"

namespace vexor::platform {
namespace {

TEST(WindowTitleTest, NamesTheProjectFileWithoutFolderAndExtension) {
  struct Case {
    const char* project_path;
    const char* title;
  } cases[] = {
      {"projects/racing/racing.prj", "racing - Vexor 5.1"},
      {"/home/ann/games/lan_duel.prj", "lan_duel - Vexor 5.1"},
      {"C:\\games\\My Game.PRJ", "My Game - Vexor 5.1"},  // as a front-end on the other system writes it
      {"p.prj", "p - Vexor 5.1"},
      {"projects/v1.2/level.two.prj", "level.two - Vexor 5.1"},
      {"projects/noextension", "noextension - Vexor 5.1"},
      {"projects/.prj", ".prj - Vexor 5.1"},
      {"", "Vexor 5.1"},  // stand-alone play names no project
      {"projects/", "Vexor 5.1"},
  };
  for (const Case& c : cases) EXPECT_EQ(window_title(c.project_path), c.title) << c.project_path;
}

}  // namespace
}  // namespace vexor::platform
