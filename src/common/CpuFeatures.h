#pragma once

// Which wider instructions this processor has, for the few loops that read
// whole files a byte at a time and have a second form that takes 32 bytes at
// once. Only GCC and Clang on x86-64 build those forms (with the target
// attribute, so the rest of the program stays plain x86-64); not Clang for
// MSVC's libraries, which lack what __builtin_cpu_supports asks.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(_MSC_VER)
#define VANTOREL_AVX2_FORMS 1
#endif

namespace vantorel {

#ifdef VANTOREL_AVX2_FORMS
// Whether the processor runs AVX2 instructions; asked once.
inline bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

} // namespace vantorel
