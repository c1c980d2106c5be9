// The log-in prompt, the opening dialog of an evaluation and the working-time dialog.

#include "data/base/configdbf.h"
#include "data/base/parmsistema.h"
#include "data/base/recortes.h"
#include "data/criterios/terminologia.h"
#include "data/tabelas/basevorlane.h"
#include "shell/avaliacoes.h"
#include "shell/entradas.h"
#include "shell/janelaprincipal.h"
#include "support/colour.h"
#include "support/numtext.h"
#include "support/qtext.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "support/timeutil.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/radio.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QWidget>
#include <algorithm>
#include <memory>

namespace vorlap {

using dados::semBrancos;

namespace {

// Binds a control to a shared value. A call with a non-nil first argument stores it, and every
// call returns the current value. The control and the code after the dialog thus read and write
// one Value, kept alive by the shared pointer while any copy of the block exists.
Block liga(std::shared_ptr<Value> v) {
    return [v](const Array& a) -> Value {
        if (!a.empty() && !a[0].isNil()) *v = a[0];
        return *v;
    };
}

// A field that takes digits only as they are typed or pasted: a letter never enters it. The
// blanks are its padding.
void soDigitos(CAIXAEDICAO* edit) {
    // Only a QLineEdit behind the box gets the validator. It is parented to the line and so goes
    // with it. The pattern also admits an empty text.
    if (auto* line = edit ? qobject_cast<QLineEdit*>(edit->oC3.data()) : nullptr)
        line->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]*")), line));
}

std::string nomeEx() {
    // Without system parameters the name falls back to "Avaliador".
    return OPARMSIS ? OPARMSIS->cNomeEX : std::string("Avaliador");
}

std::string padr(std::string text, std::size_t width) {
    // Pads with blanks up to width; a longer text is kept whole, not cut. Example: "ab" at width 5
    // gives "ab   ".
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

// A label wrapped to a width of `widthInX` heights of "X", as tall as its wrapped lines.
ROTULO* rotuloQuebrado(const std::string& text, int widthInX, CONTINENTE* panel) {
    const int hx = panel->nAltX();
    int width = widthInX * hx;
    // The line count comes from wrapping the text at that width. At least one line is kept, so an
    // empty text still gets a height. Example: 30 X wide with 3 wrapped lines gives a label 30 by
    // 3 heights of X.
    const int lines = std::max(1, static_cast<int>(ACLINTXTDLG(text, width, panel).size()));
    ROTULO* label = SWROTULO(text, POS_ESQUERDA, widthInX * hx, lines * hx, panel);
    label->lQuebraLinhas = true;
    return label;
}

// Re-entry guard of the dialog's refresh.
bool atualizando = false;

} // namespace

int NEXLOGIN(int fallback) {
    int start = fallback;
    // A nonzero fallback wins; only 0 falls back to the last examiner number stored under
    // UltNumEx.
    if (start == 0 && OCONFIG) start = static_cast<int>(OCONFIG->uValor("UltNumEx", 0).number());
    // A positive start is shown through CZEROSESQ at width 5; otherwise the field opens as five
    // blanks.
    auto number = std::make_shared<Value>(start > 0 ? CZEROSESQ(start, 5) : std::string(5, ' '));
    int state = 1;
    int answer = 0;
    CAIXADIALOGOVORLANE* dlg = SWDIALOGO("LogIn", "Log in", true, false, OJANPRI, {}, state);
    ROTULO* label = SWROTULO("Número de "_w + nomeEx(), POS_DIREITA, TAM_AUTO, TAM_AUTO, dlg);
    CAIXAEDICAO* edit = SWTEXTO(liga(number), 2 | 16, -3, false, false, dlg);
    edit->InfoPos(POS_DEPOIS, label, 4, POS_CENTRO, label, 0);
    nomeia(edit, "numeroExaminador");
    soDigitos(edit);
    dlg->NovoGrupo();
    BOTAO* ok = nullptr;
    BOTAO* cancel = nullptr;
    // The OK block keeps the dialog open on a bad number; only a number above 0 sets answer and
    // ends it.
    SWBOTOKCAN(ok, cancel, dlg, [&answer, dlg, edit, number] {
        // The dialog's fields are brought into number before it is read.
        dlg->AtzVariavel();
        // "00000" is no number either: it would read as a cancelled prompt.
        const int n = static_cast<int>(VAL(number->text()));
        if (n <= 0) {
            ALERTA("O número de "_w + nomeEx() + " é mandatório."_w);
            edit->RecebeFoco();
            return;
        }
        answer = n;
        dlg->lFim();
    });
    // A cancel leaves answer at 0, which SELDIR takes as no log-in.
    dlg->Abre(true, state);
    // The number is stored only after an accepted log-in, so a cancel keeps the previous last
    // number.
    if (answer > 0 && OCONFIG) OCONFIG->NovoValor("UltNumEx", answer);
    return answer;
}

namespace {

// There are two cases. someFound means evaluations exist here but none opens with this examiner's
// number; otherwise none exist at all. Both end with the hint to start a new one.
std::string mensagemSemAvaliacao(bool someFound) {
    const std::string title = UINFOAPP(1);
    const std::string tail =
        "\r"_w + "Inicie uma nova avaliação fornecendo nome, tipo e ciclo apropriados."_w;
    if (someFound)
        return "Nenhuma das avaliações do "_w + title +
               " deste computador pode ser aberta com seu número de "_w + nomeEx() + "." + tail;
    return "Não foi encontrada nenhuma avaliação do "_w + title + " neste computador."_w + tail;
}

// An offered evaluation type with parameters built for it. The vector of these owns each
// PARMSISTEMA for the whole of SELDIR.
struct TipoOferecido {
    int tipo;
    std::unique_ptr<PARMSISTEMA> parms;
};

std::string textoCargo(int role, const PARMSISTEMA* p) {
    return CNOMECARGO(role, p) + (role == 1 ? " (normal ou relator)" : "");
}

} // namespace

// Logs the examiner in, offers a new, an existing or a restored evaluation in one dialog, then
// acts on the choice. Option 3 hands over to the disk reading. Option 1 creates a folder, and
// option 2 closes another open evaluation. Options 1 and 2 then open the folder with the chosen
// role.
void SELDIR(bool isNew) {
    // The check differs between a new and an existing request; a true answer ends here, before the
    // log-in.
    if (LATVOBSOLETA(isNew ? 600 : 610)) return;
    const int examiner = NEXLOGIN();
    if (examiner == 0) return;
    std::vector<EntradaAvaliacao> entries;
    std::vector<std::string> names;
    const int found = NSCANDADOS(examiner, entries, names);
    // With nothing to open, an open request first says why. The dialog is then forced to option 1
    // and gets a placeholder entry with an empty folder, so the list and every index clamp have
    // one element. The empty folder marks that entry as not openable.
    if (entries.empty()) {
        if (!isNew) INFORMACAO(mensagemSemAvaliacao(found > 0));
        isNew = true;
        EntradaAvaliacao none;
        none.pasta.clear();
        entries.push_back(none);
        names = {"(Nenhuma avaliação disponível)"_w};
    }
    // The entry whose folder matches the last one used is preselected, 1-based like the list's
    // values. With several matches the last wins; with none the first stays.
    const std::string last = OCONFIG ? OCONFIG->uValor("UltDirDados", "").text() : std::string();
    auto chosen = std::make_shared<Value>(1.0);
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (LMESMAPASTA(entries[i].pasta, last)) *chosen = Value(static_cast<double>(i + 1));

    std::vector<TipoOferecido> types;
    std::vector<int> roles;
    // Each offered type builds its parameters. roles becomes the sorted union of their roles, or
    // {1} when no type lists any.
    for (int t : tiposDeAvaliacao()) {
        TipoOferecido o{t, std::make_unique<PARMSISTEMA>()};
        o.parms->Cria(t);
        for (int r : o.parms->anCargos)
            if (std::find(roles.begin(), roles.end(), r) == roles.end()) roles.push_back(r);
        types.push_back(std::move(o));
    }
    std::sort(roles.begin(), roles.end());
    if (roles.empty()) roles = {1};

    // An open request starts on option 2, a new one on option 1.
    auto option = std::make_shared<Value>(isNew ? 1.0 : 2.0);
    // The text fields start as blanks of their widths: 5 for the identifier, 60 for name and
    // cycle.
    auto id = std::make_shared<Value>(std::string(5, ' '));
    auto name = std::make_shared<Value>(std::string(60, ' '));
    auto cycle = std::make_shared<Value>(std::string(60, ' '));
    auto type = std::make_shared<Value>(static_cast<double>(types.front().tipo));
    auto role = std::make_shared<Value>(static_cast<double>(roles.front()));
    auto currentType = std::make_shared<int>(types.front().tipo);

    int state = 1;
    CAIXADIALOGOVORLANE* dlg =
        SWDIALOGO("AberturaAvaliacao", "Abertura de avaliação"_w, true, false, OJANPRI, {}, state);
    nomeia(dlg, "AberturaAvaliacao");

    // Control pointers shared by the refresh and the OK block through one shared_ptr, so every
    // lambda copy sees the same controls as they are filled in.
    struct Tela {
        BOTAORADIO* opt[3] = {};
        MOLDURA* panel[3] = {};
        CAIXAEDICAO *id = nullptr, *name = nullptr, *cycle = nullptr;
        RADIOMENU* types = nullptr;
        RADIOMENU* roles = nullptr;
        CAIXAGRUPO* roleGroup = nullptr;
        COMBOBOX* list = nullptr;
        ROTULO* values = nullptr;
    };
    auto s = std::make_shared<Tela>();

    // The refresh body is set only after all controls exist, since it reaches them. Change blocks
    // built before then call it through this shared holder.
    auto refresh = std::make_shared<std::function<void()>>();
    Block change = [refresh](const Array&) -> Value {
        (*refresh)();
        return Value();
    };

    // Option 1: a new evaluation.
    s->opt[0] = (new BOTAORADIO)
                    ->Cria("Criar e abrir uma nova avaliação em branco"_w, 1.0, liga(option),
                           TAM_AUTO, TAM_AUTO, dlg);
    s->opt[0]->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    s->panel[0] = SWMOLDURA(1, true, dlg);
    // Each option's panel sits indented by 32 below its button.
    s->panel[0]->InfoPos(POS_ESQUERDA, dlg, 32, POS_ABAIXO, s->opt[0], 2);
    MOLDURA* p1 = s->panel[0];
    // A field at the top of its panel is placed first and its label centred on it: a field
    // centred on a shorter label there would rise above the panel.
    ROTULO* lId = SWROTULO("Identificador da Candidata", POS_ESQUERDA, TAM_AUTO, TAM_AUTO, p1);
    s->id = SWTEXTO(liga(id), 1 | 2, -5, false, false, p1,
                    "Identificador da Candidata, geralmente fornecido pela coordenação do "_w
                    "processo de avaliação"_w);
    s->id->InfoPos(POS_DEPOIS, lId, 4, POS_TOPO, p1, 0);
    lId->InfoPos(POS_ESQUERDA, p1, 0, POS_CENTRO, s->id, 0);
    nomeia(s->id, "identificador");
    soDigitos(s->id);
    ROTULO* note = rotuloQuebrado(
        CTRADUZTOKEN("Examinadores") +
            " que avaliam a mesma Candidata devem utilizar o mesmo identificador de Candidata em "
            "suas avaliações. "_w +
            "A equipe estipula esse identificador somente quando a coordenação não o fornece."_w,
        30, p1);
    note->TrocaCores(std::nullopt, NRGB(240, 240, 224));
    note->InfoPos(POS_DEPOIS, s->id, 8, POS_TOPO, p1, 0);
    ROTULO* lName = SWROTULO("Nome da Candidata", POS_ESQUERDA, TAM_AUTO, TAM_AUTO, p1);
    lName->InfoPos(POS_ESQUERDA, p1, 0, POS_ABAIXO, note, 4);
    s->name =
        SWTEXTO(liga(name), 1, -25, false, false, p1, "Nome da Candidata da nova avaliação"_w);
    s->name->InfoPos(POS_DEPOIS, lName, 4, POS_CENTRO, lName, 0);
    nomeia(s->name, "nome");
    std::vector<std::string> typeNames;
    Array typeValues;
    for (const TipoOferecido& t : types) {
        typeNames.push_back(t.parms->cNomeAval);
        typeValues.push_back(static_cast<double>(t.tipo));
    }
    CAIXAGRUPO* typeGroup = SWGRUPO("Tipo de avaliação"_w, true, p1);
    typeGroup->InfoPos(POS_ESQUERDA, p1, 0, POS_ABAIXO, lName, 6);
    // Changing the type runs the refresh, which puts in the type's fixed cycle name.
    s->types = SWRADIO(typeNames, typeValues, liga(type), change, TAM_AUTO, true, typeGroup,
                       "IMPORTANTE: o tipo da avaliação não poderá ser alterado depois!"_w);
    nomeia(s->types, "tipos");
    ROTULO* lCycle = SWROTULO("Ciclo de avaliação"_w, POS_ESQUERDA, TAM_AUTO, TAM_AUTO, p1);
    lCycle->InfoPos(POS_ESQUERDA, p1, 0, POS_ABAIXO, typeGroup, 6);
    s->cycle =
        SWTEXTO(liga(cycle), 1, -25, false, false, p1, "Ciclo de avaliação ou nome do prêmio"_w);
    s->cycle->InfoPos(POS_DEPOIS, lCycle, 4, POS_CENTRO, lCycle, 0);
    nomeia(s->cycle, "ciclo");

    // Option 2: an existing evaluation.
    s->opt[1] = (new BOTAORADIO)
                    ->Cria("Abrir uma avaliação já existente neste computador"_w, 2.0, liga(option),
                           TAM_AUTO, TAM_AUTO, dlg, s->opt[0]);
    s->opt[1]->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, p1, 6);
    s->panel[1] = SWMOLDURA(1, true, dlg);
    MOLDURA* p2 = s->panel[1];
    p2->InfoPos(POS_ESQUERDA, dlg, 32, POS_ABAIXO, s->opt[1], 2);
    ROTULO* lList = SWROTULO("Candidata", POS_ESQUERDA, TAM_AUTO, TAM_AUTO, p2);
    Array listValues;
    // List values are 1-based, in step with names and entries.
    for (std::size_t i = 0; i < names.size(); ++i)
        listValues.push_back(static_cast<double>(i + 1));
    s->list = SWCOMBOBOX(names, listValues, liga(chosen), -25, change, p2,
                         "Escolha uma de suas avaliações existentes neste computador"_w);
    s->list->InfoPos(POS_DEPOIS, lList, 4, POS_TOPO, p2, 0);
    lList->InfoPos(POS_ESQUERDA, p2, 0, POS_CENTRO, s->list, 0);
    nomeia(s->list, "lista");
    ROTULO* lInfo =
        SWROTULO("Tipo de avaliação:"_w + "\r" + "Início:"_w + "\r" + "Último acesso:"_w,
                 POS_DIREITA, TAM_AUTO, TAM_AUTO, p2);
    lInfo->InfoPos(POS_ESQUERDA, p2, 0, POS_ABAIXO, lList, 4);
    // These are placeholders until the first refresh fills in the chosen evaluation's details.
    s->values = SWROTULO(std::string("---\r---\r---"), POS_ESQUERDA, -40, TAM_AUTO, p2);
    s->values->InfoPos(POS_DEPOIS, lInfo, 4, POS_TOPO, lInfo, 0);
    nomeia(s->values, "valores");
    // All captions of the panels take the widest width, so their fields line up.
    lId->nMesmaLarg({lName, lCycle, lList, lInfo}, TAM_AUTO);

