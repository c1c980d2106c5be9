// The entry dialogs of the visit locations ("Local") and of the interview contacts ("Cargo"):
// the window side of those two tables.

#include "data/base/registros.h"
#include "data/base/textosguardados.h"
#include "data/visita/cargos.h"
#include "data/visita/locais.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/combo.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"

#include <functional>
#include <memory>

namespace vorlap {

using namespace dados;

namespace {

// What both dialogs share: the record, the confirmation, the write-once close.
struct Edicao {
    // 0 for a new entry; otherwise the record that registroDaEdicao locked, the one lFimEdita
    // writes and the Ok action locks again.
    long record = 0;
    // Set before each write path runs, so the dialog's close callback does not call lFimEdita a
    // second time; the Ok action clears it when its write is refused and the dialog stays open.
    bool closed = false; // lFimEdita already ran
};

// The record to edit (0 for a new one); -1 when it is held elsewhere, -2 when its open editor
// was brought to the front.
long registroDaEdicao(SHAREDDBF& t, bool isNew, int area) {
    if (isNew) return 0;
    table::WorkArea* a = table::area(area);
    // With no work area or no current row there is nothing to edit, which is reported as -1, the
    // same as a refused lock.
    if (!a || a->eof()) return -1;
    const long record = a->recNo();
    // An editor already open on this record is brought forward instead of a second one opening;
    // lEdita then returns true without building a dialog.
    if (t.lFocoEdicao(record, Value())) return -2;
    // The lock taken here is held for the life of the dialog; a record held by another copy gives
    // -1, and lEdita returns false.
    if (!t.lTrava(record)) return -1;
    return record;
}

// The Ok action of both dialogs: the check, then the write; a write refused keeps the dialog
// open with what was typed (an existing entry takes its slot and edit again).
Acao acaoOk(SHAREDDBF& t, CAIXADIALOGOVORLANE* dlg, std::shared_ptr<Edicao> ed,
            std::function<bool()> verify, std::function<bool()> finish) {
    return [&t, dlg, ed, verify = std::move(verify), finish = std::move(finish)] {
        // Copies what is in the controls into the bound values before verify and finish read them.
        dlg->AtzVariavel();
        if (!verify()) return;
        // Set before the write so that, when the write leads to the close, the close callback
        // skips its own lFimEdita.
        ed->closed = true;
        if (!finish()) {
            const long record = ed->record;
            // The write was refused, so the record is locked again because the dialog goes on
            // editing it; a new entry (0) needs no lock. NovaEdicao registers the dialog once more
            // as the record's editor.
            if (record == 0 || t.lTrava(record)) {
                if (record > 0) t.NovaEdicao(record, Value(), dlg);
                ed->closed = false;
                return;
            }
        }
        // Reached after a successful write, or when the renewed lock is refused; in both cases the
        // dialog closes.
        dlg->lFim();
    };
}

// The end of a session with nobody to answer, for both dialogs: an entry typed and changed is
// checked and written as "Ok" does, without a question; when it cannot be (it does not
// validate, the record is held by another copy), what was typed is kept for the next opening.
Acao acaoSemUsuario(CAIXADIALOGOVORLANE* dlg, std::shared_ptr<Edicao> ed,
                    std::function<bool()> changed, std::function<bool()> verify,
                    std::function<bool()> finish, std::function<void()> keep) {
    return [dlg, ed, changed = std::move(changed), verify = std::move(verify),
            finish = std::move(finish), keep = std::move(keep)] {
        // Already written or closed: nothing is left to save.
        if (ed->closed) return;
        dlg->AtzVariavel();
        // Nothing was typed since opening: no write, and nothing is kept.
        if (!changed()) return;
        if (verify()) {
            ed->closed = true;
            // When verify passes but finish fails, closed stays set and the text is still kept
            // below.
            if (finish()) return;
        }
        keep();
    };
}

} // namespace

bool LOCAISDBF::lEdita(bool isNew, JANELA* owner, int area) {
    const long record = registroDaEdicao(*this, isNew, area);
    if (record == -2) return true;
    if (record < 0) return false;
    // Thirty blanks form the value for a new entry; for an existing record the stored LOCAL text,
    // decrypted, replaces it.
    auto local = std::make_shared<Value>(std::string(30, ' '));
    if (record > 0) {
        table::WorkArea* a = table::area(area);
        *local = cCampoDecripto(*a, "LOCAL");
    }
    auto ed = std::make_shared<Edicao>();
    ed->record = record;
    // The same state is passed to SWDIALOGO and later to Abre.
    int state = 1;
    const std::string title =
        isNew ? "Inclusão de Local de visita"_w : "Modificação de Local de visita"_w;
    CAIXADIALOGOVORLANE* dlg = SWDIALOGO(
        "Local", title, true, false, owner,
        [this, ed, area, local] {
            // A close by any route other than Ok (closed still false) ends the edit through
            // lFimEdita with false, where Ok passes true; returning true lets the dialog close.
            if (!ed->closed) {
                ed->closed = true;
                lFimEdita(area, ed->record, local->text(), false);
            }
            return true;
        },
        state);
    ROTULO* label = SWROTULO("Local de visita", POS_ESQUERDA, TAM_AUTO, TAM_AUTO, dlg);
    CAIXAEDICAO* edit = SWTEXTO(vinculoDe(local), 1 | 8, TAM_AUTO, false, false, dlg,
                                "Local de visita. Ex: SEDE DIR, SEDE MKT, FAB-I, FAB-II");
    // Puts the edit after the label with a gap of 4, centred on the label vertically.
    edit->InfoPos(POS_DEPOIS, label, 4, POS_CENTRO, label, 0);
    dlg->NovoGrupo();
    BOTAO* ok = nullptr;
    BOTAO* cancel = nullptr;
    SWBOTOKCAN(ok, cancel, dlg,
               acaoOk(
                   *this, dlg, ed,
                   [=, this] { return lVrfEdita(local->text(), edit, record, isNew); },
                   [=, this] { return lFimEdita(area, record, local->text(), true); }));
    // The text without blanks at opening; the unattended save compares against it. For example, a
    // stored "SEDE" padded with blanks and "SEDE" typed again count as unchanged.
    const std::string lido = semBrancos(local->text());
    dlg->bSalvaSemUsuario = acaoSemUsuario(
        dlg, ed, [local, lido] { return semBrancos(local->text()) != lido; },
        [=, this] { return lVrfEdita(local->text(), edit, record, isNew); },
        [=, this] { return lFimEdita(area, record, local->text(), true); },
        [local, title] {
            // Kept under the dialog title, so the typed text survives for the next opening.
            LGUARDATEXTO(title, cParteGuardada("Local de visita", semBrancos(local->text())));
        });
    // Registers this dialog as the record's open editor, the one lFocoEdicao looks for, so a
    // second lEdita on the same record brings this dialog forward.
    if (record > 0) NovaEdicao(record, Value(), dlg);
    dlg->Abre(false, state);
    return true;
}

bool CARGOSDBF::lEdita(bool isNew, JANELA* owner, int area) {
    const long record = registroDaEdicao(*this, isNew, area);
    if (record == -2) return true;
    if (record < 0) return false;
    // Fifteen and twenty-five blanks for a new entry; an existing record's stored CARGO and
    // CONTATO, decrypted, replace them.
    auto cargo = std::make_shared<Value>(std::string(15, ' '));
    auto contato = std::make_shared<Value>(std::string(25, ' '));
    if (record > 0) {
        table::WorkArea* a = table::area(area);
        *cargo = cCampoDecripto(*a, "CARGO");
        *contato = cCampoDecripto(*a, "CONTATO");
    }
    auto ed = std::make_shared<Edicao>();
    ed->record = record;
    int state = 1;
    const std::string title = isNew ? "Inclusão de Contato para entrevista"_w
                                    : "Modificação de Contato para entrevista"_w;
    CAIXADIALOGOVORLANE* dlg = SWDIALOGO(
        "Cargo", title, true, false, owner,
        [this, ed, area, cargo, contato] {
            // A close other than Ok ends the edit with false, as in the locations dialog.
            if (!ed->closed) {
                ed->closed = true;
                lFimEdita(area, ed->record, cargo->text(), contato->text(), false);
            }
            return true;
        },
        state);
    ROTULO* roleLabel = SWROTULO("Cargo", POS_ESQUERDA, TAM_AUTO, TAM_AUTO, dlg);
    CAIXAEDICAO* roleEdit = SWTEXTO(vinculoDe(cargo), 1 | 8, TAM_AUTO, false, false, dlg,
                                    "Digite um cargo ainda não informado"_w);
    roleEdit->InfoPos(POS_DEPOIS, roleLabel, 4, POS_CENTRO, roleLabel, 0);
    auto* chooser = (new COLEGACOMBO)
                        ->Cria(
                            [cargo, roleEdit](const Array& v) -> Value {
                                // A role picked from the list acCargos gives sets both the bound
                                // value and the edit's text; an empty pick changes nothing.
                                if (!v.empty()) {
                                    *cargo = v[0];
                                    roleEdit->cTexto(v[0].text());
                                }
                                return Value();
                            },
                            [this] { return acCargos(true); }, {}, TAM_AUTO, TAM_AUTO, dlg, false,
                            false, "Selecionar cargo já informado"_w,
                            "Clique para selecionar um cargo já informado anteriormente"_w);
    chooser->InfoPos(POS_DEPOIS, roleEdit, 0, POS_CENTRO, roleEdit, 0);
    ROTULO* contactLabel = SWROTULO("Contato", POS_ESQUERDA, TAM_AUTO, TAM_AUTO, dlg);
    // The contact label goes under the role edit, aligned to the left of the role label.
    contactLabel->InfoPos(POS_ESQUERDA, roleLabel, 0, POS_ABAIXO, roleEdit, 4);
    CAIXAEDICAO* contactEdit = SWTEXTO(vinculoDe(contato), 1, TAM_AUTO, false, false, dlg,
                                       "Nome do Contato para entrevista");
    contactEdit->InfoPos(POS_DEPOIS, contactLabel, 4, POS_CENTRO, contactLabel, 0);
    // Gives both labels one width, so the two edits start at the same column.
    roleLabel->nMesmaLarg({contactLabel}, TAM_AUTO);
    dlg->NovoGrupo();
    BOTAO* ok = nullptr;
    BOTAO* cancel = nullptr;
    SWBOTOKCAN(
        ok, cancel, dlg,
        acaoOk(
            *this, dlg, ed,
            [=, this] {
                return lVrfEdita(cargo->text(), roleEdit, contato->text(), contactEdit, record,
                                 isNew);
            },
            [=, this] { return lFimEdita(area, record, cargo->text(), contato->text(), true); }));
    // Both fields without blanks at opening, the reference for telling whether anything was typed.
    const std::string cargoLido = semBrancos(cargo->text());
    const std::string contatoLido = semBrancos(contato->text());
    dlg->bSalvaSemUsuario = acaoSemUsuario(
        dlg, ed,
        [=] {
            // A change in either field counts as a change.
            return semBrancos(cargo->text()) != cargoLido ||
                   semBrancos(contato->text()) != contatoLido;
        },
        [=, this] {
            return lVrfEdita(cargo->text(), roleEdit, contato->text(), contactEdit, record, isNew);
        },
        [=, this] { return lFimEdita(area, record, cargo->text(), contato->text(), true); },
        [cargo, contato, title] {
            // Both fields are kept as separate named parts of one saved text under the dialog
            // title.
            LGUARDATEXTO(title,
                         cJuntaPartes({cParteGuardada("Cargo", semBrancos(cargo->text())),
                                       cParteGuardada("Contato", semBrancos(contato->text()))}));
        });
    if (record > 0) NovaEdicao(record, Value(), dlg);
    dlg->Abre(false, state);
    return true;
}

} // namespace vorlap
