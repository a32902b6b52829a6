// Tests that make the file layer fail or stop need a test build: the shipped
// programs have no such switches and ignore the settings.
#pragma once

#include <gtest/gtest.h>

#ifdef SCALEPAD_FAULT_INJECTION
#define SKIP_WITHOUT_FAULT_INJECTION() (void)0
#else
#define SKIP_WITHOUT_FAULT_INJECTION() \
  GTEST_SKIP() << "needs a build with -DSCALEPAD_FAULT_INJECTION=ON"
#endif