    // Option 3: restoring a backup.
    s->opt[2] = (new BOTAORADIO)
                    ->Cria("Abrir uma avaliação, restaurando dados de uma cópia de segurança"_w,
                           3.0, liga(option), TAM_AUTO, TAM_AUTO, dlg, s->opt[1]);
    s->opt[2]->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, p2, 6);
    s->panel[2] = SWMOLDURA(1, true, dlg);
    MOLDURA* p3 = s->panel[2];
    p3->InfoPos(POS_ESQUERDA, dlg, 32, POS_ABAIXO, s->opt[2], 2);
    ROTULO* restore = rotuloQuebrado(
        "Esta opção permite recuperar os dados salvos em um arquivo de cópia de segurança, "_w
        "instalando ou substituindo uma avaliação sua neste computador. Utilize-a quando quiser "_w
        "continuar uma avaliação iniciada ou atualizada pela última vez em outro computador, ou"_w +
            " caso os dados de sua avaliação tenham sido perdidos."_w,
        45, p3);
    restore->InfoPos(POS_ESQUERDA, p3, 0, POS_TOPO, p3, 0);
    // Switching option runs the refresh, which raises and enables only that option's panel.
    for (int k = 0; k < 3; ++k)
        s->opt[k]->bAcao(change);
    nomeia(s->opt[0], "opcao1");
    nomeia(s->opt[1], "opcao2");
    nomeia(s->opt[2], "opcao3");

    // The role.
    std::vector<std::string> roleNames;
    Array roleValues;
    for (int r : roles) {
        // Texts start with the first type's role names; the refresh rebuilds them for the type
        // shown.
        roleNames.push_back(textoCargo(r, types.front().parms.get()));
        roleValues.push_back(static_cast<double>(r));
    }
    s->roleGroup = SWGRUPO("Cargo", true, dlg);
    s->roleGroup->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, p3, 8);
    // There is no change block here, so picking a role does not refresh.
    s->roles = SWRADIO(roleNames, roleValues, liga(role), {}, TAM_AUTO, true, s->roleGroup,
                       "Seu cargo na Etapa corrente"_w);
    nomeia(s->roles, "cargos");
    dlg->NovoGrupo();

    // The refresh after each change of option, type or chosen evaluation.
    *refresh = [=, &entries, &types, &roles] {
        // Setting controls below may call their change blocks again. The flag makes such a nested
        // refresh return at once, and it is cleared only at the end, with no return in between.
        if (atualizando) return;
        atualizando = true;
        // Fields are read into their values first, so option, chosen and type reflect the latest
        // input.
        dlg->AtzVariavel();
        const int opt = static_cast<int>(option->number());
        for (int k = 0; k < 3; ++k) {
            s->panel[k]->Levanta(k + 1 == opt);
            s->panel[k]->Habilita(k + 1 == opt);
        }
        // The index is clamped at both ends: chosen 0 gives the first entry, and chosen 7 with 3
        // entries gives the third.
        const std::size_t index = static_cast<std::size_t>(std::max(1.0, chosen->number())) - 1;
        const EntradaAvaliacao& e = entries[std::min(index, entries.size() - 1)];
        std::string typeName = "---";
        for (const TipoOferecido& t : types)
            if (t.tipo == e.tipo) typeName = t.parms->cNomeAval;
        // The details are refreshed whatever the option, from the clamped entry.
        s->values->cTexto(typeName + "\r" + CDHPARATXT(e.dhCria) + "\r" + CDHPARATXT(e.dhAcesso));
        int shown = 0;
        if (opt == 1) {
            // For a new evaluation, the cycle takes the type's fixed name padded to 60 and is
            // editable only when that name is empty. An empty name blanks the field, dropping what
            // was typed.
            shown = static_cast<int>(type->number());
            for (const TipoOferecido& t : types)
                if (t.tipo == shown) {
                    const std::string fixed = t.parms->cNomeCiclo;
                    s->cycle->cTexto(padr(fixed, 60));
                    *cycle = padr(fixed, 60);
                    s->cycle->Habilita(fixed.empty());
                }
        } else if (opt == 2) {
            // For an existing evaluation, type and role come from the chosen entry. Option 3
            // leaves the type at 0.
            shown = e.tipo;
            *role = Value(static_cast<double>(e.cargo));
        }
        *currentType = shown;
        const PARMSISTEMA* p = nullptr;
        for (const TipoOferecido& t : types)
            if (t.tipo == shown) p = t.parms.get();
        // Type 0, or a type not offered, hides the role group.
        if (shown == 0 || !p) {
            s->roleGroup->Esconde();
        } else {
            Array values;
            std::vector<std::string> texts;
            for (int r : roles) {
                values.push_back(static_cast<double>(r));
                texts.push_back(textoCargo(r, p));
            }
            // Every role of the union gets this type's name. The type's own roles and the others
            // then go to ExibeValores separately, with true and false as its second argument.
            s->roles->TrocaTextos(values, texts);
            Array own;
            for (int r : p->anCargos)
                own.push_back(static_cast<double>(r));
            s->roles->ExibeValores(own, true, false);
            Array others;
            for (int r : roles)
                if (std::find(p->anCargos.begin(), p->anCargos.end(), r) == p->anCargos.end())
                    others.push_back(static_cast<double>(r));
            if (!others.empty()) s->roles->ExibeValores(others, false, false);
            s->roleGroup->Exibe();
            // The stored role is put back after the texts change.
            s->roles->uValor(*role);
        }
        atualizando = false;
    };

    bool accepted = false;
    BOTAO* ok = nullptr;
    BOTAO* cancel = nullptr;
    // Checks for a new evaluation run in order: identifier, name, cycle, then clashes. Each
    // failure alerts and focuses its field, keeping the dialog open.
    SWBOTOKCAN(ok, cancel, dlg, [&, dlg, s] {
        dlg->AtzVariavel();
        const int opt = static_cast<int>(option->number());
        if (opt == 1) {
            const std::string ident = semBrancos(id->text());
            const std::string nm = semBrancos(name->text());
            // The identifier needs at least three characters once passed through semBrancos.
            if (ident.size() < 3) {
                ALERTA("Informe o identificador da Candidata com pelo menos três caracteres."_w);
                s->id->RecebeFoco();
                return;
            }
            if (nm.empty()) {
                ALERTA("Informe o nome da Candidata da nova avaliação."_w);
                s->name->RecebeFoco();
                return;
            }
            if (semBrancos(cycle->text()).empty()) {
                ALERTA("Preencha o campo 'Ciclo de avaliação' com o nome do prêmio."_w + "\r" +
                       "Ex: Prêmio Hipotético da Qualidade 2023"_w);
                s->cycle->RecebeFoco();
                return;
            }
            bool sameId = false, sameName = false;
            // The placeholder entry is skipped. Identifiers must match exactly; names are compared
            // through CMAIUSCULAS.
            for (const EntradaAvaliacao& e : entries) {
                if (e.pasta.empty()) continue;
                sameId = sameId || e.id == ident;
                sameName = sameName || CMAIUSCULAS(e.nome) == CMAIUSCULAS(nm);
            }
            if (sameId || sameName) {
                std::string q;
                if (sameId && sameName)
                    q = "O identificador e o nome de Candidata fornecidos já estão sendo empregados "_w
                        "em outra(s) avaliação(ões) sua(s) neste computador."_w +
                        "\r\r" +
                        "Deseja iniciar outra avaliação com essas informações mesmo assim?"_w;
                else if (sameId)
                    q = "Já existe neste computador uma avaliação sua para uma Candidata de "_w
                        "identificador '"_w +
                        ident + "'.\r\r" +
                        "Deseja mesmo utilizar esse identificador também em uma nova avaliação? "_w
                        "(Não recomendado)"_w;
                else
                    q = "Já existe neste computador uma avaliação sua para uma Candidata de nome"_w +
                        "\r\r'" + nm + "'.\r\r" +
                        "Deseja mesmo iniciar outra avaliação para essa Candidata?"_w;
                // A declined clash returns focus to the identifier if it clashes, else to the
                // name.
                if (!LCONFIRMACAO(q)) {
                    (sameId ? s->id : s->name)->RecebeFoco();
                    return;
                }
            }
        } else if (opt == 2) {
            // An existing evaluation must be a real entry; the placeholder brings back the
            // no-evaluation message.
            const std::size_t index = static_cast<std::size_t>(std::max(1.0, chosen->number())) - 1;
            if (entries[std::min(index, entries.size() - 1)].pasta.empty()) {
                ALERTA(mensagemSemAvaliacao(found > 0));
                s->list->RecebeFoco();
                return;
            }
        }
        // Option 3 has no checks and is accepted as it stands.
        accepted = true;
        dlg->lFim();
    });
    (*refresh)();
    // The refresh has already run once, so panels, details and roles match the starting option.
    // Focus then goes to the identifier for option 1, else to the list.
    dlg->Abre(true, state, [s, option] {
        if (option->number() == 1)
            s->id->RecebeFoco();
        else
            s->list->RecebeFoco();
    });
    if (!accepted) return;

    const int opt = static_cast<int>(option->number());
    // For option 2 the refresh has set role from the chosen entry.
    const int chosenRole = static_cast<int>(role->number());
    std::string folder;
    if (opt == 3) {
        // Restoring is handed over with the examiner; no folder is opened here.
        aciona(1000, entradas().LEDISCO, 1000, 0, examiner, nullptr);
        return;
    }
    if (opt == 1) {
        folder = CNOVODIR(semBrancos(id->text()), semBrancos(name->text()),
                          static_cast<int>(type->number()), semBrancos(cycle->text()), examiner,
                          chosenRole);
        // An empty folder from CNOVODIR ends here without opening anything.
        if (folder.empty()) return;
    } else {
        const std::size_t index = static_cast<std::size_t>(std::max(1.0, chosen->number())) - 1;
        folder = entries[std::min(index, entries.size() - 1)].pasta;
        const bool same = LMESMAPASTA(folder, CDIRDADOS);
        // LFECHADIR gets true only when a data folder is set and differs from the chosen one; a
        // false answer ends here.
        if (!LFECHADIR(!CDIRDADOS.empty() && !same)) return;
    }
    ABREDIR(folder, examiner, chosenRole, false);
}

