#pragma once

#include <map>
#include <string>

namespace net {

// Header names compare without regard to case, as HTTP wants.
struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

using HeaderFields = std::map<std::string, std::string, CaseInsensitiveLess>;

}  // namespace net
