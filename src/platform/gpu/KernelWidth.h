#pragma once

// How wide the kernels may go: each kernel takes the widest build the processor has, up to
// this limit. Results are the same at every width; tests lower the limit to compare them.
namespace gpu::kernel {

enum class KernelWidth { Baseline = 0, Avx2 = 1, Avx512 = 2 };

void setKernelWidthLimit(KernelWidth limit);
KernelWidth kernelWidthLimit();

}  // namespace gpu::kernel
