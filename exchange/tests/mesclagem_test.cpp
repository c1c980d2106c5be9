// Merges between two real examiner folders made by the opening's creation table: A (examiner
// 1, creator) receives what B (examiner 2, same candidate and type) wrote with the data-file
// writer, through the reading road of the menus. Hostile files, a full team, a declined
// backup, another copy holding A, and crashes at every step of the application.
#include "data/base/configdbf.h"
#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/comentarios/comentario.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/examdbf.h"
#include "data/examinadores/protecaoiniex.h"
#include "data/tabelas/basevorlane.h"
#include "exchange/gravacao.h"
#include "exchange/leitura.h"
#include "exchange/mesclagem.h"
#include "exchange/restauracao.h"
#include "exchange/servicos.h"
#include "exchange/sincpvs.h"
#include "platform/table/durable.h"
#include "platform/table/workarea.h"
#include "shell/avaliacoes.h"
#include "shell/entradas.h"
#include "shell/inicio.h"
#include "shell/servicos.h"
#include "support/files.h"
#include "support/qtext.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "support/ui/filedialog.h"
#include "support/valuetext.h"
#include "testsupport/data/indicesconferidos.h"
#include "testsupport/faults.h"
#include "testsupport/sampledata.h"
#include "testsupport/testsupport.h"
#include "toolkit/mensagens.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <random>
#include <signal.h>
#include <sstream>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorlap {
namespace {

namespace fs = std::filesystem;
using Tabelas = std::map<std::string, std::vector<std::string>>;

// Every file under a folder with its bytes.
std::map<std::string, std::string> listagem(const fs::path& root) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string rel = fs::relative(it->path(), root).string();
        out[rel] = it->is_directory() ? std::string("<dir>") : test::readFileBytes(it->path());
    }
    return out;
}

// The kept rows of the named tables as value texts, read with the engine.
Tabelas linhas(const std::string& folder, const std::vector<std::string>& names) {
    Tabelas out;
    const int saved = table::selectedArea();
    for (const std::string& name : names) {
        const int n = table::lowestFreeArea();
        table::selectArea(n);
        if (!table::useTable(folder + "/" + name + ".DBF", "VER", false, true)) {
            out[name].push_back("<does not open>");
            continue;
        }
        table::WorkArea* a = table::currentArea();
        std::vector<std::string>& rows = out[name];
        for (a->goTop(); !a->eof(); a->skip()) {
            std::string row;
            for (int p = 1; p <= a->fieldCount(); ++p)
                row += "|" + CSTRCOMPILAVEL(a->fieldGet(p));
            rows.push_back(row);
        }
        std::sort(rows.begin(), rows.end());
        table::closeArea(n);
    }
    table::selectArea(saved);
    return out;
}

long conta(const std::string& folder, const std::string& name, int examiner) {
    long n = 0;
    const int saved = table::selectedArea();
    const int area = table::lowestFreeArea();
    table::selectArea(area);
    if (!table::useTable(folder + "/" + name + ".DBF", "CONTA", false, true)) return -1;
    table::WorkArea* a = table::currentArea();
    for (a->goTop(); !a->eof(); a->skip())
        if (static_cast<int>(a->fieldGet("NUMEX").number()) == examiner) ++n;
    table::closeArea(area);
    table::selectArea(saved);
    return n;
}

std::vector<std::string> stagings(const std::string& base) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(base)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("Restauracao-", 0) == 0) out.push_back(name);
    }
    return out;
}

std::size_t backups(const std::string& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder + "/Backup", ec)) return 0;
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder + "/Backup"), fs::directory_iterator()));
}

// Which verification point wins: the synchronisation takes equal stamps as newer and lets an
// open point give way to a verified one; the replacement wants a strictly later stamp.
TEST(VerificationPoints, NewestWinsRules) {
    struct Caso {
        bool localSit;
        const char* localStamp;
        bool fileSit;
        const char* fileStamp;
        bool sincroniza, substitui;
    };
    const Caso casos[] = {
        {false, "20230101100000", false, "20230101100000", true, false},
        {false, "20230101100000", true, "20220101000000", true, false},
        {true, "20230101100000", false, "20240101000000", false, true},
        {true, "20230101100000", true, "20230101100000", true, false},
        {true, "20230101100000", true, "20220101000000", false, false},
        {false, "20230101100000", false, "20220101000000", false, false},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(pvTomado(c.localSit, c.localStamp, c.fileSit, c.fileStamp), c.sincroniza)
            << c.localSit << "/" << c.localStamp << " " << c.fileSit << "/" << c.fileStamp;
        EXPECT_EQ(pvSubstituido(c.localStamp, c.fileStamp), c.substitui) << c.fileStamp;
    }
}

QWidget* janela(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title) return w;
    return nullptr;
}

// Runs the step on the dialog of that caption once it is shown.
void quandoAberta(const QString& title, std::function<void(QWidget*)> step) {
    QTimer::singleShot(0, [title, step] {
        if (QWidget* f = janela(title))
            step(f);
        else
            quandoAberta(title, step);
    });
}

template <class W>
W* filhoComTexto(QWidget* form, const std::string& text) {
    for (W* w : form->findChildren<W*>())
        if (w->text() == toQString(text)) return w;
    return nullptr;
}

// The key of an item's first topic in the type's criteria tree.
std::string topico(const std::string& item) {
    const auto topics = OBASESIS->oCrit->acSubCodCrit(item, 0, -3);
    return topics.empty() ? item : item + topics.front();
}

class Mesclagem : public ::testing::Test {
protected:
    void SetUp() override {
        installShellFunctions();
        NVERSAOSIS(26);
        NTIPOAPP(1);
        INFOAPP(aInfoEdicao(1));
        sinkAntes_ = installMessageSink([this](const Mensagem& m) {
            if (m.tipo == Mensagem::Tipo::Aguarde) return 1;
            mensagens_.push_back(m);
            if (m.tipo == Mensagem::Tipo::Confirmacao || m.tipo == Mensagem::Tipo::Pergunta) {
                if (respostas_.empty()) return 1;
                const int r = respostas_.front();
                respostas_.pop_front();
                return r;
            }
            return 1;
        });
        fs::create_directories(dir_.path());
        fs::copy_file(VORLAP_RECURSOS_CIP, dir_.path() / "Recursos.cip");
        fs::copy_file(VORLAP_TENPAK_LIB, dir_.path() / "libTenpak.so");
        ASSERT_TRUE(INICIO(base()));
        if (!fs::exists(dir_.path() / "Atualizacoes.def"))
            test::writeFileBytes(dir_.path() / "Atualizacoes.def",
                                 "{26.00,4,{-1},{4003,4004,4002,4001}}\r\n");
        instalaAvaliacoes();
        ServicosIntercambio s;
        s.pastaAberta = [] { return CDIRDADOS; };
        s.abreDir = [](const std::string& folder, int examiner, int role, bool integrity) {
            return ABREDIR(folder, examiner, role, integrity);
        };
        s.fechaDir = [](bool logOut) { return LFECHADIR(logOut); };
        s.abertaEmOutraCopia = [](const std::string& folder) { return LOUTRACOPIAUSA(folder); };
        s.traduzToken = [](const std::string& word) { return CTRADUZTOKEN(word); };
        s.rotinaLeitura = [](const LeituraRecebida& r) { return RECEBEMESCLA(r); };
        s.criaRegistro = [](const std::string& folder, int examiner, int role) {
            return CRIAREGISTRO(folder, examiner, role);
        };
        s.fimRegistro = [] { FIMREGISTRO(); };
        instalaServicosIntercambio(std::move(s));

        a_ = criaPasta(1);
        b_ = criaPasta(2);
        // B: comments with accents, a long text and a note for the verification points, and
        // scores.
        ASSERT_TRUE(ABREDIR(b_, 2, 1, false));
        comenta("1.1", "Ação de melhoria contínua "_w + test::sampleText(640, 3),
                "PV sobre ação"_w);
        comenta("1.2", "Força: liderança é exemplar."_w, "");
        comenta("1.1", "Outra observação com acentuação: é, ç, ã."_w, "");
        ASSERT_TRUE(LFECHADIR(false));
        arquivoB_ = fromPath(keep_.path() / "b.bd");
        ASSERT_TRUE(LCIPDIRDADOS(arquivoB_, b_, true));
        // A: a comment of its own.
        ASSERT_TRUE(ABREDIR(a_, 1, 1, false));
        comenta("1.1", "Comentário de A."_w, "");
    }
    void TearDown() override {
        if (OBASESIS) LFECHADIR(false);
        FIMINICIO();
        table::closeAllAreas();
        table::selectArea(1);
        instalaServicosIntercambio({});
        setFileDialogRunner({});
        installMessageSink(std::move(sinkAntes_));
        defineDirExe({});
    }
    std::string base() const { return fromPath(dir_.path()); }

