#pragma once

#include <memory>
#include <string>

#include "app/timeline/LRVPagedPostManager.h"
#include "platform/foundation/JsonFwd.h"

// The posts of one hashtag, 30 to a page. Each further page (not the first) records the
// hashtag as viewed. Answers apply whoever is signed in when they arrive.
class LRVHashTagManager : public LRVPagedPostManager {
  public:
    // Titled with the hashtag itself.
    static std::shared_ptr<LRVHashTagManager> initWithHashTag(const std::string& hashtag);
    // A source without a hashtag.
    static std::shared_ptr<LRVHashTagManager> init();

    const std::string& hashtag() const { return hashtag_; }

  protected:
    explicit LRVHashTagManager(std::string hashtag);
    void requestPage(const Json& lastIdentifier, PageHandler onPage, Failure onFailure) override;
    void willRequestFurtherPage() override;

  private:
    std::string hashtag_;
};
