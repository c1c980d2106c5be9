// The window show-case: not a test, and not run by ctest. Starts the whole program, opens one
// of its windows as a user would and keeps it on the screen for a while, to be looked at or
// photographed (for instance under the project's screenshot tool):
//
//     QT_QPA_PLATFORM=xcb VORLAP_VITRINE=<window> programa_vitrine
//
// <window> is comentario, pontuacao, situacao (the score editor's summary), examinador,
// integridade, login, logout, pasta, impressora, configurar-impressora, menu-impressao (the
// printer button's menu), menu-arquivo (the print submenu of "Arquivo"), ajuda-criterios,
// contato (a new interview contact), grade, consenso, posvisita, form16 (its preview),
// texto-recuperado (a text kept at the end of a session, at the next opening), revisao (the
// corrections of an orthography review that could not be written), queda (the opening after a
// power cut, its indexes built again) or formulario:<code> (a
// form's dialog from the print menu; formulario:editor is Form 1's from the comment editor). The
// integrity dialog, which shows between the steps of its pass, is grabbed into files instead
// (VORLAP_VITRINE_PNG, a file name to which the count is added).
//
// Windows shown over one of the tests' small evaluations instead of the running program
// (vitrine.h) are named with their mode after a colon: navegador[:busca|ordem|filtro],
// visita[:grupo|ov], celulas[:rex|dep|ra] and
// janelas-visita[:pvs|std|ovs|loc|cont|cadex|desig|arg|aex].

#include "programa/tests/vitrine.h"

#include "data/base/configdbf.h"
#include "data/base/recortes.h"
#include "data/base/registros.h"
#include "data/base/textosguardados.h"
#include "data/criterios/critdbf.h"
#include "data/examinadores/ponitemdbf.h"
#include "data/tabelas/basevorlane.h"
#include "editors/janelaedicaocomrex.h"
#include "editors/regcomentario.h"
#include "editors/visita.h"
#include "programa/tests/cabe.h"
#include "programa/tests/percurso.h"
#include "shell/menus.h"
#include "support/text1252.h"
#include "toolkit/janela.h"
#include "toolkit/tabform.h"
#include "toolkit/tabformbotoes.h"
#include "toolkit/tabformmemo.h"

#include <QMenu>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>

