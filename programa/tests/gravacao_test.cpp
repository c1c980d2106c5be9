// Writing files as the examiner writes them, every window real: the backup of "Gravar cópia de
// segurança", whose archive dialog shows the writing's stages and progress and its outcome and
// stays until the examiner closes it, and which removes what a backup killed midway left beside
// its data file; and the file dialogs of the text export and of the backup, which stand above
// the form dialogs open meanwhile.
#include "data/tabelas/basevorlane.h"
#include "exchange/conteudo.h"
#include "programa/tests/percurso.h"
#include "support/archive/archive.h"
#include "support/qtext.h"
#include "support/text1252.h"
#include "testsupport/testsupport.h"
#include "toolkit/bitmap.h"
#include "toolkit/janela.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorlap::percurso {
namespace {

namespace fs = std::filesystem;

// What the examiner saw of the archive dialog while it wrote.
struct Arquivamento {
    std::vector<std::string> rotulos; // its label's texts, in order
    int progressoMaximo = -1, progressoFinal = -1;
    bool okHabilitadoAoFim = false;
    bool abertoDepoisDoFim = false; // still open a while after the outcome showed
    bool figura = false;            // its picture stands left of the gauge
};

// The archive dialog watched until its outcome shows, left open a while, then closed by "Ok".
void acompanha(Janela& j, Arquivamento& a) {
    QWidget* w = j.widget();
    QLabel* label = nullptr; // the stage's
    for (QLabel* l : w->findChildren<QLabel*>())
        if (!l->text().isEmpty()) label = l;
    auto* meter = w->findChild<QProgressBar*>();
    ASSERT_NE(label, nullptr);
    ASSERT_NE(meter, nullptr);
    QPushButton* ok = nullptr;
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == "Ok") ok = b;
    ASSERT_NE(ok, nullptr);
    if (auto* dlg = dynamic_cast<CONTINENTE*>(j.janela()))
        for (CONTROLE* c : dlg->aoFilho)
            if (auto* picture = dynamic_cast<EXIBEBITMAP*>(c))
                if (QWidget* pw = picture->oC3.data())
                    a.figura = pw->isVisibleTo(w) && pw->width() > 0 &&
                               pw->mapTo(w, QPoint(pw->width(), 0)).x() <=
                                   meter->mapTo(w, QPoint(0, 0)).x();
    auto anota = [&a, label, meter] {
        const std::string t = fromQString(label->text());
        if (a.rotulos.empty() || a.rotulos.back() != t) a.rotulos.push_back(t);
        a.progressoMaximo = meter->maximum();
        a.progressoFinal = meter->value();
    };
    // The writing repaints the dialog between its stages: a watcher reads it each time.
    QTimer watcher;
    watcher.setInterval(1);
    QObject::connect(&watcher, &QTimer::timeout, anota);
    watcher.start();
    anota();
    const std::string sucesso = "Arquivo compactado gerado com sucesso.";
    espera([&] { return !j.existe() || (ok->isEnabled() && a.rotulos.back() == sucesso); }, 60000);
    watcher.stop();
    if (!j.existe()) return;
    anota();
    a.okHabilitadoAoFim = ok->isEnabled();
    // The examiner reads the outcome: the dialog waits for him.
    aguarda(1500);
    a.abertoDepoisDoFim = j.existe();
    j.pressiona("Ok");
}

