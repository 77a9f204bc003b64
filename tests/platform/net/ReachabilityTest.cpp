#include <gtest/gtest.h>

#include "platform/foundation/Config.h"
#include "platform/net/Reachability.h"
#include "support/TestFixture.h"

namespace nettest {
namespace {

const char* kIPv4Title =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST(ReachabilityTables, ADefaultRouteOnAnInterfaceThatIsUpIsReachable) {
    using net::Reachability;
    const std::string ipv4Default = std::string(kIPv4Title) +
                                    "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                                    "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
    const std::string ipv4Local =
        std::string(kIPv4Title) + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
    const std::string ipv6Default =
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
        "fd000000000000000000000000000001 00000400 00000002 00000000 00000003     wlan0\n";
    const std::string ipv6Unreachable =
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
        "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n";
    struct Case {
        const char* name;
        std::optional<std::string> ipv4;
        std::optional<std::string> ipv6;
        std::set<std::string> up;
        std::optional<unsigned> flags;
    };
    const unsigned reachable = net::kReachabilityFlagsReachable;
    const Case cases[] = {
        {"IPv4 default route", ipv4Default, std::nullopt, {"eth0"}, reachable},
        {"interface down", ipv4Default, std::nullopt, {}, 0u},
        {"only a local network", ipv4Local, ipv6Unreachable, {"eth0"}, 0u},
        {"IPv6 default route", ipv4Local, ipv6Default, {"eth0", "wlan0"}, reachable},
        {"IPv6 reject route on lo", std::nullopt, ipv6Unreachable, {"lo"}, 0u},
        {"no tables", std::nullopt, std::nullopt, {"eth0"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = [](const std::optional<std::string>& text) {
            return text ? std::optional<std::string_view>(*text) : std::nullopt;
        };
        EXPECT_EQ(Reachability::flagsFromRouteTables(view(c.ipv4), view(c.ipv6), c.up), c.flags);
    }
}

class ReachabilityTest : public testsupport::Fixture {};

TEST_F(ReachabilityTest, TheSettingReplacesTheMachinesAnswer) {
    auto reachability = net::Reachability::reachabilityForInternetConnection();
    foundation::Config::shared().set("network.reachabilityFlags", 0);
    unsigned flags = 99;
    EXPECT_TRUE(reachability->getFlags(&flags));
    EXPECT_EQ(flags, 0u);
    EXPECT_FALSE(reachability->isReachable());
    foundation::Config::shared().set(
        "network.reachabilityFlags",
        net::kReachabilityFlagsReachable | net::kReachabilityFlagsConnectionRequired);
    EXPECT_TRUE(reachability->isReachable());
    EXPECT_TRUE(reachability->connectionRequired());
}

}  // namespace
}  // namespace nettest
