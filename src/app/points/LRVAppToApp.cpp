/*
 * Copies the lasting facts out of a point item and moves them to and from a keyed archive.
 * Encoding and decoding use the same keys, which have to stay in step for stored records to remain
 * readable.
 */
#include "app/points/LRVAppToApp.h"

#include "app/points/LRVPointItem.h"

namespace {
// Runs at program start, so the class is registered under this name before an archive is read.
const bool appToAppRegistered = foundation::Coding::registerClass<LRVAppToApp>("LRVAppToApp");
}  // namespace

std::shared_ptr<LRVAppToApp> LRVAppToApp::initWithPointItem(const LRVPointItem& item) {
    auto record = std::make_shared<LRVAppToApp>();
    record->appId_ = item.appId();
    record->name_ = item.appName();
    record->urlScheme_ = item.urlScheme();
    record->displayEndDate_ = item.displayEndDate();
    // A snapshot of the item's status at this moment; later changes to the item do not reach the
    // record.
    record->isAlreadyHave_ = item.pointGetStatus() == LRVPointItem::kStatusAlreadyHave;
    return record;
}

void LRVAppToApp::encodeWithCoder(foundation::KeyedArchiver& coder) const {
    // The base class part goes first, in the same order as in initWithCoder().
    ModelObject::encodeWithCoder(coder);
    coder.encodeObject(appId_, "self.appId");
    coder.encodeObject(name_, "self.name");
    coder.encodeObject(urlScheme_, "self.urlScheme");
    coder.encodeBool(isAlreadyHave_, "self.isAlreadyHave");
    encodeDate(coder, displayEndDate_, "self.displayEndDate");
}

void LRVAppToApp::initWithCoder(foundation::KeyedUnarchiver& coder) {
    ModelObject::initWithCoder(coder);
    appId_ = coder.decodeString("self.appId");
    name_ = coder.decodeString("self.name");
    urlScheme_ = coder.decodeString("self.urlScheme");
    isAlreadyHave_ = coder.decodeBool("self.isAlreadyHave");
    displayEndDate_ = coder.decodeDate("self.displayEndDate");
}