    std::string criaPasta(int examiner) {
        const std::string folder = CNOMENOVODIR("12345", true);
        EXPECT_FALSE(folder.empty());
        CTRLDBF ctrl;
        ctrl.Cria(folder);
        EXPECT_TRUE(
            ctrl.Inicializa("12345", "Candidata Ação"_w, 4001, "Ciclo 2023", examiner, 1, false));
        ctrl.Fim();
        EXAMDBF exam;
        exam.Cria(nullptr, folder, examiner);
        EXPECT_TRUE(exam.lAtzExam(examiner, -1, "E"_w + std::to_string(examiner),
                                  "Examinador Nº "_w + std::to_string(examiner)));
        exam.Fim();
        return folder;
    }

    void comenta(const std::string& item, const std::string& text, const std::string& tpv) {
        COMENTARIO c;
        c.cItem = item;
        // The first topic of the item, as the criteria tree of the type has it.
        const auto topics = OBASESIS->oCrit->acSubCodCrit(item, 0, -3);
        ASSERT_FALSE(topics.empty()) << item;
        c.cTopico = topics.front();
        c.nPFOM = 1;
        c.nIndReq = 1;
        c.cTexto = text;
        c.cTPV = tpv;
        c.lCVV = !tpv.empty();
        COMREXDBF& t = *OBASESIS->oComRex;
        const int area = t.nAbre();
        ASSERT_GT(area, 0);
        std::string code;
        long rec = 0;
        int field = -1;
        bool written = false;
        EXPECT_TRUE(t.lValidaGrava(code, c, area, rec, field, true, true, written)) << field;
        EXPECT_TRUE(written);
        t.lFecha(area);
    }

    void escolhe(const std::string& file) {
        setFileDialogRunner([file, n = 0](const FileDialogRequest&, std::string& chosen) mutable {
            if (n++ > 0) return false;
            chosen = file;
            return true;
        });
    }
    // A reads the file for the purpose through the menus' road.
    void recebe(const std::string& file, int purpose = 1010) {
        escolhe(file);
        LEDISCO(purpose, 1, 1);
    }
    std::vector<std::string> textos(Mensagem::Tipo kind) const {
        std::vector<std::string> out;
        for (const Mensagem& m : mensagens_)
            if (m.tipo == kind) out.push_back(m.texto);
        return out;
    }
    bool houve(const std::string& text) const {
        for (const Mensagem& m : mensagens_)
            if (m.texto == text) return true;
        return false;
    }
    std::string ultimo() const {
        return mensagens_.empty() ? std::string() : mensagens_.back().texto;
    }

    // B's file written again after an edit of its tables with the engine.
    std::string arquivoEditado(const std::string& name,
                               const std::function<void(const std::string& folder)>& edit) {
        const std::string copy = fromPath(keep_.path() / ("b-" + name));
        fs::copy(b_, copy, fs::copy_options::recursive);
        edit(copy);
        table::selectArea(1);
        const std::string file = fromPath(keep_.path() / (name + ".bd"));
        EXPECT_TRUE(LCIPDIRDADOS(file, copy, true));
        return file;
    }

    test::TempDir dir_;
    test::TempDir keep_;
    std::string a_, b_, arquivoB_;
    std::vector<Mensagem> mensagens_;
    std::deque<int> respostas_;
    MessageSink sinkAntes_;
};

// Edits the first kept row of a table (or the row the test picks) with the engine.
void editaTabela(const std::string& path, const std::function<void(table::WorkArea&)>& edit) {
    const int saved = table::selectedArea();
    const int n = table::lowestFreeArea();
    table::selectArea(n);
    ASSERT_TRUE(table::useTable(path, "EDITA", true));
    edit(*table::currentArea());
    table::currentArea()->commit();
    table::closeArea(n);
    table::selectArea(saved);
}

TEST_F(Mesclagem, IndividualReportsTwiceLeaveOneCopyAndMarkTheSenior) {
    const Tabelas antes = linhas(a_, {"COMREX"});
    for (int round = 1; round <= 2; ++round) {
        mensagens_.clear();
        recebe(arquivoB_);
        ASSERT_TRUE(OBASESIS) << round;
        EXPECT_EQ(CDIRDADOS, a_);
        const auto infos = textos(Mensagem::Tipo::Informacao);
        ASSERT_EQ(infos.size(), 2u) << round << " " << ultimo();
        EXPECT_EQ(infos[0].rfind("O Vorlane fez uma cópia de segurança automática dos seus dados.\r"
                                 "Caso o resultado do recebimento de dados "_w +
                                     OPARMSIS->cIniREX +
                                     " não seja satisfatório, você poderá recorrer a este arquivo "
                                     "para voltar à situação anterior:\r"_w +
                                     a_ + "/Backup/",
                                 0),
                  0u)
            << infos[0];
        EXPECT_EQ(infos[1], "Recebimento de dados "_w + OPARMSIS->cIniREX +
                                " concluído.\r3 "
                                "comentário(s) recebido(s)."_w);
        EXPECT_EQ(backups(a_), static_cast<std::size_t>(round));
    }
    EXPECT_TRUE(stagings(base()).empty());
    // Every declared index of the evaluation agrees with its table.
    ASSERT_TRUE(OBASESIS);
    EXPECT_EQ(test::indicesDivergentes(*OBASESIS), "");
    ASSERT_TRUE(LFECHADIR(false));
    EXPECT_EQ(conta(a_, "COMREX", 2), 3);
    EXPECT_EQ(conta(a_, "COMREX", 1), 1);
    // B's comments arrive whole, memos too.
    const Tabelas deB = linhas(b_, {"COMREX"});
    Tabelas agora = linhas(a_, {"COMREX"});
    for (const std::string& row : deB.at("COMREX"))
        EXPECT_NE(std::find(agora["COMREX"].begin(), agora["COMREX"].end(), row),
                  agora["COMREX"].end());
    for (const std::string& row : antes.at("COMREX"))
        EXPECT_NE(std::find(agora["COMREX"].begin(), agora["COMREX"].end(), row),
                  agora["COMREX"].end());
    // One score row per item for the sender, as for the owner.
    EXPECT_GT(conta(a_, "PONEX", 2), 0);
    EXPECT_EQ(conta(a_, "PONEX", 2), conta(a_, "PONEX", 1));
    CTRLDBF ctrl;
    ctrl.Cria(a_);
    EXPECT_EQ(ctrl.uValor("NUMEXSR", 0).number(), 1);
    ctrl.Fim();
    EXAMDBF exam;
    exam.Cria(nullptr, a_, 1);
    EXPECT_TRUE(exam.lExisteExam(2));
    EXPECT_EQ(dados::semBrancos(exam.cIniciais(2)), "E2");
    exam.Fim();
}

// A merge reaches the disk once per step that publishes it (the swap) and at its end; a flush
// that fails after the swap is not reported as a receipt done, nor as nothing received: the
// data came in and stay, and the disk did not confirm them.
TEST_F(Mesclagem, AFlushThatFailsAtTheEndSaysTheDataCameInButTheDiskDidNotConfirm) {
    bool trocou = false;
    long falhas = 0;
    const auto previous = table::setFileFaultHook([&](table::FileOp op, std::string_view path) {
        if (op == table::FileOp::RenameExchange) trocou = true;
        // Files are flushed with no path given; folders with theirs. The flush of what the
        // receipt wrote, at its end.
        if (trocou && op == table::FileOp::Sync && path.empty() &&
            table::DurableAction::flushingNoted()) {
            ++falhas;
            return EIO;
        }
        return 0;
    });
    recebe(arquivoB_);
    table::setFileFaultHook(previous);
    ASSERT_TRUE(trocou);
    EXPECT_GT(falhas, 0);
    EXPECT_EQ(ultimo(), "O recebimento de dados "_w + OPARMSIS->cIniREX +
                            " foi feito, mas o disco não confirmou a gravação dos dados "
                            "recebidos.\rOs dados recebidos foram mantidos na avaliação; "
                            "verifique o disco antes de continuar."_w);
    for (const std::string& t : textos(Mensagem::Tipo::Informacao))
        EXPECT_EQ(t.find("concluído"_w), std::string::npos) << t;
    // The received comments stand in the evaluation.
    ASSERT_TRUE(LFECHADIR(false));
    EXPECT_EQ(conta(a_, "COMREX", 2), 3);
}

struct Hostil {
    const char* nome;
    std::function<void(const std::string& folder)> edita;
    std::string motivo; // the start of the reason line
    const char* tabela; // the file named
};

