#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Object.h"

namespace ui {

// Nibs as a registry: a name (usually a class name) → a factory of the nib's top-level
// objects, outlets connected by the factory. Instantiating calls awakeFromNib on each
// view and controller made.
class Nib : public Object {
  public:
    using Factory = std::function<std::vector<std::shared_ptr<Object>>()>;

    static void registerNib(const std::string& name, Factory factory);
    static bool exists(const std::string& name);
    static void resetRegistry();
    // Null when no nib has that name.
    static std::shared_ptr<Nib> nibWithName(const std::string& name);

    const std::string& name() const { return name_; }
    std::vector<std::shared_ptr<Object>> instantiate() const;
    // The first top-level object, when it is a T.
    template <class T>
    std::shared_ptr<T> instantiateFirst() const {
        auto objects = instantiate();
        return objects.empty() ? nullptr : std::dynamic_pointer_cast<T>(objects.front());
    }

    explicit Nib(std::string name) : name_(std::move(name)) {}

  private:
    std::string name_;
};

}  // namespace ui
