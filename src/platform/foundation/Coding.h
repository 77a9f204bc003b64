#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

// The archivable model object, apart from the archives themselves, so that a model's header
// needs neither the archive's format nor the JSON library behind it (KeyedArchive.h).
namespace foundation {

class KeyedArchiver;
class KeyedUnarchiver;

// A model object that can be archived. A class is registered under a name once, before
// archives holding it are read (registerClass<T>("Post")); decoding makes an instance with
// the registered factory and then calls initWithCoder on it.
class Coding {
  public:
    virtual ~Coding() = default;

    virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
    virtual void initWithCoder(KeyedUnarchiver& coder) = 0;

    // The name the archive records; by default the name this class was registered under.
    virtual std::string classNameForCoder() const;
    // The version recorded next to the name (see KeyedUnarchiver::versionForClassName).
    virtual int classVersionForCoder() const { return 0; }
    // Every archivable class of this system takes part in secure coding; decoding checks
    // only that the class is registered.
    virtual bool supportsSecureCoding() const { return true; }

    using Factory = std::function<std::shared_ptr<Coding>()>;
    // Registers `name`; `type` links the class back to its name for encoding. A second
    // registration of a name replaces the first.
    static void registerClass(const std::string& name, Factory factory,
                              const std::type_info* type = nullptr);
    template <class T>
    static bool registerClass(const std::string& name) {
        registerClass(
            name, [] { return std::static_pointer_cast<Coding>(std::make_shared<T>()); },
            &typeid(T));
        return true;
    }
    static bool isClassRegistered(const std::string& name);
    // A new instance of a registered class; nullptr for an unknown name.
    static std::shared_ptr<Coding> instantiate(const std::string& name);
};

}  // namespace foundation
