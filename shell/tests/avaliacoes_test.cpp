// Evaluations on a program folder made of the built resource archive and companion library:
// the released codes and the menus of the closed and the open state, the role menus, the print
// items, the folder naming, the scan, the opening and closing with what they record, and two
// program copies on one evaluation.
#include "data/base/configdbf.h"
#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/base/termos.h"
#include "data/examinadores/examdbf.h"
#include "data/tabelas/basevorlane.h"
#include "platform/table/fileio.h"
#include "platform/table/ntx.h"
#include "platform/table/workarea.h"
#include "shell/avaliacoes.h"
#include "shell/entradas.h"
#include "shell/inicio.h"
#include "shell/janelaprincipal.h"
#include "shell/menucargo.h"
#include "shell/menus.h"
#include "shell/servicos.h"
#include "support/qtext.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "testsupport/shell/pastaprograma.h"
#include "testsupport/testsupport.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/menu.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <set>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace vorlap {
namespace {

namespace fs = std::filesystem;

class AvaliacoesTest : public ::testing::Test {
protected:
    void SetUp() override {
        sinkAntes_ = installMessageSink([this](const Mensagem& m) {
            mensagens_.push_back(m);
            return resposta_;
        });
        fs::create_directories(dir_.path());
        programa_.prepara(dir_.path());
    }
    void TearDown() override {
        programa_.encerra();
        installMessageSink(std::move(sinkAntes_));
    }
    std::string pasta() const { return fromPath(dir_.path()); }

    void inicia() {
        ASSERT_TRUE(INICIO(pasta()));
        instalaAvaliacoes();
        CRIAJANPRI(false);
        CRIAAREAPRINCIPAL();
        const int state = POSICIONAJANPRI();
        OJANPRI->Abre(state, [state] { JANPRIINI(state); });
        ASSERT_TRUE(QTest::qWaitFor([] { return areaPrincipal().tipoExibido; }, 10000));
    }

    // A folder written with the engine, as the creation leaves it.
    std::string criaPasta(const std::string& id, int examiner, int type, int role = 1) {
        std::string folder;
        test::criaPastaAvaliacao(id, examiner, type, role, folder);
        return folder;
    }

    static QMenuBar* barra() {
        BARRAMENU* bar = OJANPRI->oBarraMenu();
        return bar ? bar->qBarra() : nullptr;
    }
    static QMenu* menu(const std::string& caption) {
        QMenuBar* bar = barra();
        if (!bar) return nullptr;
        for (QAction* a : bar->actions())
            if (a->menu() && a->text() == toQString(caption)) return a->menu();
        return nullptr;
    }
    static std::vector<std::string> titulos() {
        std::vector<std::string> out;
        if (QMenuBar* bar = barra())
            for (QAction* a : bar->actions())
                if (a->menu()) out.push_back(fromQString(a->text()));
        return out;
    }
    // Every action of a menu and its submenus: enabled flags.
    static void coleta(QMenu* m, int& enabled, int& disabled) {
        for (QAction* a : m->actions()) {
            if (a->isSeparator()) continue;
            if (a->menu()) {
                coleta(a->menu(), enabled, disabled);
                continue;
            }
            (a->isEnabled() ? enabled : disabled)++;
        }
    }
    // The print item of a code: "absent", "enabled" or "disabled".
    static std::string impressao(const std::string& form) {
        QMenu* file = menu("Arquivo");
        if (!file) return "no menu";
        for (QAction* a : file->actions())
            if (a->menu() && a->text() == "Imprimir...") {
                for (QAction* i : a->menu()->actions())
                    if (fromQString(i->text()).rfind("Formulário "_w + form + "\t", 0) == 0)
                        return i->isEnabled() ? "enabled" : "disabled";
                return "absent";
            }
        return "no print menu";
    }
    bool houveMensagem(const std::string& start) const {
        return std::any_of(mensagens_.begin(), mensagens_.end(),
                           [&](const Mensagem& m) { return m.texto.rfind(start, 0) == 0; });
    }

