#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/usage/UsageEvent.h"
#include "platform/foundation/JsonFwd.h"

namespace ui {
class ViewController;
}

// What the points screens reach outside the feature, wired once by the shell.
struct PointsPorts {
    // The signed-in account.
    class Member {
      public:
        virtual ~Member() = default;
        virtual bool isSNSUser() = 0;
        virtual bool isROMUser() = 0;
        // 0 without one.
        virtual std::int64_t SNSIdentifier() = 0;
        virtual std::string deviceLanguageCode() = 0;
    };

    class Log {
      public:
        virtual ~Log() = default;
        // Null attributes: an event with none at all.
        virtual void stamp(UsageEvent event, const Json& attributes) = 0;
        // The member's status with the seller `target` (whose visit timer starts) as the
        // target; 0 without one.
        virtual Json sellerStatusAttributes(std::optional<std::int64_t> target) = 0;
    };

    // The application and its settings.
    class System {
      public:
        virtual ~System() = default;
        virtual void openURL(const std::string& url) = 0;
        // The application's page in the store (a setting).
        virtual std::string storePageURL() = 0;
        // The screen at the root of the key window, which presents over everything.
        virtual std::shared_ptr<ui::ViewController> rootScreen() = 0;
    };

    std::shared_ptr<Member> member;
    std::shared_ptr<Log> log;
    std::shared_ptr<System> system;
};
