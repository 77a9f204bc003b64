#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/service/ModelObject.h"

class LirvaneFilterRecipe;
class LirvaneFilterThumbnail;

// One filter of the catalogue, made from an entry of the filter list or read back from
// the list's archive. Two filter objects are the same filter only when they are the same
// object; matching by content goes through `identifier` or `keyStr` explicitly.
class LirvaneFilter : public ModelObject {
  public:
    using Recipes = std::vector<std::shared_ptr<LirvaneFilterRecipe>>;

    // nullptr for anything but a dictionary. The filter is switched on.
    static std::shared_ptr<LirvaneFilter> initWithDictionary(const Json& dictionary);

    void encodeWithCoder(foundation::KeyedArchiver& coder) const override;
    void initWithCoder(foundation::KeyedUnarchiver& coder) override;

    std::optional<std::int64_t> identifier() const { return identifier_; }
    void setIdentifier(std::optional<std::int64_t> v) { identifier_ = v; }
    const std::optional<std::string>& displayName() const { return displayName_; }
    void setDisplayName(std::optional<std::string> v) { displayName_ = std::move(v); }
    std::optional<bool> download() const { return download_; }
    void setDownload(std::optional<bool> v) { download_ = v; }
    const std::optional<std::string>& fileURL() const { return fileURL_; }
    void setFileURL(std::optional<std::string> v) { fileURL_ = std::move(v); }
    const std::optional<std::string>& fileMd5() const { return fileMd5_; }
    void setFileMd5(std::optional<std::string> v) { fileMd5_ = std::move(v); }
    std::optional<std::int64_t> filterVersion() const { return filterVersion_; }
    void setFilterVersion(std::optional<std::int64_t> v) { filterVersion_ = v; }
    std::optional<std::int64_t> newsFlag() const { return newsFlag_; }
    void setNewsFlag(std::optional<std::int64_t> v) { newsFlag_ = v; }
    std::optional<bool> incentiveFlg() const { return incentiveFlg_; }
    void setIncentiveFlg(std::optional<bool> v) { incentiveFlg_ = v; }
    std::optional<std::int64_t> incentiveIdentifier() const { return incentiveIdentifier_; }
    void setIncentiveIdentifier(std::optional<std::int64_t> v) { incentiveIdentifier_ = v; }
    std::optional<double> rewardFilterShopUserId() const { return rewardFilterShopUserId_; }
    void setRewardFilterShopUserId(std::optional<double> v) { rewardFilterShopUserId_ = v; }
    const std::optional<std::string>& directoryName() const { return directoryName_; }
    void setDirectoryName(std::optional<std::string> v) { directoryName_ = std::move(v); }
    const Recipes& recipes() const { return recipes_; }
    void setRecipes(Recipes v) { recipes_ = std::move(v); }
    const std::optional<std::string>& staticFilter() const { return staticFilter_; }
    void setStaticFilter(std::optional<std::string> v) { staticFilter_ = std::move(v); }
    const std::optional<std::string>& keyStr() const { return keyStr_; }
    void setKeyStr(std::optional<std::string> v) { keyStr_ = std::move(v); }
    const std::shared_ptr<LirvaneFilterThumbnail>& thumbnail() const { return thumbnail_; }
    void setThumbnail(std::shared_ptr<LirvaneFilterThumbnail> v) { thumbnail_ = std::move(v); }
    bool newFlag() const { return newFlag_; }
    void setNewFlag(bool v) { newFlag_ = v; }
    bool addLeft() const { return addLeft_; }
    void setAddLeft(bool v) { addLeft_ = v; }
    bool on() const { return on_; }
    void setOn(bool v) { on_ = v; }

    // The filter's folder directly in the caches folder; nothing when `directoryName` is
    // empty or not one plain path component.
    std::optional<std::filesystem::path> directoryPath() const;
    // A downloaded filter's file in that folder, else the application resource of that name
    // (nothing when there is none).
    std::optional<std::filesystem::path> filePathWithName(const std::string& name) const;
    // Removes that folder; whether it was removed.
    bool deleteFileDirectory() const;
    // Stores a higher version when the filter has nothing downloaded or its folder could
    // be deleted; whether the version was stored.
    bool setAndCheckFilterVersion(std::int64_t version);

  protected:
    void loadDictionary(const Json& dictionary) override;

  private:
    std::optional<std::int64_t> identifier_;
    std::optional<std::string> displayName_;
    std::optional<bool> download_;
    std::optional<std::string> fileURL_;
    std::optional<std::string> fileMd5_;
    std::optional<std::int64_t> filterVersion_;
    std::optional<std::int64_t> newsFlag_;
    std::optional<bool> incentiveFlg_;
    std::optional<std::int64_t> incentiveIdentifier_;
    std::optional<double> rewardFilterShopUserId_;
    std::optional<std::string> directoryName_;
    Recipes recipes_;
    std::optional<std::string> staticFilter_;
    std::optional<std::string> keyStr_;
    std::shared_ptr<LirvaneFilterThumbnail> thumbnail_;
    bool newFlag_ = false;
    bool addLeft_ = false;
    bool on_ = true;
};
