#pragma once

#include <memory>
#include <optional>

#include "app/service/CommonDataManager.h"

// A per-member archived list holding its data as a T that converts to an archive value
// (a list of models, a dictionary of values). Subclasses give fileName() and
// loadManagedData(), which turns loadArchivedObject() into their shape.
template <class T>
class TypedCommonDataManager : public CommonDataManager {
  public:
    using Data = std::shared_ptr<T>;

    // The held data, loaded on first read; a load that gives nothing is tried again at
    // the next read. Callers share the object: changes made in place are saved by
    // saveArchive().
    const Data& managedData() {
        if (!data_)
            data_ = loadManagedData();
        return data_;
    }
    // Replaces the held data without saving.
    void setManagedData(Data data) { data_ = std::move(data); }

  protected:
    virtual Data loadManagedData() = 0;

  private:
    void loadManagedDataIfNeeded() final { managedData(); }
    std::optional<foundation::ArchiveValue> archiveValueOfManagedData() const final {
        if (!data_)
            return std::nullopt;
        return foundation::ArchiveValue(*data_);
    }
    void dropManagedData() final { data_.reset(); }

    Data data_;
};
