// Replies to the game's requests.
#include "CCabinetSession.h"

#include "shell/ShellFraming.h"
#include "shell/ShellRequest.h"

// Turns the text of a game request into wallet and lamp changes and the reply to send back. handle
// is the entry point: it parses the body, picks the action by command and returns unframed
// replies, which the caller frames and sends. Most replies carry the wallet's current money
// fields, so they are built after the wallet has acted. The session also keeps the mask of closed
// input lines and a bounded log of recent messages for the view.
CCabinetSession::CCabinetSession(const CabinetConfig& config, CCabinetWallet& wallet)
    : m_config(config)
    , m_wallet(wallet)
{
}

void CCabinetSession::note(const std::string& text)
{
    // Long messages are cut to 300 bytes plus the dots, which bounds the log's memory together
    // with the limit on its length.
    m_recent.push_back(text.size() > 300 ? text.substr(0, 300) + "..." : text);
    while (m_recent.size() > kRecentMessages)
        m_recent.pop_front();
}

// A negative id leaves the number out. Id 7 with command "newp" starts "7/newp?", while -1 starts
// "/newp?".
std::string CCabinetSession::reply(std::int32_t id, const std::string& command, const std::string& fields) const
{
    std::string body = (id >= 0 ? std::to_string(id) : std::string()) + "/" + command + "?" + m_wallet.moneyFields();
    if (!fields.empty())
        body += "&" + fields;
    return body;
}

// The reply names the open play (-1 for none): a game that was cut off in the middle of a play
// learns whether its stake was taken and whether its end already came.
std::string CCabinetSession::initialisationReply(std::int32_t id) const
{
    // The closed field tells a starting game which buttons are already held; later changes reach
    // it through inputReport.
    const std::string fields = "mId=" + std::to_string(m_config.firstRequestId) + "&currency=GBP&sap=" + m_config.sap +
                               "&split=20,10F,0&pot=514,34,0&mode=" + m_config.mode + "&varsRoot=" + m_config.varsRoot +
                               "&rtp=" + std::to_string(m_config.rtp) + "&cursor=" + std::to_string(m_config.cursor) +
                               "&asounds=100&gsounds=" + std::to_string(m_config.gameVolume) +
                               "&crect=0,0,768,1360&rtm=0&border=1&show=1&ipm=1&closed=" +
                               std::to_string(static_cast<std::int32_t>(m_closedMask)) +
                               "&pId=" + std::to_string(m_wallet.openPlayId());
    return reply(id, "ini", fields);
}

std::vector<std::string> CCabinetSession::handle(const std::string& body)
{
    // Noted before parsing, so a request that cannot be parsed still shows in the log, although it
    // gets no reply.
    note("< " + body);
    const std::optional<ShellRequest> request = parseShellRequest(body);
    if (!request)
        return {};
    const std::string command(request->command);
    const std::string fields(request->fields);
    std::vector<std::string> out;
    if (command == "ini") {
        out.push_back(initialisationReply(request->id));
    } else if (command == "newp") {
        out.push_back(startPlay(request->id, fields));
    } else if (command == "endp") {
        out.push_back(endPlay(request->id, fields));
    } else if (command == "sops") {
        setLamps(fields);
        out.push_back(reply(request->id, "sops"));
    } else if (command == "transfer") {
        m_wallet.transfer();
        out.push_back(reply(request->id, "transfer"));
    } else if (command == "freep") {
        // Credit is granted in demo mode only, but the reply goes out in every mode and shows the
        // resulting figures.
        if (m_config.mode == "demo")
            m_wallet.grantFreePlay(m_config.freePlayCredit);
        out.push_back(reply(request->id, "freep"));
    } else if (command == "end") {
        m_ended = true;
        out.push_back(std::to_string(request->id) + "/end");
    } else {
        // A command not handled above still gets a reply under its own name, with the money
        // fields.
        out.push_back(reply(request->id, command));
    }
    for (const std::string& message : out)
        note("> " + message);
    return out;
}

// The number must fill the whole field, so "12x" counts as missing, just like an absent field.
// Each caller decides what a missing number means.
std::optional<std::int32_t> CCabinetSession::numberIn(const std::string& fields, std::string_view name)
{
    const auto value = shellRequestField(fields, name);
    std::int32_t number = 0;
    std::size_t used = 0;
    if (!value || !parseInt32(*value, number, &used) || used != value->size())
        return std::nullopt;
    return number;
}

// A refusal is answered with the money, the play id and the reason, which the game keeps as
// its reason text; no money moves.
std::string CCabinetSession::startPlay(std::int32_t id, const std::string& fields)
{
    const std::int32_t spend = numberIn(fields, "spend").value_or(0);
    // The counter moves only when refusals are configured. With refuseEvery at 3, the first two
    // stakes go to the wallet and the third is declined, then the cycle repeats.
    const bool refuse = m_config.refuseEvery > 0 && ++m_stakesAsked % m_config.refuseEvery == 0;
    const WalletAnswer answer = refuse ? m_wallet.declineStake(spend, "the cabinet refuses this stake (--refuse-every)")
                                       : m_wallet.takeStake(spend);
    std::string extra = "pId=" + std::to_string(answer.playId);
    if (!answer.accepted) {
        extra += std::string("&reason=") + answer.reason;
        note(std::string("! stake refused: ") + answer.reason);
    }
    return reply(id, "newp", extra);
}

std::string CCabinetSession::endPlay(std::int32_t id, const std::string& fields)
{
    const std::optional<std::int32_t> playId = numberIn(fields, "pId");
    // Missing numbers are passed on as missing, not as 0, so the wallet can tell an absent win
    // from a win of nothing. The reply shows a missing play id as -1.
    const WalletAnswer answer = m_wallet.endPlay(playId, numberIn(fields, "win"));
    std::string extra = "pId=" + std::to_string(playId.value_or(-1));
    if (!answer.accepted) {
        extra += std::string("&reason=") + answer.reason;
        note(std::string("! win refused: ") + answer.reason);
    }
    return reply(id, "endp", extra);
}

void CCabinetSession::setLamps(const std::string& fields)
{
    // Only the lines in the mask change. With ops=5 and state=1, lamps 0 and 2 become 1 and the
    // rest keep their state; without ops nothing changes.
    const auto mask = static_cast<std::uint32_t>(numberIn(fields, "ops").value_or(0));
    const std::int32_t state = numberIn(fields, "state").value_or(0);
    for (int line = 0; line < kLines; ++line)
        if (mask & (1u << line))
            m_lamps[line] = state;
}

std::string CCabinetSession::inputReport() const
{
    return "/ips?closed=" + std::to_string(static_cast<std::int32_t>(m_closedMask));
}

std::string CCabinetSession::walletReport() const
{
    return "/wallet?" + m_wallet.moneyFields();
}

void CCabinetSession::setLine(int line, bool closed)
{
    // Lines out of range are ignored, which also keeps the shifts below within the width of the
    // mask.
    if (line < 0 || line >= kLines)
        return;
    if (closed)
        m_closedMask |= 1u << line;
    else
        m_closedMask &= ~(1u << line);
}
