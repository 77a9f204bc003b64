/*
 * Fills an official notice from a service dictionary, and writes it to or restores it from a keyed
 * archive. Dictionary and archive use the same keys for the shared fields, but the read mark
 * exists only in the archive. Encoding and decoding must keep identical key strings, and both let
 * ModelObject handle its part first.
 */
#include "app/news/OfficialNew.h"

#include "app/news/NoticeTime.h"

namespace {
const bool officialNewRegistered = foundation::Coding::registerClass<OfficialNew>("OfficialNew");
}  // namespace

std::shared_ptr<OfficialNew> OfficialNew::initWithDictionary(const Json& dictionary) {
    return make<OfficialNew>(dictionary);
}

void OfficialNew::loadDictionary(const Json& d) {
    title_ = stringForKey(d, "title");
    version_ = numberForKey(d, "version");
    sortKey_ = numberForKey(d, "sortKey");
    content_ = stringForKey(d, "content");
    if (auto text = stringForKey(d, "timestamp"))
        timestamp_ = NoticeTime::dateFromString(*text);
    keyStr_ = stringForKey(d, "keyStr");
    // A dictionary brings no read mark; when the notice replaces a held one,
    // OfficialNewsManager::mergeAnswer copies the old mark over this.
    readed_ = false;
}

void OfficialNew::encodeWithCoder(foundation::KeyedArchiver& coder) const {
    ModelObject::encodeWithCoder(coder);
    coder.encodeObject(title_, "title");
    encodeNumber(coder, version_, "version");
    encodeNumber(coder, sortKey_, "sortKey");
    coder.encodeObject(content_, "content");
    encodeDate(coder, timestamp_, "timestamp");
    coder.encodeObject(keyStr_, "keyStr");
    coder.encodeBool(readed_, "readed");
}

void OfficialNew::initWithCoder(foundation::KeyedUnarchiver& coder) {
    ModelObject::initWithCoder(coder);
    title_ = coder.decodeString("title");
    version_ = decodeNumber(coder, "version");
    sortKey_ = decodeNumber(coder, "sortKey");
    content_ = coder.decodeString("content");
    timestamp_ = coder.decodeDate("timestamp");
    keyStr_ = coder.decodeString("keyStr");
    readed_ = coder.decodeBool("readed");
}
