/*
 * Holds one notice in memory, filled either from a service dictionary or from an archive. Fields
 * are optional because a source may lack them, and each reader picks its own fallback: the news
 * manager takes a missing sort key as 0, the body cell a missing content as empty text. Setters
 * change only this object, so a change lasts beyond the process only if the list holding it is
 * archived.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/service/ModelObject.h"

// One official notice as the older news screen keeps it, with its own read mark.
class OfficialNew : public ModelObject {
  public:
    // nullptr for anything but a dictionary.
    static std::shared_ptr<OfficialNew> initWithDictionary(const Json& dictionary);

    void encodeWithCoder(foundation::KeyedArchiver& coder) const override;
    void initWithCoder(foundation::KeyedUnarchiver& coder) override;

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> v) { title_ = std::move(v); }
    std::optional<std::int64_t> version() const { return version_; }
    void setVersion(std::optional<std::int64_t> v) { version_ = v; }
    // Serves as the notice's identity when a fetched page is merged into the held list.
    std::optional<std::int64_t> sortKey() const { return sortKey_; }
    void setSortKey(std::optional<std::int64_t> v) { sortKey_ = v; }
    // HTML.
    const std::optional<std::string>& content() const { return content_; }
    void setContent(std::optional<std::string> v) { content_ = std::move(v); }
    std::optional<double> timestamp() const { return timestamp_; }
    void setTimestamp(std::optional<double> v) { timestamp_ = v; }
    const std::optional<std::string>& keyStr() const { return keyStr_; }
    void setKeyStr(std::optional<std::string> v) { keyStr_ = std::move(v); }
    bool readed() const { return readed_; }
    void setReaded(bool v) { readed_ = v; }

  protected:
    void loadDictionary(const Json& dictionary) override;

  private:
    std::optional<std::string> title_;
    std::optional<std::int64_t> version_;
    std::optional<std::int64_t> sortKey_;
    std::optional<std::string> content_;
    std::optional<double> timestamp_;
    std::optional<std::string> keyStr_;
    bool readed_ = false;
};
