// The end of a desktop session with an editor open and something typed in it, every window
// real: the program runs in a child copy of this test program on a virtual X server of its own
// with a window manager (programa_wm.sh), as the examiner's desktop runs it; the examiner opens
// an editor and types, and the session ends the program from outside: SIGTERM, or the display
// goes away. What the editor held is then in its table, read by an independent reader and
// deciphered here; what could not be stored where it belongs (a row that does not validate, a
// record another copy holds) is shown once by the next opening of the evaluation, here, and
// then gone.
#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/base/textosguardados.h"
#include "data/comentarios/comentario.h"
#include "data/comentarios/comradbf.h"
#include "data/comentarios/comrexdbf.h"
#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "data/navegador/swbrowser.h"
#include "data/tabelas/basevorlane.h"
#include "data/textos/avcicrespdbf.h"
#include "data/visita/locais.h"
#include "data/visita/ponver.h"
#include "editors/avalciclo.h"
#include "editors/celulacom.h"
#include "editors/comdep.h"
#include "editors/comra.h"
#include "editors/equipe.h"
#include "editors/janelaedicaocomrex.h"
#include "editors/janelas.h"
#include "editors/listacom.h"
#include "editors/regcomdep.h"
#include "editors/regcomra.h"
#include "editors/regcomrex.h"
#include "platform/table/workarea.h"
#include "programa/tests/percurso.h"
#include "shell/encerramento.h"
#include "support/qtext.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "testsupport/childprocess.h"
#include "testsupport/data/xbasefixture.h"
#include "testsupport/testsupport.h"
#include "toolkit/combo.h"
#include "toolkit/controles.h"
#include "toolkit/janela.h"
#include "toolkit/tabela.h"
#include "toolkit/tabform.h"
#include "toolkit/tabformbotoes.h"
#include "toolkit/tabformmemo.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <sys/types.h>
#include <unistd.h>

namespace vorlap::percurso {
namespace {

namespace fs = std::filesystem;

// What the child tells this process about what it typed: the process, its display, the texts
// as its editor holds them, the tables and records they go to.
using Notas = std::map<std::string, std::string>;

std::string hex(const std::string& text) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        out += digits[u >> 4];
        out += digits[u & 15];
    }
    return out;
}

std::string deHex(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    return out;
}

void escreveNotas(const fs::path& file, const Notas& notas) {
    const fs::path temp = file.string() + ".tmp";
    {
        std::ofstream out(temp);
        for (const auto& [key, value] : notas)
            out << key << '=' << hex(value) << '\n';
    }
    fs::rename(temp, file);
}

Notas leNotas(const fs::path& file) {
    Notas out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos) out[line.substr(0, eq)] = deHex(line.substr(eq + 1));
    }
    return out;
}

// --- the examiner's typing, in the child ---------------------------------------------------

// Types Windows-1252 text into a field of a record-form page through its keyboard.
void digitaNaPagina(TABFORM* page, TABFORMCAMPO* field, const std::string& text) {
    ASSERT_TRUE(page->lPassaFocoCampo(field));
    for (const char c : text)
        QTest::sendKeyEvent(QTest::Press, page->oC3.data(), static_cast<Qt::Key>(0),
                            toQString(std::string(1, c)), Qt::NoModifier);
}

// Types into a widget, key by key (the keys of the text that a keyboard has, the others as the
// text of a key event).
void digitaNoWidget(QWidget* w, const std::string& text) {
    w->setFocus();
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 128 && c != ' ') {
            QTest::keyClick(w, c);
        } else {
            QTest::sendKeyEvent(QTest::Press, w, c == ' ' ? Qt::Key_Space : Qt::Key_unknown,
                                toQString(std::string(1, c)), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, w, c == ' ' ? Qt::Key_Space : Qt::Key_unknown,
                                toQString(std::string(1, c)), Qt::NoModifier);
        }
    }
}

// Replaces the text of an editable box with typed text.
void substitui(QWidget* w, const std::string& text) {
    w->setFocus();
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Delete);
    digitaNoWidget(w, text);
}

// A control of the window, at any depth, found by its status message or tool tip.
CONTROLE* controle(CONTINENTE* c, const std::string& text) {
    if (!c) return nullptr;
    for (CONTROLE* f : c->aoFilho) {
        if (f->cMensagem() == text || f->cToolTip() == text) return f;
        if (auto* inner = dynamic_cast<CONTINENTE*>(f))
            if (CONTROLE* found = controle(inner, text)) return found;
    }
    return nullptr;
}

// The window's only editable text box of that kind.
template <class W>
W* unicoEditavel(QWidget* window) {
    W* out = nullptr;
    for (W* e : window->findChildren<W*>())
        if (!e->isReadOnly() && e->isVisible()) {
            if (out) return nullptr;
            out = e;
        }
    return out;
}

// The program's window of that identifier among the windows open now.
Janela janelaDe(Programa& p, const std::string& ident) {
    for (const Janela& j : p.janelasAbertas())
        if (j.ident() == ident) return j;
    return {};
}

// The first value of a chooser of a comment row that is not empty.
Value primeira(TABFORMBOTAOCOMBO* box) {
    for (const Value& v : box->auValOpcoes)
        if ((v.isText() && !v.text().empty()) || (v.isNumber() && v.number() != 0)) return v;
    return Value();
}

