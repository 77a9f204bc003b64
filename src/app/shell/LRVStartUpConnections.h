#pragma once

#include <memory>

// What the shell joins at start-up between the lower layers and the features above them:
// the notifications of the account, the settings and the incentives, and the member's follow
// relations, to the lists, files and screens that act on them, the usage log's view of the member
// and its way to the service, and the service client that speaks HTTP. The notifications are
// observed as long as this object lives; the usage log's sources and the service client stay
// installed after it.
class LRVStartUpConnections {
  public:
    LRVStartUpConnections();
    ~LRVStartUpConnections();
    LRVStartUpConnections(const LRVStartUpConnections&) = delete;
    LRVStartUpConnections& operator=(const LRVStartUpConnections&) = delete;

    // Gives the usage log the member, the networks' sessions and the service client.
    static void installUsageLogSources();

  private:
    struct Observations;
    std::unique_ptr<Observations> observations_;
};