TEST_F(Mesclagem, HostileFilesAreRefusedAndLeaveTheEvaluationUntouched) {
    const std::vector<Hostil> casos = {
        {"semcomrex",
         [](const std::string& f) {
             for (const char* n : {"COMREX.DBF", "COMREX.DBT", "COMREX.dbf", "COMREX.dbt"})
                 fs::remove(f + "/" + n);
         },
         "Tabelas ausentes: COMREX", nullptr},
        {"repetido",
         [](const std::string& f) {
             editaTabela(f + "/COMREX.DBF", [](table::WorkArea& a) {
                 a.goTo(1);
                 const Value code = a.fieldGet("CODREX");
                 a.goTo(2);
                 a.fieldPut("CODREX", code);
             });
         },
         "Registros repetidos (COMREX, registro 2)", "COMREX"},
        {"carimbo",
         [](const std::string& f) {
             editaTabela(f + "/COMREX.DBF", [](table::WorkArea& a) {
                 a.goTo(1);
                 a.fieldPut("DHATZ", Value("2023"));
             });
         },
         "Data de atualização inválida (COMREX, registro 1)"_w, "COMREX"},
        {"codigo",
         [](const std::string& f) {
             editaTabela(f + "/COMREX.DBF", [](table::WorkArea& a) {
                 a.goTo(1);
                 a.fieldPut("CODCRIT", Value("9.9"));
             });
         },
         "Código desconhecido: 9.9 (COMREX, registro 1)"_w, "COMREX"},
        {"percentual",
         [](const std::string& f) {
             editaTabela(f + "/PONEX.DBF", [](table::WorkArea& a) {
                 a.goTop();
                 a.fieldPut("PERC1", Value(150));
             });
         },
         "Percentual inválido (PONEX, registro 1)"_w, "PONEX"},
        {"detalhe",
         [](const std::string& f) {
             editaTabela(f + "/PONEX.DBF", [](table::WorkArea& a) {
                 a.goTop();
                 a.fieldPut("DETPON1", Value("QOUT(1)"));
             });
         },
         "Detalhe de pontuação inválido (PONEX, registro 1)"_w, "PONEX"},
        {"remetente",
         [](const std::string& f) {
             editaTabela(f + "/EXAM.DBF", [](table::WorkArea& a) {
                 for (a.goTop(); !a.eof(); a.skip())
                     if (a.fieldGet("NUMEX").number() == 2) a.deleteRecord();
             });
         },
         "Remetente ausente do cadastro de equipe: 00002", "EXAM"},
    };
    ASSERT_TRUE(LFECHADIR(false));
    const auto antes = listagem(a_);
    ASSERT_TRUE(ABREDIR(a_, 1, 1, false));
    for (const Hostil& c : casos) {
        const std::string file = arquivoEditado(c.nome, c.edita);
        mensagens_.clear();
        recebe(file);
        ASSERT_FALSE(mensagens_.empty()) << c.nome;
        const std::string& m = mensagens_.back().texto;
        EXPECT_EQ(mensagens_.back().tipo, Mensagem::Tipo::Alerta) << c.nome;
        EXPECT_EQ(m.rfind("O arquivo ", 0), 0u) << c.nome;
        if (c.tabela) {
            EXPECT_NE(
                m.find(std::string("/") + c.tabela + ".DBF não contém os dados esperados.\r"_w),
                std::string::npos)
                << c.nome << ": " << m;
        }
        EXPECT_NE(m.find(" não contém os dados esperados.\r"_w + c.motivo +
                         "\rNada foi alterado "
                         "na sua avaliação."_w),
                  std::string::npos)
            << c.nome << ": " << m;
        EXPECT_TRUE(stagings(base()).empty()) << c.nome;
    }
    ASSERT_TRUE(LFECHADIR(false));
    // Opening and closing stamp the control and examiners tables; the rest is as it was, and
    // no backup was made.
    auto depois = listagem(a_);
    EXPECT_EQ(backups(a_), 0u);
    auto semCarimbos = [](std::map<std::string, std::string> l) {
        for (auto it = l.begin(); it != l.end();)
            it = it->first.rfind("CONTROLE", 0) == 0 || it->first.rfind("EXAM", 0) == 0
                     ? l.erase(it)
                     : std::next(it);
        return l;
    };
    EXPECT_TRUE(semCarimbos(depois) == semCarimbos(antes));
}

TEST_F(Mesclagem, RefusalsBeforeTheBackupChangeNoByte) {
    // A full team: fifteen others beside the owner, and the sender is new.
    for (int n = 3; n <= 17; ++n)
        ASSERT_TRUE(
            OBASESIS->oExam->lAtzExam(n * 10, NCANDSIS, std::string("X"), std::string("Y")));
    const auto antes = listagem(a_);
    recebe(arquivoB_);
    EXPECT_EQ(ultimo(), "Não é possível continuar o recebimento de dados pois a equipe desta "
                        "avaliação já atingiu o limite de 16 "_w +
                            CTRADUZTOKEN("Examinadores") + ".");
    EXPECT_TRUE(listagem(a_) == antes);
}

TEST_F(Mesclagem, WithoutABackupTheQuestionAndNoChangesNothing) {
    // No backup can be written.
    const std::string backup = a_ + "/Backup";
    const auto previous =
        table::setFileFaultHook([backup](table::FileOp op, std::string_view path) {
            const bool writes = op != table::FileOp::Remove;
            return writes && std::string_view(path).rfind(backup, 0) == 0 ? EIO : 0;
        });
    const Tabelas antes = linhas(a_, {"COMREX", "PONEX"});
    respostas_ = {0};
    recebe(arquivoB_);
    const auto perguntas = textos(Mensagem::Tipo::Confirmacao);
    ASSERT_EQ(perguntas.size(), 1u) << ultimo();
    EXPECT_EQ(perguntas[0], "Não foi possível fazer uma cópia de segurança automática dos seus "
                            "dados.\rDeseja continuar o recebimento de dados "_w +
                                OPARMSIS->cIniREX + " assim mesmo?");
    EXPECT_EQ(linhas(a_, {"COMREX", "PONEX"}), antes);
    // "Sim" goes on without one.
    respostas_ = {1};
    recebe(arquivoB_);
    table::setFileFaultHook(previous);
    ASSERT_TRUE(LFECHADIR(false));
    EXPECT_EQ(conta(a_, "COMREX", 2), 3);
    EXPECT_EQ(backups(a_), 0u);
}

// Before the journal of the staging is written, the merge writes nothing under the
// evaluation's folder but its backup and the closing's stamps of the session.
TEST_F(Mesclagem, NothingUnderTheEvaluationIsWrittenBeforeTheJournal) {
    std::vector<std::pair<int, std::string>> ops;
    const auto previous = table::setFileFaultHook([&ops](table::FileOp op, std::string_view path) {
        ops.emplace_back(static_cast<int>(op), std::string(path));
        return 0;
    });
    recebe(arquivoB_);
    table::setFileFaultHook(previous);
    std::size_t journal = ops.size();
    for (std::size_t i = 0; i < ops.size(); ++i)
        if (ops[i].second.find("/Restauracao-") != std::string::npos &&
            ops[i].second.find("Restauracao.jnl") != std::string::npos) {
            journal = i;
            break;
        }
    ASSERT_LT(journal, ops.size());
    for (std::size_t i = 0; i < journal; ++i) {
        const std::string& p = ops[i].second;
        if (p.rfind(a_ + "/", 0) != 0) continue;
        const std::string name = p.substr(a_.size() + 1);
        const bool allowed = name.rfind("Backup", 0) == 0 || name.rfind("CONTROLE.", 0) == 0 ||
                             name.rfind("EXAM.", 0) == 0 || matchesMask(name, "*.dbl");
        EXPECT_TRUE(allowed) << i << " " << ops[i].first << " " << name;
    }
}

TEST_F(Mesclagem, AnotherCopyHoldingTheEvaluationRefusesAndChangesNoTable) {
    ASSERT_TRUE(LFECHADIR(false));
    const Tabelas antes = linhas(a_, {"COMREX", "PONEX"});
    const fs::path ready = keep_.path() / "pronto";
    const fs::path stop = keep_.path() / "fim";
    // Another copy of the program: a process holding A's session marker as an opening does.
    const int other = test::spawn([&] {
        const int fd = ::open((a_ + "/SESSAO.LCK").c_str(), O_RDWR | O_CREAT, 0644);
        if (fd < 0 || ::flock(fd, LOCK_SH) != 0) return false;
        test::writeFileBytes(ready, "1");
        for (int i = 0; i < 600 && !fs::exists(stop); ++i)
            ::usleep(50000);
        return true;
    });
    test::waitForFile(ready);
    ASSERT_TRUE(ABREDIR(a_, 1, 1, false));
    mensagens_.clear();
    recebe(arquivoB_);
    test::writeFileBytes(stop, "1");
    EXPECT_TRUE(test::succeeded(other));
    ASSERT_FALSE(mensagens_.empty());
    EXPECT_TRUE(
        houve("A avaliação "_w + a_ + " está aberta em outra cópia do "_w + UINFOAPP(1) + "."));
    EXPECT_TRUE(OBASESIS) << "opened again";
    EXPECT_TRUE(stagings(base()).empty());
    ASSERT_TRUE(LFECHADIR(false));
    EXPECT_EQ(linhas(a_, {"COMREX", "PONEX"}), antes);
}

