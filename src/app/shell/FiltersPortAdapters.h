#pragma once

#include <memory>

class EditFilters;
struct FiltersPorts;

// The filters feature's ports on the real filter manager and incentives, and the shared usage
// log. Each call reaches the shared object of that moment (tests replace them between cases).
class FiltersPortAdapters {
  public:
    static FiltersPorts make();
    // The same filter list as the camera's editor and its strip reach it.
    static std::shared_ptr<EditFilters> editorFilters();
};