// --- working time
// ---------------------------------------------------------------------------------

namespace {
// An entry of the time field as its format reads it ("130" is 130:00 and "1:30" is 001:30), but
// without the format's caps, so that minutes of 60 or more hours than 999 are still refused.
std::string lidoComoHHHMM(const std::string& entry) {
    // When partesHoras fails or yields nothing, the entry goes on unchanged for LLEHHHMM to judge.
    std::string hours, minutes;
    if (!CAIXAEDICAO::partesHoras(entry, hours, minutes) || (hours.empty() && minutes.empty()))
        return entry;
    const auto semZeros = [](const std::string& digits) {
        const auto i = digits.find_first_not_of('0');
        return i == std::string::npos ? std::string("0") : digits.substr(i);
    };
    // Leading zeros are dropped and all zeros become 0. Hours "001" and minutes "30" give "1:30";
    // "000" with "60" gives "0:60".
    return semZeros(hours) + ":" + semZeros(minutes);
}
} // namespace

// Reads the typed text when given, else the field's own text. On a refused entry it alerts, puts
// previous back in the field, focuses it and returns false.
bool LVRFATZOFFLINE(CAIXAEDICAO* field, const std::string& previous,
                    const std::optional<std::string>& typed) {
    double seconds = 0;
    bool empty = false;
    if (LLEHHHMM(lidoComoHHHMM(typed ? *typed : field->cTexto()), seconds, empty)) return true;
    ALERTA("Informe o valor atualizado do tempo total de trabalho offline dedicado a esta "
           "avaliação no formato HHH:MM."_w +
           "\r" + "Ex: 001:30 = uma hora e meia");
    field->cTexto(previous);
    field->RecebeFoco();
    return false;
}

