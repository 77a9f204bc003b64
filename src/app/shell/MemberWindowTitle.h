#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/service/LRVUserAccountObserver.h"

// Names the application's windows on the desktop after the member signed in (and after the
// sandbox when it is not the default one), and keeps the name current across sign-in,
// sign-out and a change of the member's names: several members may use one desktop, and each
// finds their own window by it in the task bar and the window switcher.
class MemberWindowTitle : public LRVUserAccountObserver {
  public:
    // The title names at most this many bytes of the member's name (whole characters).
    static constexpr std::size_t kMaximumNameBytes = 64;

    // Names the windows after the account signed in now and follows it (held weakly by the
    // account: the caller keeps the object).
    static std::shared_ptr<MemberWindowTitle> follow(LRVUserAccount& account);

    // The title for the member of `displayName` and `userName` (both none: nobody is signed
    // in) on `sandbox` (empty: the default one), as the task bar shows it: who first.
    static std::string title(const std::optional<std::string>& displayName,
                             const std::optional<std::string>& userName,
                             const std::filesystem::path& sandbox);
    // `sandbox` as a person reads it: under the home folder as "~/…"; empty when it is the
    // default sandbox (the one a start given none uses).
    static std::string sandboxName(const std::filesystem::path& sandbox);

    void userAccountDidUpdate(LRVUserAccount& account,
                              const std::set<std::string>& changedKeys) override;

  private:
    void nameAfter(const LRVUserAccount& account);
};
