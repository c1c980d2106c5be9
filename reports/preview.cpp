/*
 * Shows a report's page files in a single shared preview window, whose state lives in one static
 * Visualizacao that VISUAIMP resets on each open. VISUAIMP first asks any open preview to close,
 * lists the folder's valid pages with paginasDaPasta, then either hands them straight to
 * SELPAGSIMP or builds the window: a file bar, a page bar with its combo (only for several pages),
 * a zoom bar, the EXIBEEMF viewer and a menu bar that repeats them. Every page move goes through
 * escolhePagina, which sets the combo so it stays in step, and ends in mostraPagina loading the
 * file into the viewer. The close test releases the viewer's file, deletes the folder when asked
 * to and marks the preview closed.
 */
#include "reports/preview.h"

#include "data/base/configdbf.h"
#include "reports/printing.h"
#include "support/files.h"
#include "support/metafile.h"
#include "support/qtext.h"
#include "support/tempfolders.h"
#include "support/text1252.h"
#include "support/ui/window.h"
#include "toolkit/bitmap.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/emf.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"

#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <algorithm>
#include <cctype>
#include <filesystem>

namespace vorlap {

namespace {

// Key under which the window's position, size and state are read (LEINFOJANSW) and saved by the
// close test (LFIMJANSW), and the name of its context.
const std::string kIdent = "VisualizacaoImp";

// The application window of the preview: its menu bar lies above the tool bars, so every child
// sits that much lower and the work area ends that much earlier.
class JanelaVisualizacao : public JANELAAPLICATIVO {
public:
    QPointer<QMenuBar> oMenu;
    int nAltMenu = 0;
    int nYcliente(int y) const override { return y + nAltMenu; }
    void AtzTam() override {
        JANELAAPLICATIVO::AtzTam();
        // Runs after the base resize so the bar spans the current client width; the pointer checks
        // cover the time before the menu bar exists and after Qt destroys it.
        if (oMenu && oC3) oMenu->setGeometry(0, 0, oC3->width(), nAltMenu);
    }
};

// The preview's state, read by the button, menu and combo callbacks below; atual counts from 1 and
// paginaVar is the combo's bound value. aberta turns true only once the window is fully built and
// false in the close test.
struct Visualizacao {
    QPointer<JanelaVisualizacao> janela;
    JANELAAPLICATIVO* raw = nullptr;
    bool aberta = false;
    std::string pasta;
    std::string titulo;
    bool apaga = true;
    std::vector<std::string> paginas;
    int atual = 1;
    EXIBEEMF* visor = nullptr;
    COMBOBOX* escolha = nullptr;
    ROTULO* rotuloZoom = nullptr;
    BARRAROLAGEM* barraZoom = nullptr;
    Value paginaVar = 1.0;
};

// A function-local static, so there is one instance for the program, built on first use.
Visualizacao& vis() {
    static Visualizacao v;
    return v;
}

std::shared_ptr<BITMAP>& folhaFerramentas() {
    static std::shared_ptr<BITMAP> sheet;
    return sheet;
}

std::function<void(int)>& bipe() {
    static std::function<void(int)> b;
    return b;
}

// ASCII lower-casing used to match the ".emf" extension; the unsigned char cast keeps std::tolower
// away from negative char values.
std::string minusculas(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The prefix before the last hyphen and the page number after it (-1 when not a number).
std::pair<std::string, long> partesNome(const std::string& name) {
    // Drops the last four characters, the extension: "Form1-12.emf" gives stem "Form1-12", hyphen
    // at 5, digits "12", result {"Form1", 12}; "Form1-x.emf" gives {"Form1-x", -1}.
    const std::string stem = name.size() > 4 ? name.substr(0, name.size() - 4) : name;
    const std::size_t hyphen = stem.rfind('-');
    if (hyphen == std::string::npos) return {stem, -1};
    const std::string digits = stem.substr(hyphen + 1);
    // At most nine digits, so std::stol cannot exceed even a 32-bit long.
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {stem, -1};
    return {stem.substr(0, hyphen), std::stol(digits)};
}

// An empty list does nothing; any other page is clamped, so 0 shows page 1 and size + 1 shows the
// last.
void mostraPagina(int page) {
    Visualizacao& v = vis();
    if (v.paginas.empty()) return;
    page = std::clamp(page, 1, static_cast<int>(v.paginas.size()));
    v.atual = page;
    if (v.visor) v.visor->Arquivo(v.paginas[static_cast<std::size_t>(page - 1)]);
}

// With a combo, the page is set through it so its shown number follows; the check after makes sure
// the page ends up displayed whether or not setting the combo ran its action. A single-page
// preview has no combo and shows the page directly.
void escolhePagina(int page) {
    Visualizacao& v = vis();
    page = std::clamp(page, 1, std::max(1, static_cast<int>(v.paginas.size())));
    if (v.escolha)
        v.escolha->uValor(Value(static_cast<double>(page)));
    else
        mostraPagina(page);
    if (v.atual != page) mostraPagina(page);
}

// The current page is what the print dialog offers as "Somente a página atual".
void imprime() {
    Visualizacao& v = vis();
    if (!v.aberta || !v.janela) return;
    SELPAGSIMP(v.titulo, v.pasta, v.paginas, v.atual, v.janela);
}

// lFim runs the close test set up in VISUAIMP and can refuse.
void fecha() {
    Visualizacao& v = vis();
    if (v.janela) v.janela->lFim();
}

void zoom(double z) {
    Visualizacao& v = vis();
    VISIMPZOOM(z, v.visor, v.rotuloZoom, v.barraZoom);
}

// Captions on the tool bars unless the configuration holds a logical false; no configuration or a
// non-logical value keeps them.
bool lTitulosBarras() {
    if (!OCONFIG) return true;
    const Value t = OCONFIG->uValor("TitulosBarras", true);
    return !t.isLogical() || t.logical();
}

} // namespace

void installPreviewToolbarSheet(std::shared_ptr<BITMAP> sheet) {
    folhaFerramentas() = std::move(sheet);
}

void installPreviewBeep(std::function<void(int)> beep) {
    bipe() = std::move(beep);
}

// Null while a preview is still being built, after its close test has run, or once Qt has
// destroyed the window (the QPointer clears).
JANELAAPLICATIVO* janelaVisualizacao() {
    Visualizacao& v = vis();
    return v.aberta && v.janela ? v.janela.data() : nullptr;
}

int paginaVisualizada() {
    return janelaVisualizacao() ? vis().atual : 0;
}

std::vector<std::string> paginasDaPasta(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code overloads make an unreadable folder or entry give fewer names instead of
    // throwing.
    for (const auto& entry : std::filesystem::directory_iterator(toPath(folder), ec)) {
        if (!entry.is_regular_file(ec)) continue;
        const std::string name = fromPath(entry.path().filename());
        // Needs at least one character before a case-insensitive ".emf", and LEHEMF must read the
        // file's header, so broken files never become pages.
        if (name.size() < 5 || minusculas(name.substr(name.size() - 4)) != ".emf") continue;
        int l, t, r, b, fl, ft, fr, fb;
        if (!LEHEMF(CCONCATDIR(folder, name), l, t, r, b, fl, ft, fr, fb)) continue;
        names.push_back(name);
    }
    // Names of one prefix in the order of their page numbers (Form1-1000 after Form1-999).
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const auto pa = partesNome(a), pb = partesNome(b);
        // "Form1-2.emf" and "Form1-10.emf" share prefix "Form1", so 2 comes before 10, whereas
        // plain string order would put "Form1-10" first; differing prefixes or a suffix that is
        // not a number fall back to string order.
        if (pa.first == pb.first && pa.second >= 0 && pb.second >= 0 && pa.second != pb.second)
            return pa.second < pb.second;
        return a < b;
    });
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const std::string& n : names)
        paths.push_back(CCONCATDIR(folder, n));
    return paths;
}