// A new comment row of the page filled as the examiner fills it: topic, sign and requirement
// (the first of each) unless `semTopico`, then the text typed.
template <class Row>
void preencheLinha(TABFORM* page, Row* r, const std::string& text, bool semTopico) {
    if (!semTopico) {
        r->oBotSubItem->uValor(primeira(r->oBotSubItem));
        r->oBotSinal->uValor(primeira(r->oBotSinal));
        if (r->oBotReq) r->oBotReq->uValor(primeira(r->oBotReq));
    }
    digitaNaPagina(page, r->oGetTexto, text);
}

const std::string kComentario = "Gestão participativa é praticada em todas as áreas."_w;

// The individual comment editor: a new comment typed, the focus still in its row.
void comentarioIndividual(Programa& p, Notas& notas, bool semTopico) {
    const Passo s = p.barra("Comentários individuais"_w);
    JANELAEDICAOCOMREX* w = janelaEdicaoComRex();
    ASSERT_NE(w, nullptr) << s.resumo();
    w->NovoComentario();
    auto* r = dynamic_cast<TABFORMREGCOMREX*>(w->oTabForm->oRegFoco);
    ASSERT_NE(r, nullptr);
    preencheLinha(w->oTabForm, r, kComentario, semTopico);
    notas["texto"] = r->oGetTexto->cTxt;
    notas["item"] = w->cItem;
}

// The first value of a chooser of a comment cell that is not empty.
Value primeiraDa(BOTAOCOMBO* box) {
    for (const Value& v : box->auValOpcoes)
        if ((v.isText() && !v.text().empty()) || (v.isNumber() && v.number() != 0)) return v;
    return Value();
}

// A topic of the item, as comment codes carry it.
std::string topicoDe(const std::string& item) {
    const std::vector<std::string> subs = OBASESIS->oCrit->acSubCodCrit(item, 0, -3);
    return subs.empty() ? std::string() : subs.front();
}

// A team-report comment written as the team writes it; its key for the verification points
// (examiner and code), empty when it was not written.
std::string comentarioDaEquipe() {
    const std::string item = OBASESIS->oCrit->acCodCrit(0, -1).front();
    COMENTARIO com;
    com.cItem = item;
    com.cTopico = topicoDe(item);
    com.nPFOM = 1;
    com.nIndReq = 1;
    com.cTexto = "A organização mede seus processos."_w;
    COMRADBF& ra = *OBASESIS->oComRa;
    const int area = ra.nAbre();
    std::string code, group;
    long record = 0;
    int field = 0;
    bool written = false;
    const bool ok = ra.lValidaGrava(code, group, "", "", com, false, area, record, field, true,
                                    true, false, written);
    ra.lFecha(area);
    return ok && written ? dados::cStrN(NEXSIS, 5) + code : std::string();
}

// The child is ready for the session's end: what it typed told to this process, then it waits
// for the end, which never returns here.
void pronto(Notas& notas) {
    notas["pid"] = std::to_string(::getpid());
    notas["display"] = qEnvironmentVariable("DISPLAY").toStdString();
    escreveNotas(qEnvironmentVariable("VORLAP_PRONTO").toStdString(), notas);
    espera([] { return false; }, 600000);
    ADD_FAILURE() << "the session's end did not end the program";
}

const std::string kTextoPV = "Verificar o procedimento de compras."_w;

// A new group of verification points of a team-report comment, opened from the comment's list
// of points: its text and first row typed (the role left empty when `semCargo`), the dialog
// still open when the session ends.
void pontosDeVerificacao(Programa& p, Notas& notas, bool semCargo) {
    const std::string key = comentarioDaEquipe();
    ASSERT_FALSE(key.empty());
    {
        LOCAISDBF& locais = *OBASESIS->oLocais;
        const int area = locais.nAbre();
        ASSERT_TRUE(locais.lFimEdita(area, 0, "SEDE", true));
        locais.lFecha(area);
    }
    // Both windows are modal, each worked in its turn as it comes up; the session ends while
    // the second is open. The list's button is clicked from the list's own loop, as the user
    // clicks it, so that the second window is answered in its turn.
    p.quando("RegistroPVsComRA", [](Janela& j) {
        QTimer::singleShot(
            0, [j] { EXPECT_TRUE(j.clica("Novo Ponto de Verificação"_w)) << toUtf8(j.texto()); });
    });
    p.quando("Inclusão de Pontos de Verificação"_w, [&notas, semCargo](Janela& j) {
        auto* dlg = dynamic_cast<CONTINENTE*>(j.janela());
        ASSERT_NE(dlg, nullptr);
        auto* texto = dynamic_cast<CAIXAEDICAOMEMO*>(controle(dlg, "Ponto de Verificação"_w));
        auto* local = dynamic_cast<COMBOBOX*>(
            controle(dlg, "Selecione um dos Locais da tabela de Locais de visita"));
        auto* cargo =
            dynamic_cast<CAIXAEDICAO*>(controle(dlg, "Informe o Cargo do Contato para entrevista"));
        auto* contato =
            dynamic_cast<CAIXAEDICAO*>(controle(dlg, "Informe o nome do Contato para entrevista"));
        ASSERT_TRUE(texto && texto->oC3 && local && cargo && cargo->oC3 && contato && contato->oC3);
        substitui(texto->oC3.data(), kTextoPV);
        for (const Value& v : local->auValOpcoes)
            if (v.isText() && !semBrancos(v.text()).empty()) local->uValor(v);
        if (!semCargo) substitui(cargo->oC3.data(), "GERENTE");
        substitui(contato->oC3.data(), "Ana Lúcia"_w);
        notas["texto"] = texto->cTexto();
        notas["contato"] = "Ana Lúcia"_w;
        pronto(notas);
    });
    p.executa([key] { REGPVSOVS(2400, key); });
    FAIL() << "the dialog of the verification points was not open at the session's end\n"
           << resumo(p.vistos());
}

