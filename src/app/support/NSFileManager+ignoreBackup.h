#pragma once

#include "platform/foundation/URL.h"

namespace ignoreBackup {

// Marks the file or folder at a file URL as excluded from backups; NO when there is no
// item to mark.
bool addSkipBackupAttributeToItemAtURL(const foundation::URL& url);

}  // namespace ignoreBackup
