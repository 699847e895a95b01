// Splitting and reading the game's requests on the shell's side.
#include "shell/ShellRequest.h"

#include "shell/ShellFraming.h"

// Turns the game's byte stream into requests in two stages. The splitter gathers chunks of any
// size and hands out one body at a time; the parser cuts a body into id, command and field text,
// in which single fields are then looked up by name. One feed can complete several messages, so
// next is called until it returns false. The parsed views point into the body, so that string must
// stay alive and unchanged while they are used.
std::optional<ShellRequest> parseShellRequest(std::string_view body)
{
    ShellRequest request;
    const std::size_t query = body.find('?');
    const std::size_t slash = body.substr(0, query).find('/');
    if (slash != std::string_view::npos) {
        std::int32_t id = -1;
        std::size_t used = 0;
        // The id counts only when the number fills the whole header: "12/ini" gives 12, while
        // "12x/ini" keeps -1 and still loses its header.
        if (parseInt32(body.substr(0, slash), id, &used) && used == slash)
            request.id = id;
        body.remove_prefix(slash + 1);
    }
    const std::size_t mark = body.find('?');
    request.command = body.substr(0, mark);
    if (mark != std::string_view::npos)
        request.fields = body.substr(mark + 1);
    if (request.command.empty())
        return std::nullopt;
    return request;
}

std::optional<std::string_view> shellRequestField(std::string_view fields, std::string_view name)
{
    std::size_t pos = 0;
    while (pos <= fields.size()) {
        const std::size_t amp = fields.find('&', pos);
        const std::size_t end = amp == std::string_view::npos ? fields.size() : amp;
        const std::string_view field = fields.substr(pos, end - pos);
        // Requiring "=" right after the name keeps "win" from matching "winner=5".
        if (field.size() > name.size() && field.substr(0, name.size()) == name && field[name.size()] == '=')
            return field.substr(name.size() + 1);
        if (amp == std::string_view::npos)
            break;
        pos = amp + 1;
    }
    return std::nullopt;
}

void CShellRequestSplitter::feed(const char* data, std::size_t n)
{
    m_pending.append(data, n);
}

bool CShellRequestSplitter::next(std::string& body)
{
    while (true) {
        const std::size_t stx = m_pending.find(kStx);
        if (stx == std::string::npos) {
            m_dropped += m_pending.size();
            m_pending.clear();
            return false;
        }
        if (stx > 0) {
            m_dropped += stx;
            m_pending.erase(0, stx);
        }
        // A second STX before the ETX means the first message never ended: resume at the later one.
        const std::size_t end = m_pending.find_first_of(std::string_view("\x02\x03", 2), 1);
        if (end == std::string::npos) {
            if (m_pending.size() > kMaxMessage) {
                // Clearing also forgets the STX, so the rest of the oversized message is skipped
                // as stray bytes when it arrives.
                m_dropped += m_pending.size();
                m_pending.clear();
            }
            return false;
        }
        if (m_pending[end] == kStx) {
            m_dropped += end;
            m_pending.erase(0, end);
            continue;
        }
        if (end - 1 > kMaxMessage) {
            m_dropped += end + 1;
            m_pending.erase(0, end + 1);
            continue;
        }
        // The STX is at 0 and the ETX at end, so the body has end - 1 bytes.
        body.assign(m_pending, 1, end - 1);
        m_pending.erase(0, end + 1);
        return true;
    }
}
