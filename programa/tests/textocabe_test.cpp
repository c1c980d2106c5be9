// Every window and dialog of the program shows its texts whole, with the system and user fonts
// at their defaults and at other faces and sizes: the program is walked as the user walks it
// (log-in, a new evaluation, every menu entry and toolbar button on the record-form page and,
// with the list windows chosen, every entry of the roles' menus; then the senior examiner's
// evaluation, and a team's evaluation in its later stages, with the windows its data opens), and
// each window, as it first shows and again as it hides (with the texts the program changed
// meanwhile), goes through the fit check of cabe.h, as do the menus (the menu bar's with their
// submenus, the print pop-up as it opens). The comment forms' dialogs keep a blank at their
// sides, and the printer's set-up dialog says what it is. With VORLAP_TEXTOCABE_PNG set to a
// folder, each dialog is saved there as it first shows.
//
// The walk goes in parts, each a test of its own on a program started anew (the whole walk
// outlasts what one test may take on a busy machine). Each part names the dialogs it opens and
// fails for one it did not open; the dialogs of all the parts, with those no part opens and
// why, are compared with those the sources name. Every step waits for what it drives (the
// events it posted, to their end), never for a while.
#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/comentarios/comdepdbf.h"
#include "data/comentarios/comradbf.h"
#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/sispon.h"
#include "data/tabelas/basevorlane.h"
#include "data/visita/ponver.h"
#include "editors/celulacom.h"
#include "editors/comdep.h"
#include "editors/comra.h"
#include "editors/conclusoes.h"
#include "editors/equipe.h"
#include "editors/janelaedicaocomrex.h"
#include "editors/janelas.h"
#include "editors/listacom.h"
#include "editors/regcomentario.h"
#include "editors/visita.h"
#include "exchange/gravacao.h"
#include "exchange/selecao.h"
#include "programa/tests/cabe.h"
#include "programa/tests/equipe.h"
#include "programa/tests/percurso.h"
#include "reports/comentariosform.h"
#include "scoring/qdpont.h"
#include "shell/servicos.h"
#include "support/qtext.h"
#include "support/text1252.h"
#include "toolkit/bitmap.h"
#include "toolkit/janela.h"
#include "toolkit/tabform.h"
#include "toolkit/tabformbotoes.h"
#include "toolkit/tabformmemo.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <typeinfo>

namespace vorlap::percurso {
namespace {

struct Fontes {
    const char* nome;
    // {face, size, bold, italic} of "FonteSistema" and "FonteUsuario"; no face: the default.
    const char* face;
    int tamanho;
    bool negrito;
    int tamanhoUsuario;
};

// What the walk saw: the findings, one each, and the windows checked.
struct Registro {
    std::map<std::string, Achado> achados; // by their line
    std::set<std::string> janelas;         // "title / identifier", UTF-8
    std::set<std::string> idents;          // the dialogs' identifiers
    std::set<std::string> outras;          // windows that are not the program's (Qt's dialogs)

    void olha(QWidget* w) {
        if (!w) return;
        if (auto* menu = qobject_cast<QMenu*>(w)) {
            for (Achado& a : confereMenu(menu))
                achados.emplace(a.resumo(), std::move(a));
            return;
        }
        const std::string title = toUtf8(fromQString(w->windowTitle()));
        if (!ehJanelaDoPrograma(w)) {
            outras.insert(title + " (" + w->metaObject()->className() + ")");
            return;
        }
        Janela j(w);
        janelas.insert(title + (j.ident().empty() ? "" : " / " + toUtf8(j.ident())));
        // Each dialog as it first shows, into the folder VORLAP_TEXTOCABE_PNG when it is set,
        // to be looked at.
        if (const QString pasta = qEnvironmentVariable("VORLAP_TEXTOCABE_PNG");
            !pasta.isEmpty() && !j.ident().empty() && !idents.count(j.ident()))
            w->grab().save(pasta + "/" + toQString(j.ident()).replace('/', '_') + ".png");
        if (!j.ident().empty()) idents.insert(j.ident());
        // The print preview is a window of its own, with its identifier in its context.
        if (JANELA* k = j.janela();
            k && std::string(typeid(*k).name()).find("JanelaVisualizacao") != std::string::npos)
            idents.insert("VisualizacaoImp");
        for (Achado& a : confereTextos(w)) {
            std::string key = a.resumo();
            achados.emplace(std::move(key), std::move(a));
        }
        margensDoFormulario(j);
    }

    // The comment forms' dialogs keep their controls as far from the window's sides as the
    // message boxes keep their texts.
    void margensDoFormulario(const Janela& j) {
        static const std::set<std::string> forms = {"Formulario1", "Formulario1A", "Formulario1B",
                                                    "Formulario6", "Formulario16"};
        JANELA* k = j.janela();
        if (!k || !forms.count(j.ident())) return;
        int left = INT_MAX, right = INT_MIN;
        for (CONTROLE* c : k->aoFilho) {
            if (!c || c->lFinalizado || !c->lVisivel(true) || c->nLarg <= 0) continue;
            left = std::min(left, c->nX);
            right = std::max(right, c->nX + c->nLarg);
        }
        if (left == INT_MAX) return;
        const int usable = k->nLarg - k->nLargInutil;
        if (left < formularios::kMargemLateralForm ||
            usable - right < formularios::kMargemLateralForm) {
            Achado a{fromQString(j.widget()->windowTitle()),
                     "margem",
                     "JANELA",
                     "lados da janela",
                     QRect(left, 0, right - left, k->nAlt),
                     QSize(formularios::kMargemLateralForm, 0)};
            achados.emplace(a.resumo(), std::move(a));
        }
    }