void MNIPAG(QMenu* menu, std::function<void(int)> pageChoice, int page) {
    if (!menu) return;
    // The callback is copied into the action; an empty one makes the entry do nothing.
    QAction* a = menu->addAction(toQString("Exibir página "_w + std::to_string(page)));
    QObject::connect(a, &QAction::triggered, [pageChoice, page] {
        if (pageChoice) pageChoice(page);
    });
}

void VISIMPZOOM(std::optional<double> zoomValue, EXIBEEMF* viewer, ROTULO* label,
                BARRAROLAGEM* bar) {
    if (!zoomValue || *zoomValue == 0 || !viewer) return;
    // The viewer answers with the per cent actually in force, which is how the fit modes (-1, -2,
    // -3) get a number to show.
    const int z = viewer->nZoom(*zoomValue);
    if (label) label->cTexto(std::to_string(z) + "% ");
    // Moving the bar only when it differs, and without its action, keeps the bar's own zoom
    // callback from running again.
    if (bar && bar->nPosicao() != z) bar->nPosicao(z, true);
}

void VISUAIMP(const std::string& folder, const std::string& title, bool printDirectly,
              bool deleteFolder) {
    Visualizacao& v = vis();
    // An old preview must close first; when its close test refuses, the new request is dropped
    // with the error sound (the installed beep, or the system's).
    if (v.aberta && v.janela) {
        if (!v.janela->lFim()) {
            if (bipe())
                bipe()(16);
            else
                W32_MESSAGEBEEP(16);
            return;
        }
    }
    const std::vector<std::string> pages = paginasDaPasta(folder);
    if (pages.empty()) {
        ALERTA("Não foi possível encontrar nenhuma página de formulário na pasta "_w + folder +
               "." + "\r" + "A visualização da impressão foi cancelada."_w);
        // With no page, the folder is deleted only when the caller asked for deletion on close.
        if (deleteFolder) MATADIRTEMP(folder);
        return;
    }
    if (printDirectly) {
        // The folder stays: start-up sweeps the temporary folders left behind.
        SELPAGSIMP(title, folder, pages, 1, JANELAAPLICATIVO::principal(), true);
        return;
    }

    // Clears every pointer and value of the previous preview, so no stale viewer, combo or page
    // list survives into the new one.
    v = Visualizacao{};
    v.pasta = folder;
    v.titulo = title;
    v.apaga = deleteFolder;
    v.paginas = pages;
    v.atual = 1;
    const int n = static_cast<int>(pages.size());

    // Centred, default size and state 1 unless LEINFOJANSW finds saved values for kIdent.
    int x = POS_CENTRO, y = POS_CENTRO, width = 0, height = 0, state = 1;
    LEINFOJANSW(kIdent, x, y, &width, &height, &state);
    auto* w = new JanelaVisualizacao;
    v.janela = w;
    // The title ends with the page count: "1 página" or, for instance, "3 páginas".
    w->Cria("Visualização da impressão - "_w + title + " - " + std::to_string(n) +
                (n == 1 ? " página"_w : " páginas"_w),
            x, y, 700, 250, width, height, 0, 0, 8, 8, true, JANELAAPLICATIVO::principal());
    w->bTesteFim([w] {
        return LFIMJANSW(kIdent, w, [] {
            // The viewer stops showing and releases its page file before the folder holding that
            // file is deleted; apaga is read at close time.
            Visualizacao& s = vis();
            if (s.visor) {
                s.visor->Exibe(false);
                s.visor->FimArquivo();
            }
            if (s.apaga) MATADIRTEMP(s.pasta);
            s.aberta = false;
            return true;
        });
    });
    if (w->oC3) w->oC3->setWindowIcon(standardDialogServices().applicationIcon());
    w->lEscFecha = true;
    standardDialogServices().applyDefaultFont(w);
    NOVOCONTEXTO(w, kIdent);

    const bool captions = lTitulosBarras();
    const std::shared_ptr<BITMAP> sheet = folhaFerramentas();
    auto* b1 = SWBARRFERR(w, captions ? std::string("Arquivo:") : std::string());
    b1->NovoBotao(sheet, 5, imprime, "Imprimir");
    b1->NovoBotao(sheet, 6, fecha, "Sair da visualização"_w);
    // Page navigation exists only for more than one page, so escolha stays null otherwise.
    if (n > 1) {
        auto* b2 = SWBARRFERR(w, captions ? "Página:"_w : std::string());
        b2->NovoBotao(
            sheet, 44, [] { escolhePagina(1); }, "Exibir a primeira página"_w);
        b2->NovoBotao(
            sheet, 45, [] { escolhePagina(std::max(1, vis().atual - 1)); },
            "Exibir a página anterior"_w);
        b2->NovoBotao(
            sheet, 46,
            [] {
                escolhePagina(std::min(static_cast<int>(vis().paginas.size()), vis().atual + 1));
            },
            "Exibir a próxima página"_w);
        b2->NovoBotao(
            sheet, 47, [] { escolhePagina(static_cast<int>(vis().paginas.size())); },
            "Exibir a última página"_w);
        std::vector<std::string> texts;
        // Filled with 1.0 first, then each entry set to its page number; the texts "1".."n" pair
        // with these values.
        Array values(static_cast<std::size_t>(n), Value(1.0));
        for (int i = 1; i <= n; ++i) {
            texts.push_back(std::to_string(i));
            values[static_cast<std::size_t>(i - 1)] = Value(static_cast<double>(i));
        }
        v.escolha = SWCOMBOBOX(
            texts, values, vinculo(v.paginaVar), -1.5,
            [](const Array& args) -> Value {
                if (!args.empty() && args[0].isNumber())
                    mostraPagina(static_cast<int>(args[0].number()));
                return {};
            },
            b2, {}, "Exibir página específica"_w);
    }
    auto* b3 = SWBARRFERR(w, captions ? std::string("Zoom:") : std::string());
    // The label is created with a placeholder text wide enough for a three-digit zoom.
    v.rotuloZoom = (new ROTULO)->Cria(" 000% ", POS_DIREITA, TAM_AUTO, TAM_AUTO, b3);
    v.barraZoom = (new BARRAROLAGEM)
                      ->Cria(
                          1, 250, 1, 96, TAM_AUTO, b3, false, [] { return 10; },
                          [](const Array& args) -> Value {
                              if (!args.empty() && args[0].isNumber()) zoom(args[0].number());
                              return {};
                          },
                          {}, "Ajustar zoom");
    // Per VISIMPZOOM, -3 fits the whole page, -1 the width, -2 the height.
    b3->NovoBotao(
        sheet, 37, [] { zoom(-3); }, "Ajustar zoom para página inteira"_w);
    b3->NovoBotao(
        sheet, 38, [] { zoom(-1); }, "Ajustar zoom para largura da página"_w);
    b3->NovoBotao(
        sheet, 39, [] { zoom(-2); }, "Ajustar zoom para altura da página"_w);

    v.visor =
        (new EXIBEEMF)
            ->Cria(pages.front(), 0, 0, std::nullopt, w, {}, "Visualização da página selecionada"_w,
                   "Clique e arraste para mover a imagem");
    // The viewer fills the work area left below the bars.
    w->DefineArea(v.visor);

    // Menus.
    if (w->oC3) {
        auto* bar = new QMenuBar(w->oC3);
        w->oMenu = bar;
        QMenu* arquivo = bar->addMenu(QStringLiteral("Arquivo"));
        QObject::connect(arquivo->addAction(QStringLiteral("Imprimir...")), &QAction::triggered,
                         [] { imprime(); });
        arquivo->addSeparator();
        QObject::connect(arquivo->addAction(toQString("Sair da visualização"_w)),
                         &QAction::triggered, [] { fecha(); });
        // As with the tool bars, page items exist only for several pages; MNIPAG adds one "Exibir
        // página n" item per page, routed through escolhePagina.
        if (n > 1) {
            QMenu* pagina = bar->addMenu(toQString("Página"_w));
            auto item = [pagina](const std::string& text, std::function<void()> f) {
                QObject::connect(pagina->addAction(toQString(text)), &QAction::triggered,
                                 [f] { f(); });
            };
            item("Exibir a primeira página"_w, [] { escolhePagina(1); });
            item("Exibir a página anterior"_w, [] { escolhePagina(std::max(1, vis().atual - 1)); });
            item("Exibir a próxima página"_w, [] {
                escolhePagina(std::min(static_cast<int>(vis().paginas.size()), vis().atual + 1));
            });
            item("Exibir a última página"_w,
                 [] { escolhePagina(static_cast<int>(vis().paginas.size())); });
            pagina->addSeparator();
            for (int i = 1; i <= n; ++i)
                MNIPAG(pagina, escolhePagina, i);
        }
        QMenu* menuZoom = bar->addMenu(QStringLiteral("Zoom"));
        for (int z : {15, 50, 100, 200})
            QObject::connect(menuZoom->addAction(toQString("Zoom de " + std::to_string(z) + "%")),
                             &QAction::triggered, [z] { zoom(z); });
        menuZoom->addSeparator();
        QObject::connect(menuZoom->addAction(toQString("Ajustar zoom para página inteira"_w)),
                         &QAction::triggered, [] { zoom(-3); });
        QObject::connect(menuZoom->addAction(toQString("Ajustar zoom para largura da página"_w)),
                         &QAction::triggered, [] { zoom(-1); });
        QObject::connect(menuZoom->addAction(toQString("Ajustar zoom para altura da página"_w)),
                         &QAction::triggered, [] { zoom(-2); });
        // Measured after every menu is added so the height includes them; nYcliente and the
        // work-area margin both use it.
        w->nAltMenu = bar->sizeHint().height();
        w->MargensArea(0, 0, 0, w->nAltMenu);
    }

    // Set only now, so janelaVisualizacao reports no preview while the window is being built; once
    // open it fits the page width.
    v.aberta = true;
    w->Abre(state, [] { zoom(-1); });
}

} // namespace vorlap
