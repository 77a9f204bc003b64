/*
 * Fills a catalogue filter from a list entry or an archive, writes it back, and finds or deletes
 * its files. The dictionary and the archive use different key names but set the same fields, so a
 * new field needs a line in loadDictionary, encodeWithCoder and initWithCoder to survive a save.
 * The download flag and directory name then decide where files are looked for: filePathWithName
 * goes through directoryPath for a downloaded filter and to the application bundle otherwise.
 * setAndCheckFilterVersion relies on deleteFileDirectory, so a downloaded filter moves to a higher
 * version only after its old folder is gone.
 */
#include "app/filters/LirvaneFilter.h"

#include <cmath>

#include "app/filters/LirvaneFilterRecipe.h"
#include "app/filters/LirvaneFilterThumbnail.h"
#include "app/filters/OverlayTextureCache.h"
#include "app/support/NSDictionary+model.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/kits/ZipArchive.h"

namespace json = foundation::json;

namespace {

const bool lirvaneFilterRegistered =
    foundation::Coding::registerClass<LirvaneFilter>("LirvaneFilter");

// A number as it is; text as its decimal value, else its leading number, else 0; nothing
// for any other kind.
std::optional<double> shopUserIdFromValue(const Json* value) {
    if (!value || !(value->is_number() || value->is_string()))
        return std::nullopt;
    return json::numberFromValue(value);
}

// Writes whole values as int64 and the rest as real: 42.0 is stored as the integer 42, 42.5 as a
// real. The 9.2e18 bound lies just under 2^63, so the cast cannot overflow; infinities fail it and
// NaN fails the equality, and both go out as reals. An absent value writes no key.
void encodeReal(foundation::KeyedArchiver& coder, const std::optional<double>& value,
                const char* key) {
    if (!value)
        return;
    const double whole = std::trunc(*value);
    if (whole == *value && std::fabs(whole) < 9.2e18) {
        coder.encodeObject(foundation::ArchiveValue::int64(static_cast<std::int64_t>(whole)), key);
    } else {
        coder.encodeObject(foundation::ArchiveValue::real(*value), key);
    }
}

}  // namespace

std::shared_ptr<LirvaneFilter> LirvaneFilter::initWithDictionary(const Json& dictionary) {
    return make<LirvaneFilter>(dictionary);
}

void LirvaneFilter::loadDictionary(const Json& d) {
    identifier_ = numberForKey(d, "identifier");
    displayName_ = stringForKey(d, "name");
    download_ = flagForKey(d, "download");
    fileURL_ = stringForKey(d, "fileURL");
    fileMd5_ = stringForKey(d, "fileMd5");
    filterVersion_ = numberForKey(d, "version");
    newsFlag_ = numberForKey(d, "newFlg");
    incentiveFlg_ = flagForKey(d, "incentiveFlg");
    incentiveIdentifier_ = numberForKey(d, "incentiveIdentifier");
    rewardFilterShopUserId_ =
        shopUserIdFromValue(model::objectForKey(d, "rewardFilterShopUserId", true));
    directoryName_ = stringForKey(d, "directoryName");
    staticFilter_ = stringForKey(d, "staticFilter");
    keyStr_ = stringForKey(d, "keyStr");
    if (const Json* thumbnails = model::objectForKey(d, "thumbnails", true))
        thumbnail_ = LirvaneFilterThumbnail::initWithDictionary(*thumbnails);
    // Emptied first, so loading again replaces the recipes instead of adding to them, and an entry
    // without the key leaves none.
    recipes_.clear();
    if (const Json* recipes = model::objectForKey(d, "recipes", true); json::isArray(recipes)) {
        for (const Json& entry : *recipes) {
            // Entries that are not dictionaries are dropped and later ones move up: of [recipe, 5,
            // recipe], the second recipe ends at index 1.
            if (auto recipe = LirvaneFilterRecipe::initWithDictionary(entry))
                recipes_.push_back(std::move(recipe));
        }
    }
    newFlag_ = boolForKey(d, "new");
    addLeft_ = boolForKey(d, "addLeft");
    // Not read from the entry: a filter loaded from the list starts on, while initWithCoder
    // restores the stored state.
    on_ = true;
}

