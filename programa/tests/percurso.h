#pragma once
// The whole program driven as its user drives it. `Programa` starts the real program in this
// process (the entry table of the program file, its main window, menus and toolbars) on a fresh
// program folder, with no message sink: message boxes, wait windows, progress and modal dialogs
// are real windows. A menu entry or a dialog button is pressed by its caption, a toolbar button
// by its tool tip. Modal windows are answered as they come by a timer: by the rule the test gave
// for their caption or identifier, else by the answer that keeps the data ("Não", "Cancelar",
// "Fechar", "Ok"; a file or print dialog is cancelled); the print progress is left to end with
// its printing. Every other modal window is recorded with its texts and the answer it got.
//
//     Programa p;
//     ASSERT_TRUE(p.iniciado());
//     ASSERT_TRUE(p.criaAvaliacao({}));
//     p.quando("Formulário 8"_w, [](Janela& j) { j.pressiona("Fechar"); });
//     Passo s = p.menu({"Arquivo", "Imprimir...", "Formulário 8"_w});
//     EXPECT_TRUE(s.pressionado);
//     EXPECT_TRUE(p.sai());
//
// Texts are Windows-1252, as everywhere in the program.

#include "support/value.h"

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QTimer;

namespace vorlap {
class JANELA;
class JANELAAPLICATIVO;
} // namespace vorlap

namespace vorlap::percurso {

// How long a wait for what the program does (a window shown, closed, the program ended) may
// last before it fails: far beyond what a busy machine under the sanitizers takes, since a wait
// ends as soon as what it awaits happens.
constexpr int kPrazoDaEspera = 60000;

// A top-level window as the user sees it.
class Janela {
public:
    Janela() = default;
    explicit Janela(QWidget* w) : w_(w) {}

    QWidget* widget() const { return w_.data(); }
    bool existe() const { return w_ && w_->isVisible(); }
    // The program's window behind it (null for the system's dialogs).
    JANELA* janela() const;
    std::string titulo() const;
    // The identifier of a program dialog ("LogIn", "AberturaAvaliacao" ...); empty otherwise.
    std::string ident() const;
    // Its labels and read-only texts, each on a line of its own.
    std::string texto() const;
    // Its push buttons' captions, in the order they were made.
    std::vector<std::string> botoes() const;
    // Its client area on the screen.
    QRect geometria() const;
    // The window's client area lies on the screen (the program places the client area; the
    // frame is the window manager's).
    bool naTela() const;

    // Clicks the visible, enabled push button with that caption; false when there is none.
    bool pressiona(const std::string& caption) const;
    // Clicks, with the mouse, the visible and enabled control with that tool tip (the bitmap
    // buttons of toolbars and windows have no caption).
    bool clica(const std::string& dica) const;
    // Types into the control that has the window's focus, key by key.
    void digitaNoFoco(const std::string& text) const;
    // Presses one key (Qt::Key_Return, Qt::Key_Escape ...) in the control that has the
    // window's focus, as the keyboard does; `pressionado` tells the key's name.
    void tecla(int key) const;
    // Types into the line edit with that object name, replacing its text.
    bool digita(const std::string& objectName, const std::string& text) const;
    // Types into every enabled, empty line edit.
    int preencheVazios(const std::string& text) const;
    // Clicks the radio button or check box with that caption (within the child of that object
    // name, when one is given).
    bool escolhe(const std::string& caption, const std::string& within = {}) const;
    // In the system's print dialog: chooses printing into that PDF file and confirms.
    bool escolhePdf(const std::string& file) const;
    // In the system's file dialog: types the folder's or the file's whole path into its name box,
    // as the user does, and confirms (a file dialog in the folder mode answers the folder).
    bool escolhePasta(const std::string& folder) const;
    bool escolheArquivo(const std::string& file) const;
    // The window's close box.
    void fecha() const;
    // The answer that keeps the data: "Não", "Cancelar", "Fechar" or "Ok", whichever the
    // window has first; a system dialog is rejected; otherwise its close box. Answers what
    // was done.
    std::string respondePadrao() const;

    // The caption of the last button pressed through this object ("fechada" for the close box).
    std::shared_ptr<std::string> pressionado = std::make_shared<std::string>();

private:
    QPointer<QWidget> w_;
};

// A modal window that came up, and how it was answered.
struct Visto {
    std::string titulo, ident, texto; // texto also for the windows shown, as they appeared
    std::vector<std::string> botoes;
    QRect geometria;
    bool naTela = true;
    bool previsto = false; // answered by a rule of the test
    std::string resposta;  // the button pressed, or what was done
    // One line for the test's messages, in UTF-8.
    std::string resumo() const;
};

// One line a window, each under the other, for a test's failure message.
std::string resumo(const std::vector<Visto>& vistos);

// What pressing one entry did.
struct Passo {
    bool pressionado = false;     // the entry exists, is shown and enabled, and was pressed
    std::vector<Visto> modais;    // the modal windows seen meanwhile, in order
    std::vector<Visto> mostradas; // every window shown meanwhile (wait windows too), in order
    std::vector<Janela> janelas;  // the windows it opened that are still open
    bool encerrou = false;        // the program ended
    std::string resumo() const;
};

// The answer a test gives beforehand to the next modal window of a caption or identifier.
using Resposta = std::function<void(Janela&)>;

class Programa {
public:
    struct Opcoes {
        // The command-line words; "#ZAPRO!" in the first switches the developer mode on.
        std::string palavra1, palavra2;
        // Settings written into "Config" before the start (the program adds its defaults).
        bool usaTabForm = true;
        bool exibeDica = false;
        std::vector<std::pair<std::string, Value>> config;
        // An existing program folder to start in (the resource archive and the companion library
        // are put there when missing), which stays after the program; empty: a new temporary
        // folder that goes with the program.
        std::string pasta;
        // For a walk of every entry: the developer mode on, and as the orthography review's
        // program one that ends at once.
        static Opcoes paraPasseio() {
            Opcoes o;
            o.palavra1 = "#ZAPRO!";
            o.config.emplace_back("ExeRevisor", std::string("/bin/true"));
            return o;
        }
    };

