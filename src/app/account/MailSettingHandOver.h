#pragma once

#include <optional>
#include <string>

// The mail settings' screens (`SettingMailChangerViewController`,
// `SettingMailCheckViewController`, `SettingMailAddressChangerViewController`), each opened
// from the one before: the member's address, and whether the address (rather than the
// password) is being changed; the menu has both and ignores the flag.
struct MailSettingHandOver {
    std::optional<std::string> mailAddress{};
    bool addressDispFlg = false;
};