// Depurated comments of "1.1 2": those of item 1.1 and of every item of criterion 2, of all
// examiners, are replaced by the file's; nothing else changes.
TEST_F(Mesclagem, DepuratedCommentsOfTheListedItemsAreReplaced) {
    const std::string t11 = topico("1.1"), t21 = topico("2.1"), t31 = topico("3.1");
    auto depurado = [](int ex, const char* code, const std::string& crit) {
        return [=](table::WorkArea& a) {
            a.appendBlank();
            a.fieldPut("NUMCAND", Value(-1));
            a.fieldPut("NUMEX", Value(ex));
            a.fieldPut("CODREX", Value(std::string(code)));
            a.fieldPut("CODCRIT", Value(crit));
            a.fieldPut("TEXTO", Value::memo("Depurado "_w + code));
        };
    };
    ASSERT_TRUE(LFECHADIR(false));
    editaTabela(a_ + "/COMDEP.DBF", depurado(1, "001", t11));
    editaTabela(a_ + "/COMDEP.DBF", depurado(1, "002", t31));
    editaTabela(a_ + "/COMDEP.DBF", depurado(3, "003", t21));
    const std::string file = arquivoEditado("dep", [&](const std::string& f) {
        editaTabela(f + "/COMDEP.DBF", depurado(2, "101", t11));
        editaTabela(f + "/COMDEP.DBF", depurado(2, "102", t21));
        editaTabela(f + "/COMDEP.DBF", depurado(2, "103", t31));
    });
    ASSERT_TRUE(ABREDIR(a_, 1, 1, false));
    const QString title = toQString("Recebimento de dados "_w + OPARMSIS->cIniREX + " depurados");
    quandoAberta(title, [](QWidget* f) {
        if (const char* shots = std::getenv("VORLAP_SHOTS"))
            f->grab().save(QString(shots) + "/selecaodepurados.png");
        QLineEdit* list = f->findChild<QLineEdit*>();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->text().trimmed(), "TODOS");
        list->selectAll();
        QTest::keyClicks(list, "1.1 2");
        QTest::mouseClick(filhoComTexto<QPushButton>(f, "Ok"), Qt::LeftButton);
    });
    recebe(file, 1020);
    ASSERT_TRUE(houve("Recebimento de dados "_w + OPARMSIS->cIniREX +
                      " depurados concluído.\r2 "
                      "comentário(s) depurado(s) recebido(s)."_w))
        << ultimo();
    ASSERT_TRUE(LFECHADIR(false));
    Tabelas dep = linhas(a_, {"COMDEP"});
    const std::vector<std::string> codes = dep["COMDEP"];
    auto tem = [&](int ex, const char* code) {
        const std::string key = "|" + std::to_string(ex) + "|\"" + code + "\"";
        return std::any_of(codes.begin(), codes.end(),
                           [&](const std::string& r) { return r.find(key) != std::string::npos; });
    };
    EXPECT_EQ(codes.size(), 3u);
    EXPECT_FALSE(tem(1, "001"));
    EXPECT_TRUE(tem(1, "002"));
    EXPECT_FALSE(tem(3, "003"));
    EXPECT_TRUE(tem(2, "101"));
    EXPECT_TRUE(tem(2, "102"));
    EXPECT_FALSE(tem(2, "103"));
}

// Ticked stage-1 consensus scores fill the later stages only where no later stamp exists;
// "Ok" with nothing ticked keeps the dialog.
TEST_F(Mesclagem, ConsensusScoresFillTheLaterStagesWithoutStamps) {
    const std::string file = arquivoEditado("cons", [](const std::string& f) {
        editaTabela(f + "/PONITEM.DBF", [](table::WorkArea& a) {
            for (a.goTop(); !a.eof(); a.skip()) {
                a.fieldPut("PERCC1", Value(50));
                a.fieldPut("DHATZ1", Value("20230101100000"));
            }
        });
    });
    ASSERT_TRUE(LFECHADIR(false));
    // One local row already has a post-visit stamp.
    editaTabela(a_ + "/PONITEM.DBF", [](table::WorkArea& a) {
        a.goTop();
        a.fieldPut("PERCC2", Value(70));
        a.fieldPut("DHATZ2", Value("20230201100000"));
    });
    ASSERT_TRUE(ABREDIR(a_, 1, 1, false));
    int vezes = 0;
    std::function<void(QWidget*)> passo = [&](QWidget* f) {
        if (vezes++ == 0) {
            if (const char* shots = std::getenv("VORLAP_SHOTS"))
                f->grab().save(QString(shots) + "/selconsenso.png");
            QTest::mouseClick(filhoComTexto<QPushButton>(f, "Ok"), Qt::LeftButton);
            quandoAberta(toQString("Integração de dados do consenso"_w), passo);
            return;
        }
        QCheckBox* scores = filhoComTexto<QCheckBox>(f, "Pontuações de Consenso (todas)"_w);
        ASSERT_NE(scores, nullptr);
        scores->click();
        QTest::mouseClick(filhoComTexto<QPushButton>(f, "Ok"), Qt::LeftButton);
    };
    quandoAberta(toQString("Integração de dados do consenso"_w), passo);
    recebe(file, 1050);
    EXPECT_TRUE(houve("Você não selecionou nada."_w));
    ASSERT_TRUE(houve("Integração de dados do consenso concluída."_w)) << ultimo();
    ASSERT_TRUE(LFECHADIR(false));
    table::selectArea(1);
    ASSERT_TRUE(table::useTable(a_ + "/PONITEM.DBF", "PI", false, true));
    table::WorkArea* a = table::currentArea();
    a->goTop();
    EXPECT_EQ(a->fieldGet("PERCC1").number(), 50);
    EXPECT_EQ(a->fieldGet("PERCC2").number(), 70); // a later stamp keeps its score
    for (a->skip(); !a->eof(); a->skip()) {
        EXPECT_EQ(a->fieldGet("PERCC1").number(), 50);
        EXPECT_EQ(a->fieldGet("PERCC2").number(), 50);
        EXPECT_EQ(a->fieldGet("PERCC3").number(), 50);
    }
    table::closeArea();
}

// Verification points of another examiner, twice: the second time every one is updated and
// none is new; with "only with a situation" the open ones stay out.
TEST_F(Mesclagem, VerificationPointsTwiceAreAllUpdatedAndNoneNew) {
    const std::string t11 = topico("1.1");
    auto comRA = [t11](table::WorkArea& a) {
        a.appendBlank();
        a.fieldPut("NUMCAND", Value(-1));
        a.fieldPut("NUMEX", Value(2));
        a.fieldPut("CODRA", Value("001"));
        a.fieldPut("CODGRUPORA", Value("00002001a"));
        a.fieldPut("CODCRIT", Value(t11));
        a.fieldPut("TEXTO", Value::memo("Comentário da equipe"_w));
        a.fieldPut("DHATZ", Value("20230101100000"));
    };
    auto pv = [t11](const char* code, int sit, const char* ref) {
        return [=](table::WorkArea& a) {
            a.appendBlank();
            a.fieldPut("NUMCAND", Value(-1));
            a.fieldPut("NUMEX", Value(2));
            a.fieldPut("CODPV", Value(std::string(code)));
            a.fieldPut("CODCRIT", Value(t11));
            a.fieldPut("SIT", Value(sit));
            a.fieldPut("NUMCODRA", Value(std::string(ref)));
            a.fieldPut("DHATZ", Value("20230101100000"));
        };
    };
    const std::string file = arquivoEditado("pvs", [&](const std::string& f) {
        editaTabela(f + "/COMRA.DBF", comRA);
        editaTabela(f + "/PONVER.DBF", pv("001", 0, ""));
        editaTabela(f + "/PONVER.DBF", pv("002", 1, ""));
        editaTabela(f + "/PONVER.DBF", pv("003", 0, "    2001"));
        editaTabela(f + "/PONVER.DBF", pv("004", 0, "    2999")); // its comment is not in the file
    });
    auto mensagem = [](int upd, int neu, int cupd, int cnew) {
        return "Recebimento de arquivo com PVs/OVs de outro "_w + OPARMSIS->cNomeEX +
               " concluído.\r\rPVs/OVs atualizados: "_w + std::to_string(upd) +
               "\rPVs/OVs novos recebidos: " + std::to_string(neu) + "\r\rComentários "_w +
               OPARMSIS->cIniRA + " atualizados: " + std::to_string(cupd) + "\rComentários "_w +
               OPARMSIS->cIniRA + " novos recebidos: " + std::to_string(cnew);
    };
    recebe(file, 1080);
    EXPECT_TRUE(houve(mensagem(0, 1, 0, 0))) << ultimo();
    recebe(file, 1070);
    EXPECT_TRUE(houve(mensagem(1, 2, 0, 1))) << ultimo();
    recebe(file, 1070);
    EXPECT_TRUE(houve(mensagem(3, 0, 1, 0))) << ultimo();
    // Every declared index of the evaluation agrees with its table.
    ASSERT_TRUE(OBASESIS);
    EXPECT_EQ(test::indicesDivergentes(*OBASESIS), "");
    ASSERT_TRUE(LFECHADIR(false));
    EXPECT_EQ(conta(a_, "PONVER", 2), 3);
    EXPECT_EQ(conta(a_, "COMRA", 2), 1);
    // The file's team came along.
    EXAMDBF exam;
    exam.Cria(nullptr, a_, 1);
    EXPECT_TRUE(exam.lExisteExam(2));
    exam.Fim();
}