// The general introduction's editor, from its menu entry.
Janela editorDaIntroducao(Programa& p) {
    std::vector<std::string> entrada;
    for (const auto& [path, enabled] : p.entradasDoMenu())
        if (enabled && entrada.empty() &&
            path.back().find("Introdução Geral para orientar"_w) != std::string::npos)
            entrada = path;
    EXPECT_FALSE(entrada.empty());
    if (entrada.empty()) return {};
    const Passo s = p.menu(entrada);
    Janela d = janelaDe(p, "IntroducaoGeral");
    EXPECT_TRUE(d.existe()) << s.resumo();
    return d;
}

// The general conclusion's editor, from its toolbar button.
Janela editorDaConclusao(Programa& p) {
    const Passo s = p.barra("Produção de conclusão geral do "_w + OPARMSIS->cIniRA);
    Janela d = janelaDe(p, "ConclusaoGeral");
    EXPECT_TRUE(d.existe()) << s.resumo();
    return d;
}

const std::string kTextoCurto = "Visão"_w;

// A text under its minimum typed in the editor, which stays open.
void digitaCurto(Programa& p, Notas& n, Janela (*editor)(Programa&)) {
    const Janela d = editor(p);
    ASSERT_TRUE(d.existe());
    auto* memo = unicoEditavel<QPlainTextEdit>(d.widget());
    ASSERT_NE(memo, nullptr);
    substitui(memo, kTextoCurto);
    n["texto"] = fromQString(memo->toPlainText());
}

// The editor opened again shows the text typed, as recovered and not yet saved; closed without
// saving it, as the examiner may.
void recuperadoNoEditor(Programa& p, const Notas& n, Janela (*editor)(Programa&)) {
    const Janela d = editor(p);
    ASSERT_TRUE(d.existe());
    auto* memo = unicoEditavel<QPlainTextEdit>(d.widget());
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(fromQString(memo->toPlainText()), n.at("texto"));
    EXPECT_NE(d.texto().find("(CONTEÚDO RECUPERADO AINDA NÃO SALVO)"_w), std::string::npos)
        << toUtf8(d.texto());
    p.quando("Confirmacao", "Sim");
    const Passo s = p.executa([&d] { EXPECT_TRUE(d.pressiona("Cancelar")); });
    EXPECT_FALSE(d.existe()) << s.resumo();
}

// --- the cases ---------------------------------------------------------------------------------

struct Caso {
    const char* nome;
    int cargo = 1;
    // How the session ends: the display goes instead of SIGTERM.
    bool perdeTela = false;
    // Another copy holds the record being typed (notas "registro" of the comments).
    bool retem = false;
    // The typed text is not stored where it belongs: the next opening shows notas "texto".
    bool guardado = false;
    // In the child, the evaluation open: the editor opened and typed into.
    std::function<void(Programa&, Notas&)> digita;
    // Here, once the program has ended: the tables of the evaluation's folder.
    std::function<void(const fs::path&, const Notas&)> confere;
    // The comment editors are record-form windows (else the lists with an edit cell).
    bool tabForm = true;
    // Here, at the next opening, once what was kept has been shown: the editor opened again.
    std::function<void(Programa&, const Notas&)> reabre = {};
};

// The table's file in the folder, in any letter case.
fs::path tabela(const fs::path& folder, const std::string& name) {
    std::string wanted = name + ".DBF";
    for (char& c : wanted)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const auto& e : fs::directory_iterator(folder)) {
        std::string n = e.path().filename().string();
        for (char& c : n)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (n == wanted) return e.path();
    }
    return folder / (name + ".dbf");
}

// The table's records that are not deleted, as the independent reader reads them: each
// column's value, enciphered texts deciphered, trailing blanks cut.
std::vector<std::map<std::string, std::string>>
registros(const fs::path& table, const std::vector<std::string>& columns,
          const std::vector<std::string>& ciphered) {
    std::string list;
    for (const std::string& c : columns)
        list += (list.empty() ? "" : " ") + c;
    const test::LeituraXBase x = test::leXBase(fromPath(table), list);
    std::vector<std::map<std::string, std::string>> out;
    for (const auto& r : x.records) {
        if (r.size() != columns.size() + 1 || (r[0] != "0" && !r[0].empty())) continue;
        std::map<std::string, std::string> values;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            // An empty memo has no value for the reader.
            std::string v = r[i + 1] == "<undef>" ? std::string() : r[i + 1];
            if (std::find(ciphered.begin(), ciphered.end(), columns[i]) != ciphered.end())
                v = CDECRIPTO(v);
            values[columns[i]] = semBrancosDireita(v);
        }
        out.push_back(values);
    }
    return out;
}

std::string quais(const std::vector<std::map<std::string, std::string>>& rows) {
    std::string out;
    for (const auto& r : rows) {
        out += "\n ";
        for (const auto& [k, v] : r)
            out += " " + k + "=[" + toUtf8(v) + "]";
    }
    return out;
}

// The comment table holds a record of the text, or none.
void temComentario(const fs::path& folder, const std::string& table, const std::string& text,
                   bool expected) {
    const auto rows = registros(tabela(folder, table), {"NUMEX", "TEXTO"}, {"TEXTO"});
    bool found = false;
    for (const auto& r : rows)
        found = found || r.at("TEXTO") == text;
    EXPECT_EQ(found, expected) << table << ": " << toUtf8(text) << quais(rows);
}

