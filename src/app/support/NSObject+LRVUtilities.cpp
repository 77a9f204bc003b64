/*
 * Keeps one process-wide table of class names and their declared properties, and answers questions
 * about it. The declaring functions fill the table and the lookups read it under the same mutex,
 * handing out copies, so callers hold nothing that a later declaration could change. A class has
 * to be declared or registered before a lookup, or it counts as unknown.
 */
#include "app/support/NSObject+LRVUtilities.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <set>

#include "app/support/NSString+LRVUtilities.h"
#include "platform/foundation/Text.h"

namespace LRVUtilities {
namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::vector<PropertyDeclaration>> properties;
    // Known from the start, so that a property of one of these types resolves without a
    // registration.
    std::set<std::string> classes{
        "NSObject", "NSString", "NSMutableString", "NSNumber",     "NSDate",
        "NSData",   "NSArray",  "NSMutableArray",  "NSDictionary", "NSMutableDictionary",
        "NSSet",    "NSURL",    "NSNull",          "NSValue",      "NSError",
        "UIImage"};
};

Registry& registry() {
    // Built on the first call, so a declaration made while other static objects are being set up
    // already finds a complete registry.
    static Registry instance;
    return instance;
}

}  // namespace

void declareProperties(const std::string& className, std::vector<PropertyDeclaration> properties) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.properties[className] = std::move(properties);
    r.classes.insert(className);
}

void registerClassName(const std::string& className) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.classes.insert(className);
}

bool classExists(const std::string& className) {
    // Classes the system gained with a version: there from that version on.
    static const std::map<std::string, int> kSinceVersion = {{"PHAssetCollection", 8}};
    // The version table comes first, so registering such a name does not make it exist on an older
    // system. atoi reads the leading whole number: "8.1" gives 8, which is enough for an entry of
    // 8.
    if (auto since = kSinceVersion.find(className); since != kSinceVersion.end())
        return std::atoi(systemVersionString().c_str()) >= since->second;
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.classes.count(className) > 0;
}

std::vector<std::string> allPropertyKeys(const std::string& className) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> keys;
    auto it = r.properties.find(className);
    // An unknown class and a class declared without properties both give an empty list.
    if (it == r.properties.end())
        return keys;
    for (const auto& property : it->second)
        keys.push_back(property.name);
    return keys;
}

std::optional<std::string> classForObjectPropertyKey(const std::string& className,
                                                     const std::string& key) {
    std::string attributes;
    {
        // The attribute text is copied out and the lock released at the end of this block, because
        // classExists below takes the same mutex, which a thread must not lock twice.
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        auto it = r.properties.find(className);
        if (it == r.properties.end())
            return std::nullopt;
        bool found = false;
        for (const auto& property : it->second) {
            if (property.name == key) {
                attributes = property.attributes;
                found = true;
                break;
            }
        }
        if (!found)
            return std::nullopt;
    }
    // The type field is the first comma-separated one; an object type names its class
    // between double quotes.
    auto fields = foundation::text::split(attributes, ",");
    // T@"NSString" splits into T@, NSString and an empty rest, so the name is part 1 of 3. Tc and
    // T@ have no quotes, give a single part and end as nullopt.
    auto parts = foundation::text::split(fields.empty() ? std::string() : fields[0], "\"");
    if (parts.size() <= 2)
        return std::nullopt;
    if (!classExists(parts[1]))
        return std::nullopt;
    return parts[1];
}

}  // namespace LRVUtilities
