/*
 * Runs a comment input in which mentioned members stand as their display names, with a record of
 * each name's UTF-16 range in usersData_. A member's edit arrives in textViewDidChange; followEdit
 * compares the text with nowText_ and moves or drops records, then attachAttributedText erases
 * stale ones, colours the rest and refits the height. Code that changes the text must also bring
 * nowText_ up to date, or the next edit is measured against the wrong text. For sending,
 * liveRecords picks the valid mentions, which getMustacheString writes as markers;
 * getFixedCommentString turns markers back into names.
 */
#include "app/social/ReplyTextView.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "app/service/User.h"
#include "app/social/ReplyTextViewDelegate.h"
#include "app/social/ReplyTextViewInternal.h"
#include "app/social/ReplyUserInfo.h"
#include "app/support/NSMutableAttributedString+LRVHashtag.h"
#include "app/support/NSString+LRVHastag.h"
#include "app/support/NSString+Mustache.h"
#include "app/uikit/UIColor+LirvaneColor.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Utf16.h"
#include "platform/graphics/AttributedString.h"

namespace utf16 = foundation::utf16;

namespace {

// "@" at the start, or after a blank, a vertical bar or a line feed, then 1 to 15
// non-blank characters.
constexpr const char* kReplyQueryPattern = "^@[\\S]{1,15}|[ |\n]@[\\S]{1,15}";
constexpr double kReplyFontSize = 13;

// Marks a change the input makes itself for as long as it lives.
class ReplyOwnChange {
  public:
    // A counter and not a flag, because these objects nest: followEdit holds one while
    // attachAttributedText takes another, and selection changes are reported again when the
    // outermost ends.
    explicit ReplyOwnChange(int& depth) : depth_(depth) { ++depth_; }
    ~ReplyOwnChange() { --depth_; }
    ReplyOwnChange(const ReplyOwnChange&) = delete;
    ReplyOwnChange& operator=(const ReplyOwnChange&) = delete;

  private:
    int& depth_;
};

// Signed, so that the difference of two lengths can be negative.
long replySignedLength(std::string_view text) {
    return static_cast<long>(utf16::length(text));
}

// A brace can never stand next to another in a plain run, so no run can be read as a
// marker.
std::string escapeWireBraces(const std::string& run) {
    // A blank goes before every brace: "{{a}}" becomes " { {a } }". Working byte by byte is fine
    // in UTF-8, where a brace's byte never occurs inside a longer character.
    std::string out;
    out.reserve(run.size() + 8);
    for (char c : run) {
        if (c == '{' || c == '}')
            out += ' ';
        out += c;
    }
    return out;
}

std::optional<std::int64_t> replyIdentifierOf(const Json& value) {
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // The bound lies below the 64-bit limit of about 9.22e18, so the cast cannot overflow.
        // 12.0 gives 12, while 12.5, infinity and NaN give nothing.
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.0e18)
            return static_cast<std::int64_t>(d);
        return std::nullopt;
    }
    if (value.is_string()) {
        const std::string& s = value.get_ref<const std::string&>();
        if (s.empty() || s.size() > 19)
            return std::nullopt;
        std::int64_t n = 0;
        for (char c : s) {
            // Digits alone are accepted: "42" gives 42, while "-5" or "4 2" gives nothing.
            if (c < '0' || c > '9')
                return std::nullopt;
            n = n * 10 + (c - '0');
        }
        return n;
    }
    return std::nullopt;
}

}  // namespace

ReplyTextView::ReplyTextView() : ReplyTextView(ui::Rect()) {}

ReplyTextView::ReplyTextView(const ui::Rect& frame)
    : ui::View(frame),
      displayNameCheckEx_(foundation::Regex::make(kReplyQueryPattern)),
      textView_(
          std::make_shared<ReplyTextViewInternal>(ui::Rect(0, 0, frame.width(), frame.height()))) {
    addSubview(textView_);
}

