// Tests of the numeric foundation run on the generated data kit's tables.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "fixed/lookup_tables.h"

namespace vexor::testing_support {

inline std::string kit_data_folder() { return std::string(VEXOR_KIT_DIR) + "/data/"; }

// Loads the kit's tables into the arena before each test, so a test that
// replaces them cannot leak into the next one.
class KitTablesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(load_lookup_tables(kit_data_folder())); }
};

}  // namespace vexor::testing_support