    // The printer's set-up dialog (Qt's print dialog in its set-up role) says what it is: its
    // own title, and "Ok" where the print dialog says "Imprimir".
    void olhaConfiguracao(const Janela& j) {
        const std::vector<std::string> b = j.botoes();
        const bool ok = std::find(b.begin(), b.end(), "Ok") != b.end();
        const bool print = std::find(b.begin(), b.end(), "Imprimir") != b.end();
        if (j.titulo() != "Configurar impressora" || !ok || print) {
            std::string buttons;
            for (const std::string& t : b)
                buttons += (buttons.empty() ? "" : ", ") + t;
            Achado a{j.titulo(),    "título"_w, "QPrintDialog", "botões: "_w + buttons,
                     j.geometria(), QSize()};
            achados.emplace(a.resumo(), std::move(a));
        }
    }
};

// Closes the window as its close box does, else (the close refused) by the answer that keeps
// the data.
void fecha(const Janela& j) {
    j.fecha();
    assenta();
    if (j.existe()) {
        j.respondePadrao();
        assenta();
    }
}

// Closes the windows open besides the main window.
void fechaAbertas(Programa& p) {
    for (const Janela& j : p.janelasAbertas())
        fecha(j);
}

// Presses every enabled entry of the menus named ("Sair" left out), closing what each leaves
// open.
void percorreMenus(Programa& p, const std::vector<std::string>& menus) {
    for (const auto& [path, enabled] : p.entradasDoMenu()) {
        if (!enabled || path == std::vector<std::string>{"Arquivo", "Sair"}) continue;
        if (std::find(menus.begin(), menus.end(), path[0]) == menus.end()) continue;
        p.menu(path);
        fechaAbertas(p);
        if (p.encerrado()) return;
    }
}

// Presses every toolbar button ("Sair" left out), closing what each leaves open.
void percorreBarra(Programa& p) {
    for (const std::string& dica : p.botoesDaBarra()) {
        if (dica == "Sair") continue;
        p.barra(dica);
        fechaAbertas(p);
        if (p.encerrado()) return;
    }
}

// The menus of the menu bar that are not the roles' ("Arquivo", "Opções" ...).
std::vector<std::string> menusComuns(const Programa& p) {
    const std::vector<std::string> roles = p.menusDosCargos();
    std::vector<std::string> out;
    for (const auto& [path, enabled] : p.entradasDoMenu())
        if (std::find(roles.begin(), roles.end(), path[0]) == roles.end() &&
            std::find(out.begin(), out.end(), path[0]) == out.end())
            out.push_back(path[0]);
    return out;
}

// The print menu's forms: each form's dialog, closed as opened.
void percorreImpressao(Programa& p) {
    for (const auto& [path, enabled] : p.entradasDoMenu()) {
        if (!enabled || path.size() != 3 || path[1] != "Imprimir...") continue;
        p.menu(path);
        fechaAbertas(p);
    }
}

// Opens a window with the action, presses in it each button given (by its caption, or by its
// tool tip for the bitmap buttons of lists), one after the other, closing what each leaves
// open, and closes it.
void usa(Programa& p, const std::function<void()>& abre, const std::vector<std::string>& botoes) {
    const Passo s = p.executa(abre);
    ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
    const Janela w = s.janelas[0];
    for (const std::string& b : botoes) {
        const Passo t = p.executa([&w, &b] {
            if (!w.pressiona(b)) {
                EXPECT_TRUE(w.clica(b)) << toUtf8(b);
            }
        });
        for (const Janela& j : t.janelas)
            fecha(j);
    }
    fechaAbertas(p);
}

// Switches, in the working environment's dialog, between the record-form page and the list
// windows for the comments.
void alternaPaginaDinamica(Programa& p) {
    p.quando("AmbienteTrabalho", [](Janela& j) {
        j.escolhe("Usar página dinâmica para edição de comentários"_w);
        j.pressiona("Ok");
    });
    p.menu({"Opções"_w, "Ambiente de trabalho"});
}

// A team-report comment on the first topic of the first item, with its first scoring factor;
// its code.
std::string comentaRA(const std::string& text, std::string& group) {
    const std::string item = OBASESIS->oCrit->acCodCrit(0, -1).at(0);
    const std::string topico = OBASESIS->oCrit->acSubCodCrit(item, 0, -3).at(0);
    return comentarioRA(*OBASESIS->oComRa, text, group, item, topico, primeiroFator(item + topico));
}

// In a comment list window: the note of the comment in its cell and the list's filter, each
// opened and closed; with `marca`, the visit mark, which lets the note be written, ticked for it
// and untouched after; the comment begun is given up.
void usaCelula(Programa& p, const Janela& w, JANELALISTACOM* lista, bool marca) {
    ASSERT_NE(lista, nullptr);
    auto* cel = dynamic_cast<CELULACOM*>(lista->oCel.oCtrl);
    ASSERT_TRUE(cel && cel->oBotTPV);
    const std::string nota = cel->oBotTPV->cToolTip();
    if (marca) {
        EXPECT_TRUE(w.escolhe("V V"));
    }
    for (const std::string& dica :
         {nota, std::string("Clique para configurar um filtro específico para a tabela"_w)}) {
        const Passo t = p.executa([&w, &dica] { EXPECT_TRUE(w.clica(dica)) << toUtf8(dica); });
        for (const Janela& j : t.janelas)
            fecha(j);
    }
    if (marca) {
        EXPECT_TRUE(w.escolhe("V V"));
    }
    cel->lPodeModif = false;
    p.quando("Confirmacao", "Sim");
    fechaAbertas(p);
    p.esqueceRegras();
    for (const Janela& j : p.janelasAbertas())
        ADD_FAILURE() << "aberta: " << toUtf8(j.titulo()) << resumo(p.vistos());
}

// A modal window's buttons (by caption or tool tip), each pressed from the event loop once the
// window shows, what each opens answered in turn; then the window is closed.
Resposta pressionaEFecha(std::vector<std::string> botoes) {
    return [botoes](Janela& j) {
        QTimer::singleShot(0, j.widget(), [j, botoes] {
            for (const std::string& b : botoes)
                if (!j.pressiona(b)) {
                    EXPECT_TRUE(j.clica(b)) << toUtf8(b);
                }
            if (j.existe()) j.respondePadrao();
        });
    };
}

// Findings not yet mended, each with its reason: printed instead of failing. Each leaves the
// list with its fix.
const char* conhecido(const Achado&) {
    return nullptr;
}

// --- the dialogs of the code -----------------------------------------------------------------

// Where the program's sources name a dialog's identifier: the first argument of SWDIALOGO and of
// the forms' SWDIALOGOFORM, of a CAIXADIALOGOVORLANE's Cria, and the second of NOVOCONTEXTO.
struct IdNoCodigo {
    std::string arquivo;   // relative to the source tree
    std::string expressao; // as written, blanks collapsed
    bool literal() const {
        return expressao.size() >= 2 && expressao.front() == '"' && expressao.back() == '"' &&
               expressao.find('"', 1) == expressao.size() - 1;
    }
    std::string id() const { return expressao.substr(1, expressao.size() - 2); }
};

// Identifiers made at run time, by the file and expression that make them: the identifiers
// they give ('*' stands for any text). The factories that only pass an identifier on are
// listed with none.
struct IdCalculado {
    const char* arquivo;
    const char* expressao;
    std::vector<const char*> ids;
};
const IdCalculado kCalculados[] = {
    // The factories: the identifier is their caller's.
    {"toolkit/dialogos.cpp", "id", {}},
    {"toolkit/dlgedttxt.cpp", "id", {}},
    {"editors/janelacomentarios.cpp", "id", {}},
    {"reports/formularios.cpp", "id", {}},
    // Message boxes and questions: the identifier is their caller's ("Alerta", "Confirmacao"
    // ...); each that comes up on the way is walked like any other window.
    {"toolkit/mensagens.cpp", "id", {}},
    {"toolkit/mensagens.cpp", "ident", {}},
    {"data/criterios/critpainel.cpp", "id", {"Ajuda*"}},
    {"data/examinadores/examdlg.cpp", "id", {"ExaminadorCriador", "Examinador/*"}},
    {"data/comentarios/filtrocom.cpp",
     "b.def.cIdDialogo",
     {"FiltroComRex", "FiltroComDep", "FiltroComRa"}},
    {"data/examinadores/ponexdlg.cpp", "id", {"PonExMacFat*/*"}},
    {"data/examinadores/ponitemdlg.cpp", "id", {"PonItemMacFat*"}},
    {"data/visita/ponverdlg.cpp", "g->cIdent", {"PonVerPV/*"}},
    {"data/visita/ponverobs.cpp", "o->cIdent", {"PonVerOV/*"}},
    {"editors/avalciclo.cpp", "t.id", {"RegARG", "RegAEX", "RegASR", "RegAP"}},
    {"editors/celulacom.cpp", "cIdDlgTPV()", {"ComREXTPV", "ComDepTPV", "ComRATPV"}},
    {"editors/conclusoes.cpp", "id", {"ConclusoesCrit", "VisConclusoesCrit"}},
    {"editors/listacom.cpp",
     "tipo.cIdDialogo",
     {"BrowserComIndiv", "BrowserComRevis", "BrowserComAgreg", "BrowserDepurCom", "BrowserCopiaCom",
      "BrowserVisDepur", "BrowserRAedt", "BrowserRAPVs", "BrowserRAvis"}},
    {"editors/visita.cpp", "d.id", {"CadastroLocais", "CadastroContatos"}},
    {"exchange/selecao.cpp",
     "postVisit ? \"SelConsensoVisita\" : \"SelConsenso\"",
     {"SelConsensoVisita", "SelConsenso"}},
    {"reports/comentariosform.cpp",
     "\"Formulario\" + form",
     {"Formulario1", "Formulario1A", "Formulario6", "Formulario16"}},
    {"reports/dialogotabela.cpp",
     "\"Formulario\" + o.cCodigo",
     {"Formulario2", "Formulario2F", "Formulario3R", "Formulario5M", "Formulario5F",
      "Formulario5Fat", "Formulario3", "Formulario3M", "Formulario3C", "Formulario3V",
      "Formulario5C", "Formulario5V"}},
    {"reports/textosform.cpp",
     "\"Formulario\" + code",
     {"Formulario4C", "Formulario4V", "Formulario7", "Formulario8"}},
    {"reports/form9.cpp", "\"Formulario\" + cod", {"Formulario9", "Formulario9R"}},
    {"reports/formaval.cpp", "id", {"FormularioARG", "FormularioASR", "FormularioAP"}},
    {"reports/preview.cpp", "kIdent", {"VisualizacaoImp"}},
    {"scoring/qdpont.cpp",
     "id",
     {"PonExIndividual", "PonExRevista", "PonItemAgregada", "PonItemConsenso", "PonItemPosVisita"}},
    {"shell/abertura.cpp",
     "logout ? \"LogOut\" : \"AtualizaOffLine\"",
     {"LogOut", "AtualizaOffLine"}},
    // Made through the factories above.
    {"editors/janelaedicaocomrex.cpp",
     "id",
     {"EdicaoComIndiv", "EdicaoComRevis", "EdicaoComAgreg"}},
    {"editors/comdep.cpp", "id", {"ComDepEdita", "ComDepVisualiza", "ComDepCopia"}},
    {"editors/comra.cpp", "id", {"ComRAedita", "ComRAvisualiza", "ComRAeditaPVs"}},
    {"data/textos/congerdbf.cpp",
     "edit ? \"ConclusaoGeral\" : \"VisConclusaoGeral\"",
     {"ConclusaoGeral", "VisConclusaoGeral"}},
    {"data/textos/concritdbf.cpp",
     "(edit ? \"EditaConclCrit/\" : \"VisConclCrit/\") + code",
     {"EditaConclCrit/*", "VisConclCrit/*"}},
    {"data/textos/introsdbf.cpp",
     "edit ? \"IntroducaoGeral\" : \"VisIntroducaoGeral\"",
     {"IntroducaoGeral", "VisIntroducaoGeral"}},
};

// The dialogs the walk does not open, each with its reason. An identifier of the code that is
// neither walked nor here fails the test.
const std::map<std::string, const char*> kNaoPercorridos = {
    // Shown only when the program fails, and then the program ends.
    {"ErroFatal", "erro inesperado: só quando o programa falha, e ele então termina"},
    // Shown only by a program started outside a program folder, which installs itself; the walk
    // starts in a program folder already made.
    {"Instalacao", "instalação: só quando o programa se instala numa pasta"},
};

// The first argument of a call whose parenthesis ends at `at`, blanks collapsed.
std::string primeiroArgumento(const std::string& s, std::size_t at) {
    std::string out;
    int depth = 0;
    for (std::size_t i = at; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            std::size_t k = i + 1;
            while (k < s.size() && s[k] != '"')
                k += s[k] == '\\' ? 2 : 1;
            out += s.substr(i, k + 1 - i);
            i = k;
            continue;
        }
        if (c == '(' || c == '[' || c == '{') ++depth;
        if (c == ')' || c == ']' || c == '}') {
            if (depth == 0) break;
            --depth;
        }
        if (c == ',' && depth == 0) break;
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!out.empty() && out.back() != ' ') out += ' ';
            continue;
        }
        out += c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    // A literal of the program's texts ("..."_w) is the literal.
    if (out.size() > 2 && out.compare(out.size() - 2, 2, "_w") == 0) out.resize(out.size() - 2);
    return out;
}