// Waking is a separate step because it links the text view back to this object through self(),
// which needs the shared pointer made here.
std::shared_ptr<ReplyTextView> ReplyTextView::create(const ui::Rect& frame) {
    auto view = std::make_shared<ReplyTextView>(frame);
    view->awakeFromNib();
    return view;
}

void ReplyTextView::awakeFromNib() {
    ui::View::awakeFromNib();
    usersData_.clear();
    textView_->setFrame(ui::Rect(0, 0, bounds().width(), bounds().height()));
    textView_->setKeyboardType(ui::KeyboardType::Twitter);
    textView_->setKeyboardAppearance(ui::KeyboardAppearance::Dark);
    textView_->setAutocorrectionType(ui::TextAutocorrectionType::No);
    textView_->setAutocapitalizationType(ui::TextAutocapitalizationType::None);
    textView_->setFont(graphics::Font::systemFont(kReplyFontSize));
    textView_->setBackgroundColor(graphics::Color::clear());
    textView_->setScrollEnabled(false);
    textView_->setContentInset({});
    // A few lines high: no half line above or below the ones it shows.
    textView_->setShowsWholeLines(true);
    textViewDelegateToSelf();

    // This height holds just until setContentInset below measures one line. The font has to be set
    // before that, as both line heights are measured with it.
    minHeight_ = static_cast<int>(textView_->frame().height());
    minNumberOfLines_ = 1;
    animateHeightChange_ = true;
    animationDuration_ = 0.1;
    setMaxNumberOfLines(3);
    setContentInset({0, 5, 0, 5});
    textView_->setPlaceholderColor(graphics::Color::lightGray());
    textView_->setDisplayPlaceHolder(true);
}

std::string ReplyTextView::text() const {
    return textView_->text();
}

// Changes the text alone; nowText_, the placeholder and the records are left to the caller.
void ReplyTextView::setInnerText(const std::string& text) {
    // Setting text in code reaches no delegate; the link is cut all the same so that a
    // change made here is never taken for the member's own edit.
    textView_->setDelegate(nullptr);
    textView_->setText(text);
    textViewDelegateToSelf();
}

// The records in usersData_ stay as they are. replaceHashtagAtCursor relies on that and shifts
// them afterwards.
void ReplyTextView::setText(const std::string& text) {
    setInnerText(text);
    nowText_ = text;
    updatePlaceholder();
}

// The height is not refitted here; returnToMinimumHeight does that.
void ReplyTextView::clearAll() {
    setInnerText("");
    nowText_.clear();
    usersData_.clear();
    updatePlaceholder();
}

void ReplyTextView::returnToMinimumHeight() {
    // A minimum of 0 means that no height is known yet.
    if (minHeight_ <= 0 || textView_->frame().height() == minHeight_)
        return;
    textView_->setScrollEnabled(false);
    textView_->setContentOffset({0, 0});
    resizeTextView(minHeight_);
}

void ReplyTextView::setPlaceholder(const std::string& placeholder) {
    textView_->setPlaceholder(placeholder);
}

void ReplyTextView::textViewDelegateToSelf() {
    textView_->setDelegate(self<ReplyTextView>());
}

std::optional<std::string> ReplyTextView::getLastReplyStringForInput(
    const std::string& text) const {
    if (!displayNameCheckEx_)
        return std::nullopt;
    // The text is cut at the cursor and given a closing blank, so a query counts only when it
    // touches the cursor. For "hi @mo" with the cursor at 6 the match covers 2 to 6, the extended
    // length is 7, and the result is "@mo". With a blank typed after it the match still ends at 6
    // but the length is 8, so there is no query.
    const std::size_t cursor = std::min(textView_->selectedRange().location, utf16::length(text));
    const std::string extended = std::string(utf16::prefix(text, cursor)) + " ";
    const auto matches = displayNameCheckEx_->matches(extended);
    if (matches.empty())
        return std::nullopt;
    const auto range = matches.back().range();
    if (range.end() + 1 != utf16::length(extended))
        return std::nullopt;
    return foundation::text::trimmed(utf16::substring(extended, range));
}