// "Gravar cópia de segurança": the examiner chooses a folder; the archive dialog shows its
// picture, the writing's stages, its gauge filled, and "Arquivo compactado gerado com sucesso.",
// and stays until the examiner presses "Ok"; the data file lies in the folder, a sound archive.
TEST(Gravacao, TheBackupShowsItsProgressAndOutcomeUntilTheExaminerClosesIt) {
    Programa p;
    ASSERT_TRUE(p.iniciado());
    ASSERT_TRUE(p.criaAvaliacao({})) << resumo(p.vistos());
    const fs::path folder = toPath(p.pasta()) / "Copias";
    fs::create_directory(folder);

    Arquivamento a;
    p.quando("QFileDialog",
             [&folder](Janela& j) { EXPECT_TRUE(j.escolhePasta(fromPath(folder))); });
    // Asked only for a fixed disk: writing there anyway.
    p.quando("Confirmacao", "Sim");
    p.quando("ProgressoCip", [&a](Janela& j) { acompanha(j, a); });
    const Passo s = p.menu({"Arquivo", "Gravar cópia de segurança"_w});
    ASSERT_TRUE(s.pressionado);
    ASSERT_FALSE(s.encerrou);
    auto cip = std::find_if(s.modais.begin(), s.modais.end(),
                            [](const Visto& v) { return v.ident == "ProgressoCip"; });
    ASSERT_NE(cip, s.modais.end()) << s.resumo();
    EXPECT_EQ(cip->titulo.rfind("Criando e testando " + fromPath(folder), 0), 0u) << cip->resumo();
    EXPECT_EQ(cip->resposta, "Ok");
    // Nothing else asked or warned: the folder chooser, perhaps the fixed-disk question, the
    // archive dialog.
    for (const Visto& v : s.modais)
        EXPECT_TRUE(v.ident == "ProgressoCip" || v.ident == "Confirmacao" ||
                    v.titulo == "Escolha de pasta")
            << v.resumo();

    ASSERT_FALSE(a.rotulos.empty());
    EXPECT_EQ(a.rotulos.front(), "Compactando arquivos da base de dados...");
    EXPECT_NE(std::find(a.rotulos.begin(), a.rotulos.end(), "Testando arquivo compactado..."),
              a.rotulos.end());
    EXPECT_EQ(a.rotulos.back(), "Arquivo compactado gerado com sucesso.");
    EXPECT_GT(a.progressoMaximo, 0);
    EXPECT_EQ(a.progressoFinal, a.progressoMaximo);
    EXPECT_TRUE(a.okHabilitadoAoFim);
    EXPECT_TRUE(a.abertoDepoisDoFim);
    EXPECT_TRUE(a.figura);

    // The data file, tested whole.
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder))
        files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    // Expanded and verified, every entry, without writing them.
    EXPECT_EQ(CIP32_EXTRAI(fromPath(files[0]), "", "*", false), kCipOk) << files[0];
    EXPECT_TRUE(p.sai()) << resumo(p.vistos());
}

// A backup killed in the middle of its write (the machine stopped, the program was killed) left
// its passing file beside the data file on the examiner's medium; the next "Gravar cópia de
// segurança" into that folder replaces the data file, removes that passing file and keeps the
// examiner's own files beside it, a name that only looks like a passing file among them. The
// killed backup is a copy of this program, killed once its archive holds a first file.
TEST(Gravacao, TheNextBackupRemovesWhatAKilledBackupLeftAndKeepsTheExaminersFiles) {
    // In the copy: the data file's path and the evaluation folder.
    if (const std::string papel = test::copyRole(); !papel.empty()) {
        const auto bar = papel.find('|');
        CipWriteProgress progress;
        progress.advance = [](std::uint64_t) { ::kill(::getpid(), SIGKILL); };
        gravaArquivoDados({papel.substr(0, bar)}, listaArquivosAvaliacao(papel.substr(bar + 1), ""),
                          true, nullptr, progress);
        ADD_FAILURE() << "the backup was not killed";
        return;
    }
    Programa p;
    ASSERT_TRUE(p.iniciado());
    ASSERT_TRUE(p.criaAvaliacao({})) << resumo(p.vistos());
    fs::path evaluation;
    for (const auto& e : fs::directory_iterator(toPath(p.pasta())))
        if (e.is_directory() && e.path().filename().string().rfind("Dados-", 0) == 0)
            evaluation = e.path();
    ASSERT_FALSE(evaluation.empty());
    const fs::path folder = toPath(p.pasta()) / "Copias";
    fs::create_directory(folder);
    auto copia = [&p, &folder](bool exists) {
        Arquivamento a;
        p.quando("QFileDialog",
                 [&folder](Janela& j) { EXPECT_TRUE(j.escolhePasta(fromPath(folder))); });
        // The fixed-disk question, and the one about the file there.
        p.quando("Confirmacao", "Sim");
        if (exists) p.quando("Confirmacao", "Sim");
        p.quando("ProgressoCip", [&a](Janela& j) { acompanha(j, a); });
        const Passo s = p.menu({"Arquivo", "Gravar cópia de segurança"_w});
        p.esqueceRegras();
        return !a.rotulos.empty() && a.rotulos.back() == "Arquivo compactado gerado com sucesso."
                   ? std::string()
                   : s.resumo();
    };
    ASSERT_EQ(copia(false), "");
    std::vector<fs::path> written;
    for (const auto& e : fs::directory_iterator(folder))
        written.push_back(e.path());
    ASSERT_EQ(written.size(), 1u);
    const fs::path target = written[0];

    const int killed = test::spawnCopy(target.string() + "|" + evaluation.string(),
                                       toPath(p.pasta()) / "temporarios");
    ASSERT_GT(killed, 0);
    const int status = test::waitForChild(killed);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    const fs::path partial = target.string() + ".~" + std::to_string(killed) + "-1";
    ASSERT_TRUE(fs::exists(partial));
    const fs::path mine = target.string() + ".meu";
    const fs::path alike = target.string() + ".~" + std::to_string(killed) + "-1.meu";
    std::ofstream(mine) << "meu";
    std::ofstream(alike) << "parece";

    ASSERT_EQ(copia(true), "");
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_TRUE(fs::exists(mine));
    EXPECT_TRUE(fs::exists(alike));
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(folder))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 3u);
    EXPECT_EQ(CIP32_EXTRAI(fromPath(target), "", "*", false), kCipOk);
    EXPECT_TRUE(p.sai()) << resumo(p.vistos());
}

