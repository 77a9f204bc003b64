#pragma once

#include <string>

// The receiver of a notice body's push-contents links on the older news screen.
class OfficialNewsContentCellDelegate {
  public:
    virtual ~OfficialNewsContentCellDelegate() = default;
    virtual void tapTipsLink(const std::string& URL) = 0;
};
