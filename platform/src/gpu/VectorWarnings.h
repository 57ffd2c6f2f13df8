// Around code that uses AVX-512 intrinsics: GCC 12's intrinsics hand an unset vector to the builtins
// as the lanes no mask keeps, which -Wmaybe-uninitialized reports wherever they are inlined; no value
// of it is used. Clang neither reports it nor knows the option.
#pragma once

#if defined(__GNUC__) && !defined(__clang__)
#define SW_AVX512_CODE_BEGIN \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wmaybe-uninitialized\"")
#define SW_AVX512_CODE_END _Pragma("GCC diagnostic pop")
#else
#define SW_AVX512_CODE_BEGIN
#define SW_AVX512_CODE_END
#endif