bool inicioDeNome(const std::string& s, std::size_t at) {
    return at == 0 || !(std::isalnum(static_cast<unsigned char>(s[at - 1])) || s[at - 1] == '_');
}

// Every place of the program's sources (the libraries, not their tests) that names a dialog.
std::vector<IdNoCodigo> idsNoCodigo(const std::filesystem::path& raiz) {
    std::vector<IdNoCodigo> out;
    for (const char* pasta : {"support", "toolkit", "data", "shell", "scoring", "editors",
                              "reports", "exchange", "tenpak", "programa", "platform"}) {
        const std::filesystem::path dir = raiz / pasta;
        if (!std::filesystem::exists(dir)) continue;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
            const std::filesystem::path& f = e.path();
            const std::string rel = std::filesystem::relative(f, raiz).generic_string();
            if (!e.is_regular_file() || rel.find("/tests/") != std::string::npos) continue;
            if (f.extension() != ".cpp" && f.extension() != ".h") continue;
            std::ifstream in(f, std::ios::binary);
            const std::string s((std::istreambuf_iterator<char>(in)), {});
            auto acha = [&](const std::string& call, int argument) {
                for (std::size_t at = s.find(call); at != std::string::npos;
                     at = s.find(call, at + 1)) {
                    if (!inicioDeNome(s, at)) continue;
                    std::size_t from = at + call.size();
                    if (argument == 2) {
                        const std::string first = primeiroArgumento(s, from);
                        from = s.find(',', from + first.size());
                        if (from == std::string::npos) continue;
                        ++from;
                    }
                    const std::string a = primeiroArgumento(s, from);
                    // Declarations and definitions of the factories themselves.
                    if (a.empty() || a.rfind("const ", 0) == 0 || a.rfind("JANELA*", 0) == 0)
                        continue;
                    out.push_back({rel, a});
                }
            };
            acha("SWDIALOGO(", 1);
            acha("SWDIALOGOFORM(", 1);
            acha("NOVOCONTEXTO(", 2);
            acha("SWDLGEDTTXT(", 1);
            acha("criaDialogo(", 1);
            for (std::size_t at = s.find("new CAIXADIALOGOVORLANE)"); at != std::string::npos;
                 at = s.find("new CAIXADIALOGOVORLANE)", at + 1)) {
                const std::size_t cria = s.find("Cria(", at);
                if (cria != std::string::npos && cria < at + 80)
                    out.push_back({rel, primeiroArgumento(s, cria + 5)});
            }
        }
    }
    return out;
}

