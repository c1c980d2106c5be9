// The edit cells under the comment lists, seen through what the list windows ask of them.

#include "data/comentarios/comdepdbf.h"
#include "data/comentarios/comradbf.h"
#include "data/comentarios/comrexdbf.h"
#include "data/navegador/swbrowser.h"
#include "data/tabelas/basevorlane.h"
#include "editors/celulacom.h"
#include "editors/listacom.h"
#include "toolkit/janela.h"

#include <QPointer>

namespace vorlap {

namespace {

// Reads the window's bExibeItem at each call, so a callback set after the cell was built is still
// used; an empty one does nothing.
CELULACOM::ExibeItem exibeItem(JANELALISTACOM& w) {
    JANELALISTACOM* wp = &w;
    return [wp](const std::string& item) {
        if (wp->bExibeItem) wp->bExibeItem(item);
    };
}

// Every adapter function checks the cell's QPointer, so once the cell is gone they do nothing:
// salva answers true, registro 0, codCrit and codigo empty, examinador 0, valores a blank comment.
CELULALISTA comum(CELULACOM* cell) {
    CELULALISTA c;
    QPointer<CELULACOM> p = cell;
    c.oCtrl = cell;
    c.conteudo = [p](long record) {
        // Refused: the list goes back to the cell's comment, the focus to the faulty field.
        if (p && !p->Conteudo(record) && p) {
            p->VoltaLista();
            p->RecebeFoco();
        }
    };
    c.salva = [p] { return !p || p->lSalva(false); };
    c.registro = [p] { return p ? p->nReg : 0L; };
    // A stored comment gives the cell's item and topic; a new one (record 0) gives what its boxes
    // hold now.
    c.codCrit = [p]() -> std::string {
        if (!p) return {};
        if (p->nReg > 0) return p->cItem + p->cTop;
        const COMENTARIO v = p->oValores();
        return v.cItem + v.cTopico;
    };
    c.examinador = [p] { return p && p->nReg > 0 ? p->nEx : 0; };
    c.codigo = [p] { return p && p->nReg > 0 ? p->cCodRex : std::string(); };
    c.repoe = [p] {
        if (p) p->VoltaLista();
    };
    c.fim = [p] {
        if (p) p->Fim();
    };
    c.valores = [p] { return p ? p->oValores() : COMENTARIO{}; };
    return c;
}

} // namespace

// Without the base or its table the empty result leaves the window without a cell; edit permission
// is not passed to this cell.
CELULALISTA celulaListaRex(JANELALISTACOM& w, bool newAllowed, bool) {
    if (!OBASESIS || !OBASESIS->oComRex) return {};
    auto* cell = (new CELULACOMREX)
                     ->Cria(w.oDlg.data(), w.oBrw.data(), OBASESIS->oComRex.get(), w.nArea,
                            newAllowed, exibeItem(w));
    return comum(cell);
}

// Only edit permission reaches this cell; newAllowed is not used.
CELULALISTA celulaListaDep(JANELALISTACOM& w, bool, bool editAllowed) {
    if (!OBASESIS || !OBASESIS->oComDep) return {};
    auto* cell = (new CELULACOMDEP)
                     ->Cria(w.oDlg.data(), w.oBrw.data(), OBASESIS->oComDep.get(), w.nArea,
                            editAllowed, exibeItem(w));
    CELULALISTA c = comum(cell);
    // A second pointer of the depuration type serves the depuration functions; retrava answers
    // false once the cell is gone, and perdeuTrava only clears its lock flag.
    QPointer<CELULACOMDEP> p = cell;
    c.situacao = [p](int situation) {
        if (p) p->Situacao(situation);
    };
    c.destrava = [p] {
        if (p) p->DestravaReg();
    };
    c.retrava = [p] { return p && p->RetravaReg(); };
    c.perdeuTrava = [p] {
        if (p) p->lTravado = false;
    };
    return c;
}

CELULALISTA celulaListaRa(JANELALISTACOM& w, bool newAllowed, bool editAllowed) {
    if (!OBASESIS || !OBASESIS->oComRa) return {};
    auto* cell = (new CELULACOMRA)
                     ->Cria(w.oDlg.data(), w.oBrw.data(), OBASESIS->oComRa.get(), w.nArea,
                            newAllowed, editAllowed, exibeItem(w));
    return comum(cell);
}

} // namespace vorlap