// The table of verification points holds the group typed (`esperado`), or nothing.
void temPontos(const fs::path& folder, const Notas& notas, bool esperado) {
    const auto rows = registros(tabela(folder, "PONVER"), {"TEXTO", "LOCAL", "CARGO", "CONTATO"},
                                {"TEXTO", "LOCAL", "CARGO", "CONTATO"});
    if (!esperado) {
        EXPECT_TRUE(rows.empty()) << quais(rows);
        return;
    }
    const std::map<std::string, std::string> typed{{"TEXTO", notas.at("texto")},
                                                   {"LOCAL", "SEDE"},
                                                   {"CARGO", "GERENTE"},
                                                   {"CONTATO", notas.at("contato")}};
    ASSERT_EQ(rows.size(), 1u) << quais(rows);
    EXPECT_EQ(rows[0], typed) << quais(rows);
}

const std::vector<Caso>& casos() {
    static const std::vector<Caso> all = [] {
        std::vector<Caso> c;
        c.push_back({"ComentarioIndividual", 1, false, false, false,
                     [](Programa& p, Notas& n) { comentarioIndividual(p, n, false); },
                     [](const fs::path& f, const Notas& n) {
                         temComentario(f, "COMREX", n.at("texto"), true);
                     }});
        c.push_back({"ComentarioSemTopico", 1, false, false, true,
                     [](Programa& p, Notas& n) { comentarioIndividual(p, n, true); },
                     [](const fs::path& f, const Notas& n) {
                         temComentario(f, "COMREX", n.at("texto"), false);
                     }});
        c.push_back({"TelaPerdida", 1, true, false, false,
                     [](Programa& p, Notas& n) { comentarioIndividual(p, n, false); },
                     [](const fs::path& f, const Notas& n) {
                         temComentario(f, "COMREX", n.at("texto"), true);
                     }});
        // A stored comment changed in its row while another examiner's copy holds its record.
        c.push_back({"RegistroRetido", 1, false, true, true,
                     [](Programa& p, Notas& n) {
                         const std::string item = OBASESIS->oCrit->acCodCrit(0, -1).front();
                         const std::string antes = "A organização mede seus processos."_w;
                         ASSERT_TRUE(comentaIndividual(item, antes));
                         const Passo s = p.barra("Comentários individuais"_w);
                         JANELAEDICAOCOMREX* w = janelaEdicaoComRex();
                         ASSERT_NE(w, nullptr) << s.resumo();
                         TABFORMREGCOMREX* r = nullptr;
                         for (TABFORMREGISTRO* reg : w->oTabForm->aoReg)
                             if (auto* row = dynamic_cast<TABFORMREGCOMREX*>(reg); row && !r)
                                 r = row;
                         ASSERT_NE(r, nullptr);
                         digitaNaPagina(w->oTabForm, r->oGetTexto, "Sempre. "_w);
                         n["texto"] = r->oGetTexto->cTxt;
                         n["antes"] = antes;
                         n["registro"] = std::to_string(r->nReg);
                         n["tabela"] = OBASESIS->oComRex->cArqTabela();
                     },
                     [](const fs::path& f, const Notas& n) {
                         temComentario(f, "COMREX", n.at("antes"), true);
                         temComentario(f, "COMREX", n.at("texto"), false);
                     }});
        // The list of individual comments with its edit cell, the setting's other editor.
        c.push_back({"ListaDeComentarios", 1, false, false, false,
                     [](Programa& p, Notas& n) {
                         const Passo s = p.barra("Comentários individuais"_w);
                         JANELALISTACOM* w = listaComInd();
                         ASSERT_NE(w, nullptr) << s.resumo();
                         auto* cel = dynamic_cast<CELULACOM*>(w->oCel.oCtrl);
                         ASSERT_NE(cel, nullptr);
                         cel->Conteudo(0);
                         cel->oBotItem->uValor(primeiraDa(cel->oBotItem));
                         cel->oBotTop->uValor(primeiraDa(cel->oBotTop));
                         cel->oBotSinal->uValor(primeiraDa(cel->oBotSinal));
                         if (cel->oBotReq) cel->oBotReq->uValor(primeiraDa(cel->oBotReq));
                         digitaNoWidget(cel->oGetTexto->oC3.data(), kComentario);
                         n["texto"] = cel->oGetTexto->cTexto();
                     },
                     [](const fs::path& f, const Notas& n) {
                         temComentario(f, "COMREX", n.at("texto"), true);
                     },
                     false});
        c.push_back({"Depuracao", 1, false, false, false,
                     [](Programa& p, Notas& n) {
                         const std::string item = OBASESIS->oCrit->acCodCrit(0, -1).front();
                         ASSERT_TRUE(
                             comentaIndividual(item, "A organização mede seus processos."_w));
                         const Passo s = p.barra("Depuração de comentários individuais"_w);
                         JANELAEDICAOCOMDEP* w = janelaEdicaoComDep();
                         ASSERT_NE(w, nullptr) << s.resumo();
                         TABFORMREGCOMDEP* r = nullptr;
                         for (TABFORMREGISTRO* reg : w->oTabForm->aoReg)
                             if (auto* row = dynamic_cast<TABFORMREGCOMDEP*>(reg);
                                 row && row->lPodeModif && !r)
                                 r = row;
                         ASSERT_NE(r, nullptr) << s.resumo();
                         digitaNaPagina(w->oTabForm, r->oGetTexto, "Revisado: "_w);
                         n["texto"] = r->oGetTexto->cTxt;
                     },
                     [](const fs::path& f, const Notas& n) {
                         temComentario(f, "COMDEP", n.at("texto"), true);
                     }});
        c.push_back({"RelatorioDaEquipe", 2, false, false, false,
                     [](Programa& p, Notas& n) {
                         const Passo s = p.barra("Comentários do "_w + OPARMSIS->cIniRA);
                         JANELAEDICAOCOMRA* w = janelaEdicaoComRa();
                         ASSERT_NE(w, nullptr) << s.resumo();
                         w->NovoComentario();
                         auto* r = dynamic_cast<TABFORMREGCOMRA*>(w->oTabForm->oRegFoco);
                         ASSERT_NE(r, nullptr);
                         preencheLinha(w->oTabForm, r, kComentario, false);
                         n["texto"] = r->oGetTexto->cTxt;
                     },
                     [](const fs::path& f, const Notas& n) {
                         temComentario(f, "COMRA", n.at("texto"), true);
                     }});
        c.push_back(
            {"ObservacaoDaVisita", 2, false, false, false,
             [](Programa& p, Notas& n) {
                 // A team-report comment and its verification point, as the team writes them.
                 const std::string key = comentarioDaEquipe();
                 ASSERT_FALSE(key.empty());
                 PONVERDBF& pv = *dynamic_cast<PONVERDBF*>(OBASESIS->oPonVer.get());
                 const int area = pv.nAbre();
                 GRUPOPV g;
                 ASSERT_TRUE(pv.lLeGrupoPV(true, area, false, key, {}, {}, {}, "", g));
                 g.cTexto = "Verificar o procedimento de compras."_w;
                 g.aDet[0] = DETPV{"SEDE", "GERENTE", "Ana", " ", ""};
                 ASSERT_TRUE(pv.lGravaGrupoPV(area, g));
                 pv.lFecha(area);

                 Passo s = p.barra("Registro de Observações da Visita"_w);
                 Janela lista = janelaDe(p, "RegistroOVs");
                 ASSERT_TRUE(lista.existe()) << s.resumo();
                 s = p.executa([&lista] {
                     EXPECT_TRUE(
                         lista.clica("Registrar ou modificar Observação da Visita e Comentário "_w +
                                     OPARMSIS->cIniRA));
                 });
                 ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
                 auto* dlg = dynamic_cast<CONTINENTE*>(s.janelas[0].janela());
                 ASSERT_NE(dlg, nullptr);
                 auto* obs = dynamic_cast<CAIXAEDICAOMEMO*>(
                     controle(dlg, "Observação levantada na visita"_w));
                 ASSERT_TRUE(obs && obs->oC3);
                 digitaNoWidget(obs->oC3.data(), "A área de compras segue o procedimento."_w);
                 n["texto"] = obs->cTexto();
             },
             [](const fs::path& f, const Notas& n) {
                 const auto rows = registros(tabela(f, "PONVER"), {"CODPV", "OBS"}, {"OBS"});
                 ASSERT_EQ(rows.size(), 1u) << quais(rows);
                 EXPECT_EQ(rows[0].at("OBS"), n.at("texto")) << quais(rows);
             }});
        c.push_back(
            {"Questionario", 1, false, false, false,
             [](Programa& p, Notas& n) {
                 const Passo s = p.barra("Avaliação do Processo"_w);
                 CELULAAVALCICLO* cel = oCelulaAvalCiclo(4);
                 ASSERT_NE(cel, nullptr) << s.resumo();
                 // Down the list to the first question that takes an answer.
                 TABELA* grade = cel->oBrw->oDlb;
                 for (int i = 0; i < 20 && cel->nReg == 0; ++i) {
                     grade->oC3->setFocus();
                     QTest::keyClick(grade->oC3.data(), Qt::Key_Down);
                     QApplication::processEvents();
                 }
                 ASSERT_NE(cel->nReg, 0);
                 digitaNoWidget(cel->oGetObs->oC3.data(), "Prazos curtos demais para a visita."_w);
                 n["texto"] = cel->cObsEditada();
                 n["codq"] = cel->cCodQ;
                 n["tabela"] = OBASESIS->oAPresp->cArqTabela();
             },
             [](const fs::path&, const Notas& n) {
                 const auto rows = registros(toPath(n.at("tabela")), {"CODQ", "TEXTO"}, {"TEXTO"});
                 bool found = false;
                 for (const auto& r : rows)
                     if (r.at("CODQ") == n.at("codq")) found = r.at("TEXTO") == n.at("texto");
                 EXPECT_TRUE(found) << quais(rows);
             }});
        c.push_back({"ConclusaoGeral", 2, false, false, false,
                     [](Programa& p, Notas& n) {
                         const Passo s =
                             p.barra("Produção de conclusão geral do "_w + OPARMSIS->cIniRA);
                         Janela d = janelaDe(p, "ConclusaoGeral");
                         ASSERT_TRUE(d.existe()) << s.resumo();
                         auto* memo = unicoEditavel<QPlainTextEdit>(d.widget());
                         ASSERT_NE(memo, nullptr);
                         substitui(memo, "A organização tem práticas maduras e integradas."_w);
                         n["texto"] = fromQString(memo->toPlainText());
                     },
                     [](const fs::path& f, const Notas& n) {
                         const auto rows = registros(tabela(f, "CONGER"), {"TEXTO", "BKPTEXTO"},
                                                     {"TEXTO", "BKPTEXTO"});
                         ASSERT_EQ(rows.size(), 1u) << quais(rows);
                         EXPECT_EQ(rows[0].at("TEXTO"), n.at("texto")) << quais(rows);
                         EXPECT_EQ(rows[0].at("BKPTEXTO"), "") << quais(rows);
                     }});
        // A text under its minimum: its editor's backup keeps it, and its editor shows it again
        // at its next opening; no other window offers it.
        c.push_back(
            {"IntroducaoCurta", 2, false, false, false,
             [](Programa& p, Notas& n) { digitaCurto(p, n, editorDaIntroducao); },
             [](const fs::path& f, const Notas& n) {
                 const auto rows = registros(tabela(f, "INTROS"), {"TEXTO1", "BKPTEXTO1"},
                                             {"TEXTO1", "BKPTEXTO1"});
                 ASSERT_EQ(rows.size(), 1u) << quais(rows);
                 EXPECT_EQ(rows[0].at("TEXTO1"), "") << quais(rows);
                 EXPECT_EQ(rows[0].at("BKPTEXTO1"), n.at("texto")) << quais(rows);
             },
             true,
             [](Programa& p, const Notas& n) { recuperadoNoEditor(p, n, editorDaIntroducao); }});
        c.push_back(
            {"ConclusaoCurta", 2, false, false, false,
             [](Programa& p, Notas& n) { digitaCurto(p, n, editorDaConclusao); },
             [](const fs::path& f, const Notas& n) {
                 const auto rows =
                     registros(tabela(f, "CONGER"), {"TEXTO", "BKPTEXTO"}, {"TEXTO", "BKPTEXTO"});
                 ASSERT_EQ(rows.size(), 1u) << quais(rows);
                 EXPECT_NE(rows[0].at("TEXTO"), n.at("texto")) << quais(rows);
                 EXPECT_EQ(rows[0].at("BKPTEXTO"), n.at("texto")) << quais(rows);
             },
             true,
             [](Programa& p, const Notas& n) { recuperadoNoEditor(p, n, editorDaConclusao); }});
        c.push_back({"LocalDeVisita", 2, false, false, false,
                     [](Programa& p, Notas& n) {
                         p.quando("Confirmacao", "Sim"); // the initials released, when asked
                         Passo s = p.barra("Locais de visita");
                         Janela lista = janelaDe(p, "CadastroLocais");
                         ASSERT_TRUE(lista.existe()) << s.pressionado << s.resumo();
                         p.esqueceRegras();
                         s = p.executa([&lista] { EXPECT_TRUE(lista.clica("Novo Local")); });
                         Janela d = janelaDe(p, "Local");
                         ASSERT_TRUE(d.existe()) << s.resumo();
                         auto* e = unicoEditavel<QLineEdit>(d.widget());
                         ASSERT_NE(e, nullptr);
                         substitui(e, "AUDITÓRIO"_w);
                         n["texto"] = "AUDITÓRIO"_w;
                     },
                     [](const fs::path& f, const Notas& n) {
                         const auto rows = registros(tabela(f, "LOCAIS"), {"LOCAL"}, {"LOCAL"});
                         const std::map<std::string, std::string> novo{{"LOCAL", n.at("texto")}};
                         EXPECT_NE(std::find(rows.begin(), rows.end(), novo), rows.end())
                             << quais(rows);
                     }});
        c.push_back(
            {"ContatoParaEntrevista", 2, false, false, false,
             [](Programa& p, Notas& n) {
                 p.quando("Confirmacao", "Sim"); // the initials released, when asked
                 Passo s = p.barra("Contatos para entrevista");
                 Janela lista = janelaDe(p, "CadastroContatos");
                 ASSERT_TRUE(lista.existe()) << s.resumo();
                 p.esqueceRegras();
                 s = p.executa([&lista] { EXPECT_TRUE(lista.clica("Novo Contato")); });
                 Janela d = janelaDe(p, "Cargo");
                 ASSERT_TRUE(d.existe()) << s.resumo();
                 auto* dlg = dynamic_cast<CONTINENTE*>(d.janela());
                 auto* cargo = dynamic_cast<CAIXAEDICAO*>(
                     controle(dlg, "Digite um cargo ainda não informado"_w));
                 auto* contato =
                     dynamic_cast<CAIXAEDICAO*>(controle(dlg, "Nome do Contato para entrevista"));
                 ASSERT_TRUE(cargo && cargo->oC3 && contato && contato->oC3);
                 substitui(cargo->oC3.data(), "DIRETOR"_w);
                 substitui(contato->oC3.data(), "José Antônio"_w);
                 n["cargo"] = "DIRETOR";
                 n["texto"] = "José Antônio"_w;
             },
             [](const fs::path& f, const Notas& n) {
                 const auto rows =
                     registros(tabela(f, "CARGOS"), {"CARGO", "CONTATO"}, {"CARGO", "CONTATO"});
                 const std::map<std::string, std::string> novo{{"CARGO", n.at("cargo")},
                                                               {"CONTATO", n.at("texto")}};
                 EXPECT_NE(std::find(rows.begin(), rows.end(), novo), rows.end()) << quais(rows);
             }});
        c.push_back(
            {"EquipeDeConsenso", 2, false, false, false,
             [](Programa& p, Notas& n) {
                 p.quando("Confirmacao", "Sim"); // the initials released, when asked
                 const Passo s = p.barra("Confirmação da equipe de consenso"_w);
                 p.esqueceRegras();
                 CAIXAEDICAO* itens = ODESIGGET(0);
                 ASSERT_TRUE(itens && itens->oC3) << s.resumo();
                 const std::string item = OBASESIS->oCrit->acCodCrit(0, -1).front();
                 substitui(itens->oC3.data(), item);
                 n["texto"] = item;
             },
             [](const fs::path& f, const Notas& n) {
                 const auto rows = registros(tabela(f, "EXAM"), {"NUMEX", "ITENS"}, {"ITENS"});
                 ASSERT_EQ(rows.size(), 1u) << quais(rows);
                 EXPECT_EQ(semBrancos(rows[0].at("ITENS")), n.at("texto")) << quais(rows);
             }});
        c.push_back({"PontosDeVerificacao", 2, false, false, false,
                     [](Programa& p, Notas& n) { pontosDeVerificacao(p, n, false); },
                     [](const fs::path& f, const Notas& n) { temPontos(f, n, true); }});
        // A row without its role does not validate: the next opening shows what was typed.
        c.push_back({"PontosSemCargo", 2, false, false, true,
                     [](Programa& p, Notas& n) { pontosDeVerificacao(p, n, true); },
                     [](const fs::path& f, const Notas& n) { temPontos(f, n, false); }});
        c.push_back(
            {"DadosDoExaminador", 2, false, false, false,
             [](Programa& p, Notas& n) {
                 p.quando("Confirmacao", "Sim"); // the initials released, when asked
                 Passo s = p.menu(
                     {"Opções"_w, "Manutenção do cadastro de "_w + CTRADUZTOKEN("Examinadores")});
                 Janela lista = janelaDe(p, "CadastroEXs");
                 ASSERT_TRUE(lista.existe()) << s.resumo();
                 p.esqueceRegras();
                 s = p.executa([&lista] {
                     EXPECT_TRUE(lista.clica("Modificar dados de "_w + OPARMSIS->cNomeEX));
                 });
                 ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
                 const Janela& d = s.janelas[0];
                 auto* email = dynamic_cast<CAIXAEDICAO*>(controle(
                     dynamic_cast<CONTINENTE*>(d.janela()), "Endereço para correio eletrônico"_w));
                 ASSERT_TRUE(email && email->oC3);
                 substitui(email->oC3.data(), "auditoria@empresa.com.br");
                 n["texto"] = "auditoria@empresa.com.br";
             },
             [](const fs::path& f, const Notas& n) {
                 const auto rows = registros(tabela(f, "EXAM"), {"NUMEX", "EMAIL"}, {"EMAIL"});
                 ASSERT_EQ(rows.size(), 1u) << quais(rows);
                 EXPECT_EQ(rows[0].at("EMAIL"), n.at("texto")) << quais(rows);
             }});
        return c;
    }();
    return all;
}

