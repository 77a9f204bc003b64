#pragma once

#include <string>

// The product's cloud storage, which serves the filter list, the filter alerts and the
// server-driven settings as plain files. Its base URL is the setting "storage.baseURL".
namespace CloudStorage {

std::string baseURL();
// The file at `path` below the base URL, keeping the base's own path: "a/b.json" on
// "https://host/prefix" is "https://host/prefix/a/b.json".
std::string URLForPath(const std::string& path);

}  // namespace CloudStorage
