// Qt's dialogs in the running program speak Portuguese, and the backup's folder chooser shows
// its instruction inside the dialog, above the folders. The file and folder choosers read in
// Portuguese whatever the system's locale (the tests run under LANG=C.UTF-8, as CI runs them):
// their headings, the type of each entry and its date, no heading cut.
#include "programa/tests/cabe.h"
#include "programa/tests/percurso.h"
#include "support/qtext.h"
#include "support/text1252.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace vorlap::percurso {
namespace {

namespace fs = std::filesystem;

// What a file dialog's detail view shows of a folder, once it has read it.
struct Vista {
    QStringList cabecalhos, cortados; // headings, and those their column cuts
    QStringList linhas;               // name | type | date, a row each
    QStringList erros;                // what is not Portuguese
};

// Points the dialog at the folder, waits until its detail view holds enough rows with a type and a
// date, then reads the headings and every row. Each row's date is compared with the file's own
// modification time in Brazilian Portuguese short form, and its type with "Pasta" or a text
// starting "Arquivo". Each mismatch is added to erros instead of failing here, so the caller
// decides what to assert.
Vista leVista(Janela& j, const std::string& pasta, bool soPastas) {
    Vista v;
    auto* d = qobject_cast<QFileDialog*>(j.widget());
    // A window that is not a QFileDialog yields a Vista with this single error and no headings or
    // rows.
    if (!d) {
        v.erros << QStringLiteral("not a file dialog");
        return v;
    }
    const QString folder = QString::fromStdString(pasta);
    d->setDirectory(folder);
    // The detail view is found by its Qt object name; without it or its model nothing is read.
    auto* view = d->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view || !view->model()) {
        v.erros << QStringLiteral("no detail view");
        return v;
    }
    // Two rows are expected when only folders are listed, five when files show too; fewer rows
    // keep the wait going, and any other count once read is an error.
    const int esperadas = soPastas ? 2 : 5;
    QAbstractItemModel* m = view->model();
    auto celula = [m, view](int r, int c) {
        return m->index(r, c, view->rootIndex()).data().toString();
    };
    // The wait ends once there are enough rows and every row has a type (column 2) and a date
    // (column 3); its result is not checked, so a timeout shows up later as row or date errors.
    espera(
        [&] {
            if (m->rowCount(view->rootIndex()) < esperadas) return false;
            for (int r = 0; r < m->rowCount(view->rootIndex()); ++r)
                if (celula(r, 2).isEmpty() || celula(r, 3).isEmpty()) return false;
            return true;
        },
        20000);
    aguarda(200); // the columns take their widths from what was read
    // The expected date uses an explicit pt_BR locale, so it does not follow LANG, which the first
    // test requires to be C.UTF-8.
    const QLocale pt(QLocale::Portuguese, QLocale::Brazil);
    for (int c = 0; c < m->columnCount(view->rootIndex()); ++c) {
        const QString h = m->headerData(c, Qt::Horizontal).toString();
        v.cabecalhos << h;
        if (cabecalhoCortado(view, c)) v.cortados << h;
    }
    // Only the first four headings are compared; any extra columns pass unchecked.
    if (v.cabecalhos.mid(0, 4) != QStringList{QStringLiteral("Nome"), QStringLiteral("Tamanho"),
                                              QStringLiteral("Tipo"),
                                              QString::fromUtf8("Data de modificação")})
        v.erros << QStringLiteral("headings: ") + v.cabecalhos.join(QStringLiteral(", "));
    const int linhas = m->rowCount(view->rootIndex());
    if (linhas != esperadas) v.erros << QStringLiteral("rows: %1").arg(linhas);
    for (int r = 0; r < linhas; ++r) {
        const QString nome = celula(r, 0), tipo = celula(r, 2), data = celula(r, 3);
        v.linhas << nome + " | " + tipo + " | " + data;
        const QFileInfo info(folder + "/" + nome);
        const QString esperada = pt.toString(info.lastModified(), QLocale::ShortFormat);
        if (data != esperada)
            v.erros << nome + QStringLiteral(": date ") + data + " for " + esperada;
        // A folder must read exactly "Pasta"; a file only has to start with "Arquivo", so longer
        // type names pass.
        const bool tipoPortugues = info.isDir() ? tipo == QStringLiteral("Pasta")
                                                : tipo.startsWith(QStringLiteral("Arquivo"));
        if (!tipoPortugues) v.erros << nome + QStringLiteral(": type ") + tipo;
    }
    // No English word or month anywhere in the view.
    const QString tudo = (v.cabecalhos + v.linhas).join(QStringLiteral(" "));
    // Each word must match whole, with a word boundary on both sides, so "AM" inside an ASCII word
    // such as "CAMPO" is no hit.
    for (const char* ingles :
         {"Folder", "unknown", "File", "Name", "Size", "Type", "Date", "Modified",
          "Jan",    "Feb",     "Mar",  "Apr",  "May",  "Jun",  "Jul",  "Aug",
          "Sep",    "Oct",     "Nov",  "Dec",  "AM",   "PM"})
        if (tudo.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(ingles))))
            v.erros << QStringLiteral("English: ") + ingles;
    return v;
}