// What a file dialog showed of its place among the windows.
struct DialogoDeArquivo {
    bool visto = false, modal = false, acimaDosDialogos = false;
    bool formularioAberto = false; // the form dialog was still shown under it
};

// The file dialogs of the text export and of the backup stand above the program's dialogs: above
// a form dialog of the print menu, which stays open, above the main window it was opened from,
// while the examiner goes on in the main window.
TEST(DialogosDeArquivo, TheTextExportsAndTheBackupsStayAboveAnOpenFormDialog) {
    Programa p;
    ASSERT_TRUE(p.iniciado());
    ASSERT_TRUE(p.criaAvaliacao({})) << resumo(p.vistos());
    const Passo aberto = p.menu({"Arquivo", "Imprimir...", "Formulário 1"_w});
    ASSERT_EQ(aberto.janelas.size(), 1u) << aberto.resumo();
    const Janela form = aberto.janelas[0];
    ASSERT_EQ(form.widget()->windowType(), Qt::Dialog);
    ASSERT_NE(form.widget()->windowHandle(), nullptr);
    ASSERT_EQ(form.widget()->windowHandle()->transientParent(),
              p.principal()->forma()->windowHandle());

    auto observa = [&p, &form](DialogoDeArquivo& d) {
        p.quando("QFileDialog", [&d, &form](Janela& j) {
            d.visto = true;
            d.modal = j.widget()->isModal();
            d.acimaDosDialogos = j.widget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            d.formularioAberto = form.existe();
            j.respondePadrao();
        });
    };

    // The text export of the individual comments, from the tools menu.
    const std::vector<std::string> exportacao =
        entradaQueComeca(p, "Ferramentas", "Exportação de "_w);
    ASSERT_FALSE(exportacao.empty());
    DialogoDeArquivo texto;
    observa(texto);
    Passo s = p.menu(exportacao);
    EXPECT_TRUE(p.regrasPendentes().empty()) << s.resumo();
    EXPECT_TRUE(texto.visto) << s.resumo();
    EXPECT_TRUE(texto.modal);
    EXPECT_TRUE(texto.formularioAberto);
    EXPECT_TRUE(texto.acimaDosDialogos);
    p.esqueceRegras();

    // The backup's folder chooser, from the file menu.
    DialogoDeArquivo copia;
    observa(copia);
    s = p.menu({"Arquivo", "Gravar cópia de segurança"_w});
    EXPECT_TRUE(p.regrasPendentes().empty()) << s.resumo();
    EXPECT_TRUE(copia.visto) << s.resumo();
    EXPECT_TRUE(copia.modal);
    EXPECT_TRUE(copia.formularioAberto);
    EXPECT_TRUE(copia.acimaDosDialogos);
    form.pressiona("Fechar");
    EXPECT_TRUE(p.sai()) << resumo(p.vistos());
}

} // namespace
} // namespace vorlap::percurso

