// Fuzzes the link's receive side: reads of any size into the receive buffer, the walk over whole
// messages and the frame and field handling of each.
#include "shell/ShellFraming.h"
#include "shell/ShellMessages.h"
#include "shell/ShellState.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    ShellState state(16, 16);
    for (std::int32_t id = 1; id <= 4; ++id)
        state.pending.add(id, [](int) {});
    CShellReceiveBuffer buffer;
    // The first byte chooses the size of each read, so one input covers many ways of splitting.
    const std::size_t chunk = 1 + data[0] % 97;
    std::size_t pos = 1;
    while (pos < size) {
        const std::size_t n = size - pos < chunk ? size - pos : chunk;
        std::size_t offered = n;
        while (offered > 0) {
            const std::size_t room = buffer.room();
            const std::size_t taken = offered < room ? offered : room;
            buffer.acceptRead(reinterpret_cast<const char*>(data + pos + (n - offered)), taken);
            offered -= taken;
            if (buffer.isComplete())
                buffer.walk([&](const char* message, std::size_t length) {
                    handleShellMessage(state, message, length);
                });
        }
        pos += n;
    }
    return 0;
}