// Turns the typed query `src`, which must end at the cursor, into a mention of the given member.
// If the query no longer stands there or the member has no identifier, the text and the records
// stay unchanged.
void ReplyTextView::addUserInfo(const Json& userDictionary, const std::string& src) {
    const ReplyOwnChange own(ownChanges_);
    const std::string current = text();
    const std::size_t cursor =
        std::min(textView_->selectedRange().location, utf16::length(current));
    const std::size_t srcLength = utf16::length(src);
    // A pick whose query has meanwhile left the cursor would mark other text.
    if (srcLength == 0 || cursor < srcLength)
        return;
    const std::size_t start = cursor - srcLength;
    if (utf16::substring(current, {start, srcLength}) != src)
        return;
    auto record = std::make_shared<ReplyUserInfo>(userDictionary, foundation::Range{start, 0});
    if (!record->user() || !record->user()->identifier())
        return;
    const std::string& name = record->displayName();
    const std::size_t nameLength = utf16::length(name);
    // When the query already equals the name, the text is right as it stands and just the record
    // is added.
    if (src != name) {
        setInnerText(utf16::replacing(current, {start, srcLength}, name + " "));
        nowText_ = text();
        textView_->setSelectedRange({start + nameLength + 1, 0});
        // Later mentions move by the growth of the text. Replacing "@mo" at 3 with "Momoko" and a
        // blank gives 6 + 1 - 3 = 4, so a name at 10 moves to 14 and the cursor goes to 10.
        const long shift = static_cast<long>(nameLength) + 1 - static_cast<long>(srcLength);
        for (auto& other : usersData_) {
            if (!other->isDropped() && other->userRange().location > start)
                other->setUserRange({static_cast<std::size_t>(
                                         static_cast<long>(other->userRange().location) + shift),
                                     other->userRange().length});
        }
    }
    // Inserting before the first later mention keeps the list in text order, which liveRecords
    // depends on.
    const auto position = std::find_if(usersData_.begin(), usersData_.end(), [&](const auto& r) {
        return !r->isDropped() && r->userRange().location > start;
    });
    usersData_.insert(position, std::move(record));
    attachAttributedText();
}

// Adds a mention at the end of the text, wherever the cursor is, and puts the cursor after the
// blank that follows the name.
void ReplyTextView::addUserInfoForBlank(const std::shared_ptr<User>& user) {
    const ReplyOwnChange own(ownChanges_);
    if (!user || !user->identifier())
        return;
    auto record = std::make_shared<ReplyUserInfo>(user);
    const std::string current = text();
    // The old length is where the new name will start, so it has to be taken before the text
    // grows. As this is the last mention, push_back keeps the text order.
    record->setUserRange({utf16::length(current), record->userRange().length});
    setInnerText(current + record->displayName() + " ");
    nowText_ = text();
    textView_->setSelectedRange({utf16::length(nowText_), 0});
    usersData_.push_back(std::move(record));
    attachAttributedText();
}

// Shifts the records after a replacement already made in the text, with the cursor right behind
// `newText`. For "hi #ca Momo" turned into "hi #camera Momo" the cursor is at 10, the replaced
// part starts at 10 - 7 = 3, and the name recorded at 7 moves by 4 to 11. Names before the
// replaced part stay where they are.
void ReplyTextView::changeUserInfoLocation(const std::string& replaceText,
                                           const std::string& newText) {
    const long diff = replySignedLength(newText) - replySignedLength(replaceText);
    const long after =
        static_cast<long>(textView_->selectedRange().location) - replySignedLength(newText);
    for (auto& record : usersData_) {
        if (record->isDropped())
            continue;
        const long location = static_cast<long>(record->userRange().location);
        if (location > after) {
            if (location + diff < 0)
                record->drop();
            else
                record->setUserRange(
                    {static_cast<std::size_t>(location + diff), record->userRange().length});
        }
    }
    nowText_ = text();
}

