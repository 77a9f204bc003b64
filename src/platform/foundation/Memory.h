#pragma once

#include <cstddef>

namespace foundation {

// Sets the C allocator up for a program of many short-lived worker threads and large picture
// buffers, so that memory the program frees goes back to the system: a few heap arenas
// rather than one per thread that ever allocated, and pictures of 256 KB and more in
// mappings of their own (returned whole when freed) rather than in heaps that only grow.
// Called once, at the start of the program, before any thread starts.
void tuneAllocator();

// For the program's start, after tuneAllocator(): the heap is extended at once by `bytes`, on
// huge pages where the system gives them on request (transparent huge pages), so that the few
// megabytes the start allocates arrive in a handful of page faults rather than a thousand —
// faults are what a start spends most on, more so on a busy or virtual machine. Only the
// first `hugeBytes` (whole huge pages) are asked for on huge pages: a huge page the start only
// begins to fill would be resident whole, 2 MB, so what the start allocates past the last one
// it fills goes on ordinary pages. endStartHeap() lets the allocator give back what is left
// over as usual.
void reserveStartHeap(std::size_t bytes, std::size_t hugeBytes);
void endStartHeap();

// Fresh zeroed memory of at least `bytes` for a large buffer (a frame), starting on a huge
// page boundary and asking for huge pages: filling it takes a fault per 2 MB rather than per
// 4 KB. Resident memory is the same as for ordinary pages. nullptr when it cannot be mapped.
// Given back with unmapLargeBuffer(pointer, bytes).
void* mapLargeBuffer(std::size_t bytes);
void unmapLargeBuffer(void* buffer, std::size_t bytes);

// A worker maps and faults in the memory of the next large buffer of `bytes` (the first
// frame's), which mapLargeBuffer() then hands out (waiting for the worker if it is filling
// it). One at a time; endStartHeap() gives it back if nothing asked for it.
void prepareLargeBufferInBackground(std::size_t bytes);

// The process's resident set in bytes (what the system counts as in memory now); 0 when the
// system does not say.
std::size_t residentBytes();

}  // namespace foundation
