// Deleting an examiner with every record he produced: his points, comments, verification points
// and conclusions are in the tables of the floors above the examiners' own, so the deletion is
// made here, where the registry's every table class is known.
#include "data/base/registros.h"
#include "data/base/termos.h"
#include "data/examinadores/examdbf.h"
#include "data/examinadores/protecaoiniex.h"
#include "data/tabelas/basevorlane.h"
#include "platform/table/fileio.h"
#include "support/files.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/mensagens.h"

#include <functional>

namespace vorlap {

using namespace dados;

bool EXAMDBF::lExclui(int area, long record) {
    table::WorkArea* caller = table::area(area);
    if (!caller) return false;
    const long before = caller->recNo();
    if (!caller->goTo(record)) return false;
    const int number = static_cast<int>(nCampo(*caller, "NUMEX"));
    const std::string quoted =
        "\"" + semBrancosDireita(CSTRINGPROTEGIDA(number, cCampoDecripto(*caller, "NOMEX"))) + "\"";
    if (before > 0) caller->goTo(before);
    const std::string ex = dados::cNomeEx();
    const int owner =
        oBase && oBase->oCtrl ? static_cast<int>(oBase->oCtrl->uValor("NUMEX", 0).number()) : 0;
    if (number == owner) {
        ALERTA(quoted + " é o criador desta avaliação e, portanto, não pode ser excluído."_w);
        return false;
    }
    // "todo os" as the program has always worded it.
    if (!LCONFIRMACAO(
            "Confirma a exclusão de "_w + quoted + "?\r\r" +
                "Caso confirme, todo os comentários, pontuações e outros registros que esse "_w +
                ex + " tiver produzido serão excluídos também.\r\r"_w +
                "(Feche todas as outras janelas do Vorlane antes de confirmar.)"_w,
            4, true))
        return false;

    bool done = false;
    if (lTrava(record)) {
        PONEXDBF* ponEx = oBase ? oBase->oPonEx.get() : nullptr;
        COMREXDBF* comRex = oBase ? oBase->oComRex.get() : nullptr;
        COMRADBF* comRa = oBase ? oBase->oComRa.get() : nullptr;
        PONVERBASE* ponVer = oBase ? oBase->oPonVer.get() : nullptr;
        CONCRITDBF* conCrit = oBase ? oBase->oConCrit.get() : nullptr;
        // A table whose object is not open here keeps the examiner rather than leaving rows of
        // nobody behind.
        auto falta = [this](const char* file, const SHAREDDBF* object) {
            return !object && table::fileExists(table::resolveCase(CCONCATDIR(cDir, file)));
        };
        const bool blocked = falta("PONEX.DBF", ponEx) || falta("COMREX.DBF", comRex) ||
                             falta("COMRA.DBF", comRa) || falta("PONVER.DBF", ponVer) ||
                             falta("CONCRIT.DBF", conCrit);
        if (!blocked) {
            AreaSelecionada selected;
            bool opened = true;
            int areas[5] = {0, 0, 0, 0, 0};
            SHAREDDBF* const tables[5] = {ponEx, comRex, comRa, ponVer, conCrit};
            for (int i = 0; i < 5 && opened; ++i) {
                if (!tables[i]) continue;
                areas[i] = tables[i]->nAbre(true);
                opened = areas[i] > 0;
            }
            // The examiner's own record is held first, so that nothing is deleted unless
            // the examiner can be deleted too.
            if (opened && caller->goTo(record) && caller->lockRecord(record)) {
                bool ok = true;
                auto apaga = [&](int n, const std::function<bool(table::WorkArea&)>& before) {
                    table::WorkArea* s = table::area(n);
                    if (!s) return;
                    s->setOrder(1);
                    s->seek(std::string_view(cStrN(number, 5)), true);
                    for (; ok && !s->eof() && s->fieldGet("NUMEX").number() == number; s->skip())
                        ok = before(*s) && s->deleteRecord();
                    ok = s->commit() && ok;
                };
                const auto nada = [](table::WorkArea&) { return true; };
                apaga(areas[0], nada);
                apaga(areas[1], nada);
                // The points are deleted through their object, in areas of its own.
                if (areas[3] > 0) {
                    ponVer->lFecha(areas[3]);
                    areas[3] = 0;
                }
                apaga(areas[2], [&](table::WorkArea& s) {
                    return !ponVer ||
                           ponVer->lExcluiVarios(cStrN(number, 5) + s.fieldGet("CODRA").text());
                });
                if (ok && ponVer) ok = ponVer->lExcluiVarios(std::string(), number);
                // The examiner's conclusions pass to the folder's owner, emptied.
                if (table::WorkArea* c = table::area(areas[4]); ok && c) {
                    const std::string now = CDHATUAL();
                    for (c->goTop(); ok && !c->eof(); c->skip())
                        if (static_cast<int>(c->fieldGet("NUMEX").number()) == number)
                            ok = c->fieldPut("NUMEX", owner) && GravaCripto(*c, "TEXTO", "") &&
                                 c->fieldPut("DHATZ", now);
                    ok = c->commit() && ok;
                }
                if (ok && caller->goTo(record)) {
                    done = caller->deleteRecord();
                    done = caller->commit() && done;
                }
                caller->unlockRecord(record);
                if (before > 0) caller->goTo(before);
            }
            for (int i = 0; i < 5; ++i)
                if (areas[i] > 0) tables[i]->lFecha(areas[i]);
        }
        nDestrava(record);
    }
    if (done) {
        NotificaAtz(area, record, 4);
    } else {
        ALERTA("Existem dados vinculados ao "_w + ex +
               " que possivelmente estão abertos para edição. "_w +
               "Feche todas as outras janelas do Vorlane para poder acionar a exclusão desse "_w +
               ex + ".");
    }
    return done;
}

} // namespace vorlap