// The examiner-performance answers: refused while the sender is not in the team; then a
// file option and a new text come in once, and a second time nothing is new.
TEST_F(Mesclagem, PerformanceAnswersComeInOnce) {
    recebe(arquivoB_, 1091);
    EXPECT_TRUE(houve("Não faz sentido tentar ler dados de Avaliação de Desempenho dos "_w +
                      CTRADUZTOKEN("Examinadores") + " registrados pelo " + OPARMSIS->cNomeEX +
                      " 00002, pois ele não faz parte da sua atual equipe."_w))
        << ultimo();
    recebe(arquivoB_, 1010);
    const std::string file = arquivoEditado("aex", [](const std::string& f) {
        editaTabela(f + "/NAEX-RESP.DBF", [](table::WorkArea& a) {
            for (a.goTop(); !a.eof(); a.skip())
                if (a.fieldGet("NUMEX").number() == 2) {
                    a.fieldPut("OPCAO", Value(3));
                    a.fieldPut("PERC", Value(50));
                    a.fieldPut("TEXTO", Value::memo(CCRIPTO("Muito bom")));
                    break;
                }
        });
    });
    const std::string done = "Integração de dados de Avaliação de Desempenho dos "_w +
                             CTRADUZTOKEN("Examinadores") + " concluída."_w;
    mensagens_.clear();
    recebe(file, 1091);
    EXPECT_TRUE(houve(done)) << ultimo();
    mensagens_.clear();
    recebe(file, 1091);
    EXPECT_TRUE(houve(done + "\rNenhum dado novo foi importado.")) << ultimo();
}

// The complete evaluation: refused while the own examiner is not in the file's team; then the
// file's tables replace the evaluation's whole.
TEST_F(Mesclagem, CompleteEvaluationNeedsTheOwnExaminerAndReplacesTheTables) {
    recebe(arquivoB_, 1090);
    EXPECT_TRUE(
        houve("O Vorlane não encontrou seus dados no cadastro de equipe da avaliação "
              "fornecida.\rVocê não pode fazer o recebimento dessa avaliação completa se o "_w +
              OPARMSIS->cNomeEXSR + " não tiver agregado seus dados."_w))
        << ultimo();
    const std::string file = arquivoEditado("tudo", [](const std::string& f) {
        EXAMDBF exam;
        exam.Cria(nullptr, f, 2);
        EXPECT_TRUE(exam.lAtzExam(1, -1, std::string("OUTRO"), std::string("Outro nome")));
        exam.Fim();
    });
    mensagens_.clear();
    escolhe(file);
    LEDISCO(1090, 2, 1);
    EXPECT_TRUE(houve("Recebimento de arquivo completo concluído."_w)) << ultimo();
    ASSERT_TRUE(LFECHADIR(false));
    EXPECT_EQ(linhas(a_, {"COMREX", "PONEX", "COMDEP"}), linhas(b_, {"COMREX", "PONEX", "COMDEP"}));
    EXAMDBF exam;
    exam.Cria(nullptr, a_, 1);
    // The own row keeps its personal data.
    EXPECT_EQ(dados::semBrancos(exam.cIniciais(1)), "E1");
    EXPECT_TRUE(exam.lExisteExam(2));
    exam.Fim();
}

// The leader released the colleagues' initials: his file carries the protection off, under its
// key as the control table stores it (cut to the key width), and the examiner who receives the
// complete evaluation keeps it off and sees his colleagues' initials.
TEST_F(Mesclagem, TheLeadersReleaseOfTheInitialsReachesTheExaminer) {
    ASSERT_TRUE(OBASESIS->oCtrl->NovoValor("ProtegeIniExSeNec", true));
    const std::string file = arquivoEditado("liberado", [](const std::string& f) {
        EXAMDBF exam;
        exam.Cria(nullptr, f, 2);
        EXPECT_TRUE(exam.lAtzExam(1, -1, std::string("E1"), std::string("Examinador 1")));
        EXPECT_TRUE(exam.lAtzExam(3, -1, std::string("E3"), std::string("Examinador 3")));
        exam.Fim();
        CTRLDBF ctrl;
        ctrl.Cria(f);
        EXPECT_TRUE(ctrl.NovoValor("CARGO", 2));
        EXPECT_TRUE(ctrl.NovoValor("ProtegeIniExSeNec", false));
        ctrl.Fim();
    });
    quandoAberta(toQString("Recebimento de avaliação completa"_w), [](QWidget* f) {
        QTest::mouseClick(filhoComTexto<QPushButton>(f, "Ok"), Qt::LeftButton);
    });
    escolhe(file);
    LEDISCO(1090, 1, 1);
    ASSERT_TRUE(houve("Recebimento de arquivo completo concluído."_w)) << ultimo();
    for (const Mensagem& m : mensagens_)
        EXPECT_EQ(m.texto.find("inibidos"), std::string::npos) << m.texto;
    EXPECT_EQ(OBASESIS->oCtrl->uValor("ProtegeIniExSeNec", true), Value(false));
    EXPECT_EQ(OBASESIS->oCtrl->uValor("ProtegeIniExEfet", true), Value(false));
    EXPECT_FALSE(LPROTEGEEX(2));
    EXPECT_EQ(dados::semBrancos(CINIEXPROTEGIDA(2)), "E2");
    EXPECT_EQ(dados::semBrancos(CINIEXPROTEGIDA(3)), "E3");
}

// A crash at sampled steps of the whole reading, then the recovery of the next start: A holds
// its old tables or the merged ones, each whole, with every backup and no staging.
TEST_F(Mesclagem, CrashAtAnyStepLeavesTheOldOrTheNewEvaluation) {
    ASSERT_TRUE(LFECHADIR(false));
    const std::vector<std::string> merged = {"COMREX", "PONEX"};
    const Tabelas antes = linhas(a_, merged);
    const std::string pristine = fromPath(keep_.path() / "pristineA");
    fs::copy(a_, pristine, fs::copy_options::recursive);
    auto reset = [&] {
        fs::remove_all(a_);
        fs::copy(pristine, a_, fs::copy_options::recursive);
        for (const auto& e : fs::directory_iterator(base())) {
            const std::string name = e.path().filename().string();
            if (name.rfind("Temp-", 0) == 0 || name.rfind("Restauracao-", 0) == 0)
                fs::remove_all(e.path());
        }
    };
    auto run = [&] {
        if (!ABREDIR(a_, 1, 1, false)) return false;
        recebe(arquivoB_);
        return LFECHADIR(false);
    };
    // The counting run notes where the staging's journal is written and where it is swapped.
    long total = 0, journal = 0, swap = 0;
    {
        const int counter = test::spawn([&] {
            long n = 0, j = 0, w = 0;
            const auto previous = table::setFileFaultHook([&](table::FileOp op,
                                                              std::string_view path) {
                ++n;
                if (!j && path.find("Restauracao.jnl") != std::string_view::npos) j = n;
                if (!w &&
                    (op == table::FileOp::RenameExchange || op == table::FileOp::RenameNoReplace) &&
                    path.find("/Restauracao-") != std::string_view::npos)
                    w = n;
                return 0;
            });
            const bool ok = run();
            table::setFileFaultHook(previous);
            test::writeFileBytes(keep_.path() / "total", std::to_string(n) + " " +
                                                             std::to_string(j) + " " +
                                                             std::to_string(w));
            return ok;
        });
        ASSERT_TRUE(test::succeeded(counter));
        std::istringstream in(test::readFileBytes(keep_.path() / "total"));
        in >> total >> journal >> swap;
    }
    const Tabelas depois = linhas(a_, merged);
    ASSERT_NE(depois, antes);
    ASSERT_GT(total, 10);
    auto check = [&](const std::string& when, std::size_t minBackups) {
        RECUPERARESTAURACOES();
        ASSERT_TRUE(fs::is_directory(a_)) << when;
        const Tabelas now = linhas(a_, merged);
        EXPECT_TRUE(now == antes || now == depois) << when;
        for (const auto& e : fs::directory_iterator(a_))
            if (matchesMask(e.path().filename().string(), "*.DBF")) {
                EXPECT_TRUE(tabelaAbreLimpa(e.path().string())) << when << " " << e.path();
            }
        EXPECT_GE(backups(a_), minBackups) << when;
        EXPECT_TRUE(stagings(base()).empty()) << when;
    };
    // Every step from the journal to just past the swap, and a spread of the others.
    ASSERT_GT(journal, 0);
    ASSERT_GT(swap, journal);
    std::vector<long> steps;
    const long stride = std::max(1L, total / 25);
    for (long n = 1; n <= total; n += stride)
        steps.push_back(n);
    for (long n = journal - 2; n <= swap + 12; ++n)
        steps.push_back(n);
    for (long n : steps) {
        reset();
        const int pid = test::spawn([&] {
            test::FileFaults crash(n, test::FileFaults::Kind::Crash);
            run();
            return true;
        });
        test::succeeded(pid);
        check("step " + std::to_string(n), 0);
    }
    // Killed at seeded moments.
    std::mt19937 random(38);
    for (int i = 0; i < 12; ++i) {
        reset();
        const int pid = test::spawn([&] { return run(); });
        ::usleep(std::uniform_int_distribution<int>(0, 1500000)(random));
        test::killChild(pid);
        check("kill " + std::to_string(i), 0);
    }
}

