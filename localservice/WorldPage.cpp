/*
 * Wraps a title and a body in one HTML document, and gives that document as an answer with a
 * status.
 */
#include "WorldPage.h"

#include "platform/foundation/Text.h"

namespace localservice {

std::string WorldPage::document(const std::string& title, const std::string& content) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>" +
           foundation::text::xmlEscaped(title) + "</title></head><body>" + content +
           "</body></html>";
}

ServiceAnswer WorldPage::answer(const std::string& title, const std::string& content, int status) {
    // The charset agrees with the meta tag document() writes; change both together.
    return ServiceAnswer::raw(document(title, content), "text/html; charset=utf-8", status);
}

}  // namespace localservice
