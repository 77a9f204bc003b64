/*
 * Turns a graph of ArchiveValues into CBOR bytes and back, with a Json document in between. On the
 * way out, encodeValue recurses through the values and moves model objects into a table;
 * encodedData wraps the table and the top-level fields and checks the bytes. On the way in, the
 * bytes pass a non-recursive check before the JSON library parses them, and decodeValue and
 * decodeReference then rebuild values on demand. Both classes point fields_ at the model object in
 * hand while its own coder method runs, so the same keyed calls work at the top level and inside
 * objects. Errors are recorded, not returned, and must be checked at the end.
 */
#include "platform/foundation/KeyedArchive.h"

#include <limits>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "platform/foundation/FileManager.h"

namespace foundation {
namespace {

// The reader compares this name and the version below for equality, so changing either makes
// existing archives unreadable.
constexpr const char* kArchiverName = "lirvane.keyed-archive";
constexpr int kFormatVersion = 1;
// Written by archivedDataWithRootObject and looked up by unarchiveObjectWithData, which must agree
// on it.
constexpr const char* kRootKey = "root";
// Deepest nesting of CBOR items, and of values (model objects included) being decoded
// inside each other, that a read accepts: far beyond what the program writes, well
// within the stack.
constexpr std::size_t kMaxNesting = 256;
// Counts values, not CBOR items. A chain of model objects stays flat in the bytes, because each
// link is only a reference into the table, so kMaxNesting does not bound it and this limit has to.
constexpr int kMaxDecodingDepth = 512;

// These numbers are stored in archives, so existing ones must keep their meaning. They start at 1
// because decodeValue uses 0 for an array without a readable tag.
enum Tag : std::int64_t {
    kTagInt32 = 1,
    kTagUInt32 = 2,
    kTagDate = 3,
    kTagArray = 4,
    kTagDictionary = 5,
    kTagSet = 6,
    kTagOrderedSet = 7,
    kTagObject = 8,
};

// ---- CBOR well-formedness --------------------------------------------------------------

// Walks the CBOR item in `data` without recursion and says whether it is one complete,
// well-formed item with no bytes after it, nested at most kMaxNesting deep, without tags.
// The JSON library's own reader recurses and trusts declared lengths, so it only ever
// sees bytes that passed here.
bool isWellFormedCbor(std::span<const std::uint8_t> data) {
    struct Frame {
        std::uint64_t remaining;  // items still expected (definite containers)
        bool indefinite;
    };
    // The containers still open, outermost first; this takes the place of a call stack.
    std::vector<Frame> stack;
    std::size_t pos = 0;
    bool started = false;
    // Cannot wrap below zero: every advance of pos is first checked against what is left.
    auto left = [&] { return data.size() - pos; };
    for (;;) {
        // One item can finish several containers, hence a loop. In 81 81 01, an array in an array,
        // the final 01 leaves both counts at 0 and both frames are popped here.
        while (!stack.empty() && !stack.back().indefinite && stack.back().remaining == 0) {
            stack.pop_back();
        }
        // An empty stack means "done" only after the first item; before it, nothing has been read
        // yet. Empty input therefore fails at the next check.
        if (started && stack.empty())
            break;
        if (left() < 1)
            return false;
        std::uint8_t initial = data[pos++];
        // A break byte closes the innermost indefinite container and is not an item itself, so it
        // is handled before the parent's count goes down.
        if (initial == 0xFF) {
            if (stack.empty() || !stack.back().indefinite)
                return false;
            stack.pop_back();
            continue;
        }
        // Charged to the parent before the item opens a frame of its own, so a nested container
        // counts as one item however much it holds.
        if (!stack.empty() && !stack.back().indefinite)
            --stack.back().remaining;
        started = true;

        // The top three bits give the kind and the low five the argument or its width: 0x82 is
        // major 4, info 2, an array of two items.
        int major = initial >> 5;
        int info = initial & 31;
        std::uint64_t argument = 0;
        bool indefinite = false;
        if (info < 24) {
            argument = static_cast<std::uint64_t>(info);
        } else if (info <= 27) {
            // Info 24 to 27 means 1, 2, 4 or 8 big-endian bytes follow. For 19 01 00, info is 25,
            // the width 2 and the argument 256.
            std::size_t width = std::size_t{1} << (info - 24);
            if (left() < width)
                return false;
            for (std::size_t i = 0; i < width; ++i)
                argument = (argument << 8) | data[pos++];
        } else if (info == 31) {
            indefinite = true;
        } else {
            // Info 28 to 30 is reserved in CBOR.
            return false;
        }

        switch (major) {
            case 0:
            case 1:
                if (indefinite)
                    return false;
                break;
            case 2:
            case 3:
                // The chunks of an indefinite string are walked as items of their own until the
                // break.
                if (indefinite) {
                    stack.push_back({0, true});
                } else {
                    // Compared with what is left rather than added to pos, since a declared length
                    // near the 64-bit limit would overflow the sum.
                    if (argument > left())
                        return false;
                    pos += static_cast<std::size_t>(argument);
                }
                break;
            case 4:
            case 5: {
                if (indefinite) {
                    stack.push_back({0, true});
                    break;
                }
                // Every item takes at least one byte: a count beyond what is left is a lie.
                if (argument > left() || (major == 5 && argument > left() / 2))
                    return false;
                // A map of n pairs holds 2n items. The check above limits n to half the bytes
                // left, so doubling cannot overflow: with 5 bytes left, a map of 3 pairs is
                // already refused.
                stack.push_back({major == 5 ? argument * 2 : argument, false});
                break;
            }
            case 6:
                return false;  // tags are never written
            // Floats need no step here, as their 2, 4 or 8 bytes were consumed as the argument.
            case 7:
                if (indefinite)
                    return false;  // a break outside an indefinite item
                // CBOR does not allow the two-byte form for simple values below 32.
                if (info == 24 && argument < 32)
                    return false;
                break;
        }
        // Tested after the push, so 256 open containers pass and the 257th fails.
        if (stack.size() > kMaxNesting)
            return false;
    }
    // Bytes after the one complete item make the input invalid.
    return pos == data.size();
}

// The verb completes the sentence shown to the user ("read" or "written"); the reason goes only
// into the debug description.
Error formatError(long code, const char* verb, const std::string& reason) {
    return Error(kCocoaErrorDomain, code,
                 Json{{kLocalizedDescriptionKey, std::string("The data couldn\u2019t be ") + verb +
                                                     " because it isn\u2019t in the correct "
                                                     "format."},
                      {"NSDebugDescription", reason}});
}

Error corruptError(const std::string& reason) {
    return formatError(kCoderReadCorruptError, "read", reason);
}

Error notArchivableError(const std::string& reason) {
    return formatError(kCoderValueNotArchivableError, "written", reason);
}

// One level deeper for as long as it lives.
struct Deeper {
    int& depth;
    // ++d yields the caller's own counter, so the member refers to it and the destructor gives the
    // level back on every way out, exceptions included.
    explicit Deeper(int& d) : depth(++d) {}
    ~Deeper() { --depth; }
    Deeper(const Deeper&) = delete;
    Deeper& operator=(const Deeper&) = delete;
};

// Puts the kind number in front of its payload: an int32 of 7 becomes [1, 7].
Json tagged(Tag tag, Json payload) {
    return Json::array({static_cast<std::int64_t>(tag), std::move(payload)});
}

// The library's CBOR reader gives non-negative integers as unsigned and negative ones as signed,
// so both forms must be accepted. From 2^63 up there is no signed equivalent and the result is
// nullopt.
std::optional<std::int64_t> signedOf(const Json& value) {
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<std::int64_t>();
    if (value.is_number_unsigned() &&
        value.get<std::uint64_t>() <=
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return static_cast<std::int64_t>(value.get<std::uint64_t>());
    }
    return std::nullopt;
}

}  // namespace

// ---- KeyedArchiver ---------------------------------------------------------------------

KeyedArchiver::KeyedArchiver() = default;
KeyedArchiver::~KeyedArchiver() = default;

// Const, with error_ mutable, because encodedData() is const and may refuse too. The first reason
// is kept.
void KeyedArchiver::refuse(const std::string& reason) const {
    if (!error_)
        error_ = notArchivableError(reason);
}

// Returns the Json form of one value. A model object yields only a reference; its fields go into
// objects_ as a side effect.
Json KeyedArchiver::encodeValue(const ArchiveValue& value) {
    using Kind = ArchiveValue::Kind;
    // The reader's limit on values inside values, model objects included.
    if (depth_ >= kMaxDecodingDepth) {
        // The null only fills the place: encoding carries on, but encodedData() returns nothing
        // once error_ is set.
        refuse("nested too deeply");
        return nullptr;
    }
    Deeper deeper(depth_);
    // Elements follow the tag directly, so an array of true and false becomes [4, true, false] and
    // an empty one [4].
    auto list = [&](Tag tag) {
        Json items = Json::array({static_cast<std::int64_t>(tag)});
        for (const auto& element : *value.elements())
            items.push_back(encodeValue(element));
        return items;
    };
    switch (value.kind()) {
        case Kind::Nil:
            return nullptr;
        case Kind::Bool:
            return *value.boolValue();
        // CBOR does not record the width of the original type, so the 32-bit kinds carry a tag,
        // while a bare integer reads back as int64.
        case Kind::Int32:
            return tagged(kTagInt32, *value.integerValue());
        case Kind::UInt32:
            return tagged(kTagUInt32, *value.integerValue());
        case Kind::Int64:
            return *value.integerValue();
        case Kind::Double:
            return *value.doubleValue();
        case Kind::String:
            return *value.string();
        case Kind::Data:
            return Json::binary(*value.bytes());
        // Without its tag a date would read back as a plain double.
        case Kind::Date:
            return tagged(kTagDate, *value.dateValue());
        // Lists need a tag even though CBOR has arrays: a bare [1, 7] would be read as the int32
        // 7.
        case Kind::Array:
            return list(kTagArray);
        case Kind::Set:
            return list(kTagSet);
        case Kind::OrderedSet:
            return list(kTagOrderedSet);
        case Kind::Dictionary: {
            Json members = Json::object();
            for (const auto& [key, member] : *value.dictionary())
                members[key] = encodeValue(member);
            return tagged(kTagDictionary, std::move(members));
        }
        case Kind::Object: {
            const auto& object = value.object();
            // An object met before, even one still being encoded, becomes a reference. This keeps
            // sharing and stops cycles.
            if (auto it = indexes_.find(object.get()); it != indexes_.end()) {
                return tagged(kTagObject, it->second);
            }
            // The index and a placeholder are taken before the object's fields are encoded, since
            // those may add objects or refer back. If A holds B and B holds A, A gets 0, B gets 1,
            // and B's field is written as [8, 0].
            std::size_t index = objects_.size();
            indexes_.emplace(object.get(), index);
            encoded_.push_back(object);
            objects_.push_back(nullptr);
            // Fields are collected in a local, not in the table entry, because nested objects
            // append to objects_ and may move its elements.
            Json fields = Json::object();
            Json* outer = fields_;
            fields_ = &fields;
            // Puts fields_ back even when encodeWithCoder throws; otherwise it would point at a
            // local that is gone.
            struct Restore {
                Json*& slot;
                Json* saved;
                ~Restore() { slot = saved; }
            } restore{fields_, outer};
            // Comes back into this class through encodeObject, which now writes into the local
            // fields.
            object->encodeWithCoder(*this);
            objects_[index] = Json{{"$class", object->classNameForCoder()},
                                   {"$classVersion", object->classVersionForCoder()},
                                   {"$fields", std::move(fields)}};
            return tagged(kTagObject, index);
        }
    }
    return nullptr;
}

// A key used twice keeps the later value, but a later nil leaves the earlier value in place. Nil
// inside a list or dictionary is still written, as null.
void KeyedArchiver::encodeObject(const ArchiveValue& value, const std::string& forKey) {
    if (value.isNil())
        return;
    // Encoded before the key is looked up, because encodeValue repoints fields_ while it handles a
    // model object and restores it before returning.
    Json encoded = encodeValue(value);
    (*fields_)[forKey] = std::move(encoded);
}

// Unlike nil, false and 0 are written, so containsValueForKey can tell them from an absent key.
void KeyedArchiver::encodeBool(bool value, const std::string& forKey) {
    encodeObject(ArchiveValue::boolean(value), forKey);
}
void KeyedArchiver::encodeInt32(std::int32_t value, const std::string& forKey) {
    encodeObject(ArchiveValue::int32(value), forKey);
}
void KeyedArchiver::encodeInt64(std::int64_t value, const std::string& forKey) {
    encodeObject(ArchiveValue::int64(value), forKey);
}
void KeyedArchiver::encodeInteger(std::int64_t value, const std::string& forKey) {
    encodeObject(ArchiveValue::int64(value), forKey);
}
// Stored as a double, which holds every float exactly, so decodeFloat gets the same value back.
void KeyedArchiver::encodeFloat(float value, const std::string& forKey) {
    encodeObject(ArchiveValue::real(value), forKey);
}
void KeyedArchiver::encodeDouble(double value, const std::string& forKey) {
    encodeObject(ArchiveValue::real(value), forKey);
}

KeyedArchiver::Bytes KeyedArchiver::encodedData() const {
    if (error_)
        return {};
    // Works on copies of the fields and the table, so more values can be encoded afterwards and
    // the archive taken again.
    Json document = {{"$archiver", kArchiverName},
                     {"$version", kFormatVersion},
                     {"$top", top_},
                     {"$objects", objects_}};
    // The envelope uses up part of the nesting limit. A top-level value already sits inside the
    // document and $top, which leaves 254 of 256 levels, and a dictionary spends two of them as
    // [5, {...}]. A field of a model object starts four levels down.
    Bytes bytes;
    Json::to_cbor(document, bytes);
    // The reader's own check of the whole document, nesting included.
    if (!isWellFormedCbor(bytes)) {
        refuse("nested too deeply");
        return {};
    }
    return bytes;
}

KeyedArchiver::Bytes KeyedArchiver::archivedDataWithRootObject(const ArchiveValue& root,
                                                               Error* error) {
    KeyedArchiver archiver;
    // A nil root writes no key. The archive is still valid and reads back as a nil value without
    // an error.
    archiver.encodeObject(root, kRootKey);
    Bytes bytes = archiver.encodedData();
    if (archiver.error_ && error)
        *error = *archiver.error_;
    return bytes;
}

bool KeyedArchiver::archiveRootObject(const ArchiveValue& root, const Path& toFile, Error* error) {
    Error refused;
    Bytes bytes = archivedDataWithRootObject(root, &refused);
    // Empty bytes can only mean a refusal, since even an archive of nil has the document around
    // it.
    if (bytes.empty()) {
        if (error)
            *error = refused;
        return false;
    }
    // Archives hold the user's own state: readable by nobody else.
    return FileManager::writePrivateFile(bytes, toFile, true, error);
}

// ---- KeyedUnarchiver -------------------------------------------------------------------

KeyedUnarchiver::~KeyedUnarchiver() = default;

std::unique_ptr<KeyedUnarchiver> KeyedUnarchiver::forReadingFromData(
    std::span<const std::uint8_t> data, Error* error) {
    auto reject = [&](const std::string& reason) -> std::unique_ptr<KeyedUnarchiver> {
        if (error)
            *error = corruptError(reason);
        return nullptr;
    };
    // The check below would refuse empty data as well; this gives a clearer reason.
    if (data.empty())
        return reject("empty data");
    if (!isWellFormedCbor(data))
        return reject("not a well-formed archive");
    Json document;
    // The flags ask for all bytes to be used and for a discarded value instead of a parse
    // exception. An integer map key, for example, passes the check above but ends up discarded
    // here. The catch takes what can still be thrown, such as a failed allocation.
    try {
        document =
            Json::from_cbor(data.begin(), data.end(), true, false, Json::cbor_tag_handler_t::error);
    } catch (const std::exception& e) {
        return reject(e.what());
    }
    if (document.is_discarded() || !document.is_object())
        return reject("not an archive");
    auto archiver = document.find("$archiver");
    if (archiver == document.end() || *archiver != kArchiverName)
        return reject("foreign data");
    // Only the exact version is accepted, so both older and newer numbers are refused.
    auto version = document.find("$version");
    if (version == document.end() || !version->is_number_integer() ||
        version->get<std::int64_t>() != kFormatVersion) {
        return reject("unsupported archive version");
    }
    auto top = document.find("$top");
    auto objects = document.find("$objects");
    if (top == document.end() || !top->is_object() || objects == document.end() ||
        !objects->is_array()) {
        return reject("archive without contents");
    }

    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<KeyedUnarchiver> unarchiver(new KeyedUnarchiver());
    // The members are looked up again after this move, because the iterators above belong to the
    // local document, now moved from.
    unarchiver->document_ = std::move(document);
    // Moving the document does not move its children: the pointers stay good.
    unarchiver->top_ = &*unarchiver->document_.find("$top");
    unarchiver->objects_ = &*unarchiver->document_.find("$objects");
    unarchiver->fields_ = unarchiver->top_;
    // One slot per table entry, null until that object is first referred to. The size stays fixed
    // from here on, and decodeReference uses it as the bound for indexes.
    unarchiver->decoded_.resize(unarchiver->objects_->size());
    return unarchiver;
}

std::optional<ArchiveValue> KeyedUnarchiver::unarchiveObjectWithData(
    std::span<const std::uint8_t> data, Error* error) {
    auto unarchiver = forReadingFromData(data, error);
    if (!unarchiver)
        return std::nullopt;
    ArchiveValue root = unarchiver->decodeObject(kRootKey);
    // Damage deep inside shows up only here, because the decode itself just yields nil at that
    // place. The partly read root is then dropped.
    if (unarchiver->error_) {
        if (error)
            *error = *unarchiver->error_;
        return std::nullopt;
    }
    return root;
}

std::optional<ArchiveValue> KeyedUnarchiver::unarchiveObjectWithFile(const Path& path,
                                                                     Error* error) {
    auto bytes = FileManager::contentsAtPath(path, error);
    if (!bytes)
        return std::nullopt;
    return unarchiveObjectWithData(*bytes, error);
}

void KeyedUnarchiver::failWithError(const Error& error) {
    if (!error_)
        error_ = error;
}

void KeyedUnarchiver::fail(const std::string& reason) {
    failWithError(corruptError(reason));
}

// Looks in the object being read, or in $top outside one. It tells a stored false or 0 from an
// absent key, which decodeBool and the number readers return alike.
bool KeyedUnarchiver::containsValueForKey(const std::string& key) const {
    return fields_ && fields_->is_object() && fields_->contains(key);
}

ArchiveValue KeyedUnarchiver::decodeObject(const std::string& key) {
    // A missing key is not damage: it gives nil and leaves error_ alone.
    if (!fields_ || !fields_->is_object())
        return {};
    auto it = fields_->find(key);
    if (it == fields_->end())
        return {};
    // A model's initWithCoder may throw on values it cannot take; the archive then
    // counts as unreadable rather than the exception reaching the caller.
    try {
        return decodeValue(*it);
    } catch (const std::exception& e) {
        // By now Deeper and Scope have unwound, so depth_ and fields_ fit this call again. The
        // exception stops at the innermost decodeObject: that field becomes nil and an enclosing
        // initWithCoder carries on, but the read as a whole has failed.
        fail(std::string("decoding failed: ") + e.what());
    } catch (...) {
        fail("decoding failed");
    }
    return {};
}

// The inverse of encodeValue: CBOR's own kinds are converted directly, and arrays go on to the tag
// switch below.
ArchiveValue KeyedUnarchiver::decodeValue(const Json& value) {
    if (depth_ >= kMaxDecodingDepth) {
        fail("nested too deeply");
        return {};
    }
    Deeper deeper(depth_);
    switch (value.type()) {
        case Json::value_t::null:
            return {};
        case Json::value_t::boolean:
            return ArchiveValue::boolean(value.get<bool>());
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            if (auto n = signedOf(value))
                return ArchiveValue::int64(*n);
            fail("integer out of range");
            return {};
        case Json::value_t::number_float:
            return ArchiveValue::real(value.get<double>());
        case Json::value_t::string:
            return ArchiveValue(value.get<std::string>());
        case Json::value_t::binary:
            return ArchiveValue::data(value.get_binary());
        case Json::value_t::array:
            break;
        default:
            // Mainly a bare object: dictionaries are valid only as the payload of their tag.
            fail("unexpected value");
            return {};
    }

    // An empty array or a first element that is no integer leaves no tag, which becomes 0 below
    // and ends as malformed.
    auto tag = value.empty() ? std::nullopt : signedOf(value.front());
    // Kinds with one payload need exactly two elements; [1] and [1, 7, 7] are both malformed.
    auto pair = [&]() -> const Json* { return value.size() == 2 ? &value[1] : nullptr; };
    // Called only once a tag was found, so the array has at least one element and size() - 1
    // cannot wrap.
    auto list = [&] {
        ArchiveValue::Array elements;
        elements.reserve(value.size() - 1);
        for (std::size_t i = 1; i < value.size(); ++i)
            elements.push_back(decodeValue(value[i]));
        return elements;
    };
    switch (tag.value_or(0)) {
        case kTagInt32:
            // The range is checked before narrowing: [1, 3000000000] is above 2147483647 and is
            // refused rather than wrapped.
            if (const Json* n = pair();
                n && signedOf(*n) && *signedOf(*n) >= INT32_MIN && *signedOf(*n) <= INT32_MAX) {
                return ArchiveValue::int32(static_cast<std::int32_t>(*signedOf(*n)));
            }
            break;
        case kTagUInt32:
            if (const Json* n = pair();
                n && signedOf(*n) && *signedOf(*n) >= 0 && *signedOf(*n) <= UINT32_MAX) {
                return ArchiveValue::uint32(static_cast<std::uint32_t>(*signedOf(*n)));
            }
            break;
        case kTagDate:
            // Any number will do here, integers included.
            if (const Json* seconds = pair(); seconds && seconds->is_number()) {
                return ArchiveValue::date(seconds->get<double>());
            }
            break;
        case kTagArray:
            return ArchiveValue(list());
        case kTagSet:
            return ArchiveValue::set(list());
        case kTagOrderedSet:
            return ArchiveValue::orderedSet(list());
        case kTagDictionary:
            if (const Json* members = pair(); members && members->is_object()) {
                ArchiveValue::Dictionary dictionary;
                for (auto it = members->begin(); it != members->end(); ++it) {
                    dictionary.emplace(it.key(), decodeValue(*it));
                }
                return ArchiveValue(std::move(dictionary));
            }
            break;
        case kTagObject:
            if (const Json* index = pair())
                return decodeReference(*index);
            break;
        default:
            break;
    }
    // Reached by an unknown tag and by a known one whose payload has the wrong shape.
    fail("malformed value");
    return {};
}

// Turns a table index into its object, building it on first use and returning the same instance
// after that.
ArchiveValue KeyedUnarchiver::decodeReference(const Json& indexValue) {
    auto index = signedOf(indexValue);
    if (!index || *index < 0 || static_cast<std::size_t>(*index) >= decoded_.size()) {
        fail("bad object reference");
        return {};
    }
    auto slot = static_cast<std::size_t>(*index);
    if (decoded_[slot])
        return ArchiveValue(decoded_[slot]);
    const Json& entry = (*objects_)[slot];
    // json::get gives nullptr for an entry that is not an object, so this one test also covers a
    // damaged entry.
    const Json* name = json::get(entry, "$class");
    const Json* fields = json::get(entry, "$fields");
    if (!name || !name->is_string() || !fields || !fields->is_object()) {
        fail("malformed object");
        return {};
    }
    auto object = Coding::instantiate(name->get<std::string>());
    if (!object) {
        fail("unknown class " + name->get<std::string>());
        return {};
    }
    // Cached before it is read, so that references back to it (cycles) find it.
    decoded_[slot] = object;
    // Returns to the referring object's fields when this one is done, also when initWithCoder
    // throws, so the remaining keys are read from the right place.
    struct Scope {
        const Json*& slot;
        const Json* saved;
        ~Scope() { slot = saved; }
    } scope{fields_, fields_};
    fields_ = fields;
    // Reads its fields through decodeObject and may arrive here again for other objects. In a
    // cycle of A and B, B gets A from its slot while A is still half read, so an initWithCoder may
    // keep the objects it decodes but must not rely on their contents yet.
    object->initWithCoder(*this);
    return ArchiveValue(object);
}

// In this and the number readers below, a value the accessor cannot supply falls back to false or
// 0 without setting error().
bool KeyedUnarchiver::decodeBool(const std::string& key) {
    return decodeObject(key).boolValue().value_or(false);
}

std::int32_t KeyedUnarchiver::decodeInt32(const std::string& key) {
    return static_cast<std::int32_t>(decodeObject(key).integerValue().value_or(0));
}

std::int64_t KeyedUnarchiver::decodeInt64(const std::string& key) {
    return decodeObject(key).integerValue().value_or(0);
}

std::int64_t KeyedUnarchiver::decodeInteger(const std::string& key) {
    return decodeInt64(key);
}

float KeyedUnarchiver::decodeFloat(const std::string& key) {
    return static_cast<float>(decodeDouble(key));
}

double KeyedUnarchiver::decodeDouble(const std::string& key) {
    return decodeObject(key).doubleValue().value_or(0);
}

std::optional<std::string> KeyedUnarchiver::decodeString(const std::string& key) {
    // string() returns a pointer, so the value stays in a local until the text has been copied;
    // decodeData does the same.
    ArchiveValue value = decodeObject(key);
    if (const std::string* text = value.string())
        return *text;
    return std::nullopt;
}

std::optional<double> KeyedUnarchiver::decodeDate(const std::string& key) {
    return decodeObject(key).dateValue();
}

std::optional<KeyedUnarchiver::Bytes> KeyedUnarchiver::decodeData(const std::string& key) {
    ArchiveValue value = decodeObject(key);
    if (const auto* bytes = value.bytes())
        return *bytes;
    return std::nullopt;
}

// Searches the table, not the decoded objects, so it can be asked before anything is decoded. The
// first entry of the class decides.
std::optional<int> KeyedUnarchiver::versionForClassName(const std::string& name) const {
    if (!objects_)
        return std::nullopt;
    for (const auto& entry : *objects_) {
        const Json* className = json::get(entry, "$class");
        if (className && className->is_string() && *className == name) {
            const Json* version = json::get(entry, "$classVersion");
            if (version && version->is_number_integer()) {
                auto v = version->get<std::int64_t>();
                if (v >= INT32_MIN && v <= INT32_MAX)
                    return static_cast<int>(v);
            }
            // The class is there but its version is absent, not an integer or outside the range of
            // int: that counts as 0, while nullopt is kept for a class the archive does not hold.
            return 0;
        }
    }
    return std::nullopt;
}

}  // namespace foundation