// Errors first, then a "--" line, then headings and rows, one per line, as the failure message.
std::string resumoVista(const Vista& v) {
    return (v.erros + QStringList{QStringLiteral("--")} + v.cabecalhos + v.linhas)
        .join(QStringLiteral("\n"))
        .toStdString();
}

// The backup's folder chooser (its subfolders) and the text export's file chooser (its files
// and subfolders) over the same folder.
TEST(DialogosQt, TheFileAndFolderChoosersShowTypesDatesAndHeadingsInPortuguese) {
    // Requiring C.UTF-8 ensures that Portuguese text in the dialogs cannot come from the system's
    // locale.
    ASSERT_EQ(qEnvironmentVariable("LANG"), QStringLiteral("C.UTF-8"));
    Programa p;
    ASSERT_TRUE(p.iniciado());
    ASSERT_TRUE(p.criaAvaliacao({})) << resumo(p.vistos());
    // Both choosers below are pointed at this same folder, so their row counts can be fixed in
    // leVista.
    const std::string pasta = pastaComConteudo(p.pasta());

    Vista pastas;
    // Runs when the backup's folder dialog comes up during the menu action: the view is read
    // first, then the dialog takes its default answer.
    p.quando("QFileDialog", [&](Janela& j) {
        pastas = leVista(j, pasta, true);
        j.respondePadrao();
    });
    Passo s = p.menu({"Arquivo", "Gravar cópia de segurança"_w});
    EXPECT_TRUE(p.regrasPendentes().empty()) << s.resumo();
    EXPECT_TRUE(pastas.erros.isEmpty()) << resumoVista(pastas);
    EXPECT_TRUE(pastas.cortados.isEmpty()) << resumoVista(pastas);
    p.esqueceRegras();

    const std::vector<std::string> exportacao =
        entradaQueComeca(p, "Ferramentas", "Exportação de "_w);
    ASSERT_FALSE(exportacao.empty());
    Vista arquivos;
    p.quando("QFileDialog", [&](Janela& j) {
        // The last name filter is chosen before reading, so the view lists files as well as
        // folders and the five-row count applies.
        if (auto* d = qobject_cast<QFileDialog*>(j.widget()))
            d->selectNameFilter(d->nameFilters().constLast()); // every file
        arquivos = leVista(j, pasta, false);
        j.respondePadrao();
    });
    s = p.menu(exportacao);
    EXPECT_TRUE(p.regrasPendentes().empty()) << s.resumo();
    EXPECT_TRUE(arquivos.erros.isEmpty()) << resumoVista(arquivos);
    EXPECT_TRUE(arquivos.cortados.isEmpty()) << resumoVista(arquivos);
    EXPECT_TRUE(p.sai()) << resumo(p.vistos());
}

