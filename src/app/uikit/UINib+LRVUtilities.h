#pragma once

#include <memory>
#include <string>
#include <typeinfo>

namespace ui {
class Nib;
}

// Nibs by class name, loaded once and kept in one process-wide cache.
namespace LRVUtilities {

// The name of a class as the application writes it ("TimelineCell"): the nib name and
// the cell reuse identifier of the class.
std::string className(const std::type_info& type);
template <class T>
std::string className() {
    return className(typeid(T));
}

// The cached nib of that name, loaded on a miss (nothing is cached for a missing nib).
std::shared_ptr<ui::Nib> cachedNibWithName(const std::string& name);
bool nibWithNameExists(const std::string& name);

}  // namespace LRVUtilities
