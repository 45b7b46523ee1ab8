// The hook library across processes, with brisel as the reading program.
#include <gtest/gtest.h>

#include "SharedSection.h"

TEST(HookAcrossProcesses, SectionLayout) { EXPECT_EQ(sizeof(TovHookSection), 86228u); }
