#pragma once

#include <memory>
#include <string>

class LRVShareMentionUsersDataSource;
class User;

// Told of a pick in the mention and hashtag suggestion list.
class LRVShareMentionUsersDataSourceDelegate {
  public:
    virtual ~LRVShareMentionUsersDataSourceDelegate() = default;
    virtual void mentionUserDataSource(LRVShareMentionUsersDataSource& dataSource,
                                       const std::shared_ptr<User>& didSelectUserInfo) = 0;
    virtual void didSelectHastag(const std::string& hashtag) = 0;
};
