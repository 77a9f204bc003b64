#pragma once

#include <memory>

class NetworkSessions;

// The outside networks' port of every feature, on the networks' managers and the account
// signed in at each call. One instance serves all features.
namespace NetworkSessionsAdapter {
std::shared_ptr<NetworkSessions> shared();
}