const Caso* casoDe(const std::string& name) {
    for (const Caso& c : casos())
        if (name == c.nome) return &c;
    return nullptr;
}

std::vector<std::string> nomesDosCasos() {
    std::vector<std::string> out;
    for (const Caso& c : casos())
        out.emplace_back(c.nome);
    return out;
}

// --- the child: the examiner's program -------------------------------------------------------

void filho(const Caso& c) {
    Programa::Opcoes opcoes;
    opcoes.pasta = qEnvironmentVariable("VORLAP_PASTA").toStdString();
    opcoes.usaTabForm = c.tabForm;
    Programa p(opcoes);
    ASSERT_TRUE(p.iniciado());
    // As the program file's start-up does.
    instalaEncerramentoSemUsuario();
    Programa::Avaliacao a;
    a.cargo = c.cargo;
    ASSERT_TRUE(p.criaAvaliacao(a)) << resumo(p.vistos());
    Notas notas;
    c.digita(p, notas);
    if (::testing::Test::HasFatalFailure()) return;
    p.esqueceRegras();
    // The session ends this process from outside: nothing returns here.
    pronto(notas);
}

// --- this process: the desktop, then the next opening -------------------------------------

// The children of a process whose command is `name`.
std::vector<pid_t> filhosChamados(pid_t parent, const std::string& name) {
    std::vector<pid_t> out;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string n = e.path().filename().string();
        if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(e.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // pid (comm) state ppid ...
        const std::size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        long ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent && line.substr(open + 1, close - open - 1) == name)
            out.push_back(static_cast<pid_t>(std::stol(n)));
    }
    return out;
}

