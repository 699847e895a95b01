// The game's rules playing for real money: each play's stake and win go over the shell link to
// the cabinet simulator, and the cabinet's wallet, the link's figures and the journal agree.
#include "app/CShellMoney.h"
#include "rules/CPlaySimulator.h"
#include "shell/ShellLink.h"
#include "tests/tools/CabinetProcess.h"

#include <gtest/gtest.h>

using namespace cabinettest;

namespace {

constexpr int kCoins = 20000;
constexpr int kPlays = 150;

} // namespace

TEST(RulesOverShellLinkTest, WalletLinkAndJournalAgreeToThePenny)
{
    CabinetProcess cabinet({ "--rtp", "78", "--sap", "50:7000|100:7000" });
    auto link = ShellLink::create(ShellLink::kSocketMode, 16, 16, "127.0.0.1", cabinet.port());
    ASSERT_EQ(link->getTransportState(), ShellLink::kSocketTransport);
    ASSERT_TRUE(link->initialise({ "ver=1.2" }));
    ASSERT_EQ(cabinet.ask("coin " + std::to_string(kCoins)), "{\"ok\": true}");
    ASSERT_TRUE(eventually([&] { return link->values().spendable.load() == kCoins; }));

    CShellMoney money(*link);
    SimulatorOptions options;
    options.stake = 50;
    options.returnPercentage = money.returnPercentage();
    options.baseStake = money.baseStake();
    ASSERT_EQ(options.baseStake, 50);
    CPlaySimulator machine(options, &money);

    for (int play = 0; play < kPlays; ++play) {
        SCOPED_TRACE(play);
        machine.playOne();
        // The play flow reports the play's end once the shell has acknowledged its start.
        ASSERT_TRUE(eventually([&] { return link->isPlayStartAcknowledged(); }));
        ASSERT_TRUE(link->endPlay());
        const long expected = kCoins - machine.staked() + machine.paidReel() + machine.paidFeature();
        ASSERT_TRUE(eventually([&] { return link->values().spendable.load() == expected; }))
            << "link shows " << link->values().spendable.load() << ", rules paid to " << expected;
    }

    const long paid = machine.paidReel() + machine.paidFeature();
    EXPECT_EQ(machine.staked(), 50L * kPlays);
    EXPECT_GT(machine.paidReel(), 0) << "the run pays line wins";
    EXPECT_GT(machine.paidFeature(), 0) << "and features";
    EXPECT_EQ(numberIn(cabinet.ask("wallet"), "spendable"), kCoins - machine.staked() + paid);
    EXPECT_EQ(machine.journal().value("CashIn"), machine.staked());
    EXPECT_EQ(machine.journal().value("CashOut"), paid);
    EXPECT_EQ(link->getUnreportedWin(), 0) << "every win reached the shell";
}