// The kept rows of a team-report or verification-point table by author and code ("1/001"),
// each with its text and stamp.
std::map<std::string, std::string> porChave(const std::string& folder, const std::string& name,
                                            const char* code) {
    std::map<std::string, std::string> out;
    const int saved = table::selectedArea();
    const int n = table::lowestFreeArea();
    table::selectArea(n);
    if (table::useTable(folder + "/" + name + ".DBF", "CHAVE", false, true)) {
        table::WorkArea* a = table::currentArea();
        for (a->goTop(); !a->eof(); a->skip())
            out[std::to_string(static_cast<int>(a->fieldGet("NUMEX").number())) + "/" +
                dados::semBrancos(a->fieldGet(code).text())] =
                a->fieldGet("TEXTO").text() + "|" + a->fieldGet("DHATZ").text();
        table::closeArea(n);
    } else {
        out["<does not open>"];
    }
    table::selectArea(saved);
    return out;
}

// The general conclusion's text, deciphered.
std::string conclusaoGeral(const std::string& folder) {
    const int saved = table::selectedArea();
    const int n = table::lowestFreeArea();
    table::selectArea(n);
    std::string text = "<does not open>";
    if (table::useTable(folder + "/CONGER.DBF", "CG", false, true)) {
        table::WorkArea* a = table::currentArea();
        a->goTop();
        text = a->eof() ? std::string("<empty>") : dados::cCampoDecripto(*a, "TEXTO");
        table::closeArea(n);
    }
    table::selectArea(saved);
    return text;
}

const char* const kAntes = "20230101100000";
const char* const kDepois = "20240101100000";

// A team-report comment of an examiner, alone in its group.
std::function<void(table::WorkArea&)> comentarioRA(int ex, const char* code,
                                                   const std::string& crit, const std::string& text,
                                                   const char* stamp) {
    return [=](table::WorkArea& a) {
        a.appendBlank();
        a.fieldPut("NUMCAND", Value(-1));
        a.fieldPut("NUMEX", Value(ex));
        a.fieldPut("CODRA", Value(std::string(code)));
        a.fieldPut("CODGRUPORA", Value("0000" + std::to_string(ex) + code + "a"));
        a.fieldPut("CODCRIT", Value(crit));
        a.fieldPut("TEXTO", Value::memo(text));
        a.fieldPut("DHATZ", Value(std::string(stamp)));
    };
}

// A verification point raised from the comment `ref` (author in five places + code), or from
// none when `ref` is empty.
std::function<void(table::WorkArea&)> pontoRA(int ex, const char* code, const std::string& crit,
                                              const std::string& ref, const std::string& text,
                                              const char* stamp) {
    return [=](table::WorkArea& a) {
        a.appendBlank();
        a.fieldPut("NUMCAND", Value(-1));
        a.fieldPut("NUMEX", Value(ex));
        a.fieldPut("CODPV", Value(std::string(code)));
        a.fieldPut("CODCRIT", Value(crit));
        a.fieldPut("NUMCODRA", Value(ref));
        a.fieldPut("TEXTO", Value::memo(text));
        a.fieldPut("DHATZ", Value(std::string(stamp)));
    };
}

std::string refRA(int ex, const char* code) {
    return dados::cStrN(ex, 5) + code;
}

std::function<void(table::WorkArea&)> conclusao(int ex, const std::string& text) {
    return [=](table::WorkArea& a) {
        a.goTop();
        if (a.eof()) {
            a.appendBlank();
            a.fieldPut("NUMCAND", Value(-1));
        }
        a.fieldPut("NUMEX", Value(ex));
        a.fieldPut("TEXTO", Value::memo(CCRIPTO(text)));
        a.fieldPut("DHATZ", Value(std::string(kAntes)));
    };
}

// A row added to a settings table.
std::function<void(table::WorkArea&)> ajuste(const char* key) {
    return [=](table::WorkArea& a) {
        a.appendBlank();
        a.fieldPut("PARAMETRO", Value(std::string(key)));
    };
}

// The team report on both sides. A: its comments 001 and 002 of item 1.1 and 003 of item 1.2,
// each with the point raised from it, a point raised from no comment, and its general
// conclusion. The file (B's, listing A's examiner in its team): A's comment 001 and its point
// revised later, B's comment 001 of item 1.1 and 002 of item 1.2 with their points, B's
// general conclusion, and questionnaire answers and window settings of its own.
class MesclagemRA : public Mesclagem {
protected:
    void SetUp() override {
        Mesclagem::SetUp();
        if (HasFatalFailure()) return;
        t11_ = topico("1.1");
        t12_ = topico("1.2");
        ASSERT_TRUE(LFECHADIR(false));
        editaTabela(a_ + "/COMRA.DBF", comentarioRA(1, "001", t11_, "RA 1 de A", kAntes));
        editaTabela(a_ + "/COMRA.DBF", comentarioRA(1, "002", t11_, "RA 2 de A", kAntes));
        editaTabela(a_ + "/COMRA.DBF", comentarioRA(1, "003", t12_, "RA 3 de A", kAntes));
        for (const char* code : {"001", "002", "003"})
            editaTabela(a_ + "/PONVER.DBF",
                        pontoRA(1, code, t11_, refRA(1, code), "PV "_w + code + " de A", kAntes));
        editaTabela(a_ + "/PONVER.DBF", pontoRA(1, "004", t12_, "", "PV 004 de A", kAntes));
        editaTabela(a_ + "/CONGER.DBF", conclusao(1, "Conclusão geral de A"_w));
        arquivoRA_ = arquivoEditado("ra", [&](const std::string& f) {
            editaTabela(f + "/COMRA.DBF",
                        comentarioRA(1, "001", t11_, "RA 1 de A revisto", kDepois));
            editaTabela(f + "/COMRA.DBF", comentarioRA(2, "001", t11_, "RA 1 de B", kAntes));
            editaTabela(f + "/COMRA.DBF", comentarioRA(2, "002", t12_, "RA 2 de B", kAntes));
            editaTabela(f + "/PONVER.DBF",
                        pontoRA(1, "001", t11_, refRA(1, "001"), "PV 001 de A revisto", kDepois));
            editaTabela(f + "/PONVER.DBF",
                        pontoRA(2, "001", t11_, refRA(2, "001"), "PV 001 de B", kAntes));
            editaTabela(f + "/PONVER.DBF",
                        pontoRA(2, "002", t12_, refRA(2, "002"), "PV 002 de B", kAntes));
            editaTabela(f + "/CONGER.DBF", conclusao(2, "Conclusão geral de B"_w));
            int answers = 0;
            editaTabela(f + "/NAEX-RESP.DBF", [&answers](table::WorkArea& a) {
                for (a.goTop(); !a.eof(); a.skip(), ++answers)
                    a.fieldPut("OPCAO", Value(3));
            });
            EXPECT_GT(answers, 0);
            editaTabela(f + "/PosJan.DBF", ajuste("JANELADOARQUIVO"));
            editaTabela(f + "/PosBrw.DBF", ajuste("BROWSEDOARQUIVO"));
            EXAMDBF exam;
            exam.Cria(nullptr, f, 2);
            EXPECT_TRUE(exam.lAtzExam(1, -1, std::string("OUTRO"), std::string("Outro nome")));
            exam.Fim();
        });
        pristine_ = fromPath(keep_.path() / "pristineRA");
        fs::copy(a_, pristine_, fs::copy_options::recursive);
    }
    // A as the fixture made it, opened for the role.
    void restaura(int role) {
        if (OBASESIS) {
            ASSERT_TRUE(LFECHADIR(false));
        }
        fs::remove_all(a_);
        fs::copy(pristine_, a_, fs::copy_options::recursive);
        ASSERT_TRUE(ABREDIR(a_, 1, role, false));
        mensagens_.clear();
    }
    std::string t11_, t12_, arquivoRA_, pristine_;
};