    test::TempDir dir_;
    std::vector<Mensagem> mensagens_;
    MessageSink sinkAntes_;
    test::PastaPrograma programa_;
    int resposta_ = 1;
};

TEST_F(AvaliacoesTest, ClosedStateReleasesExactlyTheFileOptionsAndHelpCodes) {
    inicia();
    std::vector<int> released = atividadesLiberadas();
    std::sort(released.begin(), released.end());
    EXPECT_EQ(released, (std::vector<int>{100, 200, 400, 500, 600, 610, 1000, 1700}));
    EXPECT_EQ(titulos(), (std::vector<std::string>{"Arquivo", "Opções"_w, "Ajuda"}));
}

TEST_F(AvaliacoesTest, OpenAsExaminerShowsBothRoadmapsWithTheSeniorsDisabled) {
    inicia();
    const std::string folder = criaPasta("123", 7, 4001);
    ASSERT_TRUE(ABREDIR(folder, 7, 1, false));
    EXPECT_EQ(CDIRDADOS, folder);
    // The offline steps' picture is one of the program's resources.
    EXPECT_FALSE(houveMensagem("Não foi possível obter o arquivo de recurso"_w));
    const std::vector<std::string> menus = titulos();
    ASSERT_GE(menus.size(), 6u);
    const std::string examiner = CNOMECARGO(1) + " (" + CINICARGO(1) + ")";
    const std::string senior = CNOMECARGO(2) + " (" + CINICARGO(2) + ")";
    EXPECT_EQ(menus[1], examiner);
    EXPECT_EQ(menus[2], senior);
    int on = 0, off = 0;
    coleta(menu(senior), on, off);
    EXPECT_EQ(on, 0);
    EXPECT_GT(off, 10);
    on = off = 0;
    coleta(menu(examiner), on, off);
    EXPECT_GT(on, 10);
    EXPECT_EQ(off, 0);
    EXPECT_TRUE(LATVLIBERADA(710));
    EXPECT_TRUE(LATVLIBERADA(620));
    EXPECT_TRUE(LATVLIBERADA(300));
    EXPECT_FALSE(LATVLIBERADA(730)); // the senior's writing
    EXPECT_EQ(menu(examiner)->actions().size(), 11);
    EXPECT_EQ(menu(senior)->actions().size(), 11);

    // Print items 2910, 3110, 3120, 2861.
    EXPECT_EQ(impressao("7"), "absent");
    EXPECT_EQ(impressao("AEX"), "enabled");
    EXPECT_EQ(impressao("ASR"), "enabled");
    EXPECT_EQ(impressao("5Fat"), "absent");

    // The first phase of the examiner with and without the offline steps.
    QMenu* phase = menu(examiner)->actions().front()->menu();
    ASSERT_NE(phase, nullptr);
    ASSERT_GE(phase->actions().size(), 3);
    EXPECT_EQ(fromQString(phase->actions()[0]->text()), "1. Estudo do RG da Candidata");
    EXPECT_TRUE(phase->actions()[1]->isSeparator());
    EXPECT_EQ(fromQString(phase->actions()[2]->text()),
              "2. Produção de Comentários e Pontuação Individual do RAI"_w);
    ASSERT_TRUE(OCONFIG->NovoValor("MenuOffLine", false));
    MENUPRINCIPAL();
    phase = menu(examiner)->actions().front()->menu();
    EXPECT_EQ(fromQString(phase->actions()[0]->text()),
              "2. Produção de Comentários e Pontuação Individual do RAI"_w);
    ASSERT_TRUE(OCONFIG->NovoValor("MenuOffLine", true));

    EXPECT_TRUE(LFECHADIR(false));
    EXPECT_TRUE(CDIRDADOS.empty());
    std::vector<int> released = atividadesLiberadas();
    std::sort(released.begin(), released.end());
    EXPECT_EQ(released, (std::vector<int>{100, 200, 400, 500, 600, 610, 1000, 1700}));
}

TEST_F(AvaliacoesTest, PrintItemsFollowTypeAndRole) {
    inicia();
    const std::string folder = criaPasta("321", 7, 4003);
    ASSERT_TRUE(ABREDIR(folder, 7, 1, false));
    EXPECT_EQ(impressao("7"), "enabled");
    EXPECT_EQ(impressao("AEX"), "disabled");
    EXPECT_EQ(impressao("ASR"), "enabled");
    EXPECT_EQ(impressao("5Fat"), "absent");
    EXPECT_EQ(menu(CNOMECARGO(1) + " (" + CINICARGO(1) + ")")->actions().size(), 10);
    ASSERT_TRUE(LFECHADIR(false));
    ASSERT_TRUE(ABREDIR(folder, 7, 2, false));
    EXPECT_FALSE(LATVLIBERADA(710)); // a senior never writes his individual report
    EXPECT_EQ(impressao("AEX"), "enabled");
    EXPECT_EQ(impressao("ASR"), "disabled");
    EXPECT_EQ(impressao("5Fat"), "absent");
    ASSERT_TRUE(LFECHADIR(false));
    // The second edition adds the factors' summary.
    NTIPOAPP(2);
    INFOAPP(aInfoEdicao(2));
    ASSERT_TRUE(ABREDIR(folder, 7, 2, false));
    EXPECT_EQ(impressao("7"), "enabled");
    EXPECT_EQ(impressao("AEX"), "enabled");
    EXPECT_EQ(impressao("ASR"), "disabled");
    EXPECT_EQ(impressao("5Fat"), "enabled");
}

TEST_F(AvaliacoesTest, OpeningRecordsTheSessionAndClosingEndsIt) {
    inicia();
    const std::string folder = criaPasta("555", 9, 4001);
    ASSERT_TRUE(ABREDIR(folder, 9, 1, false));
    ASSERT_NE(OBASESIS, nullptr);
    EXPECT_TRUE(OBASESIS->oCtrl->lEmUso());
    EXPECT_EQ(OBASESIS->oCtrl->nInicDados() & 4, 4);
    EXPECT_EQ(OBASESIS->oCtrl->uValor("DHACESSO", "").text().size(), 14u);
    EXPECT_DOUBLE_EQ(OBASESIS->oCtrl->uValor("VERSAO", 0).number(), 26.0);
    EXPECT_FALSE(houveMensagem("A última sessão"_w));
    EXPECT_TRUE(LFECHADIR(false));
    CTRLDBF ctrl;
    ctrl.Cria(folder);
    EXPECT_FALSE(ctrl.lEmUso());
    ctrl.Fim();
    // Reopened the same day: no warning, no integrity pass.
    int passes = 0;
    entradas().INTEGRIDADE = [&passes](bool) { ++passes; };
    ASSERT_TRUE(ABREDIR(folder, 9, 1, false));
    EXPECT_EQ(passes, 0);
    EXPECT_TRUE(LFECHADIR(false));
    // An earlier integrity date runs the pass.
    {
        CTRLDBF c;
        c.Cria(folder);
        c.NovoValor("DTINTEG", Date::fromYmd(2020, 1, 1));
        c.Fim();
    }
    ASSERT_TRUE(ABREDIR(folder, 9, 1, false));
    EXPECT_EQ(passes, 1);
    EXPECT_TRUE(LFECHADIR(false));
}

TEST_F(AvaliacoesTest, OpeningCreatesTheTeamTextsAndTheQuestionnairesWithTheirRecords) {
    inicia();
    for (const int type : {4001, 4003}) {
        SCOPED_TRACE(type);
        const std::string folder = criaPasta(std::to_string(type), 9, type);
        ASSERT_TRUE(ABREDIR(folder, 9, 1, false));
        BASEVORLANE& b = *OBASESIS;
        EXPECT_EQ(b.oConCrit != nullptr, type == 4003);
        ASSERT_NE(b.oConGer, nullptr);
        ASSERT_NE(b.oIntros, nullptr);
        EXPECT_FALSE(houveMensagem("Não foi possível verificar"_w));
        auto registros = [](SHAREDDBF& t) {
            const int area = t.nAbre();
            const long n = area > 0 ? table::area(area)->recCount() : -1;
            if (area > 0) t.lFecha(area);
            return n;
        };
        EXPECT_EQ(registros(*b.oConGer), 1);
        EXPECT_EQ(registros(*b.oIntros), 1);
        if (b.oConCrit) {
            EXPECT_EQ(registros(*b.oConCrit), static_cast<long>(b.oCrit->acCodCrit(0, 1).size()));
        }
        // Every questionnaire with its answer rows: the colleagues' for every examiner, the
        // others for the folder's owner.
        const std::pair<AVCICPERGDBF*, AVCICRESPDBF*> pairs[] = {
            {b.oAEXperg.get(), b.oAEXresp.get()},
            {b.oARGperg.get(), b.oARGresp.get()},
            {b.oASRperg.get(), b.oASRresp.get()},
            {b.oAPperg.get(), b.oAPresp.get()}};
        for (const auto& [perg, resp] : pairs) {
            ASSERT_NE(perg, nullptr);
            ASSERT_NE(resp, nullptr);
            EXPECT_EQ(perg->oDbfResp, resp);
            EXPECT_EQ(resp->oDbfPerg, perg);
            ASSERT_FALSE(perg->acCodQresp().empty()) << perg->cNome;
            for (const std::string& code : perg->acCodQresp())
                EXPECT_TRUE(resp->lTemResp(-1, 9, code)) << resp->cNome << " " << code;
            EXPECT_EQ(registros(*resp), static_cast<long>(perg->acCodQresp().size()));
        }
        EXPECT_TRUE(LFECHADIR(false));
    }
}

TEST_F(AvaliacoesTest, KilledCopyIsReportedAndALiveOneIsNot) {
    inicia();
    const std::string folder = criaPasta("777", 5, 4001);
    const std::string ready = folder + "/pronto", go = folder + "/segue";
    // A copy killed while the evaluation is open.
    int pid = test::spawn([&] {
        OJANPRI = nullptr;
        if (!ABREDIR(folder, 5, 1, false)) return false;
        std::raise(SIGKILL);
        return true;
    });
    EXPECT_FALSE(test::succeeded(pid));
    ASSERT_TRUE(ABREDIR(folder, 5, 1, false));
    EXPECT_TRUE(
        houveMensagem("A última sessão de uso desta avaliação terminou anormalmente."_w + "\r\r"));
    ASSERT_TRUE(LFECHADIR(false));
    mensagens_.clear();

    // A live copy holding it open: no false warning, no deletion, and it stays in use.
    pid = test::spawn([&] {
        OJANPRI = nullptr;
        if (!ABREDIR(folder, 5, 1, false)) return false;
        std::ofstream(ready) << "1";
        for (int i = 0; i < 600 && !fs::exists(go); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return LFECHADIR(false);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(ready); }, 20000));
    ASSERT_TRUE(ABREDIR(folder, 5, 1, false));
    EXPECT_FALSE(houveMensagem("A última sessão"_w));
    EXPECT_TRUE(LOUTRACOPIAUSA(folder));
    EXCLUIDIR();
    EXPECT_TRUE(fs::exists(toPath(folder)));
    EXPECT_NE(OBASESIS, nullptr);
    ASSERT_TRUE(LFECHADIR(false));
    {
        CTRLDBF c;
        c.Cria(folder);
        EXPECT_TRUE(c.lEmUso()); // the other copy still works on it
        c.Fim();
    }
    std::ofstream(go) << "1";
    EXPECT_TRUE(test::succeeded(pid));
    CTRLDBF c;
    c.Cria(folder);
    EXPECT_FALSE(c.lEmUso());
    c.Fim();
}

// What the file layer did to the files of the program folder, in order: each write, truncation
// and flush with the file's path, and whether the control table on the disk marked the
// evaluation in use right before it.
struct Ordem {
    struct Evento {
        table::FileOp op;
        std::string arquivo; // the name in the folder ("CONTROLE.dbf", "Config.dbf" ...)
        bool emUso;          // EMUSO was .T. in CONTROLE.dbf before the operation
    };
    std::vector<Evento> eventos;

