/*
 * Checks that the version text from the core equals the build's AGENDO_VERSION.
 */
#include "agendo_core_wrappers.h"
#include <gtest/gtest.h>
TEST(Smoke, Version) { EXPECT_EQ(agendo::ui::coreVersion(), QString(AGENDO_VERSION)); }