// Team-report parts, replace mode: what is ticked becomes the file's and nothing else changes.
// Replacing item 1.1's comments deletes the points of the 1.1 comments the file no longer
// holds, takes a point whose file stamp is later, and keeps the points of other items.
TEST_F(MesclagemRA, TeamReportPartsReplaceWhatIsTicked) {
    using Linhas = std::map<std::string, std::string>;
    auto as = [](const char* text, const char* stamp) { return std::string(text) + "|" + stamp; };
    const Linhas comA = {{"1/001", as("RA 1 de A", kAntes)},
                         {"1/002", as("RA 2 de A", kAntes)},
                         {"1/003", as("RA 3 de A", kAntes)}};
    const Linhas pvA = {{"1/001", as("PV 001 de A", kAntes)},
                        {"1/002", as("PV 002 de A", kAntes)},
                        {"1/003", as("PV 003 de A", kAntes)},
                        {"1/004", as("PV 004 de A", kAntes)}};
    struct Caso {
        const char* nome;
        const char* lista; // the comments' list, ticked; nullptr leaves the box unticked
        bool geral;
        std::vector<std::string> comentariosFora, pontosFora; // keys gone
        Linhas comentariosNovos, pontosNovos;                 // keys added or overwritten
        bool conclusaoDeB; // the general conclusion is the file's
        std::string fecho; // the closing's lines after its first
    };
    const std::vector<Caso> casos = {
        {"item 1.1",
         "1.1",
         false,
         {"1/002"},
         {"1/002"},
         {{"1/001", as("RA 1 de A revisto", kDepois)}, {"2/001", as("RA 1 de B", kAntes)}},
         {{"1/001", as("PV 001 de A revisto", kDepois)}, {"2/001", as("PV 001 de B", kAntes)}},
         false,
         "\r2 comentário(s) recebido(s)"_w},
        {"conclusão geral", nullptr, true, {}, {}, {}, {}, true, "\rConclusão Geral substituída"_w},
        {"critério 1 e conclusão geral",
         "1",
         true,
         {"1/002", "1/003"},
         {"1/002", "1/003"},
         {{"1/001", as("RA 1 de A revisto", kDepois)},
          {"2/001", as("RA 1 de B", kAntes)},
          {"2/002", as("RA 2 de B", kAntes)}},
         {{"1/001", as("PV 001 de A revisto", kDepois)},
          {"2/001", as("PV 001 de B", kAntes)},
          {"2/002", as("PV 002 de B", kAntes)}},
         true,
         "\r3 comentário(s) recebido(s)\rConclusão Geral substituída"_w},
    };
    const std::string ra = OPARMSIS->cIniRA;
    const QString title = toQString("Recebimento de dados " + ra);
    bool first = true;
    for (const Caso& c : casos) {
        restaura(1);
        // The first time "Ok" with nothing ticked is refused and the dialog stays.
        int vezes = first ? 0 : 1;
        std::function<void(QWidget*)> passo = [&](QWidget* f) {
            QCheckBox* comments = filhoComTexto<QCheckBox>(f, "Comentários do "_w + ra);
            QCheckBox* general = filhoComTexto<QCheckBox>(f, "Conclusão Geral"_w);
            QLineEdit* list = f->findChild<QLineEdit*>();
            ASSERT_TRUE(comments && general && list) << c.nome;
            if (vezes++ == 0) {
                if (const char* shots = std::getenv("VORLAP_SHOTS"))
                    f->grab().save(QString(shots) + "/selecaora.png");
                EXPECT_FALSE(comments->isChecked());
                EXPECT_FALSE(general->isChecked());
                EXPECT_EQ(list->text().trimmed(), "TODOS");
                EXPECT_FALSE(list->isEnabled());
                QTest::mouseClick(filhoComTexto<QPushButton>(f, "Ok"), Qt::LeftButton);
                quandoAberta(title, passo);
                return;
            }
            if (c.lista) {
                comments->click();
                EXPECT_TRUE(list->isEnabled()) << c.nome;
                list->selectAll();
                QTest::keyClicks(list, c.lista);
            }
            if (c.geral) general->click();
            QTest::mouseClick(filhoComTexto<QPushButton>(f, "Ok"), Qt::LeftButton);
        };
        quandoAberta(title, passo);
        recebe(arquivoRA_, 1040);
        EXPECT_EQ(houve("Você não selecionou nada."_w), first) << c.nome;
        first = false;
        ASSERT_TRUE(houve("Recebimento de dados " + ra + " de " + OPARMSIS->cIniEXRL +
                          " concluído.\r"_w + c.fecho))
            << c.nome << ": " << ultimo();
        ASSERT_TRUE(LFECHADIR(false));
        Linhas com = comA, pv = pvA;
        for (const std::string& k : c.comentariosFora)
            com.erase(k);
        for (const std::string& k : c.pontosFora)
            pv.erase(k);
        for (const auto& [k, v] : c.comentariosNovos)
            com[k] = v;
        for (const auto& [k, v] : c.pontosNovos)
            pv[k] = v;
        EXPECT_EQ(porChave(a_, "COMRA", "CODRA"), com) << c.nome;
        EXPECT_EQ(porChave(a_, "PONVER", "CODPV"), pv) << c.nome;
        EXPECT_EQ(conclusaoGeral(a_),
                  c.conclusaoDeB ? "Conclusão geral de B"_w : "Conclusão geral de A"_w)
            << c.nome;
        EXPECT_EQ(conta(a_, "EXAM", 2), 1) << c.nome; // the sender's record came along
        EXPECT_EQ(backups(a_), 1u) << c.nome;
        EXPECT_TRUE(stagings(base()).empty()) << c.nome;
    }
}

// The complete evaluation received by an examiner while examiners write the team report
// (preserve mode): with nothing ticked the whole team report becomes the file's; with the
// general conclusion ticked the local one stays. The control table, the questionnaires and
// the window settings are never taken from the file, and the own row of the team keeps its
// personal data.
TEST_F(MesclagemRA, CompleteEvaluationPreservingTheTicked) {
    const Tabelas ajustes = linhas(a_, {"PosJan", "PosBrw"});
    const std::map<std::string, std::string> comFile = {{"1/001", "RA 1 de A revisto|"_w + kDepois},
                                                        {"2/001", "RA 1 de B|"_w + kAntes},
                                                        {"2/002", "RA 2 de B|"_w + kAntes}};
    for (const bool geral : {false, true}) {
        restaura(1);
        ASSERT_TRUE(OPARMSIS->lEXfazRA);
        const int respostasAntes =
            static_cast<int>(linhas(a_, {"NAEX-RESP"}).at("NAEX-RESP").size());
        quandoAberta(toQString("Recebimento de avaliação completa"_w), [geral](QWidget* f) {
            QLineEdit* list = f->findChild<QLineEdit*>();
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->text().trimmed(), "NENHUM");
            EXPECT_FALSE(list->isEnabled());
            if (geral) filhoComTexto<QCheckBox>(f, "Conclusão Geral"_w)->click();
            QTest::mouseClick(filhoComTexto<QPushButton>(f, "Ok"), Qt::LeftButton);
        });
        escolhe(arquivoRA_);
        LEDISCO(1090, 1, 1);
        ASSERT_TRUE(houve("Recebimento de arquivo completo concluído."_w))
            << geral << ": " << ultimo();
        EXPECT_FALSE(houve("Você não selecionou nada."_w));
        // The senior mark is the sender's; the control table is still A's.
        EXPECT_EQ(OBASESIS->oCtrl->uValor("NUMEXSR", 0).number(), 2);
        EXPECT_EQ(OBASESIS->oCtrl->uValor("NUMEX", 0).number(), 1);
        ASSERT_TRUE(LFECHADIR(false));
        const auto com = porChave(a_, "COMRA", "CODRA");
        EXPECT_EQ(com, comFile) << geral;
        const auto pv = porChave(a_, "PONVER", "CODPV");
        EXPECT_EQ(pv.count("1/002") + pv.count("1/003"), 0u) << geral;
        EXPECT_EQ(pv.count("1/001") ? pv.at("1/001") : "", "PV 001 de A revisto|"_w + kDepois);
        EXPECT_EQ(pv.count("2/001") + pv.count("2/002"), 2u) << geral;
        EXPECT_EQ(conclusaoGeral(a_), geral ? "Conclusão geral de A"_w : "Conclusão geral de B"_w);
        // Questionnaire answers and window settings stay A's.
        const auto respostas = linhas(a_, {"NAEX-RESP"}).at("NAEX-RESP");
        EXPECT_GE(static_cast<int>(respostas.size()), respostasAntes);
        table::selectArea(1);
        ASSERT_TRUE(table::useTable(a_ + "/NAEX-RESP.DBF", "R", false, true));
        for (table::currentArea()->goTop(); !table::currentArea()->eof();
             table::currentArea()->skip())
            EXPECT_NE(table::currentArea()->fieldGet("OPCAO").number(), 3) << geral;
        table::closeArea();
        EXPECT_EQ(linhas(a_, {"PosJan", "PosBrw"}), ajustes) << geral;
        EXAMDBF exam;
        exam.Cria(nullptr, a_, 1);
        EXPECT_EQ(dados::semBrancos(exam.cIniciais(1)), "E1");
        exam.Fim();
        ASSERT_TRUE(ABREDIR(a_, 1, 1, false));
    }
}

