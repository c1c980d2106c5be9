/*
 * Checks the exchange naming and counting helpers: data-file names, automatic backup names and how
 * they are recognised, the shipping protocol with its check digits, and which old backups rotation
 * removes.
 */
#include "exchange/conteudo.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

namespace vorlap {
namespace {

TEST(Names, DataFileNameAndBackupNames) {
    EXPECT_EQ(nomeArquivoDados("12345", 7, "bd"), "Vor-12345-00007.bd");
    EXPECT_EQ(nomeArquivoDados("12345", 7, "bda"), "Vor-12345-00007.bda");
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so 123 and 4 give the 2023-05 seen in the
    // expected names.
    t.tm_year = 123;
    t.tm_mon = 4;
    t.tm_mday = 17;
    t.tm_hour = 14;
    t.tm_min = 3;
    t.tm_sec = 22;
    const auto names = nomesBackupAuto("Dados-12345-001", t, "bd");
    // One bare name plus the suffixes (1) to (99) make up the hundred names, and lNomeBackupAuto
    // must recognise each of them.
    ASSERT_EQ(names.size(), 100u);
    EXPECT_EQ(names[0], "Dados-12345-001_2023-05-17_14.03.22.bd");
    EXPECT_EQ(names[1], "Dados-12345-001_2023-05-17_14.03.22_(1).bd");
    EXPECT_EQ(names[99], "Dados-12345-001_2023-05-17_14.03.22_(99).bd");
    for (const std::string& name : names)
        EXPECT_TRUE(lNomeBackupAuto(name, "Dados-12345-001", "bd")) << name;
}

// The names an automatic backup of the folder may have, and names that only look like them.
TEST(Names, AutomaticBackupNamesAreKnownAndNothingElse) {
    struct {
        const char* name;
        bool backup;
    } cases[] = {
        {"Dados-12345-001_2024-12-31_23.59.59.bd", true},
        {"Dados-12345-001_2024-12-31_23.59.59_(7).bd", true},
        {"Dados-12345-001_2024-12-31_23.59.59_(100).bd", false},
        {"Dados-12345-001_2024-12-31_23.59.59_(07).bd", false},
        {"Dados-12345-001_2024-12-31_23.59.59_().bd", false},
        {"Dados-12345-001_2024-12-31_23.59.59.bda", false},
        {"Dados-12345-001_2024-12-31_23.59.59.bd.meu", false},
        {"Dados-12345-001_2024-12-31_23.59.5x.bd", false},
        {"Dados-12345-001_2024-12-31-23.59.59.bd", false},
        {"Dados-12345-002_2024-12-31_23.59.59.bd", false},
        {"Dados-12345-001_.bd", false},
        {"Dados-12345-001.bd", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lNomeBackupAuto(c.name, "Dados-12345-001", "bd"), c.backup) << c.name;
}

TEST(Protocol, DigitsAndCheckDigits) {
    // The first fourteen digits of this protocol sum to 31, so its last two digits are 69.
    EXPECT_EQ(protocoloRemessa(17, 5, 45, 3, 123), "1704505030012369");
    struct {
        int sum;
        const char* digits;
    } cases[] = {{100, "00"}, {73, "27"}, {123, "77"}, {0, "00"}, {1, "99"}, {200, "00"}};
    // Each sum plus its check digits makes a multiple of 100: 73 gives 27, 123 gives 77, and 1
    // gives 99.
    for (const auto& c : cases)
        EXPECT_EQ(digitosVerificacao(c.sum), c.digits) << c.sum;
    // Counts beyond their places keep their last digits; the check number brings the sum of
    // the first fourteen digits to a multiple of 100.
    const std::string p = protocoloRemessa(1, 12, 12345, 250, 99999);
    EXPECT_EQ(p.substr(0, 14), "01345125099999");
    int sum = 0;
    for (char c : p.substr(0, 14))
        sum += c - '0';
    EXPECT_EQ((sum + std::stoi(p.substr(14))) % 100, 0);
}

TEST(Rotation, OldestByTimeThenNameGo) {
    std::vector<BackupPresente> present;
    for (int i = 0; i < 25; ++i)
        present.push_back({"b" + std::to_string(100 + i) + ".bd", 1000 + i});
    // Two with the same time: the name decides.
    present[3].modificacao = present[2].modificacao;
    // After the swap, b103 and b102 share time 1002, so only their names decide that b102 is
    // removed first.
    std::swap(present[2].nome, present[3].nome);
    const auto gone = backupsAExcluir(present);
    // Six of the twenty-five go, and the calls with 19 and 20 entries below show that at most
    // nineteen stay.
    ASSERT_EQ(gone.size(), 6u);
    EXPECT_EQ(gone[0], "b100.bd");
    EXPECT_EQ(gone[1], "b101.bd");
    EXPECT_EQ(gone[2], "b102.bd");
    EXPECT_EQ(gone[3], "b103.bd");
    EXPECT_EQ(gone[5], "b105.bd");
    EXPECT_TRUE(backupsAExcluir(std::vector<BackupPresente>(19)).empty());
    EXPECT_EQ(backupsAExcluir(std::vector<BackupPresente>(20)).size(), 1u);
}

} // namespace
} // namespace vorlap
