#pragma once

// Switches and counters for the kernel pool's scheduling, compiled in only where
// LIRVANE_POOL_SWITCHES is defined (a measuring build, never the shipped one): each mechanism
// can be turned off by naming it in LIRVANE_POOL_OFF (comma-separated), and each counts how
// often it acts, printed to standard error at exit. Elsewhere every mechanism is on and
// counting costs nothing.
namespace gpu::poolswitch {

enum Mechanism {
    Spin,          // a waiter spins before it sleeps
    AdaptiveSpin,  // the spin shortens as spins fail
    Split,         // a thread with no band left takes the later half of another's
    Ring,          // a thread keeps its ring of a general kernel across its bands
    Help,          // a render waiting for a part runs the pool's bands meanwhile
    Hurry,         // a waiting render makes the background share out its kernels
    Maker,         // a hurry naming a maker lets it into the background queue at once
    GiveWay,       // the background waits before each kernel step and task during a render
    QueueTurn,     // the background waits before joining its queue during a render
    Steps,         // the background runs a large kernel in steps
    Alone,         // the background runs its kernels on its own thread
    kMechanisms
};

#ifdef LIRVANE_POOL_SWITCHES
bool on(Mechanism m);
void count(Mechanism m, long n = 1);
// A second figure of a mechanism (what it did not do, or time it cost in microseconds).
void countOther(Mechanism m, long n = 1);
#else
constexpr bool on(Mechanism) {
    return true;
}
inline void count(Mechanism, long = 1) {}
inline void countOther(Mechanism, long = 1) {}
#endif

}  // namespace gpu::poolswitch
