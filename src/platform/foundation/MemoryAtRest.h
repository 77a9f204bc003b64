#pragma once

#include <cstdint>
#include <functional>

namespace foundation {

// What the program keeps only to be quick — pictures kept decoded, buffers for the next render,
// the free pages the allocator holds on to — and can give back while a person rests. A cache
// registers how it lets go of its share; whoever knows that the program rests (the window, once
// it has drawn nothing for a while) calls giveBack(), which asks every cache in turn, then every
// keeper of spare memory, and then hands the allocator's free memory back to the system. Safe
// from any thread; the releases run on the thread that calls giveBack().
class MemoryAtRest {
  public:
    using Token = std::uint64_t;

    // `release` is called at every rest until remove(token).
    static Token add(std::function<void()> release);
    // As add(), for memory kept for reuse rather than for what it holds (freed buffers kept for
    // the next of their size): called after every cache's release, whenever it registered. What
    // a cache lets go of may land in such a keep, where it would otherwise stay until the next
    // rest.
    static Token addSpares(std::function<void()> release);
    static void remove(Token token);
    static void giveBack();
    // How many rests have been given back so far.
    static std::uint64_t restCount();
};

}  // namespace foundation
