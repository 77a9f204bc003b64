#pragma once

class LRVLogCelebrity;

// Told when a seller record's fan level rises.
class LRVLogCelebrityDelegate {
  public:
    virtual ~LRVLogCelebrityDelegate() = default;
    virtual void didChangeFanType(LRVLogCelebrity& celebrity) {}
};
