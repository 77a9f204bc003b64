/*
 * Excludes a file or folder from backups by its path, after turning away URLs that name no file.
 */
#include "app/support/NSFileManager+ignoreBackup.h"

#include "platform/foundation/FileManager.h"

namespace ignoreBackup {

bool addSkipBackupAttributeToItemAtURL(const foundation::URL& url) {
    if (!url.isFileURL())
        return false;
    return foundation::FileManager::setExcludedFromBackup(url.path());
}

}  // namespace ignoreBackup