    // EMUSO as CONTROLE.dbf holds it now: its key padded to 16 letters, then its value text.
    static bool emUsoNoDisco(const std::string& folder) {
        std::ifstream in(toPath(folder + "/CONTROLE.dbf"), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        const auto at = bytes.find("EMUSO" + std::string(11, ' '));
        return at != std::string::npos && bytes.compare(at + 16, 3, ".T.") == 0;
    }

    Ordem(const std::string& root, const std::string& folder) : agora_(emUsoNoDisco(folder)) {
        anterior_ = table::setFileRecordHook([this, root, folder](const table::FileEvent& e) {
            if (e.fd < 0 || (e.op != table::FileOp::Write && e.op != table::FileOp::Truncate &&
                             e.op != table::FileOp::Sync))
                return;
            char path[4096];
            const std::string link = "/proc/self/fd/" + std::to_string(e.fd);
            const ssize_t n = ::readlink(link.c_str(), path, sizeof path);
            if (n <= 0) return;
            const std::string full(path, static_cast<std::size_t>(n));
            const std::string native = fs::weakly_canonical(toPath(root)).string() + "/";
            // A folder's flush (the entry of a file made in it) changes no file.
            std::error_code ec;
            if (full.rfind(native, 0) != 0 || fs::is_directory(full, ec)) return;
            const std::string name = full.substr(full.find_last_of('/') + 1);
            // A table's journal, and a machine's name written into an index's header or taken
            // away from it: what a cut loses of them only has the index built again.
            const std::string upper = CMAIUSCULAS(name);
            if (upper.ends_with(".DBJ") ||
                (upper.ends_with(".NTX") && e.op == table::FileOp::Write && e.offset >= 600 &&
                 e.offset + static_cast<off_t>(e.bytes.size()) <= 856))
                return;
            const bool antes = agora_;
            agora_ = emUsoNoDisco(folder);
            eventos.push_back({e.op, name, antes});
        });
    }
    ~Ordem() { table::setFileRecordHook(std::move(anterior_)); }
    Ordem(const Ordem&) = delete;
    Ordem& operator=(const Ordem&) = delete;

    static bool doControle(const std::string& file) { return file.rfind("CONTROLE.", 0) == 0; }
    static bool escreve(table::FileOp op) {
        return op == table::FileOp::Write || op == table::FileOp::Truncate;
    }
    // The events for a failure message, one a line (a run of the same one as one line with its
    // count), up to the one named and a few after it.
    std::string lista(std::size_t ate) const {
        std::string out;
        const std::size_t fim = std::min(eventos.size(), ate + 4);
        for (std::size_t i = 0, n = 1; i < fim; ++i, ++n) {
            const Evento& e = eventos[i];
            if (i + 1 < fim && eventos[i + 1].op == e.op && eventos[i + 1].arquivo == e.arquivo &&
                eventos[i + 1].emUso == e.emUso)
                continue;
            out += std::string(escreve(e.op) ? "  write " : "  flush ") + e.arquivo +
                   (n > 1 ? " x" + std::to_string(n) : std::string()) +
                   (e.emUso ? "  (EMUSO .T.)\n" : "\n");
            n = 0;
        }
        if (fim < eventos.size()) out += "  ...\n";
        return out;
    }

    // At an opening: EMUSO := true written to CONTROLE.dbf and flushed before any other file
    // is written, and nothing but the control table flushed with it. Empty when so.
    std::string marcaAntesDeTudo(bool emUsoAoFim) const {
        // The write that set the mark: the last one to CONTROLE.dbf before the mark is seen.
        std::size_t visto = eventos.size();
        for (std::size_t i = 0; i < eventos.size() && visto == eventos.size(); ++i)
            if (eventos[i].emUso) visto = i;
        if (visto == eventos.size() && !emUsoAoFim)
            return "EMUSO never set\n" + lista(eventos.size());
        std::size_t marca = eventos.size();
        for (std::size_t i = 0; i < visto; ++i)
            if (escreve(eventos[i].op) && eventos[i].arquivo == "CONTROLE.dbf") marca = i;
        if (marca == eventos.size()) return "EMUSO set by no write seen\n" + lista(visto);
        std::size_t flush = eventos.size();
        for (std::size_t i = marca + 1; i < eventos.size() && flush == eventos.size(); ++i)
            if (eventos[i].op == table::FileOp::Sync && eventos[i].arquivo == "CONTROLE.dbf")
                flush = i;
        if (flush == eventos.size()) return "EMUSO := true never flushed\n" + lista(eventos.size());
        for (std::size_t i = 0; i <= flush; ++i)
            if (!doControle(eventos[i].arquivo))
                return eventos[i].arquivo + (escreve(eventos[i].op) ? " written" : " flushed") +
                       " before EMUSO := true reached the disk\n" + lista(i);
        return {};
    }

    // At a closing: EMUSO := false written only after every other file written was flushed,
    // then flushed itself with nothing but the control table. Empty when so.
    std::string desmarcaDepoisDeTudo(bool emUsoAoFim) const {
        if (emUsoAoFim) return "EMUSO still .T. after the closing\n" + lista(eventos.size());
        std::size_t visto = eventos.size();
        for (std::size_t i = 0; i < eventos.size() && visto == eventos.size(); ++i)
            if (!eventos[i].emUso) visto = i;
        std::size_t marca = eventos.size();
        for (std::size_t i = 0; i < visto; ++i)
            if (escreve(eventos[i].op) && eventos[i].arquivo == "CONTROLE.dbf") marca = i;
        if (marca == eventos.size()) return "EMUSO cleared by no write seen\n" + lista(visto);
        // Every other file's last write before the clearing has its flush before it too (a
        // lock file's slots say who edits a record now: nothing a later opening reads).
        std::map<std::string, std::size_t> ultimaEscrita;
        for (std::size_t i = 0; i < marca; ++i)
            if (escreve(eventos[i].op) && !doControle(eventos[i].arquivo) &&
                !eventos[i].arquivo.ends_with(".dbl"))
                ultimaEscrita[eventos[i].arquivo] = i;
        for (const auto& [file, last] : ultimaEscrita) {
            bool flushed = false;
            for (std::size_t i = last + 1; i < marca && !flushed; ++i)
                flushed = eventos[i].op == table::FileOp::Sync && eventos[i].arquivo == file;
            if (!flushed)
                return file + " not on the disk before EMUSO := false was written\n" + lista(marca);
        }
        bool flushed = false;
        for (std::size_t i = marca + 1; i < eventos.size(); ++i) {
            if (!doControle(eventos[i].arquivo))
                return eventos[i].arquivo + (escreve(eventos[i].op) ? " written" : " flushed") +
                       " after EMUSO := false was written\n" + lista(i);
            flushed = flushed || (eventos[i].op == table::FileOp::Sync &&
                                  eventos[i].arquivo == "CONTROLE.dbf");
        }
        if (!flushed) return "EMUSO := false never flushed\n" + lista(eventos.size());
        return {};
    }

private:
    bool agora_; // EMUSO as the last operation seen left it
    table::FileRecordHook anterior_;
};

// The mark of the evaluation in use reaches the disk on its own before the opening changes
// anything else, and goes only once everything the closing wrote is on the disk: a power cut
// anywhere between leaves it set, and the next opening checks the evaluation.
TEST_F(AvaliacoesTest, TheMarkInUseIsFlushedFirstAtTheOpeningAndLastAtTheClosing) {
    inicia();
    const std::string folder = criaPasta("611", 5, 4001);
    {
        Ordem ordem(pasta(), folder);
        ASSERT_TRUE(ABREDIR(folder, 5, 1, false));
        EXPECT_EQ(ordem.marcaAntesDeTudo(Ordem::emUsoNoDisco(folder)), "");
    }
    // Something of the session's own to write at the closing: the examiner's times.
    {
        Ordem ordem(pasta(), folder);
        ASSERT_TRUE(LFECHADIR(false));
        EXPECT_EQ(ordem.desmarcaDepoisDeTudo(Ordem::emUsoNoDisco(folder)), "");
    }
}

// Two copies on the evaluation, and the one that opened it first is killed: the other one's
// closing, alone by then, leaves the mark of the killed one, and the next opening checks.
TEST_F(AvaliacoesTest, ASurvivingCopysClosingKeepsTheMarkOfAKilledOne) {
    inicia();
    int passes = 0;
    entradas().INTEGRIDADE = [&passes](bool) { ++passes; };
    const std::string folder = criaPasta("612", 5, 4001);
    const std::string ready = folder + "/pronto", go = folder + "/segue";
    const int pid = test::spawn([&] {
        OJANPRI = nullptr;
        if (!ABREDIR(folder, 5, 1, false)) return false;
        std::ofstream(ready) << "1";
        for (int i = 0; i < 1200 && !fs::exists(go); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::raise(SIGKILL);
        return true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(ready); }, 60000));
    ASSERT_TRUE(ABREDIR(folder, 5, 1, false));
    EXPECT_TRUE(LOUTRACOPIAUSA(folder));
    std::ofstream(go) << "1";
    EXPECT_FALSE(test::succeeded(pid));
    ASSERT_TRUE(LFECHADIR(false));
    {
        CTRLDBF c;
        c.Cria(folder);
        EXPECT_TRUE(c.lEmUso()) << "the killed copy's mark was cleared";
        c.Fim();
    }
    mensagens_.clear();
    ASSERT_TRUE(ABREDIR(folder, 5, 1, false));
    EXPECT_TRUE(
        houveMensagem("A última sessão de uso desta avaliação terminou anormalmente."_w + "\r\r"));
    EXPECT_EQ(passes, 1);
    ASSERT_TRUE(LFECHADIR(false));
    CTRLDBF c;
    c.Cria(folder);
    EXPECT_FALSE(c.lEmUso());
    c.Fim();
}

// The control table's index damaged while the evaluation was left in use: the opening alone
// still finds the mark (and the date of the last pass) and checks the evaluation.
struct DanoControle {
    const char* nome;
    std::function<void(const std::string& folder)> dana;
    // What the user is told of the index (after the folder's name): nothing when a key was lost,
    // its rebuild as information when it could not be read.
    std::string aviso;
};

class ControleDanificado : public AvaliacoesTest,
                           public ::testing::WithParamInterface<DanoControle> {};

// The entry of a key taken out of CONTROLE.ntx behind the table's back.
void tiraEntrada(const std::string& folder, const std::string& key) {
    const int saved = table::selectedArea();
    const int n = table::lowestFreeArea();
    table::selectArea(n);
    ASSERT_TRUE(table::useTable(folder + "/CONTROLE.dbf", "", true));
    table::WorkArea* a = table::currentArea();
    long record = 0;
    for (a->goTop(); !a->eof() && record == 0; a->skip())
        if (a->fieldGet("PARAMETRO").text().rfind(key + " ", 0) == 0) record = a->recNo();
    table::closeArea(n);
    table::selectArea(saved);
    ASSERT_GT(record, 0) << key;
    auto index = table::NtxFile::open(folder + "/CONTROLE.ntx", false);
    ASSERT_TRUE(index);
    ASSERT_TRUE((*index)->remove((*index)->fitKey(key), static_cast<std::uint32_t>(record)));
}

TEST_P(ControleDanificado, TheOpeningAloneStillFindsTheMarkAndChecks) {
    inicia();
    int passes = 0;
    entradas().INTEGRIDADE = [&passes](bool) { ++passes; };
    const std::string folder = criaPasta("613", 5, 4001);
    {
        // Checked today, and left in use.
        CTRLDBF c;
        c.Cria(folder);
        ASSERT_TRUE(c.NovoValor("DTINTEG", table::today()));
        ASSERT_TRUE(c.lEmUso(true));
        c.Fim();
    }
    GetParam().dana(folder);
    if (HasFatalFailure()) return;
    mensagens_.clear();
    // What is told of the index, and whether another copy could have opened the folder then
    // (the marker free of the opening's claim of it alone).
    std::vector<std::pair<std::string, bool>> sobreIndice;
    const std::string marker = folder + "/SESSAO.LCK";
    installMessageSink([&](const Mensagem& m) {
        mensagens_.push_back(m);
        if (m.texto.find("CONTROLE.ntx") != std::string::npos) {
            const table::FileHandle fd(::open(marker.c_str(), O_RDWR | O_CLOEXEC));
            const bool livre = fd.valid() && ::flock(fd.fd(), LOCK_SH | LOCK_NB) == 0;
            sobreIndice.emplace_back(
                (m.tipo == Mensagem::Tipo::Informacao ? "i: " : "?: ") + m.texto, livre);
        }
        return resposta_;
    });
    // The engine's reports as the program shows them.
    auto reporter =
        table::setIndexProblemReporter([](const std::string& message, table::IndexReport kind) {
            if (kind == table::IndexReport::Rebuilt)
                INFORMACAO(message);
            else
                ERRO(message);
        });
    const bool aberta = ABREDIR(folder, 5, 1, false);
    table::setIndexProblemReporter(std::move(reporter));
    ASSERT_TRUE(aberta);
    EXPECT_TRUE(
        houveMensagem("A última sessão de uso desta avaliação terminou anormalmente."_w + "\r\r"));
    EXPECT_EQ(passes, 1);
    std::vector<std::pair<std::string, bool>> esperado;
    if (!GetParam().aviso.empty())
        esperado.emplace_back("i: O índice "_w + folder + GetParam().aviso, true);
    EXPECT_EQ(sobreIndice, esperado);
    ASSERT_TRUE(LFECHADIR(false));
}

INSTANTIATE_TEST_SUITE_P(
    Danos, ControleDanificado,
    ::testing::Values(DanoControle{"SemAEntradaDeEMUSO",
                                   [](const std::string& f) { tiraEntrada(f, "EMUSO"); }, ""},
                      DanoControle{"SemAEntradaDeDTINTEG",
                                   [](const std::string& f) { tiraEntrada(f, "DTINTEG"); }, ""},
                      DanoControle{"CortadoNoCabecalho",
                                   [](const std::string& f) {
                                       fs::resize_file(toPath(f + "/CONTROLE.ntx"), 1024);
                                   },
                                   "/CONTROLE.ntx estava danificado (o arquivo está incompleto "
                                   "ou ilegível) e foi refeito."_w}),
    [](const auto& info) { return std::string(info.param.nome); });

// Alone on the folder, the opening removes the copies of rebuilds killed midway: a pair, a memo
// file alone; a table that a live rebuild holds stays, and so does everything while another
// copy has the folder open.
TEST_F(AvaliacoesTest, AnOpeningAloneRemovesWhatKilledRebuildsLeft) {
    inicia();
    entradas().INTEGRIDADE = [](bool) {};
    const std::string folder = criaPasta("748", 5, 4001);
    for (const char* name : {"/Tmp1.dbf", "/Tmp3.dbf"})
        ASSERT_TRUE(table::createTable(folder + name, {{"A", 'C', 3, 0}, {"M", 'M', 10, 0}}));
    ASSERT_TRUE(test::writeFileBytes(toPath(folder) / "TMP2.DBT", "x"));
    const table::FileHandle live(table::openFile(folder + "/Tmp3.dbf", table::OpenMode::ReadWrite));
    ASSERT_TRUE(table::lockByte(live.fd(), table::kOpenLockByte, table::LockKind::Write, false));
    auto copias = [&] {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(toPath(folder)))
            if (CMAIUSCULAS(e.path().filename().string()).rfind("TMP", 0) == 0)
                out.insert(e.path().filename().string());
        return out;
    };
    const std::set<std::string> all{"Tmp1.dbf", "Tmp1.dbt", "TMP2.DBT", "Tmp3.dbf", "Tmp3.dbt"};
    ASSERT_EQ(copias(), all);
    {
        // Another copy holds the folder's marker.
        const table::FileHandle other(
            ::open((folder + "/SESSAO.LCK").c_str(), O_RDWR | O_CREAT, 0644));
        ASSERT_EQ(::flock(other.fd(), LOCK_SH), 0);
        ASSERT_TRUE(ABREDIR(folder, 5, 1, false));
        EXPECT_EQ(copias(), all);
        ASSERT_TRUE(LFECHADIR(false));
    }
    ASSERT_TRUE(ABREDIR(folder, 5, 1, false));
    EXPECT_EQ(copias(), (std::set<std::string>{"Tmp3.dbf", "Tmp3.dbt"}));
    ASSERT_TRUE(LFECHADIR(false));
}

// An opening that fails halfway puts back what it had changed and lets the folder go.
TEST_F(AvaliacoesTest, AFailedOpeningPutsEverythingBack) {
    inicia();
    const std::string good = criaPasta("717", 5, 4003);
    const std::string bad = criaPasta("718", 5, 4001);
    ASSERT_TRUE(OCONFIG->NovoValor("UltDirDados", good));
    ASSERT_TRUE(test::writeFileBytes(toPath(bad) / "CONTROLE.dbf", "not a table"));
    mensagens_.clear();
    EXPECT_FALSE(ABREDIR(bad, 5, 1, false));
    EXPECT_EQ(OBASESIS, nullptr);
    EXPECT_TRUE(CDIRDADOS.empty());
    EXPECT_EQ(NEXSIS, 0);
    EXPECT_EQ(NCARGOSIS, 0);
    ASSERT_NE(OPARMSIS, nullptr);
    EXPECT_EQ(OPARMSIS->nTipoAval, 0);
    EXPECT_EQ(OCONFIG->uValor("UltDirDados", "").text(), good);
    EXPECT_TRUE(houveMensagem("Não foi possível abrir a avaliação da pasta "_w + bad + "."));
    std::vector<int> released = atividadesLiberadas();
    std::sort(released.begin(), released.end());
    EXPECT_EQ(released, (std::vector<int>{100, 200, 400, 500, 600, 610, 1000, 1700}));
    EXPECT_FALSE(LOUTRACOPIAUSA(bad));
    ASSERT_TRUE(ABREDIR(good, 5, 1, false));
    EXPECT_EQ(OPARMSIS->nTipoAval, 4003);
}

TEST_F(AvaliacoesTest, DeletionAsksAndRemovesTheFolder) {
    inicia();
    const std::string folder = criaPasta("888", 5, 4001);
    ASSERT_TRUE(ABREDIR(folder, 5, 1, false));
    resposta_ = 0;
    EXCLUIDIR();
    EXPECT_NE(OBASESIS, nullptr);
    resposta_ = 1;
    EXCLUIDIR();
    EXPECT_EQ(OBASESIS, nullptr);
    EXPECT_FALSE(fs::exists(toPath(folder)));
}

TEST_F(AvaliacoesTest, DeletionWithAWorkWindowOpenOnlyInforms) {
    inicia();
    const std::string folder = criaPasta("889", 5, 4001);
    ASSERT_TRUE(ABREDIR(folder, 5, 1, false));
    CAIXADIALOGO* work = (new CAIXADIALOGO)
                             ->Cria("Trabalho", 0, 0, TAM_AUTO, TAM_AUTO, 200, 100, 1, 2, 2, 8, 8,
                                    OJANPRI, {}, [] { return true; });
    work->Abre(false);
    ASSERT_GT(OJANPRI->nJanelas(), 0);
    mensagens_.clear();
    EXCLUIDIR();
    ASSERT_EQ(mensagens_.size(), 1u);
    EXPECT_EQ(mensagens_[0].texto,
              "Feche as janelas abertas antes de acionar a exclusão de avaliação."_w);
    EXPECT_NE(OBASESIS, nullptr);
    EXPECT_EQ(CDIRDADOS, folder);
    EXPECT_TRUE(fs::exists(toPath(folder) / "CONTROLE.dbf"));
    // Once the window is closed the deletion asks and goes on.
    work->Fim();
    ASSERT_EQ(OJANPRI->nJanelas(), 0);
    EXCLUIDIR();
    EXPECT_EQ(OBASESIS, nullptr);
    EXPECT_FALSE(fs::exists(toPath(folder)));
}

TEST_F(AvaliacoesTest, FolderNamesTakeTheFirstFreeNumber) {
    inicia();
    const std::string base = pasta() + "/Dados-123-";
    fs::create_directory(toPath(base + "002"));
    EXPECT_EQ(CNOMENOVODIR("123"), base + "001");
    fs::create_directory(toPath(base + "001"));
    EXPECT_EQ(CNOMENOVODIR("123"), base + "003");
    EXPECT_EQ(CNOMENOVODIR("123", true), base + "003");
    EXPECT_EQ(CNOMENOVODIR("123", true), base + "004");
    for (const char* bad : {"a/b", "a\\b", "..x", "a\tb", ""})
        EXPECT_EQ(CNOMENOVODIR(bad), "") << bad;
    for (int n = 5; n <= 999; ++n)
        fs::create_directory(toPath(base + CZEROSESQ(n, 3)));
    EXPECT_EQ(CNOMENOVODIR("123"), "");
    EXPECT_EQ(CNOVODIR("123", "Nome", 4001, "Ciclo", 5, 1), "");
    EXPECT_TRUE(houveMensagem("Não foi possível criar a pasta"_w));
}

TEST_F(AvaliacoesTest, TwoCopiesCreatingOneIdentifierGetTwoFolders) {
    inicia();
    const std::string first = pasta() + "/Dados-444-001";
    int pid = test::spawn([] { return !CNOMENOVODIR("444", true).empty(); });
    const std::string mine = CNOMENOVODIR("444", true);
    EXPECT_TRUE(test::succeeded(pid));
    EXPECT_TRUE(fs::exists(toPath(first)));
    EXPECT_TRUE(fs::exists(toPath(pasta() + "/Dados-444-002")));
    EXPECT_FALSE(mine.empty());
}

TEST_F(AvaliacoesTest, TheScanListsOnlyTheExaminersEvaluations) {
    inicia();
    criaPasta("200", 1, 4001);
    criaPasta("100", 1, 4003, 2);
    fs::create_directory(toPath(pasta() + "/dados-vazia"));
    std::vector<EntradaAvaliacao> entries;
    std::vector<std::string> names;
    EXPECT_EQ(NSCANDADOS(2, entries, names), 2);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(NSCANDADOS(1, entries, names), 2);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].id, "100");
    EXPECT_EQ(entries[0].cargo, 2);
    EXPECT_EQ(entries[0].tipo, 4003);
    EXPECT_EQ(names[0], "100 - Candidata 100");
}

