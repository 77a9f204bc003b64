// Linked into every test program: keeps the leak check at the end of a test process from
// symbolizing.
//
// fontconfig links a pattern to its elements by a self-relative offset, not a pointer, so
// LeakSanitizer takes what a live pattern holds for leaked; the platform's suppression
// (leak:libfontconfig.so) accepts them. Matching a report to that suppression symbolizes its
// first frame (the allocator's), and the first symbolization of a process reads the debug
// information of every loaded module: about half a second of CPU at the end of each process
// that ever drew text. Here the blocks fontconfig's own code allocates are marked as not
// leaked when they are allocated, by pointing its calls of the allocation functions at
// wrappers, so that the check finds nothing to suppress and nothing to symbolize. What
// fontconfig holds is scanned for pointers like any live block; every other leak, and a leak
// of fontconfig's that this misses, is found and reported as before.

#if defined(__x86_64__) && defined(__linux__)

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Present in the builds with AddressSanitizer (or LeakSanitizer).
extern "C" [[gnu::weak]] void __lsan_ignore_object(const void* p);

namespace {

// The wrappers are installed only where the sanitizer is, but the weak symbol is checked here
// too, so that no path can call through a null one.
void* keep(void* p) {
    if (p && __lsan_ignore_object) {
        // GCC takes a const pointer argument for a read of what it points to, and the block
        // fresh from malloc for uninitialised; the sanitizer only records the address.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
        __lsan_ignore_object(p);
#pragma GCC diagnostic pop
    }
    return p;
}

void* keptMalloc(std::size_t size) {
    return keep(std::malloc(size));
}
void* keptCalloc(std::size_t count, std::size_t size) {
    return keep(std::calloc(count, size));
}
void* keptRealloc(void* p, std::size_t size) {
    return keep(std::realloc(p, size));
}
char* keptStrdup(const char* s) {
    return static_cast<char*>(keep(::strdup(s)));
}

struct Redirect {
    const char* name;
    void* to;
};
const Redirect kRedirects[] = {
    {"malloc", reinterpret_cast<void*>(&keptMalloc)},
    {"calloc", reinterpret_cast<void*>(&keptCalloc)},
    {"realloc", reinterpret_cast<void*>(&keptRealloc)},
    {"strdup", reinterpret_cast<void*>(&keptStrdup)},
};

// The loader has already added the load address to the addresses in the dynamic section.
template <typename T>
const T* dynamicAddress(const link_map* map, ElfW(Addr) address) {
    if (address < map->l_addr)
        address += map->l_addr;
    return reinterpret_cast<const T*>(address);
}

struct Range {
    std::uintptr_t begin;  // in: the library's load address
    std::uintptr_t end;
};

int findRelro(dl_phdr_info* info, std::size_t, void* data) {
    auto* range = static_cast<Range*>(data);
    if (info->dlpi_addr != range->begin)
        return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type == PT_GNU_RELRO) {
            range->begin = info->dlpi_addr + header.p_vaddr;
            range->end = range->begin + header.p_memsz;
            return 1;
        }
    }
    range->end = range->begin;  // none
    return 1;
}

// Points the library's slots for the allocation functions at the wrappers: the procedure
// linkage table's slots and, for a library bound at load, the global offset table's.
void redirectAllocations(const char* soname) {
    void* handle = ::dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return;
    link_map* map = nullptr;
    if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map) {
        ::dlclose(handle);
        return;
    }
    const ElfW(Sym)* symbols = nullptr;
    const char* strings = nullptr;
    const ElfW(Rela) * tables[2] = {nullptr, nullptr};
    std::size_t sizes[2] = {0, 0};
    for (const ElfW(Dyn)* d = map->l_ld; d->d_tag != DT_NULL; ++d) {
        switch (d->d_tag) {
            case DT_SYMTAB:
                symbols = dynamicAddress<ElfW(Sym)>(map, d->d_un.d_ptr);
                break;
            case DT_STRTAB:
                strings = dynamicAddress<char>(map, d->d_un.d_ptr);
                break;
            case DT_JMPREL:
                tables[0] = dynamicAddress<ElfW(Rela)>(map, d->d_un.d_ptr);
                break;
            case DT_PLTRELSZ:
                sizes[0] = d->d_un.d_val;
                break;
            case DT_RELA:
                tables[1] = dynamicAddress<ElfW(Rela)>(map, d->d_un.d_ptr);
                break;
            case DT_RELASZ:
                sizes[1] = d->d_un.d_val;
                break;
            default:
                break;
        }
    }
    if (symbols && strings) {
        Range relro{map->l_addr, 0};
        ::dl_iterate_phdr(findRelro, &relro);
        const long page = ::sysconf(_SC_PAGESIZE);
        for (int t = 0; t < 2; ++t) {
            if (!tables[t])
                continue;
            for (std::size_t i = 0; i < sizes[t] / sizeof(ElfW(Rela)); ++i) {
                const ElfW(Rela)& r = tables[t][i];
                const auto type = ELF64_R_TYPE(r.r_info);
                if (type != R_X86_64_JUMP_SLOT && type != R_X86_64_GLOB_DAT)
                    continue;
                const char* name = strings + symbols[ELF64_R_SYM(r.r_info)].st_name;
                for (const Redirect& redirect : kRedirects) {
                    if (std::strcmp(name, redirect.name) != 0)
                        continue;
                    const std::uintptr_t slot = map->l_addr + r.r_offset;
                    // A slot the loader made read-only after relocating is opened for the
                    // write and closed again.
                    const bool readOnly = slot >= relro.begin && slot < relro.end;
                    void* pageStart = reinterpret_cast<void*>(slot & ~std::uintptr_t(page - 1));
                    if (readOnly && ::mprotect(pageStart, page, PROT_READ | PROT_WRITE) != 0)
                        continue;
                    *reinterpret_cast<void**>(slot) = redirect.to;
                    if (readOnly)
                        ::mprotect(pageStart, page, PROT_READ);
                }
            }
        }
    }
    ::dlclose(handle);
}

[[maybe_unused]] const bool redirected = [] {
    if (__lsan_ignore_object)
        redirectAllocations("libfontconfig.so.1");
    return true;
}();

}  // namespace

#endif
