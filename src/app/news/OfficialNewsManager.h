#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"

class OfficialNew;
namespace foundation {
template <class T>
class Shared;
}

// The official notices as the older news screen keeps them: one list per device language,
// archived in the caches folder, merged page by page by "sortKey" so that read marks stay.
class OfficialNewsManager {
  public:
    using List = std::vector<std::shared_ptr<OfficialNew>>;
    using CompleteHandler = std::function<void()>;
    using FailedHandler = std::function<void(const foundation::Error& error)>;

    static OfficialNewsManager& sharedManager();

    // The list in memory; an empty one is read again from the archive first.
    List& officialNews();
    // Archives the list.
    bool save();
    // "officialnews_<language>.dat" of the caches folder, for the first preferred language.
    std::filesystem::path filePath() const;

    // Asks for page `page` (from 0). A notice already held is replaced in place keeping its
    // read mark, another is added at the end. The list is not saved here.
    void loadOfficialNewsWithPage(long page, CompleteHandler completeHandler,
                                  FailedHandler failedHandler);

    // What a page's answer does to the list; false (and the list untouched) when it is a
    // refusal.
    bool mergeAnswer(const Json& JSON);

  private:
    friend class foundation::Shared<OfficialNewsManager>;
    OfficialNewsManager() = default;

    List officialNews_;
};
