/*
 * Settings are held in three JSON objects plus the live environment, and value() searches them in
 * a fixed order: overrides_, taken_, environment, file_. The typed getters call value() and
 * convert what it finds, falling back only when it gives nothing they can use. One mutex covers
 * the objects and the environment access made here.
 */
#include "platform/foundation/Config.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/foundation/Sandbox.h"

namespace foundation {

Config::Config() {
    reload();
}

Config& Config::shared() {
    // Never deleted, so settings can still be read during static destruction.
    static Config* config = new Config();
    return *config;
}

std::string Config::environmentName(const std::string& key) {
    std::string name = "LIRVANE_";
    for (char c : key) {
        // The casts matter: the character functions are undefined for negative char values.
        // Distinct keys can share a name, as "a.b" and "a_b" do.
        name += std::isalnum(static_cast<unsigned char>(c))
                    ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                    : '_';
    }
    return name;
}

void Config::reload() {
    // The file is read before the lock is taken, so readers don't wait on the disk. A missing
    // file, or one that isn't a JSON object, leaves this empty.
    Json file = Json::object();
    std::ifstream in(Sandbox::home() / "config.json");
    if (in) {
        std::stringstream text;
        text << in.rdbuf();
        if (auto parsed = json::parse(text.str()); parsed && parsed->is_object())
            file = *parsed;
    }
    std::lock_guard lock(mutex_);
    file_ = std::move(file);
    overrides_ = Json::object();
    taken_ = Json::object();
}

void Config::takeFromEnvironment(const std::string& key) {
    const std::string name = environmentName(key);
    std::lock_guard lock(mutex_);
    if (char* env = std::getenv(name.c_str())) {
        // Copied first, because env points into the environment's own storage, which is wiped
        // next.
        taken_[key] = std::string(env);
        // Its bytes too: the environment the process started with stays where /proc shows it.
        std::fill(env, env + std::strlen(env), '\0');
        ::unsetenv(name.c_str());
    }
}

void Config::changeEnvironment(const std::function<void()>& change) {
    std::lock_guard lock(mutex_);
    change();
}

Json Config::value(const std::string& key) const {
    std::lock_guard lock(mutex_);
    if (const Json* v = json::get(overrides_, key))
        return *v;
    if (const Json* v = json::get(taken_, key))
        return *v;
    if (const char* env = std::getenv(environmentName(key).c_str())) {
        // The environment gives text; JSON values (numbers, arrays) are read as such.
        if (auto parsed = json::parse(env); parsed && !parsed->is_string())
            return *parsed;
        // Plain text and quoted JSON strings stay as written, quotes included, while 8080 becomes
        // a number above.
        return Json(env);
    }
    if (const Json* v = json::get(file_, key))
        return *v;
    return Json();
}

std::optional<std::string> Config::optionalString(const std::string& key) const {
    return json::stringFromValue(value(key));
}

std::string Config::string(const std::string& key, const std::string& fallback) const {
    auto s = optionalString(key);
    return s ? *s : fallback;
}

double Config::number(const std::string& key, double fallback) const {
    auto d = json::numberFromValue(value(key));
    return d ? *d : fallback;
}

bool Config::boolean(const std::string& key, bool fallback) const {
    Json v = value(key);
    if (v.is_null())
        return fallback;
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        if (s == "true" || s == "yes" || s == "YES")
            return true;
        if (s == "false" || s == "no" || s == "NO")
            return false;
    }
    return json::boolFromValue(&v);
}

void Config::set(const std::string& key, Json value) {
    std::lock_guard lock(mutex_);
    if (value.is_null()) {
        // Null removes the override, so the lower layers show through again.
        overrides_.erase(key);
    } else {
        overrides_[key] = std::move(value);
    }
}

}  // namespace foundation
