/*
 * Shared machinery for the site-visit registers: a register describes its table, its enciphered
 * columns, how typed values are normalized and keyed, and its messages in a CadastroVisita, and
 * these functions do the work on that description. Values travel as a ValoresVisita in the order
 * of `campos`, and are normalized before any key is built from them. lVrfCadastro is the check
 * made when the examiner presses Ok; it may rewrite verification points through a RenomeacaoVisita
 * before anything is written. lFimCadastro then appends or rewrites the entry and releases the
 * edit and slot the entry held. Deletion and import go through the same append and write-order
 * helpers.
 */
#include "data/visita/cadastrovisita.h"

#include "data/base/registro.h"
#include "data/base/registros.h"
#include "data/visita/ponver.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/controle.h"
#include "toolkit/mensagens.h"

namespace vorlap::dados {

// The block gives an empty Value when no row is being evaluated or the row is at end of file.
Block blocoLinha(std::function<Value(const table::WorkArea&)> f) {
    return [f = std::move(f)](const Array&) -> Value {
        const table::WorkArea* a = linhaAtual();
        return a && !a->eof() ? f(*a) : Value();
    };
}

// Null when the registry is null or when oPonVer is not a PONVERDBF.
PONVERDBF* pontosDaBase(BASEVORLANE* registry) {
    return registry ? dynamic_cast<PONVERDBF*>(registry->oPonVer.get()) : nullptr;
}

// Returns false so a check can end with `return lRecusaCampo(...)`.
bool lRecusaCampo(const std::string& message, CONTROLE* field) {
    INFORMACAO(message);
    if (field) field->RecebeFoco();
    return false;
}

// The width is not used here; one value is produced per column, in the order of `campos`.
ValoresVisita valoresVisita(const CadastroVisita& c, const table::WorkArea& a) {
    ValoresVisita out;
    for (const auto& [name, width] : c.campos) {
        (void)width;
        out.push_back(semBrancosDireita(cCampoDecripto(a, name)));
    }
    return out;
}

bool lVrfCadastro(const CadastroVisita& c, const RenomeacaoVisita& r, const ValoresVisita& typed,
                  long record, bool isNew, CONTROLE* field) {
    const ValoresVisita novo = c.normaliza(typed);
    // The record holding the normalized key, or 0; for an edit, `antigo` holds the entry's stored
    // values.
    long found = 0;
    ValoresVisita antigo;
    {
        AreaPropria a(*c.tabela);
        if (!a.ok()) return false;
        if (lBusca(*a, c.chave(novo))) found = a->recNo();
        if (!isNew && record > 0 && a->goTo(record)) antigo = valoresVisita(c, *a);
    }
    const bool temPontos = !isNew && !antigo.empty() && r.usado(antigo);
    bool troca = false;
    bool answer = true;
    // A new entry whose key exists is refused. An edit that finds itself (the same key after
    // normalization, such as a change of case) passes. An edit that meets another entry is never
    // accepted. It may offer to move the points onto that entry if points use the old value, or
    // else only informs.
    if (found > 0) {
        if (isNew) return lRecusaCampo(c.msgJaCadastrado, field);
        if (found == record) return true;
        if (temPontos)
            troca = LCONFIRMACAO(r.mover(antigo, novo), 4, true);
        else
            INFORMACAO(r.existe(novo));
        answer = false;
    } else if (temPontos) {
        answer = troca = LCONFIRMACAO(r.renomear, 4, true);
    }
    if (troca) {
        const long n = r.troca(antigo, novo);
        if (n < 0)
            answer = false; // stopped: nothing rewritten, the entry keeps its old value
        else
            INFORMACAO(std::to_string(n) + " PV(s) atualizado(s).");
    }
    // A refusal sends the focus back to the field.
    if (!answer && field) field->RecebeFoco();
    return answer;
}

namespace {
// Every column is written even after one fails, because `ok` is on the right of the &&. Missing
// values are written empty.
bool gravaValores(const CadastroVisita& c, table::WorkArea& w, const ValoresVisita& values) {
    bool ok = true;
    for (std::size_t i = 0; i < c.campos.size(); ++i)
        ok = GravaCripto(w, c.campos[i].first, i < values.size() ? values[i] : std::string()) && ok;
    return ok;
}
} // namespace

bool lFimCadastro(const CadastroVisita& c, int area, long record, const ValoresVisita& typed,
                  bool confirmed) {
    SHAREDDBF& t = *c.tabela;
    bool ok = true;
    long written = 0;
    int kind = 0;
    if (confirmed) {
        AreaSelecionada caller;
        table::WorkArea* a = table::area(area);
        if (!a) return false;
        table::selectArea(area);
        const long before = a->recNo();
        const ValoresVisita novo = c.normaliza(typed);
        // Record 0 appends. The key search needs the first index, so the previous order is
        // restored afterwards. A negative result means the key appeared meanwhile, and the
        // register's duplicate message is shown.
        if (record == 0) {
            kind = 1;
            const int order = a->order();
            a->setOrder(1);
            const std::string key = c.chave(novo);
            written = nNovoRegistroSeFalta(
                t, *a, [&] { return !lBusca(*a, key); },
                [&](table::WorkArea& w) {
                    return w.fieldPut("NUMCAND", NCANDSIS) && gravaValores(c, w, novo);
                });
            a->setOrder(order);
            if (written < 0) INFORMACAO(c.msgJaCadastrado);
            ok = written > 0;
        } else {
            kind = 2;
            written = record;
            ok = lGravaRegistro(
                t, *a, record, [&](table::WorkArea& w) { return gravaValores(c, w, novo); }, true);
        }
        if (before > 0) a->goTo(before);
    }
    // The edit and slot are released whenever a record was held, even when the dialog was
    // cancelled.
    if (record > 0) {
        t.FimEdicao(record);
        t.nDestrava(record);
    }
    // The change is announced only after a successful write: kind 1 for an append, 2 for a
    // rewrite.
    if (confirmed && ok && written > 0) t.NotificaAtz(area, written, kind);
    return ok;
}

bool lExcluiCadastro(const CadastroVisita& c, int area, long record) {
    SHAREDDBF& t = *c.tabela;
    table::WorkArea* a = table::area(area);
    if (!a) return false;
    const long before = a->recNo();
    bool done = false;
    // The slot is taken here. If another editor holds it, nothing is written and the register's
    // message is shown.
    if (t.lTrava(record)) {
        done = lGravaRegistro(
            t, *a, record, [](table::WorkArea& w) { return w.deleteRecord(); }, true);
        t.nDestrava(record);
        if (before > 0) a->goTo(before);
    }
    if (!done) {
        ALERTA(c.msgNaoExcluido);
        return false;
    }
    // Code 4 announces the deletion.
    t.NotificaAtz(area, record, 4);
    return true;
}

void ImportaCadastro(const CadastroVisita& c, SHAREDDBF& other) {
    AreaPropria here(*c.tabela);
    if (!here.ok()) return;
    AreaPropria there(other, 0);
    if (!there.ok()) return;
    // The stored enciphered values are copied as they are; they are deciphered only to build the
    // key. Keys already present are skipped, so importing twice adds nothing.
    for (there->goTop(); !there->eof(); there->skip()) {
        ValoresVisita stored;
        ValoresVisita plain;
        for (const auto& [name, width] : c.campos) {
            (void)width;
            stored.push_back(cCampo(*there, name));
            plain.push_back(CDECRIPTO(stored.back()));
        }
        const std::string key = c.chave(c.normaliza(plain));
        const double cand = nCampo(*there, "NUMCAND");
        if (lBusca(*here, key)) continue;
        // Asked again under the append lock: another copy may be importing too.
        nNovoRegistroSeFalta(
            *c.tabela, *here, [&] { return !lBusca(*here, key); },
            [&](table::WorkArea& w) {
                bool ok = w.fieldPut("NUMCAND", cand);
                for (std::size_t i = 0; i < c.campos.size(); ++i)
                    ok = w.fieldPut(c.campos[i].first, stored[i]) && ok;
                return ok;
            });
    }
}

} // namespace vorlap::dados