void LirvaneFilter::encodeWithCoder(foundation::KeyedArchiver& coder) const {
    ModelObject::encodeWithCoder(coder);
    encodeNumber(coder, identifier_, "self.identifier");
    coder.encodeObject(displayName_, "self.displayName");
    encodeFlag(coder, download_, "self.download");
    coder.encodeObject(fileURL_, "self.fileURL");
    coder.encodeObject(fileMd5_, "self.fileMd5");
    encodeNumber(coder, filterVersion_, "self.filterVersion");
    encodeNumber(coder, newsFlag_, "self.newsFlag");
    encodeFlag(coder, incentiveFlg_, "self.incentiveFlg");
    encodeNumber(coder, incentiveIdentifier_, "self.incentiveIdentifier");
    encodeReal(coder, rewardFilterShopUserId_, "self.rewardFilterShopUserId");
    coder.encodeObject(directoryName_, "self.directoryName");
    coder.encodeObject(foundation::ArchiveValue(recipes_), "self.recipes");
    coder.encodeObject(staticFilter_, "self.staticFilter");
    coder.encodeObject(keyStr_, "self.keyStr");
    coder.encodeObject(thumbnail_, "self.thumbnail");
    coder.encodeBool(newFlag_, "self.newFlag");
    coder.encodeBool(addLeft_, "self.addLeft");
    coder.encodeBool(on_, "self.on");
}

// Each key must match encodeWithCoder letter for letter, since nothing else ties a stored value to
// its field.
void LirvaneFilter::initWithCoder(foundation::KeyedUnarchiver& coder) {
    ModelObject::initWithCoder(coder);
    identifier_ = decodeNumber(coder, "self.identifier");
    displayName_ = coder.decodeString("self.displayName");
    download_ = decodeFlag(coder, "self.download");
    fileURL_ = coder.decodeString("self.fileURL");
    fileMd5_ = coder.decodeString("self.fileMd5");
    filterVersion_ = decodeNumber(coder, "self.filterVersion");
    newsFlag_ = decodeNumber(coder, "self.newsFlag");
    incentiveFlg_ = decodeFlag(coder, "self.incentiveFlg");
    incentiveIdentifier_ = decodeNumber(coder, "self.incentiveIdentifier");
    // encodeReal may have stored an integer or a real, so a double is asked for in both cases.
    rewardFilterShopUserId_ = coder.decodeObject("self.rewardFilterShopUserId").doubleValue();
    directoryName_ = coder.decodeString("self.directoryName");
    recipes_ = coder.decodeArrayOfObjectsOfClass<LirvaneFilterRecipe>("self.recipes");
    staticFilter_ = coder.decodeString("self.staticFilter");
    keyStr_ = coder.decodeString("self.keyStr");
    thumbnail_ = coder.decodeObjectOfClass<LirvaneFilterThumbnail>("self.thumbnail");
    newFlag_ = coder.decodeBool("self.newFlag");
    addLeft_ = coder.decodeBool("self.addLeft");
    on_ = coder.decodeBool("self.on");
}

std::optional<std::filesystem::path> LirvaneFilter::directoryPath() const {
    // The name comes from outside and the joined path may be deleted by deleteFileDirectory, so a
    // name that could lead out of the caches folder must give no path at all.
    if (!directoryName_ || !kits::ZipArchive::isSafePathComponent(*directoryName_))
        return std::nullopt;
    return foundation::Sandbox::caches() / *directoryName_;
}

std::optional<std::filesystem::path> LirvaneFilter::filePathWithName(
    const std::string& name) const {
    if (!kits::ZipArchive::isSafePathComponent(name))
        return std::nullopt;
    if (download_.value_or(false)) {
        auto folder = directoryPath();
        if (!folder)
            return std::nullopt;
        return *folder / name;
    }
    // Splits at the last dot, so "a.b.png" is looked up as "a.b" with type "png"; a name without a
    // dot gets an empty type.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return foundation::Bundle::main().pathForResource(name, "");
    return foundation::Bundle::main().pathForResource(name.substr(0, dot), name.substr(dot + 1));
}

bool LirvaneFilter::deleteFileDirectory() const {
    auto folder = directoryPath();
    if (!folder)
        return false;
    // Empties the whole shared cache, not just this filter's entries, and stays emptied even if
    // the removal below fails.
    OverlayTextureCache::shared().removeAllObjects();
    return foundation::FileManager::removeItemAtPath(*folder);
}

bool LirvaneFilter::setAndCheckFilterVersion(std::int64_t version) {
    // An unset version becomes 0 and stays so even when the call returns false; from there version
    // 0 is refused and 1 goes on.
    if (!filterVersion_)
        filterVersion_ = 0;
    if (*filterVersion_ >= version)
        return false;
    // On failure the old version is kept, so a later call with the same number tries the deletion
    // again.
    if (download_.value_or(false) && !deleteFileDirectory())
        return false;
    filterVersion_ = version;
    return true;
}
