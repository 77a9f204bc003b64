#include <sys/utsname.h>

#include <gtest/gtest.h>

#include "platform/foundation/Config.h"
#include "platform/foundation/Machine.h"
#include "support/TestFixture.h"

namespace {

class MachineTest : public testsupport::Fixture {};

TEST_F(MachineTest, KernelMachineNameUnlessTheSettingNamesAModel) {
    struct utsname names {};
    ASSERT_EQ(::uname(&names), 0);
    EXPECT_EQ(foundation::machineIdentifier(), names.machine);
    EXPECT_FALSE(foundation::machineIdentifier().empty());

    foundation::Config::shared().set("device.machine", "iPhone7,2");
    EXPECT_EQ(foundation::machineIdentifier(), "iPhone7,2");
    // An empty setting names nothing.
    foundation::Config::shared().set("device.machine", "");
    EXPECT_EQ(foundation::machineIdentifier(), names.machine);
}

}  // namespace
