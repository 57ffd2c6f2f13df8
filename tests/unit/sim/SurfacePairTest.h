// The fixture of the present and scan-out tests: a rig with two surfaces on its display and mode 0 set.
#pragma once

#include "unit/sim/DisplayRig.h"

#include <gtest/gtest.h>

namespace simtest {

class SurfacePairTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(rig.ready());
        a = rig.CreateSurface(0);
        b = rig.CreateSurface(0);
        ASSERT_NE(a, 0u);
        ASSERT_NE(b, 0u);
        ASSERT_TRUE(rig.SetMode(0));
    }

    DisplayRig rig{RigConfig(RigModes())};
    ZvSurfaceHandle a = 0, b = 0;
};

}  // namespace simtest