// Runs the action once the modal dialog of that caption is active, polling from the event loop
// (the dialogs run their own loops).
void quando(const std::string& caption, std::function<void(QWidget*)> action) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(30);
    auto polls = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, caption, action, polls] {
        QWidget* w = QApplication::activeModalWidget();
        if (++*polls == 3000) {
            ADD_FAILURE() << "no dialog " << caption << "; active: "
                          << (w ? w->windowTitle().toStdString() : std::string("none"));
            if (w) w->close();
        }
        if (!w || w->windowTitle() != toQString(caption)) return;
        timer->stop();
        timer->deleteLater();
        action(w);
    });
    timer->start();
}

void clica(QWidget* dlg, const char* caption) {
    for (auto* b : dlg->findChildren<QPushButton*>())
        if (b->text() == QString::fromUtf8(caption) && b->isVisible()) {
            // A click that leaves the focus where it is: the field is validated as typed,
            // whether or not the busy machine's window manager moved the focus first.
            b->click();
            return;
        }
    ADD_FAILURE() << "no button " << caption;
}

void digita(QWidget* dlg, const char* name, const char* text) {
    auto* e = dlg->findChild<QLineEdit*>(name);
    ASSERT_NE(e, nullptr) << name;
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
}

TEST_F(AvaliacoesTest, LogInRefusesBlankAndZeroAndStoresTheNumber) {
    inicia();
    quando("Log in", [this](QWidget* dlg) {
        digita(dlg, "numeroExaminador", "00000");
        clica(dlg, "Ok");
        EXPECT_TRUE(houveMensagem("O número de Avaliador é mandatório."_w));
        digita(dlg, "numeroExaminador", "1x2");
        EXPECT_EQ(dlg->findChild<QLineEdit*>("numeroExaminador")->text().trimmed(), "12");
        clica(dlg, "Ok");
    });
    EXPECT_EQ(NEXLOGIN(), 12);
    EXPECT_EQ(OCONFIG->uValor("UltNumEx", 0).number(), 12);
    quando("Log in", [](QWidget* dlg) {
        EXPECT_EQ(dlg->findChild<QLineEdit*>("numeroExaminador")->text(), "00012");
        clica(dlg, "Cancelar");
    });
    EXPECT_EQ(NEXLOGIN(), 0);
}