namespace vorlap::percurso {
namespace {

// A path of exactly `length` characters: `start`, a folder named by filling, and `leaf`.
fs::path caminhoDe(const fs::path& start, char fill, const std::string& leaf, std::size_t length) {
    const std::size_t fixed = start.string().size() + 2 + leaf.size();
    return start / std::string(length > fixed ? length - fixed : 1, fill) / leaf;
}

// The developer's archive tool of the "Zapro!" menu, as its user fills it: a path of 90
// characters typed into each of its three fields; the archive added to, tested and extracted.
TEST(Zapro, TheArchiveToolTakesAPathOfNinetyCharactersInEachField) {
    Programa::Opcoes opcoes;
    opcoes.palavra1 = "#ZAPRO!";
    Programa p(opcoes);
    ASSERT_TRUE(p.iniciado());
    const fs::path base = fs::path(p.pasta()) / "z";
    ASSERT_LT(base.string().size(), 60u) << base;
    const fs::path arquivo = caminhoDe(base, 'a', "arquivo.cip", 90);
    const fs::path alvo = caminhoDe(base, 's', "dados.txt", 90);
    const fs::path destino = base / std::string(90 - base.string().size() - 1, 'x');
    ASSERT_EQ(arquivo.string().size(), 90u);
    ASSERT_EQ(alvo.string().size(), 90u);
    ASSERT_EQ(destino.string().size(), 90u) << destino;
    fs::create_directories(arquivo.parent_path());
    fs::create_directories(alvo.parent_path());
    fs::create_directories(destino);
    const std::string conteudo = "Os dados que o arquivo guarda.\n";
    std::ofstream(alvo) << conteudo;

    const Passo aberto = p.menu({"Zapro!", "Compactador e descompactador de arquivos"});
    ASSERT_EQ(aberto.janelas.size(), 1u) << aberto.resumo();
    const Janela j = aberto.janelas[0];
    // The three fields, in their order: the archive, the targets, the destination.
    std::vector<QLineEdit*> campos;
    for (QLineEdit* e : j.widget()->findChildren<QLineEdit*>())
        if (!e->isReadOnly()) campos.push_back(e);
    ASSERT_EQ(campos.size(), 3u);
    auto digita = [](QLineEdit* e, const fs::path& texto) {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, QString::fromStdString(texto.string()));
        return e->text().toStdString();
    };
    auto log = [&j] {
        std::string out;
        for (QPlainTextEdit* e : j.widget()->findChildren<QPlainTextEdit*>())
            out += e->toPlainText().toStdString();
        return out;
    };
    auto submete = [&p, &j] {
        const Passo s = p.executa([&j] { j.pressiona("Submeter"); });
        return s.resumo();
    };

    // Added to.
    EXPECT_EQ(digita(campos[0], arquivo), arquivo.string());
    EXPECT_EQ(digita(campos[1], alvo), alvo.string());
    std::string visto = submete();
    EXPECT_TRUE(fs::exists(arquivo)) << visto << "\n" << log();

    // Tested.
    ASSERT_TRUE(j.escolhe("Testar"));
    EXPECT_EQ(digita(campos[1], "dados.txt"), "dados.txt");
    visto = submete();
    EXPECT_NE(log().find(" Ok"), std::string::npos) << visto << "\n" << log();
    EXPECT_EQ(log().find("Não localizado"), std::string::npos) << log();

    // Extracted, all of it, into the destination typed.
    ASSERT_TRUE(j.escolhe("Extrair"));
    ASSERT_TRUE(campos[2]->isVisible());
    EXPECT_EQ(digita(campos[1], ""), "");
    EXPECT_EQ(digita(campos[2], destino), destino.string());
    p.quando("Confirmacao", "Sim");
    visto = submete();
    EXPECT_TRUE(p.regrasPendentes().empty()) << visto;
    std::ifstream extraido(destino / "dados.txt");
    const std::string lido((std::istreambuf_iterator<char>(extraido)), {});
    EXPECT_EQ(lido, conteudo) << visto << "\n" << log();

    EXPECT_TRUE(j.pressiona("Fechar") || (j.fecha(), true));
    EXPECT_TRUE(p.sai()) << resumo(p.vistos());
}

} // namespace
} // namespace vorlap::percurso
