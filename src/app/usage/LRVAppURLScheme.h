#pragma once

#include <string>

// The object-database record of another application's URL scheme that the server-driven
// settings asked to probe: reported once per installation.
class LRVAppURLScheme {
  public:
    static constexpr const char* kRecordType = "LRVAppURLScheme";

    // The stored record of the scheme, or a new one; a record not yet reported is
    // (re-)added to the default database in a write transaction.
    static LRVAppURLScheme createOrGet(const std::string& urlscheme);

    const std::string& urlscheme() const { return urlscheme_; }
    bool isSendLog() const { return isSendLog_; }
    // Whether some installed application opens the URL made from the scheme; asked anew
    // at every read, never stored.
    bool isHaving() const;
    // Marks the record as reported and stores that in one write transaction.
    void markSendLog();

  private:
    std::string urlscheme_;
    bool isSendLog_ = false;
};