TEST_F(AvaliacoesTest, OpenWithOnlyOthersEvaluationsSwitchesToANewOneAndValidates) {
    inicia();
    criaPasta("900", 1, 4001);
    bool checked = false;
    quando("Log in", [&](QWidget* dlg) {
        digita(dlg, "numeroExaminador", "2");
        clica(dlg, "Ok");
        quando("Abertura de avaliação"_w, [&](QWidget* d) {
            auto* option = d->findChild<QRadioButton*>("opcao1");
            checked = option && option->isChecked();
            // Letters are refused as they are typed: "1a2" leaves "12", which is too short.
            digita(d, "identificador", "1a2");
            EXPECT_EQ(d->findChild<QLineEdit*>("identificador")->text().trimmed(), "12");
            clica(d, "Ok");
            EXPECT_TRUE(houveMensagem(
                "Informe o identificador da Candidata com pelo menos três caracteres."_w));
            digita(d, "identificador", "123");
            clica(d, "Ok");
            EXPECT_TRUE(houveMensagem("Informe o nome da Candidata da nova avaliação."_w));
            // A type without a fixed cycle name leaves the cycle to be typed.
            digita(d, "nome", "Empresa");
            PARMSISTEMA free;
            free.Cria(4001);
            ASSERT_TRUE(free.cNomeCiclo.empty());
            QRadioButton* freeType = nullptr;
            for (QRadioButton* r : d->findChildren<QRadioButton*>())
                if (r->text() == toQString(free.cNomeAval)) freeType = r;
            ASSERT_NE(freeType, nullptr);
            freeType->click();
            auto* cycle = d->findChild<QLineEdit*>("ciclo");
            ASSERT_NE(cycle, nullptr);
            EXPECT_TRUE(cycle->isEnabled());
            EXPECT_TRUE(cycle->text().trimmed().isEmpty());
            clica(d, "Ok");
            EXPECT_TRUE(
                houveMensagem("Preencha o campo 'Ciclo de avaliação' com o nome do prêmio."_w +
                              "\r" + "Ex: Prêmio Hipotético da Qualidade 2023"_w));
            clica(d, "Cancelar");
        });
    });
    SELDIR(false);
    EXPECT_TRUE(houveMensagem("Nenhuma das avaliações do Vorlane KEV 2023 deste computador pode "
                              "ser aberta com seu número de Avaliador."_w +
                              "\r"));
    EXPECT_TRUE(checked);
    EXPECT_EQ(OBASESIS, nullptr);
}

