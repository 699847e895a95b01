// Sanitizer settings of the test programs in the sanitizer build.

extern "C" {

// Test programs that count allocations replace operator new and delete; libraries bound to
// another allocator (Mesa's LLVM) then only appear to free with the wrong function.
const char* __asan_default_options()
{
    return "alloc_dealloc_mismatch=0";
}

// Caches that Debian's libraries keep until exit are not our leaks.
const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:swrast_dri.so\nleak:libLLVM\n";
}

}