// Whether the identifier matches the pattern ('*' stands for any text).
bool casa(std::string_view pattern, std::string_view id) {
    if (pattern.empty()) return id.empty();
    if (pattern.front() == '*') {
        for (std::size_t i = 0; i <= id.size(); ++i)
            if (casa(pattern.substr(1), id.substr(i))) return true;
        return false;
    }
    return !id.empty() && pattern.front() == id.front() && casa(pattern.substr(1), id.substr(1));
}
// The identifiers of the dialogs the sources name, as they write them (UTF-8; '*' stands for
// any text). Fails for a place of the code that makes its identifier at run time and is not in
// kCalculados, and for an entry of kCalculados the code no longer has.
std::set<std::string> padroesDoCodigo() {
    std::set<std::string> patterns;
    const std::vector<IdNoCodigo> places = idsNoCodigo(VORLAP_FONTES);
    EXPECT_GT(places.size(), 50u) << VORLAP_FONTES;
    for (const IdNoCodigo& p : places) {
        if (p.literal()) {
            patterns.insert(p.id());
            continue;
        }
        const auto c = std::find_if(std::begin(kCalculados), std::end(kCalculados),
                                    [&p](const IdCalculado& k) {
                                        return p.arquivo == k.arquivo && p.expressao == k.expressao;
                                    });
        if (c == std::end(kCalculados)) {
            ADD_FAILURE() << "identificador calculado fora de kCalculados: " << p.arquivo << ": "
                          << p.expressao;
            continue;
        }
        for (const char* id : c->ids)
            patterns.insert(id);
    }
    for (const IdCalculado& k : kCalculados) {
        const bool found = std::any_of(places.begin(), places.end(), [&k](const IdNoCodigo& p) {
            return p.arquivo == k.arquivo && p.expressao == k.expressao;
        });
        if (!found)
            ADD_FAILURE() << "kCalculados: o código não tem mais " << k.arquivo << ": "
                          << k.expressao;
    }
    return patterns;
}

// --- the parts of the walk -------------------------------------------------------------------

enum Parte {
    kMenusComuns,      // "Arquivo", "Opções" ... and the printer's set-up
    kMenusDosCargos,   // the roles' menus, on the record-form page
    kBarra,            // the toolbar
    kJanelasDeJanelas, // windows that other windows' buttons open; backup and restore
    kListas,           // the list windows and the roles' menus with them
    kSenior,           // the senior examiner's evaluation in the second edition
    kEtapasMenus,      // a team's later stages: the roles' menus
    kEtapasBarra,      // a team's later stages: the toolbar
    kEtapasJanelas,    // a team's later stages: the forms and the windows their data opens
    kPartes
};

const char* const kNomesDasPartes[kPartes] = {
    "menus comuns", "menus dos cargos", "barra",         "janelas de janelas", "listas",
    "senior",       "etapas: menus",    "etapas: barra", "etapas: janelas"};

// The dialogs each part opens, by the identifiers of the sources (a dialog that several parts
// open is named in one of them). A dialog the sources name is in one part here or in
// kNaoPercorridos.
const std::vector<const char*> kDialogosDasPartes[kPartes] = {
    // kMenusComuns
    {"AberturaAvaliacao", "Ajuda*", "AmbienteTrabalho", "AtualizaOffLine", "CIP util",
     "CadastroEXs", "DBF util", "ExaminadorCriador", "Help", "JanelaPrincipal", "LogIn", "LogOut",
     "Sobre", "TotaisGerais", "VerifOrtografica1",
     // the print menu's forms
     "Formulario1", "Formulario16", "Formulario2", "Formulario3", "Formulario3C", "Formulario3M",
     "Formulario3R", "Formulario3V", "Formulario4C", "Formulario4V", "Formulario5C", "Formulario5M",
     "Formulario5V", "Formulario6", "Formulario8", "Formulario9", "Formulario9R", "Formulario9T",
     "FormularioAP", "FormularioARG", "FormularioASR", "Grafico3"},
    // kMenusDosCargos
    {"ComDepCopia", "ComDepEdita", "ComDepVisualiza", "ComRAedita", "ComRAeditaPVs",
     "ComRAvisualiza", "EdicaoComIndiv", "EdicaoComRevis", "PonItemConsenso", "PonItemPosVisita",
     "RegAP", "RegARG", "RegASR", "RegistroOVs", "TestePreGravacao"},
    // kBarra
    {"ConclusaoGeral", "EdicaoComAgreg", "PonExIndividual", "PonExRevista", "PonItemAgregada",
     "TipoGravacao", "VisConclusaoGeral"},
    // kJanelasDeJanelas
    {"CadastroContatos", "CadastroLocais", "Cargo", "Examinador/*", "Local", "PonExMacFat*/*",
     "ProgessoImpressao", "ProgressoCip", "Restauracao", "SelBuscaBrw", "SelFiltroBrw",
     "SelOrdemBrw", "SelPagsImp", "SelecaoFonte", "VisualizacaoImp"},
    // kListas
    {"BrowserComIndiv", "BrowserComRevis", "BrowserCopiaCom", "BrowserDepurCom", "BrowserRAPVs",
     "BrowserRAedt", "BrowserRAvis", "BrowserVisDepur", "ComDepTPV", "ComRATPV", "ComREXTPV",
     "FiltroComDep", "FiltroComRa", "FiltroComRex"},
    // kSenior
    {"Formulario5Fat", "IntroducaoGeral"},
    // kEtapasMenus
    {"RegAEX", "RegistroPVsStd"},
    // kEtapasBarra
    {"ConclusoesCrit"},
    // kEtapasJanelas
    {"BrowserComAgreg", "DesignacaoItens", "EditaConclCrit/*", "Formulario1A", "Formulario2F",
     "Formulario5F", "Formulario7", "PonItemMacFat*", "PonVerOV/*", "PonVerPV/*", "ProtocoloREX",
     "RegistroPVsComRA", "SelConsenso", "SelConsensoVisita", "SelecaoDepurados", "SelecaoRA",
     "VisConclCrit/*", "VisConclusoesCrit", "VisIntroducaoGeral"},
};