// Post-visit consensus data: ticked scores fill PERCC2 and, where no stage-3 stamp exists,
// PERCC3; the stage-1 scores stay; a file row missing here is skipped; "Ok" with nothing
// ticked keeps the dialog; the senior mark follows only the senior examiner's role.
TEST_F(Mesclagem, PostVisitConsensusScoresAndTheSeniorMark) {
    const std::string file = arquivoEditado("visita", [](const std::string& f) {
        editaTabela(f + "/PONITEM.DBF", [](table::WorkArea& a) {
            a.goTop();
            const Value crit = a.fieldGet("CODCRIT");
            for (; !a.eof(); a.skip()) {
                a.fieldPut("PERCC1", Value(40));
                a.fieldPut("PERCC2", Value(60));
                a.fieldPut("DHATZ2", Value("20230301100000"));
            }
            // A row of another candidate, which A does not hold.
            a.appendBlank();
            a.fieldPut("NUMCAND", Value(7));
            a.fieldPut("CODCRIT", crit);
            a.fieldPut("PERCC2", Value(99));
            a.fieldPut("DHATZ2", Value("20230301100000"));
        });
    });
    ASSERT_TRUE(LFECHADIR(false));
    // The first local row already has a stage-3 stamp; the senior mark is someone else's.
    editaTabela(a_ + "/PONITEM.DBF", [](table::WorkArea& a) {
        a.goTop();
        a.fieldPut("PERCC3", Value(80));
        a.fieldPut("DHATZ3", Value("20230401100000"));
    });
    {
        CTRLDBF ctrl;
        ctrl.Cria(a_);
        ASSERT_TRUE(ctrl.NovoValor("NUMEXSR", Value(9)));
        ctrl.Fim();
    }
    const Tabelas antes = linhas(a_, {"PONITEM"});
    struct Caso {
        int cargo;
        bool nadaPrimeiro; // "Ok" with nothing ticked first
        int senior;        // NUMEXSR after
    };
    const QString title = toQString("Integração de dados do consenso"_w);
    for (const Caso& c : {Caso{1, true, 9}, Caso{2, false, 1}}) {
        ASSERT_TRUE(ABREDIR(a_, 1, c.cargo, false));
        mensagens_.clear();
        int vezes = c.nadaPrimeiro ? 0 : 1;
        std::function<void(QWidget*)> passo = [&](QWidget* f) {
            if (vezes++ == 0) {
                QTest::mouseClick(filhoComTexto<QPushButton>(f, "Ok"), Qt::LeftButton);
                quandoAberta(title, passo);
                return;
            }
            EXPECT_EQ(filhoComTexto<QCheckBox>(f, "Pontuações de Consenso (todas)"_w), nullptr);
            QCheckBox* scores =
                filhoComTexto<QCheckBox>(f, "Pontuações de Consenso Pós-Visita (todas)"_w);
            ASSERT_NE(scores, nullptr);
            ASSERT_NE(filhoComTexto<QCheckBox>(f, "Discussões de Consenso Pós-Visita (todas)"_w),
                      nullptr);
            scores->click();
            QTest::mouseClick(filhoComTexto<QPushButton>(f, "Ok"), Qt::LeftButton);
        };
        quandoAberta(title, passo);
        escolhe(file);
        LEDISCO(1060, c.cargo, 1);
        EXPECT_EQ(houve("Você não selecionou nada."_w), c.nadaPrimeiro) << c.cargo;
        ASSERT_TRUE(houve("Integração de dados do consenso concluída."_w)) << ultimo();
        EXPECT_EQ(OBASESIS->oCtrl->uValor("NUMEXSR", 0).number(), c.senior) << c.cargo;
        ASSERT_TRUE(LFECHADIR(false));
        EXPECT_EQ(linhas(a_, {"PONITEM"}).at("PONITEM").size(), antes.at("PONITEM").size());
        table::selectArea(1);
        ASSERT_TRUE(table::useTable(a_ + "/PONITEM.DBF", "PI", false, true));
        table::WorkArea* a = table::currentArea();
        bool first = true;
        for (a->goTop(); !a->eof(); a->skip(), first = false) {
            EXPECT_NE(a->fieldGet("NUMCAND").number(), 7);
            EXPECT_NE(a->fieldGet("PERCC1").number(), 40); // stage 1 not ticked
            EXPECT_EQ(a->fieldGet("PERCC2").number(), 60);
            EXPECT_EQ(a->fieldGet("DHATZ2").text(), "20230301100000");
            EXPECT_EQ(a->fieldGet("PERCC3").number(),
                      first ? 80 : 60); // a later stamp keeps its score
        }
        table::closeArea();
    }
}

// Points of a group raised from no comment bring the file's comments of their group, two at
// most per point, into the local group of the first local comment of that point group, or into
// a new group when there is none; a later point of the group finds the comments an earlier one
// brought and keeps their groups; a local comment overwritten with another point group no
// longer gives its group to its old point group.
TEST_F(Mesclagem, GroupedVerificationPointsBringTheirCommentsIntoTheLocalGroup) {
    const std::string t11 = topico("1.1");
    auto grupoPV = [](const char* group) {
        return [=](table::WorkArea& a) {
            a.goBottom();
            a.fieldPut("CODGRUPOPV", Value(std::string(group)));
        };
    };
    ASSERT_TRUE(LFECHADIR(false));
    editaTabela(a_ + "/COMRA.DBF", comentarioRA(1, "004", t11, "RA 4 de A", kAntes));
    editaTabela(a_ + "/COMRA.DBF", comentarioRA(1, "005", t11, "RA 5 de A", kAntes));
    editaTabela(a_ + "/COMRA.DBF", grupoPV("PVG00001"));
    editaTabela(a_ + "/COMRA.DBF", comentarioRA(1, "006", t11, "RA 6 de A", kAntes));
    editaTabela(a_ + "/COMRA.DBF", grupoPV("PVG00005"));
    const std::string file = arquivoEditado("grupos", [&](const std::string& f) {
        const std::vector<std::pair<const char*, const char*>> comments = {{"001", "PVG00001"},
                                                                           {"002", "PVG00001"},
                                                                           {"003", "PVG00002"},
                                                                           {"004", "PVG00003"},
                                                                           {"007", "PVG00005"}};
        for (const auto& [code, group] : comments) {
            editaTabela(f + "/COMRA.DBF",
                        comentarioRA(2, code, t11, "RA "_w + code + " de B", kAntes));
            editaTabela(f + "/COMRA.DBF", grupoPV(group));
        }
        // A's comment 006, revised into point group 6.
        editaTabela(f + "/COMRA.DBF", comentarioRA(1, "006", t11, "RA 6 de A revisto", kDepois));
        editaTabela(f + "/COMRA.DBF", grupoPV("PVG00006"));
        const std::vector<std::pair<const char*, const char*>> points = {
            {"001", "PVG00001"}, {"002", "PVG00001"}, {"003", "PVG00002"}, {"004", ""},
            {"005", "PVG00003"}, {"006", "PVG00003"}, {"007", "PVG00006"}, {"008", "PVG00005"}};
        for (const auto& [code, group] : points) {
            editaTabela(f + "/PONVER.DBF",
                        pontoRA(2, code, t11, "", "PV "_w + code + " de B", kAntes));
            editaTabela(f + "/PONVER.DBF", grupoPV(group));
        }
    });
    ASSERT_TRUE(ABREDIR(a_, 1, 1, false));
    recebe(file, 1070);
    const std::string ra = OPARMSIS->cIniRA;
    EXPECT_TRUE(houve("Recebimento de arquivo com PVs/OVs de outro "_w + OPARMSIS->cNomeEX +
                      " concluído.\r\rPVs/OVs atualizados: 0\rPVs/OVs novos recebidos: 8\r\r"
                      "Comentários "_w +
                      ra + " atualizados: 4\rComentários "_w + ra + " novos recebidos: 5"))
        << ultimo();
    // Every declared index of the evaluation agrees with its table.
    ASSERT_TRUE(OBASESIS);
    EXPECT_EQ(test::indicesDivergentes(*OBASESIS), "");
    ASSERT_TRUE(LFECHADIR(false));
    EXPECT_EQ(conta(a_, "PONVER", 2), 8);
    std::map<std::string, std::string> groups;
    table::selectArea(table::lowestFreeArea());
    ASSERT_TRUE(table::useTable(a_ + "/COMRA.DBF", "GRUPOS", false, true));
    for (table::WorkArea* a = table::currentArea(); !a->eof(); a->skip())
        groups[std::to_string(static_cast<int>(a->fieldGet("NUMEX").number())) + "/" +
               dados::semBrancos(a->fieldGet("CODRA").text())] =
            dados::semBrancos(a->fieldGet("CODGRUPORA").text());
    table::closeArea();
    ASSERT_EQ(groups.size(), 8u);
    EXPECT_EQ(groups["1/004"], "00001004a");
    EXPECT_EQ(groups["1/005"], "00001005a");
    EXPECT_EQ(groups["1/006"], "00001006a"); // overwritten, its group kept
    // The first local comment of point group 1 gives its group; two members more.
    EXPECT_EQ(groups["2/001"], "00001005b");
    EXPECT_EQ(groups["2/002"], "00001005c");
    // Point groups 2 and 3 have no local comment, nor has group 5 once A's comment 006 went to
    // group 6: each opens a group of its own.
    for (const char* k : {"2/003", "2/004", "2/007"}) {
        EXPECT_EQ(groups[k].size(), 9u) << k;
        EXPECT_EQ(groups[k].substr(0, 5), "00000") << k;
        EXPECT_EQ(groups[k].substr(8), "a") << k;
    }
    EXPECT_NE(groups["2/003"], groups["2/004"]);
    EXPECT_NE(groups["2/007"], groups["2/003"]);
    EXPECT_NE(groups["2/007"], groups["2/004"]);
}

} // namespace
} // namespace vorlap