TEST_F(AvaliacoesTest, NewEvaluationThroughTheDialogsOpensIt) {
    inicia();
    std::string cycle;
    bool locked = false;
    quando("Log in", [&](QWidget* dlg) {
        digita(dlg, "numeroExaminador", "7");
        clica(dlg, "Ok");
        quando("Abertura de avaliação"_w, [&](QWidget* d) {
            // The dialogs of the way take their natural size, well within a 1024 x 768 screen.
            EXPECT_LT(d->width(), 1024);
            EXPECT_LT(d->height(), 700);
            digita(d, "identificador", "123");
            digita(d, "nome", "Empresa Teste");
            auto* c = d->findChild<QLineEdit*>("ciclo");
            cycle = c ? fromQString(c->text()) : "";
            locked = c && !c->isEnabled();
            clica(d, "Ok");
            quando("Cadastramento do Avaliador criador da avaliação"_w, [&](QWidget* e) {
                EXPECT_LT(e->width(), 800);
                EXPECT_LT(e->height(), 600);
                // The initials and the other personal data; the number is given.
                // Typed whether or not the dialog's window is active yet: on a busy machine
                // the focus may not have reached a field when the keys arrive.
                for (QLineEdit* edit : e->findChildren<QLineEdit*>())
                    if (edit->isEnabled() && edit->text().trimmed().isEmpty()) {
                        edit->setFocus();
                        QTest::keyClicks(edit, "ABC");
                        EXPECT_EQ(edit->text().trimmed(), "ABC");
                    }
                const QPointer<QWidget> dialog(e);
                clica(e, "Ok");
                // A refused record leaves the dialog open: the test fails instead of waiting.
                if (dialog && dialog->isVisible()) {
                    ADD_FAILURE() << "the creator's record was refused";
                    clica(e, "Cancelar");
                }
            });
        });
    });
    SELDIR(true);
    EXPECT_EQ(cycle.rfind("Ciclo 2023", 0), 0u) << cycle;
    EXPECT_TRUE(locked);
    ASSERT_NE(OBASESIS, nullptr);
    EXPECT_EQ(CDIRDADOS, pasta() + "/Dados-123-001");
    EXPECT_EQ(OPARMSIS->nTipoAval, 4003);
    EXPECT_TRUE(LATVLIBERADA(620));
}

TEST_F(AvaliacoesTest, CancelledCreatorLeavesNoFolder) {
    inicia();
    quando("Cadastramento do Avaliador criador da avaliação"_w,
           [](QWidget* e) { clica(e, "Cancelar"); });
    EXPECT_EQ(CNOVODIR("456", "Nome", 4001, "Ciclo", 7, 1), "");
    EXPECT_FALSE(fs::exists(toPath(pasta() + "/Dados-456-001")));
}

TEST_F(AvaliacoesTest, OfflineTimeDialogShowsRefusesAndStores) {
    inicia();
    const std::string folder = criaPasta("606", 5, 4001);
    ASSERT_TRUE(ABREDIR(folder, 5, 1, false));
    double on = 0, off = 5400;
    OBASESIS->oExam->AtzSegsOnOff(on, off);
    std::string shown;
    quando("Atualização de tempo de trabalho offline"_w, [&](QWidget* d) {
        auto* e = d->findChild<QLineEdit*>("offline");
        ASSERT_NE(e, nullptr);
        shown = fromQString(e->text());
        // Refused whether or not the focus left the box first: leaving it caps the minutes
        // at 59 as it shows them, but what was typed is checked.
        for (const bool leaves : {false, true}) {
            SCOPED_TRACE(leaves);
            mensagens_.clear();
            digita(d, "offline", "000:60");
            if (leaves) {
                // The focus events reach the box only in the active window.
                QApplication::setActiveWindow(d->window());
                ASSERT_TRUE(QTest::qWaitForWindowActive(d->window()));
                e->setFocus();
                ASSERT_TRUE(QTest::qWaitFor([e] { return e->hasFocus(); }, 5000));
                d->findChild<QPushButton*>()->setFocus();
                ASSERT_TRUE(QTest::qWaitFor([e] { return !e->hasFocus(); }, 5000));
                EXPECT_EQ(fromQString(e->text()), "000:59");
            }
            clica(d, "Ok");
            EXPECT_TRUE(
                houveMensagem("Informe o valor atualizado do tempo total de trabalho offline"_w));
            EXPECT_EQ(fromQString(e->text()), "001:30");
            EXPECT_TRUE(d->isVisible());
        }
        digita(d, "offline", "999:59");
        clica(d, "Ok");
    });
    EXPECT_TRUE(LATZOFFLINE(false));
    EXPECT_EQ(shown, "001:30");
    double now = 0;
    OBASESIS->oExam->AtzSegsOnOff(now);
    EXPECT_DOUBLE_EQ(OBASESIS->oExam->nSegsOff, 3599940.0);
    quando("Log out", [](QWidget* d) { clica(d, "Cancelar"); });
    EXPECT_FALSE(LFECHADIR(true));
    EXPECT_NE(OBASESIS, nullptr);
    // Showing the dialog and cancelling it keeps the stored offline total.
    EXPECT_DOUBLE_EQ(OBASESIS->oExam->nSegsOff, 3599940.0);
    OBASESIS->oExam->IniSegsOn();
    EXPECT_DOUBLE_EQ(OBASESIS->oExam->nSegsOff, 3599940.0);
}

TEST_F(AvaliacoesTest, ForcedReorganisationEmptiesTheIntegrityDateAndDropsIndexes) {
    inicia();
    const std::string folder = criaPasta("707", 5, 4001);
    std::ofstream(folder + "/EXTRA.NTX") << "x";
    std::ofstream(folder + "/outro.ntx") << "x";
    FORCAREORG(pasta());
    for (const auto& e : fs::directory_iterator(toPath(folder))) {
        std::string ext = e.path().extension().string();
        for (char& c : ext)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_NE(ext, ".NTX") << e.path();
    }
    CTRLDBF c;
    c.Cria(folder);
    EXPECT_TRUE(c.uValor("DTINTEG", Date::fromYmd(2000, 1, 1)).date().isEmpty());
    c.Fim();
}

// Runs a Perl XBase script over a table and answers its output.
std::string leComXBase(const std::string& table, const std::string& fields) {
    if (std::system("perl -MXBase -e 1 2>/dev/null") != 0) return "no XBase";
    const std::string cmd =
        "perl -MXBase -e '"
        "my $t = XBase->new(name => $ARGV[0]) or die XBase->errstr;"
        "for my $i (0 .. $t->last_record) {"
        "  my @r = $t->get_record($i, split(/,/, $ARGV[1]));"
        "  next if $r[0]; shift @r;"
        "  print join(\"|\", map { defined $_ ? $_ : \"\" } @r), \"\\n\"; }' '" +
        table + "' '" + fields + "' 2>&1";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

TEST_F(AvaliacoesTest, ANewEvaluationGetsItsRowsAndVersionOnce) {
    inicia();
    const std::string folder = criaPasta("909", 7, 4001);
    ASSERT_TRUE(ABREDIR(folder, 7, 1, false));
    BASEVORLANE& b = *OBASESIS;
    EXPECT_EQ(b.oCtrl->nInicDados() & 4, 4);
    ASSERT_TRUE(b.oPonEx && b.oPonItem && b.oCrit);
    const std::vector<std::string> items = b.oCrit->acCodCrit(1, -1);
    ASSERT_FALSE(items.empty());
    const std::string ponex = leComXBase(folder + "/PONEX.dbf", "NUMEX,PERC1,PERC2");
    const std::string ponitem = leComXBase(folder + "/PONITEM.dbf", "CODCRIT");
    std::size_t exRows = 0, itemRows = 0;
    for (std::size_t at = 0; (at = ponex.find("7|-1|-1\n", at)) != std::string::npos; ++at)
        ++exRows;
    for (char c : ponitem)
        itemRows += c == '\n';
    EXPECT_EQ(exRows, items.size()) << ponex.substr(0, 300);
    EXPECT_EQ(itemRows, items.size()) << ponitem.substr(0, 300);
    const std::string ctrl = leComXBase(folder + "/CONTROLE.dbf", "PARAMETRO,VALOR");
    EXPECT_NE(ctrl.find("VersaoInicial|26.00"), std::string::npos) << ctrl;
    EXPECT_NE(ctrl.find("VERSAO|26.00"), std::string::npos) << ctrl;
    EXPECT_NE(ctrl.find("EMUSO|.T."), std::string::npos) << ctrl;
    ASSERT_TRUE(LFECHADIR(false));
    EXPECT_NE(leComXBase(folder + "/CONTROLE.dbf", "PARAMETRO,VALOR").find("EMUSO|.F."),
              std::string::npos);
}

TEST_F(AvaliacoesTest, StandardVerificationPointsOfPlanTwoGoOnAfterTheHighest) {
    inicia();
    const std::string folder = criaPasta("404", 7, 4003);
    ASSERT_TRUE(ABREDIR(folder, 7, 1, false));
    BASEVORLANE& b = *OBASESIS;
    ASSERT_TRUE(b.oCrit->lUsaPlano(2));
    const std::vector<std::string> topics = b.oCrit->acCodCrit(2, -3);
    ASSERT_GE(topics.size(), 3u);
    resposta_ = 0; // "Não": nothing is added, the bit stays off
    INICDADOS(2);
    EXPECT_EQ(b.oCtrl->nInicDados() & 2, 0);
    resposta_ = 1;
    mensagens_.clear();
    INICDADOS(2);
    EXPECT_EQ(b.oCtrl->nInicDados() & 2, 2);
    EXPECT_TRUE(houveMensagem("Deseja que o sistema crie PVs padrão agora?"_w) ||
                std::any_of(mensagens_.begin(), mensagens_.end(), [](const Mensagem& m) {
                    return m.texto.find("Deseja que o sistema crie PVs padrão agora?"_w) !=
                           std::string::npos;
                }));
    EXPECT_TRUE(houveMensagem("O Vorlane inseriu " + std::to_string(topics.size()) +
                              " PVs padrão de Conformidade em sua avaliação."_w));
    const std::string fields = "NUMEX,CODPV,CODGRUPOPV,PADRAO,PLANO,DHATZ,CODCRIT";
    std::string rows = leComXBase(folder + "/PONVER.dbf", fields);
    std::string first = "-1|001|001001|1|2|20050101000000|" + topics[0];
    EXPECT_EQ(rows.rfind(first, 0), 0u) << rows.substr(0, 400);
    // The text is stored enciphered and reads back as the topic's.
    {
        dados::AreaPropria a(*b.oPonVer, 1);
        ASSERT_TRUE(a.ok());
        ASSERT_TRUE(dados::lBusca(*a, dados::cStrN(-1, 5) + "001"));
        EXPECT_EQ(dados::cCampoDecripto(*a, "TEXTO"),
                  b.oCrit->cNomeNivel(2, -3, false) + ": " + b.oCrit->cTextoCrit(topics[0]));
        EXPECT_NE(a->fieldGet("TEXTO").text(), dados::cCampoDecripto(*a, "TEXTO"));
        // The second topic's point goes away: a rerun gives its topic a new point numbered
        // after the highest, never "001" again.
        ASSERT_TRUE(dados::lBusca(*a, dados::cStrN(-1, 5) + "002"));
        ASSERT_TRUE(a->lockRecord());
        ASSERT_TRUE(a->deleteRecord());
        ASSERT_TRUE(a->commit());
        a->unlockAll();
    }
    mensagens_.clear();
    INICDADOS(2);
    EXPECT_TRUE(std::any_of(mensagens_.begin(), mensagens_.end(), [](const Mensagem& m) {
        return m.texto.find("A criação desses PVs padrão já foi feita anteriormente."_w) !=
               std::string::npos;
    }));
    EXPECT_TRUE(
        houveMensagem("O Vorlane inseriu 1 PVs padrão de Conformidade em sua avaliação."_w));
    rows = leComXBase(folder + "/PONVER.dbf", fields);
    const std::string again = "-1|" + CZEROSESQ(static_cast<long long>(topics.size()) + 1, 3) +
                              "|001" + CZEROSESQ(static_cast<long long>(topics.size()) + 1, 3) +
                              "|1|2|20050101000000|" + topics[1];
    EXPECT_NE(rows.find(again), std::string::npos) << rows.substr(0, 600);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), static_cast<long>(topics.size()));
}

