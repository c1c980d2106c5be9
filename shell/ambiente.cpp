// The work-settings dialog and the About dialog.

#include "shell/ambiente.h"

#include "data/base/configdbf.h"
#include "data/criterios/terminologia.h"
#include "data/tabelas/basevorlane.h"
#include "shell/atualizacoes.h"
#include "shell/entradas.h"
#include "shell/janelaprincipal.h"
#include "shell/menus.h"
#include "support/archive/recursos.h"
#include "support/gdi.h"
#include "support/numtext.h"
#include "support/qtext.h"
#include "support/recortes.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/bitmap.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/geratexto.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/radio.h"
#include "toolkit/recursos.h"

#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QWidget>
#include <algorithm>
#include <memory>

namespace vorlap {

namespace {

// The maker's addresses shown by About.
constexpr const char* kEnderecoWeb = "www.taldrum.example";
constexpr const char* kEmailSuporte = "suporte@taldrum.example";

// The text without blanks at either end.
Block liga(std::shared_ptr<Value> v) {
    // The returned closure reads and writes the shared Value. Called with a non-nil first element
    // it stores it, and in every case it answers the current value, so a control bound with it and
    // the code holding the shared_ptr see one object. An empty or nil call only reads.
    return [v](const Array& a) -> Value {
        if (!a.empty() && !a[0].isNil()) *v = a[0];
        return *v;
    };
}

// A field that takes digits only as they are typed or pasted.
void soDigitos(CAIXAEDICAO* edit) {
    // The validator is set only when edit is non-null and its oC3 is a QLineEdit. Blanks are
    // allowed as well as digits because textoMargem pads a one-digit margin, as in "7 ". The
    // validator is parented to the line edit, so Qt deletes it together with it.
    if (auto* line = edit ? qobject_cast<QLineEdit*>(edit->oC3.data()) : nullptr)
        line->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]*")), line));
}

// One of the two fonts of the settings: {face, size, bold, italic}.
struct Fonte {
    std::string face;
    int size = 0;
    bool bold = false;
    bool italic = false;