void ReplyTextView::followEdit() {
    const ReplyOwnChange own(ownChanges_);
    std::string current = text();
    // An edit is known just by its length change and the cursor after it. For an insertion the new
    // text runs from c - diff to c; for a deletion the old text from c to c - diff is gone. Record
    // positions still refer to the old text.
    long diff = replySignedLength(current) - (nowText_.empty() ? 0 : replySignedLength(nowText_));
    long c = static_cast<long>(textView_->selectedRange().location);
    auto delegate = delegate_.lock();
    for (auto& record : usersData_) {
        if (record->isDropped())
            continue;
        const long b = static_cast<long>(record->userRange().location);
        const long e = static_cast<long>(record->userRange().length);
        // A record is moved only when the text at the new place reads exactly as the display name.
        const auto holdsName = [&](long location) {
            return location >= 0 && utf16::substring(current, {static_cast<std::size_t>(location),
                                                               static_cast<std::size_t>(e)}) ==
                                        record->displayName();
        };
        const auto moveOrDrop = [&] {
            if (holdsName(b + diff))
                record->setUserRange(
                    {static_cast<std::size_t>(b + diff), record->userRange().length});
            else
                record->drop();
        };
        if (diff < 0) {
            if (b < c && c < b + e) {
                // The deletion ended where the name ended. For "Momoko" at 0 a backspace leaves
                // "Momok" with diff -1 and c 5, and 5 + 1 equals 6. With "@" put in front, the
                // text is "@Momok".
                if (c - diff == b + e) {
                    // A backspace at the name's end: the rest becomes a query again.
                    setInnerText(utf16::replacing(current, {static_cast<std::size_t>(b), 0}, "@"));
                    current = text();
                    // The added "@" makes up for one deleted unit, so diff and the cursor must
                    // follow it or the records after this one would be checked one place too far
                    // left.
                    diff += 1;
                    c += 1;
                    textView_->setSelectedRange({static_cast<std::size_t>(c), 0});
                    // The delegate hears of the change now, with the cursor already behind the new
                    // query.
                    if (delegate)
                        delegate->replyTextViewDidChange(*this);
                }
                record->drop();
            } else if (c >= b + e) {
                continue;
            } else if (b < -diff) {
                record->drop();
            } else {
                moveOrDrop();
            }
        } else {
            // s is where the insertion began. For a name at 3 with length 4, a letter typed at 5
            // breaks it and the record is dropped; one typed at 7 comes after it and changes
            // nothing; one typed at 3 pushes it along.
            const long s = c - diff;
            // The test on c matters when diff is 0 and the cursor is at the name's end: a
            // replacement of equal length may have altered the name, so the record goes.
            if (b < s && (s < b + e || c <= b + e))
                record->drop();
            else if (b + e <= s)
                continue;
            else
                moveOrDrop();
        }
    }
    // A replacement of a selection is seen only as its length change, so a name it ran
    // into may look untouched: a record that no longer stands on its name goes.
    for (auto& record : usersData_) {
        if (record->isDropped())
            continue;
        if (utf16::substring(current, record->userRange()) != record->displayName() ||
            record->userRange().end() > utf16::length(current))
            record->drop();
    }
    nowText_ = current;
    // While an input method is composing, the text is not set again. Dropped records then stay in
    // usersData_ for a while, which is why the loops skip them.
    if (!textView_->markedTextRange())
        attachAttributedText();
    if (delegate)
        delegate->replyTextViewDidChange(*this);
    updatePlaceholder();
}

void ReplyTextView::updatePlaceholder() {
    const bool empty = text().empty();
    if (textView_->displayPlaceHolder() != empty)
        textView_->setDisplayPlaceHolder(empty);
}

