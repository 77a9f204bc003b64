#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/JsonFwd.h"

// Typed numbers in dictionaries (the same operations serve mutable dictionaries).
// Getters read any value as a number, so an absent key gives 0 / NO and text is parsed;
// setters store a number and only change a dictionary (or fill a null into one).
namespace Helper {

void setInteger(Json& dictionary, std::int32_t value, const std::string& forKey);
std::int32_t integerForKey(const Json& dictionary, const std::string& key);
void setFloat(Json& dictionary, float value, const std::string& forKey);
float floatForKey(const Json& dictionary, const std::string& key);
void setDouble(Json& dictionary, double value, const std::string& forKey);
double doubleForKey(const Json& dictionary, const std::string& key);
void setLongLong(Json& dictionary, std::int64_t value, const std::string& forKey);
std::int64_t longlongForKey(const Json& dictionary, const std::string& key);
void setBool(Json& dictionary, bool value, const std::string& forKey);
bool boolForKey(const Json& dictionary, const std::string& key);

}  // namespace Helper