    // The defaulted equality compares all four members; AMBIENTETRAB uses it to see whether the
    // system font changed.
    bool operator==(const Fonte&) const = default;
    // Same order that leFonte reads back: face, size as a number, bold, italic.
    Value valor() const { return Array{face, static_cast<double>(size), bold, italic}; }
};

// The font stored under the key; what is missing or malformed comes from the fallback.
Fonte leFonte(const std::string& key, const Fonte& fallback) {
    // Each element is taken only when present and of the right kind, so a short or partly wrong
    // array keeps the fallback's other members. Example: stored {"  ", 12} with fallback
    // {"Arial",15,false,true} gives Arial, 12, false, true, because a blank face is ignored.
    // Without OCONFIG the fallback comes back whole.
    Fonte f = fallback;
    const Value v = OCONFIG ? OCONFIG->uValor(key) : Value();
    if (!v.isArray()) return f;
    const Array& a = v.array();
    if (a.size() > 0 && a[0].isText() && !semBrancos(a[0].text()).empty())
        f.face = semBrancos(a[0].text());
    if (a.size() > 1 && a[1].isNumber()) f.size = static_cast<int>(a[1].number());
    if (a.size() > 2 && a[2].isLogical()) f.bold = a[2].logical();
    if (a.size() > 3 && a[3].isLogical()) f.italic = a[3].logical();
    return f;
}

bool leLogico(const std::string& key, bool fallback) {
    const Value v = OCONFIG ? OCONFIG->uValor(key, fallback) : Value(fallback);
    // A missing setting, a missing OCONFIG or a non-logical value all give the fallback.
    return v.isLogical() ? v.logical() : fallback;
}

// A margin as the field shows it: its number, left-aligned in two characters.
std::string textoMargem(int percent) {
    // The clamp keeps it within two characters. Example: 7 gives "7 ", 150 gives "99", -4 gives "0
    // ".
    std::string t = std::to_string(std::clamp(percent, 0, 99));
    if (t.size() < 2) t += ' ';
    return t;
}

int margemDoCampo(CAIXAEDICAO* field) {
    // The text is trimmed before VAL and cut to a whole number; a null field counts as 0.
    return field ? static_cast<int>(VAL(semBrancos(field->cTexto()))) : 0;
}

bool evaluationOpen() {
    // Both a data folder and OBASESIS are required before the forget buttons dereference OBASESIS.
    return !CDIRDADOS.empty() && OBASESIS != nullptr;
}

// The check boxes of "Opções do sistema", in order: key, caption, status message.
struct Opcao {
    const char* key;
    const char* caption;
    const char* message;
};
// The keys serve as setting keys and as control names. AMBIENTETRAB treats index 0 as MenuOffLine
// and index 1 as TitulosBarras when it decides on rebuilds, so those two entries must keep their
// places.
const Opcao kOpcoes[] = {
    {"MenuOffLine", "Exibir atividades offline nos menus",
     "Desmarque para ocultar as atividades offline dos menus"},
    {"TitulosBarras", "Exibir títulos das barras de ferramentas",
     "Marque para visualizar os títulos das barras de ferramentas"},
    {"SalvaPosJanelas", "Salvar posições das janelas",
     "Marque para memorizar a última posição e tamanho de cada janela de trabalho"},
    {"SalvaColTabelas", "Salvar larguras das colunas das tabelas",
     "Marque para memorizar as larguras das colunas de cada tabela"},
    {"ExibeDica", "Exibir dica ao iniciar",
     "Marque para receber uma dica sempre que acionar o Vorlane"},
    {"UsaTabForm", "Usar página dinâmica para edição de comentários",
     "Marque para utilizar o painel que permite editar comentários em uma página dinâmica"},
};
constexpr int kNumOpcoes = static_cast<int>(std::size(kOpcoes));

// One font group: the description and the button that opens the font chooser.
CAIXAGRUPO* grupoFonte(const std::string& title, const char* name, std::shared_ptr<Fonte> font,
                       CAIXADIALOGOVORLANE* dlg) {
    CAIXAGRUPO* g = SWGRUPO(title, true, dlg);
    // The label shows the font's starting state; only the button below changes it.
    ROTULO* label = SWROTULO(cDescricaoFonte(font->face, font->size, font->bold, font->italic),
                             POS_ESQUERDA, TAM_AUTO, -2, g);
    // As wide as the widest second line, so that another choice is never cut.
    int wide = 0, high = 0;
    // Measured on a sample with a two-digit size and both answers long. Example: sample 200 wide
    // and nAltX 7 give max(207, 105) = 207.
    label->DimensoesTexto("Tamanho: 99, Negrito: Não, Itálico: Não"_w, wide, high);
    label->nRegraLargMin = std::max(wide + label->nAltX(), 15 * label->nAltX());
    label->InfoPos(POS_ESQUERDA, g, 0, POS_CENTRO, g, 0);
    nomeia(label, name);
    // QPointer turns null if the dialog is destroyed before the button fires, so LSELFONTE then
    // gets null.
    QPointer<CAIXADIALOGOVORLANE> owner = dlg;
    BOTAO* b = SWBOTAO(
        "Configurar...",
        [font, label, owner] {
            // Works on a copy, so a refused or cancelled choice leaves the shared font and the
            // label as they were. The shared font is the object AMBIENTETRAB stores after a valid
            // Ok.
            Fonte chosen = *font;
            if (!LSELFONTE(owner.data(), chosen.face, chosen.size, chosen.bold, chosen.italic))
                return;
            *font = chosen;
            ATZSAYFONTE(label, font->face, font->size, font->bold, font->italic);
        },
        TAM_AUTO, g);
    b->InfoPos(POS_DEPOIS, label, 8, POS_CENTRO, label, 0);
    return g;
}

} // namespace

ReconstrucaoAmbiente& reconstrucaoAmbiente() {
    // Built once, on the first call. The non-const reference lets callers replace either member,
    // and AMBIENTETRAB skips an empty one.
    static ReconstrucaoAmbiente r{[] { MENUPRINCIPAL(); }, [] { TOOLBARATZ(); }};
    return r;
}

std::string cDescricaoFonte(const std::string& face, int size, bool bold, bool italic) {
    const std::string yes = "Sim", no = "Não"_w;
    return "Face: " + face + "\r" + "Tamanho: " + std::to_string(size) + ", " +
           "Negrito: " + (bold ? yes : no) + ", " + "Itálico: "_w + (italic ? yes : no);
}

void ATZSAYFONTE(ROTULO* label, const std::string& face, int size, bool bold, bool italic) {
    if (label) label->cTexto(cDescricaoFonte(face, size, bold, italic));
}