// Rebuilds the text's colours from the records and hashtags, and is also the place where dropped
// or misplaced records leave usersData_.
void ReplyTextView::attachAttributedText() {
    const ReplyOwnChange own(ownChanges_);
    // Kept from before the text is set, so that the cursor can be put back where the member had
    // it.
    const auto selection = textView_->selectedRange();
    const std::string current = text();
    const std::size_t length = utf16::length(current);
    const graphics::Color brand = LirvaneColor::lirvaneColorForBrandPinkColor();
    graphics::AttributedString attributed(current, textView_->font(), textView_->textColor());
    // The loop erases from usersData_, so it walks a copy.
    const UsersData records = usersData_;
    for (const auto& record : records) {
        const auto range = record->userRange();
        if (record->isDropped() || range.end() > length ||
            utf16::substring(current, range) != record->displayName()) {
            usersData_.erase(std::find(usersData_.begin(), usersData_.end(), record));
            continue;
        }
        attributed.setColor(brand, {range.location, range.length});
    }
    NSMutableAttributedString_LRVHashtag::setHashtagTextColor(attributed, brand, current);
    textView_->setAttributedText(attributed);
    textView_->setSelectedRange(selection);
    // Besides fitting the height, this tells the delegate that the text changed, even when the
    // height stays the same.
    refreshHeight();
}

// Restores the text order that liveRecords expects; records with equal locations keep their order.
void ReplyTextView::sortUserInfo() {
    std::stable_sort(usersData_.begin(), usersData_.end(), [](const auto& a, const auto& b) {
        return a->userRange().location < b->userRange().location;
    });
}

void ReplyTextView::removeUserInfo(const Json& userDictionary) {
    // Searches from the end, so of several mentions of one member just the last loses its record.
    // Its name stays in the input as plain text.
    for (auto it = usersData_.rbegin(); it != usersData_.rend(); ++it) {
        if ((*it)->isEqualInfo(userDictionary)) {
            // The base of the next reverse iterator points at this same element, which is what
            // erase needs.
            usersData_.erase(std::next(it).base());
            break;
        }
    }
    attachAttributedText();
}

void ReplyTextView::removeAllUserInfo() {
    usersData_.clear();
    attachAttributedText();
}

// Returns the entries whose identifier no record carries yet. Entries without a readable
// identifier are kept, and anything but an array gives an empty array.
Json ReplyTextView::removeAleadyUserWithArray(const Json& users) const {
    Json result = Json::array();
    if (!users.is_array())
        return result;
    for (const auto& entry : users) {
        std::optional<std::int64_t> identifier;
        if (entry.is_object())
            if (const auto it = entry.find("identifier"); it != entry.end())
                identifier = replyIdentifierOf(*it);
        const bool mentioned =
            identifier && std::any_of(usersData_.begin(), usersData_.end(), [&](const auto& r) {
                return r->user() && r->user()->identifier() == identifier;
            });
        if (!mentioned)
            result.push_back(entry);
    }
    return result;
}

// One entry per record in list order, so a member mentioned twice appears twice.
std::vector<std::shared_ptr<User>> ReplyTextView::mentionedUsers() const {
    std::vector<std::shared_ptr<User>> users;
    for (const auto& record : usersData_)
        if (record->user())
            users.push_back(record->user());
    return users;
}

ReplyTextView::UsersData ReplyTextView::liveRecords() const {
    UsersData live;
    const std::string current = text();
    // The end of the last accepted name. A record that starts before it overlaps or is out of
    // order and is skipped: after 0 to 6, one at 4 is left out.
    std::size_t end = 0;
    for (const auto& record : usersData_) {
        const auto range = record->userRange();
        // A record dropped or moved off its name while text was being composed is
        // written as the plain text it covers.
        if (record->isDropped() || range.location < end || !record->user() ||
            !record->user()->identifier() ||
            utf16::substring(current, range) != record->displayName() ||
            range.end() > utf16::length(current))
            continue;
        live.push_back(record);
        end = range.end();
    }
    return live;
}