class TextoCabePercurso : public ::testing::TestWithParam<Fontes> {
protected:
    // The program started at the case's fonts, every window it shows inspected as it first
    // shows and as it hides.
    void SetUp() override {
        const Fontes& f = GetParam();
        Programa::Opcoes o = Programa::Opcoes::paraPasseio();
        if (f.face) {
            o.config.emplace_back("FonteSistema",
                                  Array{std::string(f.face), f.tamanho, f.negrito, false});
            o.config.emplace_back("FonteUsuario",
                                  Array{std::string(f.face), f.tamanhoUsuario, f.negrito, true});
        }
        programa_ = std::make_unique<Programa>(o);
        Programa& p = *programa_;
        p.inspeciona([this](QWidget* w) { r.olha(w); });
        p.inspecionaAoFechar([this](QWidget* w) { r.olha(w); });
        ASSERT_TRUE(p.iniciado());
        olhaPrincipal();
        r.idents.insert("JanelaPrincipal");
    }

    void TearDown() override {
        programa_.reset();
        NTIPOAPP(1);
    }

    Programa& p() { return *programa_; }

    void olhaPrincipal() {
        if (p().principal()) r.olha(p().principal()->oC3.data());
    }

    // A new evaluation, logged in through the program's dialogs.
    void criaAvaliacao(const Programa::Avaliacao& a = {}) {
        ASSERT_TRUE(p().criaAvaliacao(a)) << resumo(p().vistos());
        olhaPrincipal();
    }

    // The later stages of an evaluation, in the second edition of the program, over a team's
    // work (equipe.h) in a type with two-plan criteria and conclusions per criterion, in the
    // senior examiner's role: the comments received for depuration, and a team-report comment
    // with its verification point.
    void preparaEtapasSeguintes(std::string& codigoRA) {
        NTIPOAPP(2);
        Programa::Avaliacao a;
        a.tipo = 4003;
        a.cargo = 2;
        a.identificador = "789";
        a.nome = "Empresa Terceira";
        criaAvaliacao(a);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(OBASESIS->oCrit->lUsaPlano(2));
        ASSERT_TRUE(OPARMSIS->lConCrit);
        preencheAvaliacao();
        ASSERT_FALSE(HasFatalFailure());
        OBASESIS->oComDep->ImportaREX();
        std::string grupo;
        codigoRA = comentaRA("Não há evidência de que os valores sejam revistos "
                             "periodicamente."_w,
                             grupo);
        ASSERT_FALSE(codigoRA.empty());
        auto* pv = dynamic_cast<PONVERDBF*>(OBASESIS->oPonVer.get());
        ASSERT_NE(pv, nullptr);
        const int area = pv->nAbre();
        grupoPV(*pv, area, NEXSIS, codigoRA);
        pv->lFecha(area);
    }

    // The end of a part: no window left open, the program left, no layout without an
    // arrangement; the windows seen are printed, each dialog of the part must have been opened,
    // and every finding fails.
    void termina(Parte parte) {
        Programa& p = this->p();
        for (const Janela& j : p.janelasAbertas())
            ADD_FAILURE() << "aberta: " << toUtf8(j.titulo());
        EXPECT_TRUE(p.sai()) << resumo(p.vistos());
        // A layout that found no arrangement says which child kept it from fitting.
        for (const Visto& v : p.vistos())
            if (v.texto.find("sem arranjo") != std::string::npos) ADD_FAILURE() << v.resumo();

        std::ostringstream out;
        out << "== " << GetParam().nome << ", " << kNomesDasPartes[parte] << ": "
            << r.janelas.size() << " janelas do programa\n";
        for (const std::string& j : r.janelas)
            out << "   " << j << "\n";
        out << "   outras: " << r.outras.size() << "\n";
        for (const std::string& j : r.outras)
            out << "   " << j << "\n";
        out << "   diálogos: ";
        for (const std::string& id : r.idents)
            out << toUtf8(id) << " ";
        out << "\n";
        std::cout << out.str() << std::flush;
        for (const char* pattern : kDialogosDasPartes[parte]) {
            const std::string p1252 = fromUtf8(pattern);
            if (std::none_of(r.idents.begin(), r.idents.end(),
                             [&p1252](const std::string& id) { return casa(p1252, id); }))
                ADD_FAILURE() << "diálogo da parte não percorrido: " << pattern;
        }
        for (const auto& [line, a] : r.achados) {
            if (const char* why = conhecido(a)) {
                std::cout << "   conhecido (" << why << "): " << line << "\n";
                continue;
            }
            ADD_FAILURE() << line;
        }
    }

    Registro r;

private:
    std::unique_ptr<Programa> programa_;
};

// The menu bar's menus (their submenus with them), the printer's set-up from its entry, and
// every entry of the menus that are not the roles'.
TEST_P(TextoCabePercurso, TheCommonMenusShowTheirWindowsWhole) {
    Programa& p = this->p();
    criaAvaliacao();
    ASSERT_FALSE(HasFatalFailure());
    if (p.principal() && p.principal()->oC3)
        for (QMenu* m : p.principal()->oC3->findChildren<QMenu*>())
            r.olha(m);
    p.quando("QPrintDialog", [this](Janela& j) {
        r.olhaConfiguracao(j);
        j.respondePadrao();
    });
    p.menu({"Arquivo", "Configurar impressora"});
    p.esqueceRegras();
    percorreMenus(p, menusComuns(p));
    ASSERT_FALSE(p.encerrado());
    termina(kMenusComuns);
}

// Every entry of the roles' menus, on the record-form page.
TEST_P(TextoCabePercurso, TheRoleMenusShowTheirWindowsWhole) {
    Programa& p = this->p();
    criaAvaliacao();
    ASSERT_FALSE(HasFatalFailure());
    percorreMenus(p, p.menusDosCargos());
    ASSERT_FALSE(p.encerrado());
    termina(kMenusDosCargos);
}

// Every toolbar button, on the record-form page.
TEST_P(TextoCabePercurso, TheToolbarShowsItsWindowsWhole) {
    Programa& p = this->p();
    criaAvaliacao();
    ASSERT_FALSE(HasFatalFailure());
    percorreBarra(p);
    ASSERT_FALSE(p.encerrado());
    termina(kBarra);
}