// Ends the desktop session that a test left running when it failed midway.
struct FimDaSessao {
    QProcess& desktop;
    pid_t programa = 0;
    ~FimDaSessao() {
        if (desktop.state() == QProcess::NotRunning) return;
        if (programa > 0) ::kill(programa, SIGKILL);
        if (!desktop.waitForFinished(30000)) desktop.kill();
        desktop.waitForFinished(30000);
    }
};

std::vector<Visto> comIdent(const std::vector<Visto>& vistos, const std::string& ident) {
    std::vector<Visto> out;
    for (const Visto& v : vistos)
        if (v.ident == ident) out.push_back(v);
    return out;
}

class Encerramento : public ::testing::TestWithParam<std::string> {};

TEST_P(Encerramento, WhatWasTypedIsStoredOrShownOnceAtTheNextOpening) {
    const Caso* caso = casoDe(GetParam());
    ASSERT_NE(caso, nullptr);
    if (!qEnvironmentVariableIsEmpty("VORLAP_PRONTO")) {
        filho(*caso);
        return;
    }
    test::TempDir dir;
    const fs::path pronto = dir.path() / "pronto.txt";
    const fs::path pasta = dir.path() / "programa";
    fs::create_directory(pasta);

    // The examiner's desktop session, with the program.
    vorlap::test::ChildProcess desktop;
    desktop.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VORLAP_PASTA", toQString(fromPath(pasta)));
    env.insert("VORLAP_PRONTO", toQString(fromPath(pronto)));
    desktop.setProcessEnvironment(env);
    const std::string test =
        std::string("--gtest_filter=") +
        ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "." +
        ::testing::UnitTest::GetInstance()->current_test_info()->name();
    desktop.start(QStringLiteral(VORLAP_PROGRAMA_WM),
                  {QCoreApplication::applicationFilePath(), QString::fromStdString(test)});
    ASSERT_TRUE(desktop.waitForStarted());
    FimDaSessao fim{desktop};
    std::string saida;
    auto le = [&desktop, &saida] {
        saida += desktop.readAll().toStdString();
        return saida;
    };
    ASSERT_TRUE(espera(
        [&] { return fs::exists(pronto) || desktop.state() == QProcess::NotRunning; }, 600000));
    ASSERT_TRUE(fs::exists(pronto)) << le();
    const Notas notas = leNotas(pronto);
    fim.programa = static_cast<pid_t>(std::stol(notas.at("pid")));

    // Another examiner's copy holds the record being typed.
    std::unique_ptr<BASEVORLANE> outra;
    std::unique_ptr<COMREXDBF> retida;
    long registro = 0;
    if (caso->retem) {
        registro = std::stol(notas.at("registro"));
        outra = std::make_unique<BASEVORLANE>();
        outra->Cria();
        retida = std::make_unique<COMREXDBF>();
        const std::string table = notas.at("tabela");
        retida->Cria(outra.get(), table.substr(0, table.rfind('/')), 9, nullptr);
        ASSERT_TRUE(retida->lTrava(registro));
    }

    // The session ends.
    if (caso->perdeTela) {
        const std::vector<pid_t> x =
            filhosChamados(static_cast<pid_t>(desktop.processId()), "Xvfb");
        ASSERT_EQ(x.size(), 1u) << notas.at("display");
        ::kill(x[0], SIGTERM);
    } else {
        ::kill(fim.programa, SIGTERM);
    }
    ASSERT_TRUE(desktop.waitForFinished(300000)) << le();
    le();
    EXPECT_EQ(desktop.exitStatus(), QProcess::NormalExit) << saida;
    if (caso->perdeTela) {
        EXPECT_LT(desktop.exitCode(), 128) << saida;
    } else {
        EXPECT_EQ(desktop.exitCode(), 0) << saida;
    }
    EXPECT_EQ(saida.find("Sanitizer"), std::string::npos) << saida;
    EXPECT_EQ(saida.find("runtime error"), std::string::npos) << saida;
    if (retida) {
        retida->nDestrava(registro);
        retida->Fim();
        retida.reset();
        outra.reset();
    }
    // No fatal report.
    const fs::path log = pasta / "LogDeErros.txt";
    EXPECT_TRUE(!fs::exists(log) || fs::file_size(log) == 0);

    fs::path dados;
    for (const auto& e : fs::directory_iterator(pasta))
        if (e.is_directory() && e.path().filename().string().rfind("Dados-", 0) == 0)
            dados = e.path();
    ASSERT_FALSE(dados.empty());
    caso->confere(dados, notas);

    // The next opening: a text kept is shown once, then gone; nothing else is said.
    Programa::Opcoes opcoes;
    opcoes.pasta = fromPath(pasta);
    Programa p(opcoes);
    ASSERT_TRUE(p.iniciado());
    ASSERT_TRUE(p.abreAvaliacao()) << resumo(p.vistos());
    const std::vector<Visto> mostrados = comIdent(p.vistos(), "TextoGuardado");
    if (caso->guardado) {
        ASSERT_EQ(mostrados.size(), 1u) << resumo(p.vistos());
        EXPECT_NE(mostrados[0].texto.find(notas.at("texto")), std::string::npos)
            << mostrados[0].resumo();
        // Its label: where it was typed, then one account of what it is.
        const std::string& janela = mostrados[0].texto;
        const std::string palavras =
            "Este texto foi digitado e não pôde ser salvo ao fim da sessão anterior.\n"
            "Copie o que desejar antes de fechar esta janela: ela não será exibida novamente.\n"_w;
        const std::size_t origem = janela.find('\n');
        ASSERT_NE(origem, std::string::npos) << mostrados[0].resumo();
        EXPECT_EQ(janela.substr(origem + 1, palavras.size()), palavras) << mostrados[0].resumo();
        if (notas.count("item")) {
            EXPECT_NE(mostrados[0].texto.find(" " + notas.at("item")), std::string::npos)
                << mostrados[0].resumo();
        }
    } else {
        EXPECT_TRUE(mostrados.empty()) << resumo(p.vistos());
    }
    EXPECT_TRUE(aTextosGuardados(CDIRDADOS, 7).empty());
    EXPECT_TRUE(comIdent(p.vistos(), "Alerta").empty()) << resumo(p.vistos());
    if (caso->reabre) caso->reabre(p, notas);
    EXPECT_TRUE(p.fechaAvaliacao()) << resumo(p.vistos());
    EXPECT_TRUE(p.abreAvaliacao()) << resumo(p.vistos());
    EXPECT_EQ(comIdent(p.vistos(), "TextoGuardado").size(), mostrados.size()) << resumo(p.vistos());
    EXPECT_TRUE(p.sai()) << resumo(p.vistos());
}

INSTANTIATE_TEST_SUITE_P(Editores, Encerramento, ::testing::ValuesIn(nomesDosCasos()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

} // namespace
} // namespace vorlap::percurso