// Writes each live mention as a marker with the member's identifier in place of the name. "Hi
// Momoko !" with identifier 12 becomes "Hi <-{{->id12<-}}-> !". The text between markers has its
// braces parted, so typed braces cannot form one.
std::string ReplyTextView::getMustacheString() const {
    const std::string current = text();
    std::string wire;
    std::size_t from = 0;
    for (const auto& record : liveRecords()) {
        const auto range = record->userRange();
        wire += escapeWireBraces(utf16::substring(current, {from, range.location - from}));
        wire += "<-{{->id" + std::to_string(*record->user()->identifier()) + "<-}}->";
        from = range.end();
    }
    // The rest after the last mention; without mentions it is the whole text.
    wire += escapeWireBraces(utf16::substringFrom(current, from));
    return wire;
}

// Lists each mentioned identifier once, in text order, as in {"mentionUsers":[{"identifier":12}]}.
// Without mentions the array is empty.
std::string ReplyTextView::getMentionUserListJSONString() const {
    Json users = Json::array();
    std::vector<std::int64_t> seen;
    for (const auto& record : liveRecords()) {
        const std::int64_t identifier = *record->user()->identifier();
        if (std::find(seen.begin(), seen.end(), identifier) != seen.end())
            continue;
        seen.push_back(identifier);
        users.push_back({{"identifier", identifier}});
    }
    return Json{{"mentionUsers", std::move(users)}}.dump();
}

// The way back from getMustacheString: markers are replaced with the current display names of the
// listed members. Without a list, or when the replacement yields nothing, the text is returned as
// it came.
std::string ReplyTextView::getFixedCommentString(const std::string& text, const Json& userList) {
    if (!userList.is_array() || userList.empty())
        return text;
    std::vector<std::string> names;
    std::vector<std::string> keys;
    for (const auto& entry : userList) {
        auto user = User::initWithDictionary(entry);
        if (!user || !user->identifier())
            continue;
        // The key must have the same form as the one getMustacheString writes, and keys and names
        // must stay paired by index.
        keys.push_back("id" + std::to_string(*user->identifier()));
        names.push_back(user->displayName().value_or(""));
    }
    return Mustache::getStringFromMustacheWithKeyData(text, names, keys).value_or(text);
}

// Counts characters closer to what a reader sees than UTF-16 units do. A surrogate pair counts as
// one, and so does a flag made of two regional letters, which takes four units.
std::size_t ReplyTextView::actualNSStringSize(const std::string& text) {
    const std::u16string units = utf16::fromUtf8(text);
    const auto isRegionalLow = [](char16_t u) { return u >= 0xDDE6 && u <= 0xDDFF; };
    std::size_t count = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u == 0xD83C) {
            count += 1;
            // Skips the other three units of a flag. A single regional letter falls through to the
            // next test and counts as an ordinary pair.
            if (i + 3 < units.size() && isRegionalLow(units[i + 1]) && units[i + 2] == 0xD83C &&
                isRegionalLow(units[i + 3]))
                i += 3;
            else if (i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
                i += 1;
        } else if (u >= 0xD800 && u <= 0xDBFF) {
            count += 1;
            if (i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
                i += 1;
        } else if ((u >= 0xDC00 && u <= 0xDFFF) || u == 0xFE0E || u == 0xFE0F || u == 0x20E3) {
            // A lone low surrogate, a variation selector or the enclosing keycap adds nothing, so
            // "1" followed by U+FE0F and U+20E3 counts as one.
            continue;
        } else {
            count += 1;
        }
    }
    return count;
}

bool ReplyTextView::checkPointInf(ui::Point point) {
    return std::isinf(point.x) || std::isinf(point.y);
}

// Measures by putting a sample into the real text view and then restoring what was there. The
// delegate is cut meanwhile, so the sample is not taken for an edit, and the view is hidden, so it
// is not seen.
int ReplyTextView::measureLines(int lines) {
    const ReplyOwnChange own(ownChanges_);
    textView_->setDelegate(nullptr);
    textView_->setHidden(true);
    const auto kept = textView_->attributedText();
    const std::string keptText = textView_->text();
    const auto selection = textView_->selectedRange();
    std::string sample = "-";
    // Three lines give "-", "|W|" and "|W|" on separate lines; 0 and 1 both measure a single line.
    for (int i = 1; i < lines; ++i)
        sample += "\n|W|";
    textView_->setText(sample);
    const int height = static_cast<int>(measureHeight());
    if (kept)
        textView_->setAttributedText(kept);
    else
        textView_->setText(keptText);
    textView_->setSelectedRange(selection);
    // The next edit must be compared with the restored text, not with the sample.
    nowText_ = keptText;
    textView_->setHidden(false);
    textViewDelegateToSelf();
    return height;
}