// Windows the menus leave closed, opened as other windows' buttons open them; the printing
// road; the backup into a folder and its restore; the integrity pass.
TEST_P(TextoCabePercurso, WindowsOpenedFromOtherWindowsShowWhole) {
    Programa& p = this->p();
    criaAvaliacao();
    ASSERT_FALSE(HasFatalFailure());
    // The score dialog of the item shown in the comment editor, from the editor's button.
    {
        Passo s = p.barra("Comentários individuais"_w);
        ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
        JANELAEDICAOCOMREX* editor = janelaEdicaoComRex();
        ASSERT_NE(editor, nullptr);
        const Passo t = p.executa([editor] { editor->AbreJanelaPerc(); });
        EXPECT_TRUE(!t.modais.empty() || !t.janelas.empty()) << t.resumo();
        // Its summary of the item's comments ("Situação"), a message of its own.
        if (!t.modais.empty() && !t.modais.front().ident.empty()) {
            p.quando(t.modais.front().ident, pressionaEFecha({"Situação"_w}));
            const Passo u = p.executa([editor] { editor->AbreJanelaPerc(); });
            EXPECT_TRUE(std::any_of(u.modais.begin(), u.modais.end(), [](const Visto& v) {
                return v.texto.rfind("Situação"_w, 0) == 0;
            })) << u.resumo();
            p.esqueceRegras();
        }
        fechaAbertas(p);
    }
    // The visit locations and contacts with their entry dialogs, the examiners' record with the
    // modification of the one logged in, and the tools of their lists. (Each asks first whether
    // the examiners' initials may be shown from then on.)
    p.quando("Confirmacao", "Sim");
    usa(p, [] { CADLOC(); }, {"Novo Local"});
    p.quando("Confirmacao", "Sim");
    usa(p, [] { CADCONT(); }, {"Novo Contato", "Ordenar tabela"});
    usa(p, [] { CADEX(); },
        {"Modificar dados de Avaliador", "Filtrar registros da tabela",
         "Localizar registro da tabela"});
    // The printing road: a form's dialog, Qt's print dialog choosing a PDF file, the preview,
    // its page selection and the progress of the printing.
    {
        const Passo aberto = p.menu({"Arquivo", "Imprimir...", "Formulário 8"_w});
        ASSERT_EQ(aberto.janelas.size(), 1u) << aberto.resumo();
        const Janela dlg = aberto.janelas[0];
        const std::string pdf = p.pasta() + "/textocabe.pdf";
        p.quando("QPrintDialog", [pdf, this](Janela& j) {
            r.olhaConfiguracao(j);
            j.escolhePdf(pdf);
        });
        p.executa([&dlg] { dlg.pressiona("Impressora..."); });
        const Passo v = p.executa([&dlg] { dlg.pressiona("Imprimir"); });
        for (const Janela& preview : v.janelas) {
            if (preview.ident().empty() && preview.titulo().rfind("Visualiza", 0) != 0) continue;
            p.quando("SelPagsImp", "Ok");
            p.executa([&preview] { preview.clica("Imprimir"); });
        }
        p.esqueceRegras();
        fechaAbertas(p);
    }
    // The font chooser of the working environment's dialog (pressed from the event loop, not
    // from the answer: the chooser is a modal window of its own, answered in turn).
    p.quando("AmbienteTrabalho", [](Janela& j) {
        QTimer::singleShot(0, j.widget(), [j] {
            j.pressiona("Configurar...");
            j.pressiona("Cancelar");
        });
    });
    p.menu({"Opções"_w, "Ambiente de trabalho"});
    p.esqueceRegras();
    // The backup into a folder: its folder chooser, shown first over a folder holding files and
    // subfolders, heads its columns whole; the archive dialog shows its stages and its outcome.
    const std::string pasta = p.pasta() + "/Copias";
    {
        std::filesystem::create_directory(toPath(pasta));
        const std::string escolhas = pastaComConteudo(p.pasta());
        bool lida = false;
        p.quando("QFileDialog", [pasta, escolhas, &lida](Janela& j) {
            // Only the subfolders show in a folder chooser.
            for (const std::string& h :
                 cabecalhosCortados(qobject_cast<QFileDialog*>(j.widget()), escolhas, 2))
                ADD_FAILURE() << "seletor de pasta, cabeçalho cortado: " << h;
            lida = true;
            EXPECT_TRUE(j.escolhePasta(pasta));
        });
        // Asked only for a fixed disk: writing there anyway.
        p.quando("Confirmacao", "Sim");
        const Passo s = p.menu({"Arquivo", "Gravar cópia de segurança"_w});
        EXPECT_TRUE(std::any_of(s.modais.begin(), s.modais.end(), [](const Visto& v) {
            return v.ident == "ProgressoCip";
        })) << s.resumo();
        EXPECT_TRUE(lida) << s.resumo();
        p.esqueceRegras();
        fechaAbertas(p);
    }
    // That backup chosen for a restore: the restore dialog, cancelled.
    {
        std::string copia;
        for (const auto& e : std::filesystem::directory_iterator(toPath(pasta)))
            if (e.is_regular_file() && e.path().extension() == ".bd") copia = fromPath(e.path());
        ASSERT_FALSE(copia.empty()) << pasta;
        p.quando("QFileDialog", [copia](Janela& j) { EXPECT_TRUE(j.escolheArquivo(copia)); });
        const Passo s = p.menu({"Arquivo", "Restaurar cópia de segurança"_w});
        EXPECT_TRUE(std::any_of(s.modais.begin(), s.modais.end(), [](const Visto& v) {
            return v.ident == "Restauracao";
        })) << s.resumo();
        p.esqueceRegras();
        fechaAbertas(p);
    }
    // The integrity pass, confirmed: its progress dialog.
    p.quando("Confirmacao", "Sim");
    p.menu({"Arquivo", "Verificar integridade"});
    p.esqueceRegras();
    termina(kJanelasDeJanelas);
}

// With the list windows instead of the record-form page: the comment lists with their cells
// (the note of the comment in its cell, and the list's filter), over an individual comment, the
// comments received for depuration and one of the team's report; then every entry of the
// roles' menus.
TEST_P(TextoCabePercurso, TheListWindowsShowWhole) {
    Programa& p = this->p();
    criaAvaliacao();
    ASSERT_FALSE(HasFatalFailure());
    alternaPaginaDinamica(p);
    {
        const Passo s = p.barra("Comentários individuais"_w);
        ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
        usaCelula(p, s.janelas[0], listaComInd(), true);
    }
    {
        ASSERT_TRUE(comentaIndividual(OBASESIS->oCrit->acCodCrit(0, -1).at(0),
                                      "Os valores da organização são divulgados."_w));
        OBASESIS->oComDep->ImportaREX();
        std::string grupo;
        ASSERT_FALSE(
            comentaRA("Não há evidência de revisão periódica dos valores."_w, grupo).empty());
        for (const auto& [atividade, lista] : std::vector<std::pair<int, JANELALISTACOM* (*)()>>{
                 {2000, listaComDep}, {2100, listaComRel}}) {
            SCOPED_TRACE(atividade);
            const int n = atividade;
            const Passo s = p.executa([n] { n == 2000 ? EDICAOCOMDEP(n) : EDICAOCOMRA(n); });
            ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
            usaCelula(p, s.janelas[0], lista(), true);
        }
    }
    percorreMenus(p, p.menusDosCargos());
    ASSERT_FALSE(p.encerrado());
    termina(kListas);
}