TEST(DialogosQt, TheBackupFolderChooserReadsInPortugueseWithItsInstructionInside) {
    Programa p;
    ASSERT_TRUE(p.iniciado());
    ASSERT_TRUE(p.criaAvaliacao({})) << resumo(p.vistos());
    std::string title, instruction;
    std::vector<std::string> buttons;
    p.quando("QFileDialog", [&](Janela& j) {
        title = j.titulo();
        buttons = j.botoes();
        // The instruction counts only if the label named "instrucao" is visible inside the dialog;
        // a hidden label leaves it empty and fails the prefix check below.
        if (auto* l = j.widget()->findChild<QLabel*>("instrucao"))
            if (l->isVisibleTo(j.widget())) instruction = fromQString(l->text());
        j.pressiona("Cancelar");
    });
    const Passo s = p.menu({"Arquivo", "Gravar cópia de segurança"_w});
    EXPECT_TRUE(p.regrasPendentes().empty()) << s.resumo();
    EXPECT_EQ(title, "Escolha de pasta");
    // rfind from position 0 checks that the instruction starts with this sentence.
    EXPECT_EQ(instruction.rfind("Indique a pasta onde deseja que o arquivo", 0), 0u) << instruction;
    EXPECT_NE(std::find(buttons.begin(), buttons.end(), "Cancelar"), buttons.end()) << s.resumo();
    EXPECT_TRUE(p.sai()) << resumo(p.vistos());
}

// The printer set-up dialog of a form's "Impressora..." reads in Portuguese: its title, its
// buttons ("Ok" confirms the printer chosen: it prints nothing), its group titles and labels,
// and no English caption of Qt's is left.
TEST(DialogosQt, ThePrintDialogReadsInPortuguese) {
    Programa p;
    ASSERT_TRUE(p.iniciado());
    ASSERT_TRUE(p.criaAvaliacao({})) << resumo(p.vistos());
    // The form must be the only window the menu entry opens; its "Impressora..." button is pressed
    // below.
    const Passo aberto = p.menu({"Arquivo", "Imprimir...", "Formulário 8"_w});
    ASSERT_EQ(aberto.janelas.size(), 1u) << aberto.resumo();
    const Janela form = aberto.janelas[0];
    QStringList buttons, texts;
    std::string title;
    p.quando("QPrintDialog", [&](Janela& j) {
        title = j.titulo();
        // Mnemonic ampersands are removed, so a caption shown as "&Cancelar" is compared as
        // "Cancelar".
        for (QPushButton* b : j.widget()->findChildren<QPushButton*>())
            if (b->isVisibleTo(j.widget())) buttons << b->text().remove(QLatin1Char('&'));
        for (QLabel* l : j.widget()->findChildren<QLabel*>())
            if (l->isVisibleTo(j.widget()) && !l->text().isEmpty())
                texts << l->text().remove(QLatin1Char('&'));
        for (QGroupBox* g : j.widget()->findChildren<QGroupBox*>())
            if (g->isVisibleTo(j.widget()) && !g->title().isEmpty())
                texts << g->title().remove(QLatin1Char('&'));
        // Tab titles are taken whether or not their tab is visible.
        for (QTabWidget* t : j.widget()->findChildren<QTabWidget*>())
            for (int i = 0; i < t->count(); ++i)
                texts << t->tabText(i).remove(QLatin1Char('&'));
        j.respondePadrao();
    });
    // The print dialog, and with it the handler above, appears while the form's button is being
    // pressed.
    const Passo s = p.executa([&form] { form.pressiona("Impressora..."); });
    EXPECT_TRUE(p.regrasPendentes().empty()) << s.resumo();
    const std::string all = (buttons + texts).join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("Cancelar"))) << all;
    EXPECT_EQ(title, "Configurar impressora");
    EXPECT_TRUE(buttons.contains(QStringLiteral("Ok"))) << all;
    // "Ok" takes the place of "Imprimir", since this dialog only chooses the printer.
    EXPECT_FALSE(buttons.contains(QStringLiteral("Imprimir"))) << all;
    EXPECT_TRUE(texts.contains(QStringLiteral("Impressora"))) << all;
    EXPECT_TRUE(texts.contains(QString::fromUtf8("Cópias"))) << all;
    // Only exact captions are compared, so an English word inside a longer caption is not caught
    // here.
    for (const char* english : {"Cancel", "Print", "Printer", "Copies", "Options", "Properties",
                                "Pages", "Name:", "Location:", "Type:"})
        EXPECT_FALSE(buttons.contains(QLatin1String(english)) ||
                     texts.contains(QLatin1String(english)))
            << english << ": " << all;
    // The form is closed before the program is quit.
    form.pressiona("Fechar");
    EXPECT_TRUE(p.sai()) << resumo(p.vistos());
}

} // namespace
} // namespace vorlap::percurso
