// Fuzzes the shell's side of the link as the simulator and the built-in responder read it: the
// request splitter, request and field parsing, and the responder's answers.
#include "shell/ShellRequest.h"
#include "shell/ShellResponder.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Each body the splitter yields goes down two paths: the request parser with its field lookups,
// and the responder. Wrong results trap, so that the fuzzer reports them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    CShellRequestSplitter splitter;
    // Feeding the input in two halves makes a message that straddles the middle wait in the
    // splitter: round 0 drains what the first half completes, then round 1 what the second half
    // adds.
    const std::size_t half = size / 2;
    splitter.feed(bytes, half);
    std::string body;
    ShellResponder responder(ShellResponderSettings{}, nullptr);
    for (int round = 0; round < 2; ++round) {
        while (splitter.next(body)) {
            if (body.size() > CShellRequestSplitter::kMaxMessage)
                __builtin_trap();
            if (const auto request = parseShellRequest(body)) {
                shellRequestField(request->fields, "spend");
                shellRequestField(request->fields, "pId");
                shellRequestField(request->fields, "");
            }
            // Start byte, up to 2046 body bytes and end byte fill at most 2048, so the 2049th
            // stays zero.
            char buffer[2049] = {};
            buffer[0] = '\x02';
            const std::size_t n = body.size() < 2046 ? body.size() : 2046;
            std::memcpy(buffer + 1, body.data(), n);
            buffer[n + 1] = '\x03';
            const int length = responder.respond(buffer, 2048);
            if (length < 0 || length > 2048)
                __builtin_trap();
        }
        splitter.feed(bytes + half, size - half);
    }
    return 0;
}