void ReplyTextView::setMaxNumberOfLines(int lines) {
    // Zero lines keeps a height that was measured before.
    if (lines == 0 && maxHeight_ > 0)
        return;
    maxHeight_ = measureLines(lines);
    maxNumberOfLines_ = lines;
}

void ReplyTextView::setMinNumberOfLines(int lines) {
    if (lines == 0 && minHeight_ > 0)
        return;
    minHeight_ = measureLines(lines);
    minNumberOfLines_ = lines;
}

void ReplyTextView::setContentInset(const ui::EdgeInsets& inset) {
    contentInset_ = inset;
    textView_->setFrame(ui::Rect(inset.left, inset.top - inset.bottom,
                                 bounds().width() - inset.left - inset.right, bounds().height()));
    // Both heights are measured again from the line counts kept earlier, so those must be set
    // before the inset is.
    setMaxNumberOfLines(maxNumberOfLines_);
    setMinNumberOfLines(minNumberOfLines_);
}

// Follows a new size given from outside, keeping the side insets.
void ReplyTextView::layoutSubviews() {
    ui::View::layoutSubviews();
    textView_->setFrame(ui::Rect(contentInset_.left, 0,
                                 bounds().width() - contentInset_.left - contentInset_.right,
                                 bounds().height()));
}

double ReplyTextView::measureHeight() const {
    return textView_->sizeThatFits({textView_->bounds().width(), 0}).height;
}

void ReplyTextView::refreshHeight() {
    const int measured = static_cast<int>(measureHeight());
    const double current = textView_->frame().height();
    // With limits of 30 and 60, a measured 45 gives 45 without scrolling, and 75 is capped at 60
    // with scrolling on. The target may stay above the maximum, so that at full height a further
    // edit still enters the block below and brings the cursor into view.
    int target = measured;
    if (measured < minHeight_ || text().empty())
        target = minHeight_;
    else if (current > maxHeight_)
        target = maxHeight_;
    if (current != target) {
        const double height = std::min(target, maxHeight_);
        resizeTextView(height);
        const bool scrolls = height >= maxHeight_;
        textView_->setScrollEnabled(scrolls);
        // Keep the caret's line in sight once the text scrolls inside.
        textView_->scrollRangeToVisible({textView_->selectedRange().location, 0});
    }
    if (auto delegate = delegate_.lock())
        delegate->replyTextViewDidChange(*this);
}

// Tells the delegate before the change and again after it, so that the surrounding layout can
// follow. With animation the second call comes when the animation ends.
void ReplyTextView::resizeTextView(double height) {
    auto delegate = delegate_.lock();
    if (delegate)
        delegate->replyTextViewWillChangeHeight(*this, height);
    const auto apply = [this, height] {
        ui::Rect frame = this->frame();
        frame.size.height = height;
        setFrame(frame);
        const ui::Rect inner(contentInset_.left, contentInset_.top - contentInset_.bottom,
                             textView_->frame().width(), height);
        if (textView_->frame() != inner)
            textView_->setFrame(inner);
        setNeedsDisplay();
    };
    if (!animateHeightChange_) {
        apply();
        if (delegate)
            delegate->replyTextViewDidChangeHeight(*this, height);
        return;
    }
    // The view may be gone when the animation ends, and the delegate is then not told.
    std::weak_ptr<ReplyTextView> weak = self<ReplyTextView>();
    // Typing stays possible during the animation, and a second change of height starts from the
    // point the first has reached.
    ui::View::animateWithDuration(
        animationDuration_, 0,
        ui::ViewAnimationOptionAllowUserInteraction | ui::ViewAnimationOptionBeginFromCurrentState,
        apply, [weak, height](bool) {
            auto view = weak.lock();
            if (!view)
                return;
            if (auto d = view->delegate())
                d->replyTextViewDidChangeHeight(*view, height);
        });
}

