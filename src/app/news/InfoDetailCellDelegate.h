#pragma once

#include <string>

// Told of a tapped link of an official notice's body that opens in the push-contents page.
class InfoDetailCellDelegate {
  public:
    virtual ~InfoDetailCellDelegate() = default;
    virtual void tapTipsLink(const std::string& URL) = 0;
};
