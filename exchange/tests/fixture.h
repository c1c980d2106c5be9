/*
 * Sets up a throwaway program folder holding the update log and points the shell services at it.
 * It then records every message, answering confirmations and questions from `answers_`, and
 * installs exchange services that log each folder opened. `presentes` rebuilds the list of
 * evaluations on every call by scanning folders named "Dados-". TearDown closes all table areas,
 * then removes or restores what SetUp installed, so each test starts from a clean state.
 */
#pragma once
// A program folder with its update log, an evaluation folder built with the table engine, the
// messages shown recorded (questions answered from a queue), and the exchange services of a
// shell that opens nothing.

#include "data/base/configdbf.h"
#include "exchange/servicos.h"
#include "platform/table/workarea.h"
#include "support/files.h"
#include "support/qtext.h"
#include "support/shellservices.h"
#include "support/textutil.h"
#include "support/ui/filedialog.h"
#include "testsupport/sampledata.h"
#include "testsupport/testsupport.h"
#include "toolkit/mensagens.h"

#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace vorlap::test {

// Written as the program folder's Atualizacoes.def in every SetUp, with its CRLF line end.
inline const char* kLocalLog = "{26.00,4,{-1},{4003,4004,4002,4001}}\r\n";

// Every file under a folder with its bytes (folders as "<dir>").
inline std::map<std::string, std::string> listing(const std::filesystem::path& root) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    // A missing root gives an empty map, and the error_code overloads end the walk at the first
    // error instead of throwing.
    if (!std::filesystem::exists(root, ec)) return out;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Keys are relative to the root, so a listing does not depend on where the temporary
        // folder lies.
        const std::string rel = std::filesystem::relative(it->path(), root).string();
        out[rel] = it->is_directory() ? std::string("<dir>") : readFileBytes(it->path());
    }
    return out;
}

// Reads `count` bytes from the pipe within the deadline; false when they did not all come.
inline bool recebeBytes(int fd, int count, int seconds) {
    // The deadline applies to each byte, not to the whole read: with count 3 and seconds 2, the
    // call can wait up to 6 seconds.
    for (int got = 0; got < count;) {
        pollfd p{fd, POLLIN, 0};
        // A timeout (0) and a poll error (negative) both fail; a read that gets no byte, as at end
        // of file, fails too.
        if (::poll(&p, 1, seconds * 1000) <= 0) return false;
        char c;
        if (::read(fd, &c, 1) != 1) return false;
        ++got;
    }
    return true;
}

class ExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ShellServices s;
        const std::string base = fromPath(program_.path());
        s.programFolder = [base] { return base; };
        // Only slots 1 and 10 answer; every other slot gives an empty string.
        s.appInfo = [](int slot) -> std::string {
            if (slot == 1) return "Vorlane KEV 2023";
            if (slot == 10) return "bd";
            return {};
        };
        installShellServices(s);
        NVERSAOSIS(26);
        writeFileBytes(program_ / "Atualizacoes.def", kLocalLog);
        // The sink keeps every message. A confirmation or question takes the next queued answer,
        // or 1 once the queue is empty; any other message gets 1. The sink it replaces is kept so
        // TearDown can put it back.
        previousSink_ = installMessageSink([this](const Mensagem& m) {
            messages_.push_back(m);
            if (m.tipo == Mensagem::Tipo::Confirmacao || m.tipo == Mensagem::Tipo::Pergunta) {
                if (answers_.empty()) return 1;
                const int a = answers_.front();
                answers_.pop_front();
                return a;
            }
            return 1;
        });
        instalaServicosIntercambio(servicos());
    }
    void TearDown() override {
        // Areas are closed and area 1 selected before anything is uninstalled, so no table stays
        // open into the next test.
        table::closeAllAreas();
        table::selectArea(1);
        installMessageSink(std::move(previousSink_));
        instalaServicosIntercambio({});
        setFileDialogRunner({});
        installShellServices({});
    }

    // The services of a shell whose evaluations are the folders of the program folder.
    ServicosIntercambio servicos() {
        ServicosIntercambio s;
        // Each requested folder is appended to `opened_`, and `openSucceeds_` lets a test make the
        // open fail.
        s.abreDir = [this](const std::string& folder, int, int, bool) {
            opened_.push_back(folder);
            return openSucceeds_;
        };
        s.avaliacoesPresentes = [this](int) { return presentes(); };
        return s;
    }

    std::vector<AvaliacaoPresente> presentes() {
        std::vector<AvaliacaoPresente> out;
        for (const auto& e : std::filesystem::directory_iterator(program_.path())) {
            const std::string name = e.path().filename().string();
            // Only directories whose names begin with "Dados-" count as evaluations; files and
            // other folders are skipped.
            if (!e.is_directory() || name.rfind("Dados-", 0) != 0) continue;
            CTRLDBF c;
            c.Cria(e.path().string());
            AvaliacaoPresente a;
            a.pasta = e.path().string();
            // The id and name are stored encoded in the control table and decoded here; each table
            // is closed with Fim before the next folder is read.
            a.idCand = CDECRIPTO(c.uValor("IDCAND", "").text());
            a.nomeCand = CDECRIPTO(c.uValor("NOMECAND", "").text());
            a.tipoAval = static_cast<int>(c.uValor("TIPOAVAL", 0).number());
            a.dhCria = c.uValor("DHCRIA", "").text();
            a.dhAcesso = c.uValor("DHACESSO", "").text();
            c.Fim();
            out.push_back(a);
        }
        return out;
    }

    std::string base() const { return fromPath(program_.path()); }
    std::filesystem::path path(const std::string& name) const { return program_ / name; }

    // An evaluation folder: the control table, the examiners with accents, a comments table
    // with long memos and a deleted record, and an empty table.
    std::string criaAvaliacao(const std::string& name, const std::string& id = "12345",
                              int examiner = 7, int type = 4001, int comments = 3) {
        const std::filesystem::path folder = program_ / name;
        std::filesystem::create_directories(folder);
        const std::string f = folder.string();
        {
            CTRLDBF c;
            c.Cria(f);
            EXPECT_TRUE(c.Inicializa(id, "Candidata Ação"_w, type, "2023", examiner, 1, false));
            c.Fim();
        }
        // Resetting the areas makes the tables below open in a known current area.
        table::closeAllAreas();
        table::selectArea(1);
        EXPECT_TRUE(table::createTable(f + "/EXAM.DBF", {{"NUMCAND", 'N', 4, 0},
                                                         {"NUMEX", 'N', 5, 0},
                                                         {"INIEX", 'C', 4, 0},
                                                         {"NOMEX", 'C', 40, 0},
                                                         {"USAPONT", 'L', 1, 0},
                                                         {"SEGSON", 'N', 8, 0}}));
        EXPECT_TRUE(table::useTable(f + "/EXAM.DBF"));
        table::WorkArea* a = table::currentArea();
        // Makes examiners 7, 14 and 21; the second has USAPONT false, and SEGSON grows by 3600 per
        // examiner.
        for (int i = 1; i <= 3; ++i) {
            a->appendBlank();
            a->fieldPut("NUMCAND", Value(-1));
            a->fieldPut("NUMEX", Value(i * 7));
            a->fieldPut("INIEX", Value("JÇ"_w + std::to_string(i)));
            a->fieldPut("NOMEX", Value("José da Conceição "_w + std::to_string(i)));
            a->fieldPut("USAPONT", Value(i != 2));
            a->fieldPut("SEGSON", Value(3600 * i));
        }
        a->commit();
        table::closeArea();
        EXPECT_TRUE(table::createTable(
            f + "/COMREX.DBF",
            {{"NUMEX", 'N', 5, 0}, {"CODCRIT", 'C', 10, 0}, {"TEXTO", 'M', 10, 0}}));
        EXPECT_TRUE(table::useTable(f + "/COMREX.DBF"));
        a = table::currentArea();
        // Comments get codes 1.1 to 1.n, with sampleText sizes 637, 674, 711 and so on.
        for (int i = 1; i <= comments; ++i) {
            a->appendBlank();
            a->fieldPut("NUMEX", Value(examiner));
            a->fieldPut("CODCRIT", Value("1." + std::to_string(i)));
            a->fieldPut("TEXTO", Value::memo(sampleText(600 + 37 * i, i)));
        }
        // Record 2 is deleted only when there are at least two comments, so a single comment
        // leaves no deleted record.
        if (comments >= 2) {
            a->goTo(2);
            a->deleteRecord();
        }
        a->commit();
        table::closeArea();
        // PONITEM is created but never opened or filled, which gives the empty table.
        EXPECT_TRUE(table::createTable(f + "/PONITEM.DBF",
                                       {{"CODITEM", 'C', 6, 0}, {"PERCC1", 'N', 5, 1}}));
        return f;
    }

    // Answers the file dialog with the files in turn, then cancels.
    void escolheArquivos(std::vector<std::string> files) {
        // The queue lives on the heap because the runner outlives this call.
        auto queue = std::make_shared<std::deque<std::string>>(files.begin(), files.end());
        setFileDialogRunner([queue, this](const FileDialogRequest&, std::string& chosen) {
            // Every dialog is counted, including the one that cancels once the queue is empty.
            ++dialogs_;
            if (queue->empty()) return false;
            chosen = queue->front();
            queue->pop_front();
            return true;
        });
    }

    // Texts of the recorded messages of one kind, in the order they were shown.
    std::vector<std::string> shown(Mensagem::Tipo kind) const {
        std::vector<std::string> out;
        for (const auto& m : messages_)
            if (m.tipo == kind) out.push_back(m.texto);
        return out;
    }

    TempDir program_;
    std::vector<Mensagem> messages_;
    std::deque<int> answers_;
    std::vector<std::string> opened_;
    bool openSucceeds_ = true;
    int dialogs_ = 0;
    MessageSink previousSink_;
};

} // namespace vorlap::test