// An evaluation of the senior examiner (role 2), in the second edition of the program: the
// roles' menus of that role, with the examiners' performance evaluation and the second
// edition's forms among them, and its print menu.
TEST_P(TextoCabePercurso, TheSeniorExaminersWindowsShowWhole) {
    Programa& p = this->p();
    NTIPOAPP(2);
    Programa::Avaliacao senior;
    senior.cargo = 2;
    senior.identificador = "456";
    senior.nome = "Empresa Segunda";
    criaAvaliacao(senior);
    ASSERT_FALSE(HasFatalFailure());
    percorreMenus(p, p.menusDosCargos());
    ASSERT_FALSE(p.encerrado());
    percorreImpressao(p);
    termina(kSenior);
}

// The later stages: every entry of the roles' menus, on the record-form page.
TEST_P(TextoCabePercurso, TheLaterStagesRoleMenusShowTheirWindowsWhole) {
    Programa& p = this->p();
    std::string codigo;
    preparaEtapasSeguintes(codigo);
    ASSERT_FALSE(HasFatalFailure());
    percorreMenus(p, p.menusDosCargos());
    ASSERT_FALSE(p.encerrado());
    termina(kEtapasMenus);
}

// The later stages: every toolbar button, on the record-form page.
TEST_P(TextoCabePercurso, TheLaterStagesToolbarShowsItsWindowsWhole) {
    Programa& p = this->p();
    std::string codigo;
    preparaEtapasSeguintes(codigo);
    ASSERT_FALSE(HasFatalFailure());
    percorreBarra(p);
    ASSERT_FALSE(p.encerrado());
    termina(kEtapasBarra);
}

// The later stages: the print menu's forms, and the windows that open from other windows'
// buttons or from received data, each as its button or receipt opens it.
TEST_P(TextoCabePercurso, TheLaterStagesOtherWindowsShowWhole) {
    Programa& p = this->p();
    std::string codigo;
    preparaEtapasSeguintes(codigo);
    ASSERT_FALSE(HasFatalFailure());
    percorreImpressao(p);
    // The conclusions per criterion, each opened from its list.
    usa(p, [] { CONCRIT(2500); }, {"Editar conclusão"_w});
    usa(p, [] { CONCRIT(2510); }, {"Visualizar conclusão"_w});
    // The general introduction, as the examiners see it.
    p.executa([] { INTROGER(2560); });
    fechaAbertas(p);
    // The consensus grid: an item's consensus score.
    usa(p, [] { QDPONT(2230); }, {"Modificar percentual e discussão de consenso"_w});
    // The verification points: of a team-report comment, the standard ones (prepared first),
    // and the visit's observations.
    const std::string chave = dados::cStrN(NEXSIS, 5) + codigo;
    p.quando("RegistroPVsComRA", pressionaEFecha({"Modificar Ponto de Verificação"_w}));
    p.executa([chave] { REGPVSOVS(2400, chave); });
    p.esqueceRegras();
    fechaAbertas(p);
    p.quando("Confirmacao", "Sim");
    usa(p, [] { REGPVSOVS(2410); }, {"Preparar PVs", "Modificar Ponto de Verificação padrão"_w});
    p.esqueceRegras();
    usa(p, [] { REGPVSOVS(2420); },
        {"Registrar ou modificar Observação da Visita e Comentário "_w + OPARMSIS->cIniRA});
    // The team's consensus members (after the question whether the examiners' initials may be
    // shown from then on).
    p.quando("Confirmacao", "Sim");
    p.executa([] { DESIG(); });
    p.esqueceRegras();
    fechaAbertas(p);
    // The aggregated comments in their list window.
    alternaPaginaDinamica(p);
    p.executa([] { EDICAOCOMREX(1920); });
    fechaAbertas(p);
    // What the receipts ask before they merge, and the protocol of a remittance written.
    p.executa([] {
        std::string itens;
        LSELDEP("Recebimento de dados "_w + OPARMSIS->cIniREX + " depurados",
                "Indique para quais "_w + CTRADUZTOKEN("itens") +
                    " de avaliação deseja receber comentários "_w + OPARMSIS->cIniREX +
                    " depurados contidos no arquivo fornecido."_w,
                itens);
    });
    for (const bool posVisita : {false, true})
        p.executa([posVisita] {
            SelecaoConsenso escolha;
            LSELCONS("Integração de dados do consenso"_w,
                     "Assinale abaixo quais dados de consenso de sua avaliação deseja substituir "
                     "pelos contidos no arquivo fornecido."_w,
                     posVisita, escolha);
        });
    p.executa([] {
        SelecaoRA escolha;
        LSELRA("Recebimento de dados " + OPARMSIS->cIniRA,
               "Indique quais porções do "_w + OPARMSIS->cIniRA +
                   " de sua avaliação deseja substituir com os dados correspondentes do arquivo."_w,
               escolha, false);
    });
    p.executa([] { PROTOCOLOREX(NEXSIS); });
    fechaAbertas(p);
    termina(kEtapasJanelas);
}

// Every dialog the sources name is opened by a part of the walk, or is among those no part
// opens, with the reason; each part's dialogs are named in the sources.
TEST(TextoCabeCodigo, EveryDialogOfTheSourcesIsOpenedByAPartOfTheWalk) {
    const std::set<std::string> code = padroesDoCodigo();
    std::map<std::string, std::string> parts; // the pattern, and its part
    for (int k = 0; k < kPartes; ++k)
        for (const char* pattern : kDialogosDasPartes[k]) {
            const auto [at, novo] = parts.emplace(pattern, kNomesDasPartes[k]);
            EXPECT_TRUE(novo) << pattern << " em duas partes: " << at->second << ", "
                              << kNomesDasPartes[k];
            EXPECT_TRUE(code.count(pattern))
                << "diálogo de " << kNomesDasPartes[k] << " fora do código: " << pattern;
        }
    std::size_t walked = 0;
    for (const std::string& pattern : code) {
        const bool inPart = parts.count(pattern) > 0;
        const auto why = kNaoPercorridos.find(pattern);
        walked += inPart;
        if (why != kNaoPercorridos.end()) {
            EXPECT_FALSE(inPart) << pattern << " está em " << parts[pattern]
                                 << " e em kNaoPercorridos";
            std::cout << "   não percorrido: " << pattern << " (" << why->second << ")\n";
        } else if (!inPart) {
            ADD_FAILURE() << "diálogo sem parte do percurso nem motivo em kNaoPercorridos: "
                          << pattern;
        }
    }
    for (const auto& [id, why] : kNaoPercorridos)
        EXPECT_TRUE(code.count(id)) << "kNaoPercorridos: " << id << " saiu do código";
    std::cout << "   identificadores no código: " << code.size() << ", percorridos " << walked
              << ", não percorridos " << code.size() - walked << "\n";
}

