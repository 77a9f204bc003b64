#pragma once

#include <set>
#include <string>

class LRVUserAccount;

// Told by the account after a transaction that changed something. Every method is
// optional: the defaults do nothing. The account calls, on each observer in turn,
// level, member identity, Facebook identity, Twitter identity, images, then the update
// with the changed keys, each only when it applies.
class LRVUserAccountObserver {
  public:
    virtual ~LRVUserAccountObserver() = default;

    virtual void userAccountDidChangeLevel(LRVUserAccount& account) {}
    virtual void userAccountDidChangeImages(LRVUserAccount& account) {}
    virtual void userAccountDidChangeSNSIdentity(LRVUserAccount& account) {}
    virtual void userAccountDidChangeFacebookIdentity(LRVUserAccount& account) {}
    virtual void userAccountDidChangeTwitterIdentity(LRVUserAccount& account) {}
    virtual void userAccountDidUpdate(LRVUserAccount& account,
                                      const std::set<std::string>& changedKeys) {}
};
