#include "platform/kits/RecordSchema.h"

namespace kits {

const FieldSchema* RecordSchema::field(const std::string& fieldName) const {
    for (const auto& f : fields) {
        if (f.name == fieldName) {
            return &f;
        }
    }
    return nullptr;
}

}  // namespace kits
