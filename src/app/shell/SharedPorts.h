#pragma once

#include <memory>

class ConfigurationPort;
class MemberRelations;
class SignedInMember;
class UsageLogPort;
class WindowOverlay;

// The ports every feature shares, each on the shared object of the moment of each call (tests
// replace those between cases). One instance of each serves all features.
namespace SharedPorts {
std::shared_ptr<SignedInMember> member();
std::shared_ptr<WindowOverlay> overlay();
std::shared_ptr<UsageLogPort> usageLog();
std::shared_ptr<ConfigurationPort> configuration();
std::shared_ptr<MemberRelations> relations();
}  // namespace SharedPorts