TEST_F(AvaliacoesTest, DeveloperTranscriptFollowsTheRoadmapAndOfflineStepsExplainThemselves) {
    inicia();
    const std::string folder = criaPasta("515", 7, 4001);
    ASSERT_TRUE(ABREDIR(folder, 7, 1, false));
    const fs::path before = fs::current_path();
    fs::current_path(dir_.path());
    LDEBUG() = true;
    MENUPRINCIPAL();
    LDEBUG() = false;
    fs::current_path(before);
    std::ifstream in(dir_.path() / "MenuPrincipal.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string pad(8, ' ');
    const std::string expected =
        "\r\n" + CNOMECARGO(1) + " (" + CINICARGO(1) + ")\r\n" +
        "    1. Avaliação individual\r\n"_w + pad + "OFF 1. Estudo do RG da Candidata\r\n" + pad +
        "    2. Produção de Comentários e Pontuação Individual do RAI\r\n"_w + pad +
        "    3. Gravação de RAI para AVSR agregar com outros\r\n"_w +
        "    2. Agregação, comparação e ajustes\r\n"_w + pad +
        "    1. Recebimento de RAIs agregados para comparar avaliações\r\n"_w + pad +
        "    2. Comparação de avaliações e ajustes no próprio RAI\r\n"_w + pad +
        "    3. Gravação de RAIs ajustados para AVSR agregar\r\n"_w;
    EXPECT_EQ(text.rfind(expected, 0), 0u) << text.substr(0, 800);
    // Eleven phases in each of the two roadmaps, and the senior's after the examiner's.
    int phases = 0;
    for (std::size_t at = 0; (at = text.find("\r\n    ", at)) != std::string::npos; at += 2)
        if (at + 6 < text.size() && text[at + 6] >= '1' && text[at + 6] <= '9') ++phases;
    EXPECT_EQ(phases, 22);
    const std::size_t senior = text.find("\r\n" + CNOMECARGO(2) + " (" + CINICARGO(2) + ")\r\n" +
                                         "    1. Avaliação individual\r\n"_w);
    ASSERT_NE(senior, std::string::npos);
    EXPECT_GT(senior, text.find("    11. "_w));

    mensagens_.clear();
    ATVOFFLINE();
    EXPECT_TRUE(houveMensagem(
        "Essa é uma atividade offline, ou seja, uma atividade que dispensa o uso do Vorlane KEV "
        "2023 para ser realizada.\rEla aparece no menu apenas para lembrar que deve ser feita."_w));
}

// The developer exports list the comments in the display orders of their tables, whatever
// order they were written in: the individual ones of the logged examiner by item, topic,
// requirement and sign; the team's by item, strength or opportunity and topic.
TEST_F(AvaliacoesTest, DeveloperExportsFollowTheDisplayOrders) {
    inicia();
    const std::string folder = criaPasta("616", 7, 4001);
    ASSERT_TRUE(ABREDIR(folder, 7, 1, false));
    BASEVORLANE& b = *OBASESIS;
    ASSERT_TRUE(b.oComRex && b.oComRa && b.oCrit);
    const std::vector<std::string> items = b.oCrit->acCodCrit(1, -1);
    ASSERT_GE(items.size(), 2u);
    const std::size_t width = static_cast<std::size_t>(b.oCrit->nTamCodCrit(-1));
    auto topic = [&](std::size_t item, const char* letter) {
        return dados::cPad(items[item], static_cast<int>(width)) + letter;
    };
    struct Linha {
        int examiner;
        std::string code, crit;
        int pfom, req;
        bool vv;
        std::string text, tpv;
    };
    auto grava = [](SHAREDDBF& t, const char* codeField, const Linha& l) {
        dados::AreaPropria a(t, 1);
        ASSERT_TRUE(a.ok());
        ASSERT_TRUE(a->appendBlank());
        EXPECT_TRUE(a->fieldPut("NUMCAND", -1));
        EXPECT_TRUE(a->fieldPut("NUMEX", l.examiner));
        EXPECT_TRUE(a->fieldPut(codeField, l.code));
        EXPECT_TRUE(a->fieldPut("CODCRIT", l.crit));
        EXPECT_TRUE(a->fieldPut("PFOM", l.pfom));
        EXPECT_TRUE(a->fieldPut("INDREQ", l.req));
        EXPECT_TRUE(a->fieldPut("CVV", l.vv));
        EXPECT_TRUE(dados::GravaCripto(*a, "TEXTO", l.text));
        EXPECT_TRUE(dados::GravaCripto(*a, "TPV", l.tpv));
        EXPECT_TRUE(a->commit());
        a->unlockAll();
    };
    // Written out of order; the other examiner's comment stays out of the individual export.
    const Linha rex[] = {
        {7, "001", topic(1, "a"), 1, 1, false, "Segundo item", ""},
        {7, "002", topic(0, "b"), 3, 1, false, "Primeiro item, b", ""},
        {8, "001", topic(0, "a"), 1, 1, false, "De outro", ""},
        {7, "003", topic(0, "a"), 3, 2, false, "Primeiro item, a, segundo requisito", ""},
        {7, "004", topic(0, "a"), 1, 1, true, "Primeiro item, a, primeiro requisito", "Nota"},
    };
    for (const Linha& l : rex)
        grava(*b.oComRex, "CODREX", l);
    const Linha ra[] = {
        {7, "001", topic(1, "a"), 1, 1, false, "RA segundo item", ""},
        {7, "002", topic(0, "b"), 1, 1, false, "RA PF b", ""},
        {7, "003", topic(0, "a"), 3, 1, false, "RA OM a", ""},
        {8, "001", topic(0, "c"), 2, 1, false, "RA PF c", "Ver"},
    };
    for (const Linha& l : ra)
        grava(*b.oComRa, "CODRA", l);

    const fs::path before = fs::current_path();
    fs::current_path(dir_.path());
    GERAREXTXT();
    GERARATXT();
    fs::current_path(before);
    auto esperado = [](const Linha& l) {
        return CENTRADACOMTXT(l.crit, l.pfom, l.vv, l.text, l.tpv);
    };
    EXPECT_EQ(test::readFileBytes(dir_.path() / "Comentarios REX.txt"),
              esperado(rex[4]) + esperado(rex[3]) + esperado(rex[1]) + esperado(rex[0]));
    EXPECT_EQ(test::readFileBytes(dir_.path() / "Comentarios RA.txt"),
              esperado(ra[1]) + esperado(ra[3]) + esperado(ra[2]) + esperado(ra[0]));
    // The temporary orders went with their areas.
    for (const auto& e : fs::directory_iterator(toPath(folder)))
        EXPECT_NE(fromPath(e.path().filename()).rfind("Temp", 0), 0u) << e.path();
}

// The senior examiner's own roadmap is the one he can use: the examiner's is shown fully
// disabled after his, and the transcript of a type without depuration follows the process.
TEST_F(AvaliacoesTest, SeniorSeesHisRoadmapEnabledAfterTheExaminersDisabled) {
    inicia();
    const std::string folder = criaPasta("818", 7, 4003, 2);
    ASSERT_TRUE(ABREDIR(folder, 7, 2, false));
    const std::string examiner = CNOMECARGO(1) + " (" + CINICARGO(1) + ")";
    const std::string senior = CNOMECARGO(2) + " (" + CINICARGO(2) + ")";
    const std::vector<std::string> menus = titulos();
    ASSERT_GE(menus.size(), 3u);
    EXPECT_EQ(menus[1], examiner);
    EXPECT_EQ(menus[2], senior);
    int on = 0, off = 0;
    coleta(menu(examiner), on, off);
    EXPECT_EQ(on, 0);
    EXPECT_GT(off, 10);
    on = off = 0;
    coleta(menu(senior), on, off);
    EXPECT_GT(on, 10);
    EXPECT_EQ(off, 0);
    EXPECT_EQ(menu(senior)->actions().size(), 10);
    EXPECT_FALSE(LATVLIBERADA(710));
    EXPECT_TRUE(LATVLIBERADA(730));
    EXPECT_TRUE(LATVLIBERADA(1010));

    const fs::path before = fs::current_path();
    fs::current_path(dir_.path());
    LDEBUG() = true;
    MENUPRINCIPAL();
    LDEBUG() = false;
    fs::current_path(before);
    const std::string text = test::readFileBytes(dir_.path() / "MenuPrincipal.txt");
    const PARMSISTEMA& p = *OPARMSIS;
    ASSERT_FALSE(p.lDepuraREX);
    const std::string pad(8, ' ');
    const std::string rx = p.cIniREX, ex = p.cIniEX, sr = p.cIniEXSR;
    std::string expected =
        "\r\n" + senior + "\r\n" + "    1. Avaliação individual\r\n"_w + pad + "OFF 1. Estudo do " +
        p.cIniRG + " da Candidata\r\n" + pad +
        "    2. Produção de Comentários e Pontuação Individual do "_w + rx + "\r\n" +
        "    2. Agregação, comparação e ajustes\r\n"_w + pad + "    1. Agregação de "_w + rx +
        "s de outros " + ex + "s\r\n" + pad + "    2. Gravação de "_w + rx + "s agregados para " +
        ex + "s compararem avaliações\r\n"_w + pad +
        "    3. Comparação de avaliações e ajustes no próprio "_w + rx + "\r\n" + pad +
        "    4. Agregação de "_w + rx + "s ajustados de outros " + ex + "s\r\n";
    if (p.lREXcoord)
        expected +=
            pad + "    5. Gravação de "_w + rx + "s ajustados para " + p.cNomeCoord + "\r\n";
    expected += "    3. Preparação de reunião de consenso pré-visita\r\n"_w + pad +
                "OFF 1. Reconfirmação de data da reunião de consenso pré-visita com "_w + ex +
                "s e Coordenação\r\n"_w + pad + "    2. Recebimento de " + rx + "s ajustados de " +
                sr + " anterior, se for o caso\r\n" + pad +
                "    3. Análise de divergências para reunião de consenso pré-visita\r\n"_w;
    const std::size_t at = text.find("\r\n" + senior + "\r\n");
    ASSERT_NE(at, std::string::npos) << text.substr(0, 400);
    EXPECT_GT(at, text.find("\r\n" + examiner + "\r\n"));
    EXPECT_EQ(text.substr(at, expected.size()), expected);
    // Ten phases in each roadmap.
    int phases = 0;
    for (std::size_t i = 0; (i = text.find("\r\n    ", i)) != std::string::npos; i += 2)
        if (i + 6 < text.size() && text[i + 6] >= '1' && text[i + 6] <= '9') ++phases;
    EXPECT_EQ(phases, 20);
}

TEST(HorasOffline, FieldTextsAndTheirSeconds) {
    EXPECT_EQ(CSEGSPARAHHHMM(5400), "001:30");
    EXPECT_EQ(CSEGSPARAHHHMM(0), "000:00");
    EXPECT_EQ(CSEGSPARAHHHMM(3599940), "999:59");
    EXPECT_EQ(CSEGSPARAHHHMM(5000000), "999:59");
    struct Caso {
        const char* text;
        bool ok;
        double seconds;
        bool empty;
    };
    for (const Caso& c :
         {Caso{"001:30", true, 5400, false}, Caso{"999:59", true, 3599940, false},
          Caso{"000:60", false, 0, false}, Caso{"   :  ", true, 0, true}, Caso{"", true, 0, true},
          Caso{"1000:00", false, 0, false}, Caso{"12", false, 0, false}}) {
        double s = 0;
        bool empty = false;
        EXPECT_EQ(LLEHHHMM(c.text, s, empty), c.ok) << c.text;
        EXPECT_EQ(empty, c.empty) << c.text;
        if (c.ok && !c.empty) {
            EXPECT_DOUBLE_EQ(s, c.seconds) << c.text;
        }
    }
}

TEST(ExportacaoTexto, OneCommentEntry) {
    OPARMSIS = std::make_unique<PARMSISTEMA>();
    OPARMSIS->cIniNPV = "NPV";
    EXPECT_EQ(CENTRADACOMTXT("1.1a ", 1, true, "Texto", "Nota"),
              CENTRADACOMTXT("1.1a", 1, true, "Texto", "Nota"));
    const std::string e = CENTRADACOMTXT("1.1a", 1, true, "Texto", "Nota");
    EXPECT_NE(e.find(" VV Texto(NPV: Nota)\r\n\r\n"), std::string::npos) << e;
    EXPECT_EQ(e.rfind("1.1a ", 0), 0u);
    OPARMSIS.reset();
}

} // namespace
} // namespace vorlap

