#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/service/ModelObject.h"

// Where a filter's strip thumbnails come from: the URL of the pack (a zip archive) and the
// file names of the pictures it provides.
class LirvaneFilterThumbnail : public ModelObject {
  public:
    // nullptr for anything but a dictionary.
    static std::shared_ptr<LirvaneFilterThumbnail> initWithDictionary(const Json& dictionary);

    void encodeWithCoder(foundation::KeyedArchiver& coder) const override;
    void initWithCoder(foundation::KeyedUnarchiver& coder) override;

    const std::optional<std::string>& fileURL() const { return fileURL_; }
    void setFileURL(std::optional<std::string> v) { fileURL_ = std::move(v); }
    // Only the text elements of the list's "fileNames".
    const std::optional<std::vector<std::string>>& fileNames() const { return fileNames_; }
    void setFileNames(std::optional<std::vector<std::string>> v) { fileNames_ = std::move(v); }

  protected:
    void loadDictionary(const Json& dictionary) override;

  private:
    std::optional<std::string> fileURL_;
    std::optional<std::vector<std::string>> fileNames_;
};