class TextoCabe : public ::testing::TestWithParam<Fontes> {};

const Fontes kFontes[] = {Fontes{"Padrao", nullptr, 0, false, 0},
                          Fontes{"DejaVu", "DejaVu Sans", 15, false, 15},
                          Fontes{"DejaVuGrandeNegrito", "DejaVu Sans", 19, true, 21},
                          Fontes{"Liberation", "Liberation Sans", 15, false, 15},
                          Fontes{"LiberationGrandeNegrito", "Liberation Sans", 19, true, 21}};

std::string nomeDaFonte(const ::testing::TestParamInfo<Fontes>& info) {
    return info.param.nome;
}

// The walk at every font setting in the program users get (./test runs it in the Release
// tree); under the sanitizers, where the program runs several times slower, at the default
// setting and at the largest, bold one: every window's code runs there, at both ends of the
// sizes.
#ifdef VORLAP_PERCURSO_SANITIZADO
INSTANTIATE_TEST_SUITE_P(, TextoCabePercurso, ::testing::Values(kFontes[0], kFontes[2]),
                         nomeDaFonte);
#else
INSTANTIATE_TEST_SUITE_P(, TextoCabePercurso, ::testing::ValuesIn(kFontes), nomeDaFonte);
#endif
INSTANTIATE_TEST_SUITE_P(, TextoCabe, ::testing::ValuesIn(kFontes), nomeDaFonte);

} // namespace
} // namespace vorlap::percurso

namespace vorlap::percurso {
namespace {

TABFORMREGCOMENTARIO* linhaCom(TABFORM* page, const std::string& start) {
    if (!page) return nullptr;
    page->completaLayout();
    for (TABFORMREGISTRO* r : page->aoReg)
        if (auto* c = dynamic_cast<TABFORMREGCOMENTARIO*>(r))
            if (c->oGetTexto && c->oGetTexto->cTxt.rfind(start, 0) == 0) return c;
    return nullptr;
}

// The memo shows each of its lines a full line of its font high, descenders whole, inside its
// row.
void confereMemo(const TABFORM* page, const TABFORMREGCOMENTARIO* row,
                 const TABFORMCAIXAEDICAOMEMO* m) {
    const QFontMetrics fm(page->fonteUsuario());
    const int linha = alturaLinhaInteira(page->fonteUsuario());
    SCOPED_TRACE(toUtf8(m->cTxt));
    ASSERT_GE(m->nLinhas(), 1);
    // Each line in a box of its own that holds its descenders' ink.
    EXPECT_GE(page->nAltChrUsuario, linha);
    EXPECT_GE(m->nAlt, m->nLinhas() * linha + 4) << m->nLinhas() << " linhas";
    EXPECT_GE(row->nY + row->nAlt, m->nY + m->nAlt);
    for (int i = 1; i <= m->nLinhas(); ++i)
        EXPECT_LE(fm.horizontalAdvance(toQString(m->cLinhaTexto(i))), m->nLarg - 4);
}

// A comment with descenders and a cedilla in its text and its note, typed, saved, and shown
// again when the editor opens anew: every line of both is as high as the user font's line.
TEST_P(TextoCabe, ACommentWithDescendersShowsWholeAfterItIsSavedAndOpenedAgain) {
    const Fontes f = GetParam();
    Programa::Opcoes o;
    if (f.face)
        o.config.emplace_back("FonteUsuario",
                              Array{std::string(f.face), f.tamanhoUsuario, f.negrito, true});
    Programa p(o);
    ASSERT_TRUE(p.iniciado());
    ASSERT_TRUE(p.criaAvaliacao({}));
    const std::string texto =
        "Organização gjpqç: a gestão participativa é praticada em toda a organização, "
        "por grupos de trabalho que se reúnem a cada quinzena, e o progresso é medido."_w;
    const std::string nota = "Verificar gjpqç na visita, junto à direção."_w;

    Passo s = p.barra("Comentários individuais"_w);
    ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
    Janela editor = s.janelas[0];
    ASSERT_TRUE(editor.clica("Novo comentário"_w));
    editor.digitaNoFoco(texto);
    TABFORM* page = paginaDe(editor.janela());
    ASSERT_NE(page, nullptr);
    auto* row = dynamic_cast<TABFORMREGCOMENTARIO*>(page->oRegFoco);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->oGetTexto->cTxt, texto);
    // The topic, from its list, as the examiner picks it.
    ASSERT_GE(row->oBotSubItem->auValOpcoes.size(), 2u);
    row->oBotSubItem->uValor(row->oBotSubItem->auValOpcoes[1]);
    // The sign: a strength.
    ASSERT_GE(row->oBotSinal->auValOpcoes.size(), 2u);
    row->oBotSinal->uValor(row->oBotSinal->auValOpcoes[1]);
    // The requirement, where the item has them.
    if (row->oBotReq && row->oBotReq->auValOpcoes.size() >= 2)
        row->oBotReq->uValor(row->oBotReq->auValOpcoes[1]);
    ASSERT_TRUE(page->lPassaFocoCampo(row->oGetNPV));
    editor.digitaNoFoco(nota);
    ASSERT_EQ(row->oGetNPV->cTxt, nota);
    confereMemo(page, row, row->oGetTexto);
    confereMemo(page, row, row->oGetNPV);
    editor.pressiona("Fechar");
    ASSERT_FALSE(editor.existe()) << resumo(p.vistos());

    s = p.barra("Comentários individuais"_w);
    ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
    editor = s.janelas[0];
    page = paginaDe(editor.janela());
    row = linhaCom(page, "Organização gjpqç"_w);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->oGetTexto->cTxt, texto);
    EXPECT_EQ(row->oGetNPV->cTxt, nota);
    confereMemo(page, row, row->oGetTexto);
    confereMemo(page, row, row->oGetNPV);
    for (const Achado& a : confereTextos(editor.widget()))
        ADD_FAILURE() << a.resumo();
    editor.pressiona("Fechar");
    EXPECT_TRUE(p.sai());
}

} // namespace
} // namespace vorlap::percurso
