/*
 * Reports which wider instruction sets the processor has. Each function asks the compiler's CPU
 * builtins inside the initialiser of a local static, which C++ runs once even when threads race,
 * and later calls return the stored answer. Builds for other than x86 get false.
 */
#include "platform/graphics/CpuFeatures.h"

namespace graphics::CpuFeatures {

bool hasAvx2() {
    static const bool supported = [] {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
#else
        return false;
#endif
    }();
    return supported;
}

bool hasAvx512() {
    static const bool supported = [] {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_cpu_init();
        // All four subsets must be present; one missing makes the whole answer false.
        return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0 &&
               __builtin_cpu_supports("avx512dq") != 0 && __builtin_cpu_supports("avx512vl") != 0;
#else
        return false;
#endif
    }();
    return supported;
}

bool hasAvx512Vbmi() {
    static const bool supported = [] {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_cpu_init();
        // Neither dq nor vl is tested here, so code using those as well needs hasAvx512() too.
        return __builtin_cpu_supports("avx512bw") != 0 && __builtin_cpu_supports("avx512vbmi") != 0;
#else
        return false;
#endif
    }();
    return supported;
}

bool hasAvx512Vnni() {
    static const bool supported = [] {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512bw") != 0 && __builtin_cpu_supports("avx512vnni") != 0;
#else
        return false;
#endif
    }();
    return supported;
}

}  // namespace graphics::CpuFeatures