namespace vorlap {
namespace {

// An action of the menu or its submenus whose caption, after its step number, begins with
// `begin` and ends with `end`.
QAction* passo(QMenu* m, const std::string& begin, const std::string& end) {
    if (!m) return nullptr;
    for (QAction* a : m->actions()) {
        if (a->menu()) {
            if (QAction* found = passo(a->menu(), begin, end)) return found;
            continue;
        }
        const std::string text = fromQString(a->text());
        const std::size_t dot = text.find(". ");
        if (dot == std::string::npos) continue;
        const std::string caption = text.substr(dot + 2);
        if (caption.rfind(begin, 0) == 0 && caption.size() >= end.size() &&
            caption.compare(caption.size() - end.size(), end.size(), end) == 0)
            return a;
    }
    return nullptr;
}

// The examiner's receipt of the senior's data shows the general introduction only after a
// reading that succeeded; a cancelled or refused reading shows nothing more.
TEST_F(AvaliacoesTest, TheIntroductionFollowsOnlyASuccessfulReceipt) {
    inicia();
    const std::string folder = criaPasta("616", 7, 4001);
    ASSERT_TRUE(ABREDIR(folder, 7, 1, false));
    bool succeeds = false;
    int reads = 0;
    std::vector<int> intros;
    entradas().LEDISCO = [&](int purpose, int, int, std::function<void()> afterReading) {
        EXPECT_EQ(purpose, 1090);
        ++reads;
        if (succeeds && afterReading) afterReading();
    };
    entradas().INTROGER = [&](int code) { intros.push_back(code); };
    MENUPRINCIPAL();
    const PARMSISTEMA& p = *OPARMSIS;
    QAction* step = passo(menu(CNOMECARGO(1) + " (" + CINICARGO(1) + ")"),
                          "Recebimento de " + p.cIniREX, " do " + p.cIniEXSR);
    ASSERT_NE(step, nullptr);
    ASSERT_TRUE(step->isEnabled());
    for (const bool outcome : {false, true}) {
        SCOPED_TRACE(outcome ? "read" : "cancelled");
        succeeds = outcome;
        mensagens_.clear();
        intros.clear();
        step->trigger();
        EXPECT_EQ(houveMensagem("A Introdução Geral elaborada pelo "_w), outcome);
        EXPECT_EQ(intros, outcome ? std::vector<int>{2560} : std::vector<int>{});
    }
    EXPECT_EQ(reads, 2);
}

} // namespace
} // namespace vorlap