// The delegate is told but cannot refuse; the same holds for the end of editing.
bool ReplyTextView::textViewShouldBeginEditing(ui::TextView&) {
    if (auto delegate = delegate_.lock())
        delegate->replyTextViewShouldBeginEditing(*this);
    return true;
}

void ReplyTextView::textViewDidBeginEditing(ui::TextView&) {
    if (auto delegate = delegate_.lock())
        delegate->replyTextViewDidBeginEditing(*this);
}

bool ReplyTextView::textViewShouldEndEditing(ui::TextView&) {
    if (auto delegate = delegate_.lock())
        delegate->replyTextViewShouldEndEditing(*this);
    return true;
}

void ReplyTextView::textViewDidEndEditing(ui::TextView&) {
    if (auto delegate = delegate_.lock())
        delegate->replyTextViewDidEndEditing(*this);
}

// Here the delegate's answer does count: it can refuse the change before it reaches the text.
// Without a delegate everything is accepted.
bool ReplyTextView::textView(ui::TextView&, foundation::Range shouldChangeTextInRange,
                             const std::string& replacementText) {
    auto delegate = delegate_.lock();
    return !delegate || delegate->replyTextView(*this, shouldChangeTextInRange, replacementText);
}

void ReplyTextView::textViewDidChange(ui::TextView&) {
    followEdit();
}

void ReplyTextView::textViewDidChangeSelection(ui::TextView&) {
    // Cursor moves made by the input's own changes are kept from the delegate, which would
    // otherwise see half-finished states.
    if (ownChanges_ > 0)
        return;
    if (auto delegate = delegate_.lock())
        delegate->replyTextViewDidChangeSelection(*this);
}

// Holds just the fields the user has. The "identifier" key is the one removeAleadyUserWithArray
// looks up.
Json ReplyTextView::userInfoForMention(const User& user) {
    Json dictionary = Json::object();
    if (user.lirvaneId())
        dictionary["lirvaneId"] = *user.lirvaneId();
    if (user.identifier())
        dictionary["identifier"] = *user.identifier();
    if (user.iconFile())
        dictionary["iconFile"] = *user.iconFile();
    if (user.displayName())
        dictionary["displayName"] = *user.displayName();
    return dictionary;
}

void ReplyTextView::replaceHashtagAtCursor(const std::string& hashtag) {
    const ReplyOwnChange own(ownChanges_);
    namespace utf16 = foundation::utf16;
    const auto cursor = textView_->selectedRange();
    const std::string current = text();
    if (const auto partial = LRVHastag::hashtagAtRange(current, cursor)) {
        const std::size_t partialLength = utf16::length(*partial);
        // The partial tag is taken to end at the cursor. Searching just that stretch leaves an
        // equal tag elsewhere alone: in "hi #ca" with the cursor at 6 the search covers 3 to 6.
        const std::size_t start =
            cursor.location >= partialLength ? cursor.location - partialLength : 0;
        const auto found = utf16::rangeOf(current, *partial, {}, {start, partialLength});
        std::string replaced = current;
        if (found.found()) {
            replaced = utf16::replacing(current, found, hashtag);
            setText(replaced);
        }
        // The cursor must stand behind the new tag before changeUserInfoLocation runs, as that
        // works back from it to find where the replaced part began.
        const auto placed = utf16::rangeOf(replaced, hashtag, {}, {start, utf16::length(hashtag)});
        if (placed.found())
            textView_->setSelectedRange({placed.end(), 0});
        changeUserInfoLocation(*partial, hashtag);
    }
    attachAttributedText();
}
