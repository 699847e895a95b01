// A stand-in for the cabinet platform library, built for the platform tests.
#include <cstdint>
#include <cstring>

namespace {
char g_path[260] = "";
std::int32_t g_event = 0;
} // namespace

extern "C" {

/// Sets what the two platform functions report.
__attribute__((visibility("default"))) void FakeWgpSetState(const char* path, std::int32_t event)
{
    std::strncpy(g_path, path, sizeof g_path - 1);
    g_event = event;
}

__attribute__((visibility("default"))) void WGPGetVariablePath(char* path)
{
    std::strcpy(path, g_path);
}

__attribute__((visibility("default"))) std::int32_t WGPGetEvent()
{
    return g_event;
}

}