bool LATZOFFLINE(bool logout) {
    // When LATVOBSOLETA answers true or there is no examiner table, it returns true without a
    // dialog.
    if (LATVOBSOLETA(1200)) return true;
    if (!OBASESIS || !OBASESIS->oExam) return true;
    EXAMDBF& exam = *OBASESIS->oExam;
    // The online seconds since the last count are added; the offline total is read as stored
    // (the two-value form would replace it).
    double on = 0;
    exam.AtzSegsOnOff(on);
    const double off = exam.nSegsOff;
    // The stored offline total in HHH:MM form is both the field's start and the value restored
    // after a refused entry.
    const std::string start = CSEGSPARAHHHMM(off);
    auto field = std::make_shared<Value>(start);
    int state = 1;
    CAIXADIALOGOVORLANE* dlg =
        SWDIALOGO(logout ? "LogOut" : "AtualizaOffLine",
                  logout ? "Log out" : "Atualização de tempo de trabalho offline"_w, true, false,
                  OJANPRI, {}, state);
    ROTULO* labels = SWROTULO("Tempo total de uso do Vorlane com esta avaliação:"_w + "\r" +
                                  "Tempo total de trabalho offline dedicado à avaliação:"_w,
                              POS_DIREITA, TAM_AUTO, TAM_AUTO, dlg);
    labels->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    ROTULO* totals = SWROTULO(CSEGSPARATXT(on) + "\r" + CSEGSPARATXT(off), POS_ESQUERDA, TAM_AUTO,
                              TAM_AUTO, dlg);
    totals->InfoPos(POS_DEPOIS, labels, 8, POS_TOPO, labels, 0);
    nomeia(totals, "totais");
    ROTULO* lNew = SWROTULO("Novo tempo total de trabalho offline (formato HHH:MM)", POS_ESQUERDA,
                            TAM_AUTO, TAM_AUTO, dlg);
    lNew->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, labels, 8);
    CAIXAEDICAO* edit = SWTEXTO(liga(field), 256, TAM_AUTO, false, false, dlg,
                                "Informe novo valor para o tempo de trabalho offline. Ex: 001:30 "
                                "= uma hora e meia");
    edit->InfoPos(POS_DEPOIS, lNew, 4, POS_CENTRO, lNew, 0);
    nomeia(edit, "offline");
    // The text as typed: leaving the box caps its minutes, and "000:60" must still be refused.
    auto typed = std::make_shared<std::string>(start);
    // Each action of the box copies its text into typed, so OK judges the text as typed.
    edit->bAcao([edit, typed] { *typed = edit->cTexto(); });
    dlg->NovoGrupo();
    bool accepted = false;
    double newOff = off;
    bool changed = false;
    BOTAO* ok = nullptr;
    BOTAO* cancel = nullptr;
    SWBOTOKCAN(ok, cancel, dlg, [&, dlg, edit, typed] {
        if (!LVRFATZOFFLINE(edit, start, *typed)) {
            *typed = start;
            return;
        }
        dlg->AtzVariavel();
        double seconds = 0, before = 0;
        bool empty = false, none = false;
        // The entry was just checked, so the result is not looked at; an empty entry keeps the
        // stored total.
        LLEHHHMM(lidoComoHHHMM(*typed), seconds, empty);
        LLEHHHMM(start, before, none);
        // Written only when the value changed: a total above 999:59 is shown cut and must not
        // be stored cut.
        if (!empty && seconds != before) {
            newOff = seconds;
            changed = true;
        }
        accepted = true;
        dlg->lFim();
    });
    dlg->Abre(true, state, [edit] { edit->RecebeFoco(); });
    // The two-value form stores the new offline total; it runs only for an accepted, changed
    // value.
    if (accepted && changed) exam.AtzSegsOnOff(on, newOff);
    // A cancel returns false.
    return accepted;
}

} // namespace vorlap
