#pragma once

namespace foundation {

// Sets the C allocator up for a program of many short-lived worker threads and large picture
// buffers, so that memory the program frees goes back to the system: a few heap arenas
// rather than one per thread that ever allocated, and pictures of 256 KB and more in
// mappings of their own (returned whole when freed) rather than in heaps that only grow.
// Called once, at the start of the program, before any thread starts.
void tuneAllocator();

}  // namespace foundation
