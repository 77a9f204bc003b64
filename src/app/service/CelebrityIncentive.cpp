/*
 * Fills a celebrity incentive from a service dictionary and carries it through keyed archives.
 * loadDictionary reads the service's keys, while encodeWithCoder and initWithCoder share a second
 * set of keys, which must stay the same on both sides.
 */
#include "app/service/CelebrityIncentive.h"

namespace {
// Registers the class with the archive coding during static initialisation, under the name given
// here.
const bool registered = foundation::Coding::registerClass<CelebrityIncentive>("CelebrityIncentive");
}  // namespace

std::shared_ptr<CelebrityIncentive> CelebrityIncentive::initWithDictionary(const Json& dictionary) {
    return make<CelebrityIncentive>(dictionary);
}

void CelebrityIncentive::loadDictionary(const Json& d) {
    identifier_ = numberForKey(d, "identifier");
    subIdentifier_ = numberForKey(d, "subIdentifier");
    iconFile_ = stringForKey(d, "iconFile");
    // The service calls this text "description", but the archive methods below store it as
    // "descriptionString"; the two names are not interchangeable.
    descriptionString_ = stringForKey(d, "description");
    linkString_ = stringForKey(d, "linkString");
}

void CelebrityIncentive::encodeWithCoder(foundation::KeyedArchiver& coder) const {
    ModelObject::encodeWithCoder(coder);
    encodeNumber(coder, identifier_, "identifier");
    encodeNumber(coder, subIdentifier_, "subIdentifier");
    coder.encodeObject(iconFile_, "iconFile");
    coder.encodeObject(descriptionString_, "descriptionString");
    coder.encodeObject(linkString_, "linkString");
}

void CelebrityIncentive::initWithCoder(foundation::KeyedUnarchiver& coder) {
    // The base class reads its part first, mirroring the order in encodeWithCoder.
    ModelObject::initWithCoder(coder);
    identifier_ = decodeNumber(coder, "identifier");
    subIdentifier_ = decodeNumber(coder, "subIdentifier");
    iconFile_ = coder.decodeString("iconFile");
    descriptionString_ = coder.decodeString("descriptionString");
    linkString_ = coder.decodeString("linkString");
}