bool LVRFAMB(CAIXAEDICAO* left, CAIXAEDICAO* right, CAIXAEDICAO* top, CAIXAEDICAO* bottom) {
    // Exactly 60 passes. Example: left 35 and right 30 make 65, which gives the message, moves the
    // focus to left and answers false without checking top and bottom. A null field counts as 0
    // here.
    if (margemDoCampo(left) + margemDoCampo(right) > 60) {
        INFORMACAO("As margens esquerda e direita precisam deixar pelo menos 40% da largura útil "
                   "disponível para impressos."_w);
        if (left) left->RecebeFoco();
        return false;
    }
    if (margemDoCampo(top) + margemDoCampo(bottom) > 60) {
        INFORMACAO("As margens superior e inferior precisam deixar pelo menos 40% da altura útil "
                   "disponível para impressos."_w);
        if (top) top->RecebeFoco();
        return false;
    }
    return true;
}

void AMBIENTETRAB() {
    // When LATVOBSOLETA(500) answers true the dialog never opens and nothing changes.
    if (LATVOBSOLETA(500)) return;

    // What the settings hold now.
    bool before[kNumOpcoes];
    // Each option gets its own shared Value, bound to its check box through liga. After the dialog
    // the ticks are read back from these objects, and before[] keeps the stored states for
    // comparison. A missing option counts as ticked.
    auto option = std::make_shared<std::vector<std::shared_ptr<Value>>>();
    for (int i = 0; i < kNumOpcoes; ++i) {
        before[i] = leLogico(kOpcoes[i].key, true);
        option->push_back(std::make_shared<Value>(before[i]));
    }
    Fonte dialogFont;
    // dialogFont goes through SWFONTE(nullptr, ...) and then serves as the fallback for a missing
    // FonteSistema.
    SWFONTE(nullptr, dialogFont.face, dialogFont.size, dialogFont.bold, dialogFont.italic);
    // Kept so that SWFONTE is applied again only when the chosen system font differs.
    const Fonte systemBefore = leFonte("FonteSistema", dialogFont);
    auto systemFont = std::make_shared<Fonte>(systemBefore);
    auto userFont =
        std::make_shared<Fonte>(leFonte("FonteUsuario", Fonte{"Arial", 15, false, true}));
    // These defaults hold when MargensImpressos is missing. Each numeric element present replaces
    // its slot, the others keep their default, and elements past the fourth are ignored.
    int margins[4] = {7, 0, 0, 0};
    if (const Value m = OCONFIG ? OCONFIG->uValor("MargensImpressos") : Value(); m.isArray())
        for (std::size_t i = 0; i < 4 && i < m.array().size(); ++i)
            if (m.array()[i].isNumber()) margins[i] = static_cast<int>(m.array()[i].number());
    std::shared_ptr<Value> margin[4];
    for (int i = 0; i < 4; ++i)
        margin[i] = std::make_shared<Value>(textoMargem(margins[i]));

    // stored turns true only in the Ok action after validation, and chosen receives the four
    // margins there.
    int state = 1;
    bool stored = false;
    int chosen[4] = {0, 0, 0, 0};
    CAIXADIALOGOVORLANE* dlg =
        SWDIALOGO("AmbienteTrabalho", "Configurações do Ambiente de Trabalho"_w, true, false,
                  OJANPRI, {}, state);
    nomeia(dlg, "AmbienteTrabalho");

    CAIXAGRUPO* options = SWGRUPO("Opções do sistema"_w, true, dlg);
    options->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    CONTROLE* above = nullptr;
    for (int i = 0; i < kNumOpcoes; ++i) {
        CHECKBOX* box =
            SWCHECKBOX(fromUtf8(kOpcoes[i].caption), liga((*option)[static_cast<std::size_t>(i)]),
                       {}, TAM_AUTO, options, fromUtf8(kOpcoes[i].message));
        // The first box sits at the group's top and each later one goes below the box before it.
        if (above)
            box->InfoPos(POS_ESQUERDA, options, 0, POS_ABAIXO, above, 0);
        else
            box->InfoPos(POS_ESQUERDA, options, 0, POS_TOPO, options, 0);
        nomeia(box, kOpcoes[i].key);
        above = box;
    }

    CAIXAGRUPO* sysGroup = grupoFonte("Fonte do sistema", "FonteSistema", systemFont, dlg);
    // The two font groups are stacked under the options, 8 apart.
    sysGroup->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, options, 8);
    CAIXAGRUPO* userGroup = grupoFonte("Fonte para comentários"_w, "FonteUsuario", userFont, dlg);
    userGroup->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, sysGroup, 8);

    CAIXAGRUPO* marginGroup = SWGRUPO("Margens para impressos (em %)", true, dlg);
    marginGroup->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, userGroup, 8);
    static const char* const kRotulos[4] = {"Esquerda", "Direita", "Superior", "Inferior"};
    static const char* const kNomes[4] = {"MargemEsquerda", "MargemDireita", "MargemSuperior",
                                          "MargemInferior"};
    static const char* const kMensagens[4] = {
        "Percentual da largura útil do impresso reservada para margem esquerda",
        "Percentual da largura útil do impresso reservada para margem direita",
        "Percentual da altura útil do impresso reservada para margem superior",
        "Percentual da altura útil do impresso reservada para margem inferior"};
    CAIXAEDICAO* fields[4] = {};
    CONTROLE* previous = nullptr;
    // The four label and field pairs share one row: the first label at the group's left, each
    // later label 12 after the previous field, each field 4 after its label. kRotulos, kNomes,
    // kMensagens, fields and margin share the index.
    for (int i = 0; i < 4; ++i) {
        ROTULO* label = SWROTULO(kRotulos[i], POS_DIREITA, TAM_AUTO, TAM_AUTO, marginGroup);
        if (previous)
            label->InfoPos(POS_DEPOIS, previous, 12, POS_CENTRO, marginGroup, 0);
        else
            label->InfoPos(POS_ESQUERDA, marginGroup, 0, POS_CENTRO, marginGroup, 0);
        fields[i] =
            SWTEXTO(liga(margin[i]), 2, -2, false, false, marginGroup, fromUtf8(kMensagens[i]));
        fields[i]->InfoPos(POS_DEPOIS, label, 4, POS_CENTRO, label, 0);
        soDigitos(fields[i]);
        nomeia(fields[i], kNomes[i]);
        previous = fields[i];
    }

    BOTAO* forgetPositions = nullptr;
    BOTAO* forgetColumns = nullptr;
    // These actions capture the button pointers by reference. Each pointer is filled only when
    // SWBOTAO returns, and the references are valid only while AMBIENTETRAB's frame lives. A
    // button disables itself after one use.
    forgetPositions = SWBOTAO(
        "Esquecer posições das janelas"_w,
        [&forgetPositions] {
            if (evaluationOpen() && OBASESIS->oPosJan) OBASESIS->oPosJan->lZap();
            if (forgetPositions) forgetPositions->Desabilita();
        },
        TAM_AUTO, dlg, "Descarta posições e tamanhos salvos para as janelas da avaliação aberta"_w);
    forgetPositions->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, marginGroup, 8);
    nomeia(forgetPositions, "EsquecePosicoes");
    forgetColumns = SWBOTAO(
        "Esquecer larguras das colunas das tabelas",
        [&forgetColumns] {
            if (evaluationOpen() && OBASESIS->oPosBrw) OBASESIS->oPosBrw->lZap();
            if (forgetColumns) forgetColumns->Desabilita();
        },
        TAM_AUTO, dlg, "Descarta larguras de colunas salvas para as tabelas da avaliação aberta"_w);
    forgetColumns->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, forgetPositions, 4);
    nomeia(forgetColumns, "EsqueceColunas");
    forgetPositions->nMesmaLarg({forgetColumns}, TAM_AUTO);
    // A button starts disabled when no evaluation is open or its table is missing.
    if (!evaluationOpen() || !OBASESIS->oPosJan) forgetPositions->Desabilita();
    if (!evaluationOpen() || !OBASESIS->oPosBrw) forgetColumns->Desabilita();

    dlg->NovoGrupo();
    BOTAO* ok = nullptr;
    BOTAO* cancel = nullptr;
    // [&] captures dlg, fields, chosen and stored by reference, so the action must run only while
    // Abre below is still running. A failed LVRFAMB keeps the dialog open, with the focus on the
    // offending field. The margins come from the field text after AtzVariavel, not from the margin
    // Values.
    SWBOTOKCAN(ok, cancel, dlg, [&] {
        dlg->AtzVariavel();
        if (!LVRFAMB(fields[0], fields[1], fields[2], fields[3])) return;
        for (int i = 0; i < 4; ++i)
            chosen[i] = margemDoCampo(fields[i]);
        stored = true;
        dlg->lFim();
    });
    dlg->Abre(true, state);
    // After Cancelar or closing, stored stays false: nothing is written and nothing is rebuilt.
    if (!stored) return;

    // A valid "Ok": every setting, then what the changes ask for.
    bool after[kNumOpcoes];
    for (int i = 0; i < kNumOpcoes; ++i) {
        const Value& v = *(*option)[static_cast<std::size_t>(i)];
        // A value that is not logical keeps the state read before the dialog.
        after[i] = v.isLogical() ? v.logical() : before[i];
    }
    Array marginValues;
    for (int i = 0; i < 4; ++i)
        marginValues.emplace_back(static_cast<double>(chosen[i]));
    // Every setting is written, changed or not. Without OCONFIG nothing is stored, but the font
    // and rebuild steps still run.
    if (OCONFIG) {
        for (int i = 0; i < kNumOpcoes; ++i)
            OCONFIG->NovoValor(kOpcoes[i].key, after[i]);
        OCONFIG->NovoValor("FonteSistema", systemFont->valor());
        OCONFIG->NovoValor("FonteUsuario", userFont->valor());
        OCONFIG->NovoValor("MargensImpressos", marginValues);
    }
    if (!(*systemFont == systemBefore)) {
        Fonte f = *systemFont;
        SWFONTE(nullptr, f.face, f.size, f.bold, f.italic);
    }
    ReconstrucaoAmbiente& rebuild = reconstrucaoAmbiente();
    // Index 0 is MenuOffLine and 1 is TitulosBarras. Each rebuild runs only on a change and only
    // when its hook is set.
    if (after[0] != before[0] && rebuild.menu) rebuild.menu();
    if (after[1] != before[1] && rebuild.barras) rebuild.barras();
}

