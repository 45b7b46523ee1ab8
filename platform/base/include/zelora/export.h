// What leaves a library. Every library and module of the system is built with hidden symbols: only what is
// marked here is exported.
//
// - ZELORA_API marks one declaration (a module's entry point, such as DllGetClassObject or an ordinal table).
// - ZELORA_API_BEGIN and ZELORA_API_END enclose the declarations of a public header, after its #includes: a
//   library exports what its public headers declare. A new library marks its public headers the same way.
// - A loaded module (one that another program loads by path) also lists its entry points for the linker
//   (zelora_module_exports in cmake/Zelora.cmake), so that it exports those and nothing else.
#pragma once

#define ZELORA_API __attribute__((visibility("default")))
#define ZELORA_API_BEGIN _Pragma("GCC visibility push(default)")
#define ZELORA_API_END _Pragma("GCC visibility pop")
