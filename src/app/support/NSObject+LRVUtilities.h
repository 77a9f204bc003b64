#pragma once

#include <optional>
#include <string>
#include <vector>

// Property introspection. C++ has no run-time property list, so a class declares its
// properties once, in the order the introspection lists them, each with the attribute
// text the platform uses: T@"NSString",&,N for an object property of class NSString,
// Tc,N for a boolean, T@,&,N for an untyped object.
namespace LRVUtilities {

struct PropertyDeclaration {
    std::string name;
    std::string attributes;
};

// Declares (or replaces) the properties of `className` itself, not those it inherits.
// The class name becomes a known class.
void declareProperties(const std::string& className, std::vector<PropertyDeclaration> properties);
// Makes a class name known without properties (the platform's value classes are known).
void registerClassName(const std::string& className);
// Also the platform classes a system version brings ("PHAssetCollection" from 8 on, by the
// setting "device.systemVersion").
bool classExists(const std::string& className);

// The names of the properties declared by `className` itself, in declaration order.
std::vector<std::string> allPropertyKeys(const std::string& className);
// The class named in an object property's attribute text; nullopt for scalar and
// untyped properties, for classes that are not known and for undeclared properties.
std::optional<std::string> classForObjectPropertyKey(const std::string& className,
                                                     const std::string& key);

}  // namespace LRVUtilities