// --- About -------------------------------------------------------------------------------------

namespace {

QPointer<CAIXADIALOGOVORLANE>& sobreAberto() {
    // QPointer becomes null once the dialog object is destroyed. The close action clears it
    // earlier.
    static QPointer<CAIXADIALOGOVORLANE> d;
    return d;
}

} // namespace

CAIXADIALOGOVORLANE* dialogoSobre() {
    CAIXADIALOGOVORLANE* d = sobreAberto().data();
    // A dialog marked lFinalizado counts as closed even while its object still exists.
    return d && !d->lFinalizado ? d : nullptr;
}

void SOBRE() {
    if (CAIXADIALOGOVORLANE* open = dialogoSobre()) {
        // A second call only brings the open dialog forward and focuses it, without the
        // LATVOBSOLETA check below.
        if (open->oC3) {
            open->oC3->raise();
            open->oC3->activateWindow();
        }
        open->RecebeFoco();
        return;
    }
    if (LATVOBSOLETA(200)) return;

    const std::string title = UINFOAPP(1);
    int state = 1;
    CAIXADIALOGOVORLANE* dlg = SWDIALOGO(
        "Sobre", "Sobre o " + title, true, false, OJANPRI,
        [] {
            // Forgetting the dialog on close lets the next SOBRE build a new one.
            sobreAberto().clear();
            return true;
        },
        state);
    nomeia(dlg, "Sobre");
    // Recorded before Abre, so a SOBRE call made while the dialog is open finds it.
    sobreAberto() = dlg;

    // Left column: the product picture, the maker's logo and "Ok".
    MOLDURA* left = SWMOLDURA(0, true, dlg);
    left->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    auto* product =
        (new EXIBEBITMAP)->Cria(nullptr, 0, CRECURSO(UINFOAPP(7)), TAM_AUTO, TAM_AUTO, left);
    // Pixels of kMagenta in the picture are replaced by W32_GETSYSCOLOR(15).
    product->SubstCor(kMagenta, W32_GETSYSCOLOR(15));
    product->InfoPos(POS_CENTRO, left, 0, POS_TOPO, left, 0);
    nomeia(product, "Produto");
    std::string picture, caption, tooltip, topic;
    // INFOLOGO fills the picture, caption and tooltip that the logo button uses.
    INFOLOGO(1, picture, caption, tooltip, topic);
    auto* logo = (new BOTAOBITMAP)
                     ->Cria(
                         nullptr, 0, picture, [] { aciona(1700, entradas().SobreLogo, 1); },
                         TAM_AUTO, TAM_AUTO, left, false, true, caption, tooltip);
    logo->InfoPos(POS_CENTRO, left, 0, POS_ABAIXO, product, 16);
    nomeia(logo, "Logo");
    QPointer<CAIXADIALOGOVORLANE> self = dlg;
    BOTAO* ok = SWBOTAO(
        "Ok",
        [self] {
            // The QPointer guard makes Ok do nothing once the dialog is gone.
            if (self) self->lFim();
        },
        -6, left);
    ok->InfoPos(POS_CENTRO, left, 0, POS_ABAIXO, logo, 16);

    // Right column: the title and version, then the description and the credits.
    MOLDURA* head = SWMOLDURA(3, true, dlg);
    head->InfoPos(POS_DEPOIS, left, 8, POS_TOPO, dlg, 0);
    ROTULO* version = SWROTULO(title + " versão "_w + cVersao(versaoPrograma()) + "\r" +
                                   "Sistema de Registro de Avaliações"_w,
                               POS_CENTRO, TAM_AUTO, TAM_AUTO, head);
    version->InfoPos(POS_CENTRO, head, 0, POS_CENTRO, head, 0);
    nomeia(version, "Versao");

    MOLDURA* body = SWMOLDURA(3, true, dlg);
    body->InfoPos(POS_DEPOIS, left, 8, POS_ABAIXO, head, 4);
    // Both frames reach the right border: as wide as the wider of them.
    head->InfoTam(TAM_ATEBORDA, 0, 0, 0);
    // Both frames stretch to the dialog's right border.
    body->InfoTam(TAM_ATEBORDA, 0, 0, 0);

    // The credits, two aligned columns; their width is the width the text above wraps to.
    const std::string authors = "Autoria:\r* Equipe de projeto\r* Equipe de desenvolvimento";
    // Starting with CR leaves the first row blank beside "Autoria:", so each part lines up with
    // its bullet.
    const std::string parts = "\r      Projeto\r      Desenvolvimento";
    int authorsWidth = 0, partsWidth = 0, h = 0;
    body->DimensoesTexto(authors, authorsWidth, h);
    body->DimensoesTexto(parts, partsWidth, h);
    // The 16 is the same gap used between the two credit columns, and both must change together.
    // Example: authors 150, parts 110 and nAltX 8 give max(276, 192) = 276. max(1, ...) keeps the
    // floor positive.
    int wrap = std::max(authorsWidth + 16 + partsWidth, 24 * std::max(1, body->nAltX()));

    const std::string text =
        "Utilizado por equipes de "_w + CTRADUZTOKEN("Examinadores") +
        ", este produto agiliza o registro de avaliações da gestão de organizações e o necessário "
        "intercâmbio de informações."_w +
        "\r\r" + "Desenvolvido por Taldrum Informática Ltda."_w + "\r" +
        "Baixe e consulte o Manual do Usuário em "_w + kEnderecoWeb + "." + "\r" +
        "Suporte via email: " + kEmailSuporte;
    std::string wrapped;
    int widest = wrap;
    // The lines from ACLINTXTDLG are joined with CR, none leading, starting from a width of wrap.
    for (const std::string& line : ACLINTXTDLG(text, widest, body))
        wrapped += (wrapped.empty() ? "" : "\r") + line;
    ROTULO* description = SWROTULO(wrapped, POS_ESQUERDA, TAM_AUTO, TAM_AUTO, body);
    description->InfoPos(POS_ESQUERDA, body, 0, POS_TOPO, body, 0);
    nomeia(description, "Descricao");
    ROTULO* authorsLabel = SWROTULO(authors, POS_ESQUERDA, TAM_AUTO, TAM_AUTO, body);
    // The credits sit one nAltX below the description, and the parts column starts 16 to the right
    // at the same top.
    authorsLabel->InfoPos(POS_ESQUERDA, body, 0, POS_ABAIXO, description, body->nAltX());
    ROTULO* partsLabel = SWROTULO(parts, POS_ESQUERDA, TAM_AUTO, TAM_AUTO, body);
    partsLabel->InfoPos(POS_DEPOIS, authorsLabel, 16, POS_TOPO, authorsLabel, 0);

    dlg->Abre(false, state);
}

} // namespace vorlap