    Programa() : Programa(Opcoes{}) {}
    explicit Programa(Opcoes opcoes);
    // Ends whatever is still open and gives back what the start took.
    ~Programa();
    Programa(const Programa&) = delete;
    Programa& operator=(const Programa&) = delete;

    // The program started and showed its main window (its first refresh done).
    bool iniciado() const { return iniciado_; }
    // The main window ended.
    bool encerrado() const;
    const std::string& pasta() const { return pasta_; }
    JANELAAPLICATIVO* principal() const;

    // Answers the next modal window whose caption or identifier is `tituloOuIdent`, or whose
    // class is, for the system's dialogs ("QPrintDialog"); each rule serves once, in the order
    // given.
    void quando(const std::string& tituloOuIdent, Resposta resposta);
    void quando(const std::string& tituloOuIdent, const std::string& botao);
    // Rules given and not yet used.
    std::vector<std::string> regrasPendentes() const;
    // Forgets the rules not yet used.
    void esqueceRegras();
    // Calls `olhar` with every window as the user first sees it: each modal window before it
    // is answered, each pop-up menu before it is closed, each other window that a step left
    // open (none: no calls).
    void inspeciona(std::function<void(QWidget*)> olhar);
    // Calls `olhar` with every window as the user last sees it: as it hides, its controls
    // still in place, with the texts the program changed while it was open (wait windows,
    // which come and go inside a step, included).
    void inspecionaAoFechar(std::function<void(QWidget*)> olhar);

    // Presses the menu entry reached by the captions, from the menu bar's menu down. A caption
    // matches the entry's whole text, the text before its tab, or the text after its step
    // number ("3. ").
    Passo menu(const std::vector<std::string>& caminho);
    // Presses the toolbar button with that tool tip.
    Passo barra(const std::string& dica);
    // Runs an action as a press: what it shows is recorded the same way.
    Passo executa(const std::function<void()>& acao);

    // Every entry of the menu bar, as caption paths (separators and submenus left out), with
    // whether each is enabled.
    std::vector<std::pair<std::vector<std::string>, bool>> entradasDoMenu() const;
    // The role menus of the menu bar (every menu but "Arquivo", "Opções", "Ferramentas",
    // "Zapro!" and "Ajuda"), in their order: they hold every comment editor.
    std::vector<std::string> menusDosCargos() const;
    // The tool tips of the toolbar buttons, toolbar by toolbar.
    std::vector<std::string> botoesDaBarra() const;
    // The program's windows other than the main window that are open now.
    std::vector<Janela> janelasAbertas() const;
    // Every modal window seen since the start.
    const std::vector<Visto>& vistos() const { return vistos_; }
    // Every window shown since the start, as it was when it appeared.
    const std::vector<Visto>& mostradas() const { return mostradas_; }

    // The user's road, each step through the windows. Logs in and creates an evaluation ("Novo"
    // of "Arquivo"), filling the creator's record; true when it is open.
    struct Avaliacao {
        int examinador = 7;
        int tipo = 4001;
        int cargo = 1;
        std::string identificador = "123";
        std::string nome = "Empresa Teste";
    };
    bool criaAvaliacao(const Avaliacao& a);
    // "Abrir" of "Arquivo": logs in as the examiner and opens the evaluation that the opening
    // dialog offers first, in the role it offers; true when it is open.
    bool abreAvaliacao(int examinador = 7);
    // "Fechar" of "Arquivo", confirming the log-out dialog; true when none is open after.
    bool fechaAvaliacao();
    // "Sair" of "Arquivo", confirming the log-out dialog; true when the program ended.
    bool sai();

private:
    void tique();
    Passo mede(const std::function<void()>& acao);

    struct Regra {
        std::string chave;
        Resposta resposta;
    };
    std::string pasta_;
    bool iniciado_ = false;
    std::unique_ptr<QTimer> timer_;
    std::deque<Regra> regras_;
    std::vector<QPointer<QWidget>> emTratamento_;
    std::vector<Visto> vistos_;
    std::vector<Visto> mostradas_;
    std::unique_ptr<QObject> filtro_;
    std::function<void(QWidget*)> olhar_;
    struct Pasta;
    std::unique_ptr<Pasta> pastaTemp_;
};

// The first enabled entry of the menu bar's menu whose caption starts so, as a caption path;
// empty when there is none.
std::vector<std::string> entradaQueComeca(const Programa& p, const std::string& menu,
                                          const std::string& inicio);

// Processes events until the condition holds or the deadline passes; answers the condition.
bool espera(const std::function<bool()>& condicao, int milissegundos = kPrazoDaEspera);
// Processes events for a while.
void aguarda(int milissegundos);
// Processes the events already waiting and those they post in turn (deferred deletes, timers of
// no delay, a record-form page laid out in idle steps) until none is left, without waiting for
// any that has not come; false when some were still coming at the deadline.
bool assenta(int milissegundos = kPrazoDaEspera);

// The score lists of a score dialog, in order, set by the keyboard to the percentages given
// (multiples of 10, the first entry of each list standing for none).
void escolhePercentuais(QWidget* dialogo, const std::vector<int>& percents);

// An individual comment of the logged examiner on the item (topic "-1", first requirement),
// written as his editor writes it; true when it was written.
bool comentaIndividual(const std::string& item, const std::string& text, int sign = 1);

} // namespace vorlap::percurso
