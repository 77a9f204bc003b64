/*
 * Drives a reply text view through the shared keyboard, in a window that is built once and kept
 * between inputs. Each step takes one byte for the operation and further bytes for its arguments;
 * an exhausted input supplies zeros, so a step cut short still completes. A failed check traps,
 * which ends the process on the spot. Since keyboard and window outlive the input, the run ends by
 * closing any composition, giving up first responder and removing the view.
 */
#pragma once

// One fuzz input: a member's editing session in the mention input, read as a script of
// key presses, cursor moves, composed text and picked users. After every step each
// recorded mention still covers its user's name, and the wire text reads back as the
// text the member sees.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/service/User.h"
#include "app/social/ReplyTextView.h"
#include "app/social/ReplyTextViewInternal.h"
#include "app/social/ReplyUserInfo.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace mentionfuzz {

namespace detail {

inline const std::vector<std::string>& pieces() {
    static const std::vector<std::string> list = {"a", "b", "@", "#", " ",  "\n", "{",
                                                  "}", "|", "😀", "é", "x@", "@b", "##"};
    return list;
}

// Names hold no braces, so that the whole text reads back with every brace escaped.
inline Json userFor(std::uint8_t byte) {
    static const std::vector<std::string> names = {"Ann", "Bob Lee", "花子😀", "x|y"};
    // Byte 6 gives index 2: 花子😀 with identifier 3 and lirvaneId u2. That name is 10 bytes but 4
    // UTF-16 units, so a range counted in bytes would miss it.
    const std::size_t i = byte % names.size();
    return {{"identifier", static_cast<std::int64_t>(i + 1)},
            {"displayName", names[i]},
            {"lirvaneId", "u" + std::to_string(i)},
            {"iconFile", ""}};
}

// The form in which shown text comes back from the wire, with a space before each brace: a{b}
// becomes a {b }.
inline std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '{' || c == '}')
            out += ' ';
        out += c;
    }
    return out;
}

inline void check(const ReplyTextView& input) {
    const std::string text = input.text();
    for (const auto& record : input.usersData()) {
        if (record->isDropped())
            continue;
        if (foundation::utf16::substring(text, record->userRange()) != record->displayName() ||
            record->userRange().end() > foundation::utf16::length(text))
            __builtin_trap();  // a live record left its name
    }
}

struct Stage {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    Stage() {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
};

}  // namespace detail

inline int fuzzOneInput(const std::uint8_t* data, std::size_t size) {
    static detail::Stage stage;
    auto input = ReplyTextView::create(ui::Rect(0, 0, 280, 32));
    input->setAnimateHeightChange(false);
    stage.root->view()->addSubview(input);
    if (!input->textView()->becomeFirstResponder())
        __builtin_trap();
    auto& keys = ui::Keyboard::shared();
    const auto& pieces = detail::pieces();
    std::size_t i = 0;
    const auto next = [&]() -> std::uint8_t { return i < size ? data[i++] : 0; };
    while (i < size) {
        const std::uint8_t op = next() % 10;
        // Taken afresh for each step, since the last one may have changed the text. It counts
        // UTF-16 units, so in 😀 alone a cursor at 1 falls between the two halves of the pair.
        const std::size_t length = foundation::utf16::length(input->text());
        switch (op) {
            case 0: {
                std::string typed;
                // The pieces go in as a single insertion: bytes 0, 1, 2, 0 select this case, two
                // pieces, then @ and a, typed as @a.
                for (int n = next() % 4 + 1; n > 0; --n)
                    typed += pieces[next() % pieces.size()];
                keys.insertText(typed);
                break;
            }
            case 1:
                keys.deleteBackward();
                break;
            case 2:
                input->textView()->setSelectedRange({next() % (length + 1), 0});
                break;
            case 3: {
                const std::size_t from = next() % (length + 1);
                // The length is drawn from what is left after the start, so the selection can't
                // pass the end: in 5 units, a start of 3 allows 0 to 2.
                input->textView()->setSelectedRange({from, next() % (length - from + 1)});
                break;
            }
            case 4:
                keys.setMarkedText(pieces[next() % pieces.size()], 1, 0);
                break;
            case 5:
                keys.unmarkText();
                break;
            case 6:
                // The user byte is read only when the text gives a query; otherwise the next step
                // takes it as its operation.
                if (auto query = input->getLastReplyStringForInput(input->text()))
                    input->addUserInfo(detail::userFor(next()), *query);
                break;
            case 7:
                input->addUserInfoForBlank(User::initWithDictionary(detail::userFor(next())));
                break;
            case 8:
                input->attachAttributedText();
                break;
            default:
                if (next() % 2)
                    input->removeUserInfo(detail::userFor(next()));
                else
                    input->sortUserInfo();
                break;
        }
        detail::check(*input);
    }
    keys.unmarkText();
    detail::check(*input);

    Json users = Json::array();
    // Four matches the number of names in userFor, so every user a script can pick is in the list
    // that resolves the wire text.
    for (std::uint8_t b = 0; b < 4; ++b)
        users.push_back(detail::userFor(b));
    if (ReplyTextView::getFixedCommentString(input->getMustacheString(), users) !=
        detail::escaped(input->text()))
        __builtin_trap();  // the wire text does not read back as the text shown
    const auto mentions = foundation::json::parse(input->getMentionUserListJSONString());
    if (!mentions || !mentions->contains("mentionUsers"))
        __builtin_trap();
    input->textView()->resignFirstResponder();
    input->removeFromSuperview();
    return 0;
}

}  // namespace mentionfuzz