namespace vorlap::percurso {
namespace {

// Shows one window of the program and keeps it there for a while, to be looked at.
TEST(Vitrine, MostraUmaJanela) {
    const std::string which = qEnvironmentVariable("VORLAP_VITRINE").toStdString();
    // The windows over a fixture: the name, then the mode after a colon.
    const std::string nome = which.substr(0, which.find(':'));
    const std::string modo = nome.size() < which.size() ? which.substr(nome.size() + 1) : "";
    using Vitrine = int (*)(const std::string&);
    const std::pair<const char*, std::pair<Vitrine, const char*>> sobreFixtures[] = {
        {"navegador", {vitrine::navegador, ""}},
        {"visita", {vitrine::visita, "grupo"}},
        {"celulas", {vitrine::celulas, "rex"}},
        {"janelas-visita", {vitrine::janelasVisita, "ovs"}},
    };
    for (const auto& [n, v] : sobreFixtures)
        if (nome == n) {
            EXPECT_EQ(v.first(modo.empty() ? v.second : modo), 0);
            return;
        }
    const int ms = 20000;
    Programa p;
    ASSERT_TRUE(p.iniciado());
    if (which == "login") {
        p.quando("LogIn", [](Janela& j) {
            j.digitaNoFoco("7");
            aguarda(ms);
            j.pressiona("Cancelar");
        });
        p.menu({"Arquivo", "Novo"});
        return;
    }
    if (which == "examinador")
        p.quando("Cadastramento do Avaliador criador da avaliação"_w, [](Janela& j) {
            j.preencheVazios("JSA");
            aguarda(ms);
            j.pressiona("Ok");
        });
    ASSERT_TRUE(p.criaAvaliacao({}));
    if (which == "logout") {
        p.quando("Log out", [](Janela& j) {
            aguarda(ms);
            j.pressiona("Ok");
        });
        p.menu({"Arquivo", "Fechar"});
    } else if (which == "pasta") {
        p.quando("QFileDialog", [](Janela& j) {
            aguarda(ms);
            j.respondePadrao();
        });
        p.menu({"Arquivo", "Gravar cópia de segurança"_w});
    } else if (which == "impressora") {
        const Passo aberto = p.menu({"Arquivo", "Imprimir...", "Formulário 8"_w});
        ASSERT_EQ(aberto.janelas.size(), 1u);
        const Janela form = aberto.janelas[0];
        p.quando("QPrintDialog", [](Janela& j) {
            aguarda(ms);
            j.respondePadrao();
        });
        p.executa([&form] { form.pressiona("Impressora..."); });
    } else if (which == "configurar-impressora") {
        p.quando("QPrintDialog", [](Janela& j) {
            aguarda(ms);
            j.respondePadrao();
        });
        p.menu({"Arquivo", "Configurar impressora"});
    } else if (which == "menu-impressao") {
        p.inspeciona([](QWidget* w) {
            if (w->inherits("QMenu")) aguarda(ms);
        });
        p.executa([] { MENUIMPRESSAO(); });
    } else if (which == "menu-arquivo") {
        // The submenu "Imprimir..." of "Arquivo", opened where the menu opens it.
        p.inspeciona([](QWidget* w) {
            if (w->inherits("QMenu")) aguarda(ms);
        });
        QMenu* sub = nullptr;
        for (QMenu* m : p.principal()->oC3->findChildren<QMenu*>())
            if (m->title() == QStringLiteral("Imprimir...")) sub = m;
        ASSERT_NE(sub, nullptr);
        p.executa([sub] { sub->popup(QPoint(200, 180)); });
    } else if (which == "ajuda-criterios") {
        ASSERT_FALSE(entradaQueComeca(p, "Ajuda", "Ajuda - ").empty());
        const Passo s = p.menu(entradaQueComeca(p, "Ajuda", "Ajuda - "));
        ASSERT_EQ(s.janelas.size(), 1u);
        aguarda(ms);
    } else if (which == "contato") {
        p.inspeciona([](QWidget* w) {
            if (w->windowTitle().startsWith(QStringLiteral("Inclus"))) aguarda(ms);
        });
        p.quando("Confirmacao", "Sim");
        const Passo s = p.executa([] { CADCONT(); });
        ASSERT_EQ(s.janelas.size(), 1u);
        const Janela lista = s.janelas[0];
        p.executa([&lista] {
            if (!lista.pressiona("Novo Contato")) lista.clica("Novo Contato");
        });
    } else if (which.rfind("formulario:", 0) == 0) {
        // A form's dialog from the print menu ("formulario:8", "formulario:1A" ...), or
        // Form 1's from its button in the comment editor ("formulario:editor").
        const std::string code = which.substr(std::string("formulario:").size());
        if (code == "editor") {
            const Passo s = p.barra("Comentários individuais"_w);
            ASSERT_EQ(s.janelas.size(), 1u);
            const Janela editor = s.janelas[0];
            const Passo f = p.executa([&editor] { editor.pressiona("Form. 1"); });
            ASSERT_EQ(f.janelas.size(), 1u);
        } else {
            const Passo f = p.menu({"Arquivo", "Imprimir...", "Formulário "_w + code});
            ASSERT_EQ(f.janelas.size(), 1u);
        }
        aguarda(ms);
    } else if (which == "grade") {
        const Passo s = p.barra("Percentuais individuais");
        ASSERT_EQ(s.janelas.size(), 1u);
        aguarda(ms);
    } else if (which == "consenso" || which == "posvisita" || which == "form16") {
        // The consensus of the first three items: the first only the automatic proposal (never
        // stamped), the second saved before the visit (its post-visit stage following it), the
        // third saved before and after the visit. The grids show a figure no person saved at
        // its stage in parentheses, and so does Form 16's score line (its preview, of the
        // examiner's comments on the three items).
        PONITEMDBF& t = *OBASESIS->oPonItem;
        ASSERT_TRUE(t.lChkRegs(NCANDSIS));
        const std::vector<std::string> itens = OBASESIS->oCrit->acCodCrit(1, -1);
        ASSERT_GE(itens.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            dados::AreaPropria a(t, 1);
            ASSERT_TRUE(dados::lBusca(*a, dados::cStrN(NCANDSIS, 4) + dados::cPad(itens[i], 7)));
            ASSERT_TRUE(dados::lGravaRegistro(t, *a, a->recNo(), [i](table::WorkArea& w) {
                const Value dh(std::string("20261213101500"));
                const double antes = i == 0 ? 20.0 : 62.5, depois = i == 2 ? 70.0 : antes;
                return w.fieldPut("PERCC1", antes) && w.fieldPut("PERCC2", depois) &&
                       w.fieldPut("PERCC3", depois) && (i == 0 || w.fieldPut("DHATZ1", dh)) &&
                       (i != 2 || w.fieldPut("DHATZ2", dh));
            }));
        }
        if (which == "form16") {
            for (std::size_t i = 0; i < 3; ++i)
                ASSERT_TRUE(comentaIndividual(itens[i], "A organização avalia seus riscos."_w));
            const Passo f = p.menu({"Arquivo", "Imprimir...", "Formulário 16"_w});
            ASSERT_EQ(f.janelas.size(), 1u);
            const Janela dlg = f.janelas[0];
            p.executa([&dlg] { dlg.pressiona("Imprimir"); });
        } else {
            const Passo s = p.barra(which == "consenso" ? "Discussão de consenso"_w
                                                        : "Discussão de Consenso Pós-Visita"_w);
            ASSERT_EQ(s.janelas.size(), 1u);
        }
        aguarda(ms);
    } else if (which == "integridade") {
        // Its window is grabbed each time it shows (VORLAP_VITRINE_PNG, a file name to which
        // the count is added), a step at a time.
        const QString png = qEnvironmentVariable("VORLAP_VITRINE_PNG");
        auto n = std::make_shared<int>(0);
        p.inspeciona([png, n](QWidget* w) {
            if (!w->windowTitle().contains(QStringLiteral("ntegridade"))) return;
            if (!png.isEmpty())
                w->grab().save(QString(png).replace(".png", QString("-%1.png").arg(++*n)));
            aguarda(png.isEmpty() ? ms : 20);
        });
        p.quando("Confirmacao", "Sim");
        p.menu({"Arquivo", "Verificar integridade"});
    } else if (which == "pontuacao") {
        Passo s = p.barra("Comentários individuais"_w);
        ASSERT_EQ(s.janelas.size(), 1u);
        JANELAEDICAOCOMREX* editor = janelaEdicaoComRex();
        ASSERT_NE(editor, nullptr);
        p.inspeciona([](QWidget* w) {
            if (w->windowTitle().startsWith(QStringLiteral("Pontua"))) aguarda(ms);
        });
        p.executa([editor] { editor->AbreJanelaPerc(); });
        for (const Janela& j : p.janelasAbertas())
            if (j.titulo().rfind("Pontua", 0) == 0) aguarda(ms);
    } else if (which == "situacao") {
        // The score editor of the item shown in the comment editor, its summary pressed.
        Passo s = p.barra("Comentários individuais"_w);
        ASSERT_EQ(s.janelas.size(), 1u);
        JANELAEDICAOCOMREX* editor = janelaEdicaoComRex();
        ASSERT_NE(editor, nullptr);
        p.inspeciona([](QWidget* w) {
            if (w->windowTitle().startsWith(QStringLiteral("Informa")))
                aguarda(ms);
            else if (w->windowTitle().startsWith(QStringLiteral("Pontua")))
                Janela(w).pressiona("Situação"_w);
        });
        p.executa([editor] { editor->AbreJanelaPerc(); });
    } else if (which == "texto-recuperado") {
        ASSERT_TRUE(LGUARDATEXTO(
            "Comentários individuais - Item 1.1, tópico 1.1-1"_w,
            cJuntaPartes({cParteGuardada("Comentário"_w,
                                         "Gestão participativa é praticada em todas as áreas, "
                                         "com reuniões quinzenais de acompanhamento."_w),
                          cParteGuardada("Necessidade de verificação"_w,
                                         "Conferir as atas das reuniões na visita."_w)})));
        ASSERT_TRUE(p.fechaAvaliacao());
        p.quando("TextoGuardado", [](Janela& j) {
            aguarda(ms);
            j.pressiona("Fechar");
        });
        p.abreAvaliacao();
    } else if (which == "queda") {
        // The opening after a power cut: the comments table's indexes name a machine of a boot
        // that ended (as the session it cut left them), so they are built again and told so.
        ASSERT_TRUE(comentaIndividual(OBASESIS->oCrit->acCodCrit(0, -1).front(),
                                      "A organização define seus valores."_w));
        const std::filesystem::path dados = toPath(CDIRDADOS);
        ASSERT_TRUE(p.fechaAvaliacao());
        const char outraMaquina[16] = {'\xB0', 7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
        for (const char* n : {"COMREX1.ntx", "COMREX2.ntx", "COMREX3.ntx", "COMREX4.ntx"}) {
            std::fstream f(dados / n, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(600);
            f.write(outraMaquina, sizeof outraMaquina);
        }
        p.quando("Informacao", [](Janela& j) {
            aguarda(ms);
            j.pressiona("Ok");
        });
        p.abreAvaliacao();
    } else if (which == "revisao") {
        // Four comments; the review program corrects a word, removes the second tag line and
        // pastes a copy of the first tag, with a text, into the fourth portion.
        const std::string item = OBASESIS->oCrit->acCodCrit(0, -1).front();
        for (const char* text :
             {"A organizaçao define seus valores e os divulga a todos os colaboradores.",
              "A organizaçao mede seus processos principais.", "Há planos de açao para riscos.",
              "A organizaçao aprende com os resultados."})
            ASSERT_TRUE(comentaIndividual(item, fromUtf8(text)));
        const std::filesystem::path script = std::filesystem::path(p.pasta()) / "revisor.sh",
                                    fim = std::filesystem::path(p.pasta()) / "revisor.fim";
        std::ofstream(script)
            << "#!/bin/sh\n"
               "sed -i 's/organizaçao/organização/g; s/açao/ação/g' \"$1\"\n"
               "sed -i '/^\\[ComREX_00007002\\]\\r$/d' \"$1\"\n"
               "sed -i 's/^A organização aprende com os resultados\\.\\r$/&\\n"
               "[ComREX_00007001]\\r\\nA organização define e divulga seus valores.\\r/' \"$1\"\n"
               ": > '"
            << fim.string() << "'\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        if (OCONFIG) OCONFIG->NovoValor("ExeRevisor", Value(fromPath(script)));
        p.quando("VerifOrtografica1", [](Janela& j) {
            j.escolhe("Comentários individuais"_w);
            j.pressiona("Ok");
        });
        p.quando("Revisão ortográfica manual"_w, [fim](Janela& j) {
            espera([&fim] { return std::filesystem::exists(fim); }, 60000);
            j.pressiona("Concluir");
        });
        p.quando("Confirmacao", "Sim");
        p.quando("TextoRevisado", [](Janela& j) {
            aguarda(ms);
            j.pressiona("Fechar");
        });
        p.menu({"Ferramentas", "Verificação ortográfica"_w});
    } else if (which == "comentario") {
        Passo s = p.barra("Comentários individuais"_w);
        ASSERT_EQ(s.janelas.size(), 1u);
        Janela editor = s.janelas[0];
        ASSERT_TRUE(editor.clica("Novo comentário"_w));
        editor.digitaNoFoco("Organização gjpqç: a gestão participativa é praticada em toda a "
                            "organização, por grupos de trabalho que se reúnem a cada quinzena, "
                            "e o progresso é medido."_w);
        TABFORM* page = paginaDe(editor.janela());
        ASSERT_NE(page, nullptr);
        auto* row = dynamic_cast<TABFORMREGCOMENTARIO*>(page->oRegFoco);
        ASSERT_NE(row, nullptr);
        row->oBotSubItem->uValor(row->oBotSubItem->auValOpcoes[1]);
        row->oBotSinal->uValor(row->oBotSinal->auValOpcoes[1]);
        if (row->oBotReq && row->oBotReq->auValOpcoes.size() >= 2)
            row->oBotReq->uValor(row->oBotReq->auValOpcoes[1]);
        ASSERT_TRUE(page->lPassaFocoCampo(row->oGetNPV));
        editor.digitaNoFoco("Verificar gjpqç na visita, junto à direção."_w);
        editor.pressiona("Fechar");
        s = p.barra("Comentários individuais"_w);
        ASSERT_EQ(s.janelas.size(), 1u);
        aguarda(ms);
    }
}

} // namespace
} // namespace vorlap::percurso
