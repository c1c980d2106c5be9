// The group dialog of the verification points: one text, the origin comment's topic and
// sign, and up to four rows of place, role, contact, visit subgroup and date.

#include "data/base/configdbf.h"
#include "data/base/parmsistema.h"
#include "data/base/registro.h"
#include "data/base/registros.h"
#include "data/base/textosguardados.h"
#include "data/comentarios/comentario.h"
#include "data/comentarios/comradbf.h"
#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "data/visita/cargos.h"
#include "data/visita/locais.h"
#include "data/visita/ponver.h"
#include "support/date.h"
#include "support/numtext.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/combo.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/medidas.h"
#include "toolkit/mensagens.h"
#include "toolkit/radio.h"

#include <algorithm>

namespace vorlap {

using namespace dados;

namespace {

// Size of the window of rows the group dialog edits; lLeGrupoPV cuts a group's run into blocks of
// this many, so a point at run position 5 lands in the block starting at 4, as its row 1.
constexpr int kLinhas = 4;

// A bound block over one text of one grid row.
Block vinculoDet(std::shared_ptr<std::vector<DETPV>> rows, int row, std::string DETPV::*member,
                 int width) {
    // The rows are shared through the captured pointer, so the control keeps them alive. A non-nil
    // argument stores its text into the row's member; the result is the member padded by cPad to
    // `width` when width is positive, else as is (a role "Diretor" with width 15 comes back padded
    // to 15).
    return [rows, row, member, width](const Array& args) -> Value {
        // The row must already exist; CamposDetPV grows the vector before it binds a row.
        std::string& v = (*rows)[static_cast<std::size_t>(row)].*member;
        if (!args.empty() && !args[0].isNil()) v = args[0].text();
        return width > 0 ? cPad(v, width) : v;
    };
}

void foco(const std::vector<CONTROLE*>& list, std::size_t i) {
    // An index past the list or a null control is ignored, so callers may pass any row.
    if (i < list.size() && list[i]) list[i]->RecebeFoco();
}

std::string cMsgSemCodigos(int examiner) {
    // The examiner number is zero-padded to 5, as in the group codes.
    return "Não é possível gravar mais Pontos de Verificação para o "_w + cNomeEx() + " " +
           CZEROSESQ(examiner, 5) + ".";
}

// The rows hold the same texts, blanks around them aside.
bool lMesmasLinhas(const std::vector<DETPV>& a, const std::vector<DETPV>& b) {
    // Lists of different lengths never match; fields are compared with blanks removed, so "Sala  "
    // equals "Sala".
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::string DETPV::*m :
             {&DETPV::cLocal, &DETPV::cCargo, &DETPV::cContato, &DETPV::cGrupo, &DETPV::cData})
            if (semBrancos(a[i].*m) != semBrancos(b[i].*m)) return false;
    return true;
}

// What the dialog holds typed, kept for the next opening: the text, then each filled row.
std::string cGuardadoPVs(const std::string& text, const std::vector<DETPV>& rows) {
    // The text always comes first; row labels are numbered from 1, and an unfilled row adds
    // nothing.
    std::vector<std::string> parts{cParteGuardada("Ponto de Verificação"_w, text)};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const DETPV& d = rows[i];
        if (!d.lPreenchida()) continue;
        const std::string n = " " + std::to_string(i + 1);
        parts.push_back(cParteGuardada("Local" + n, semBrancos(d.cLocal)));
        parts.push_back(cParteGuardada("Cargo" + n, semBrancos(d.cCargo)));
        parts.push_back(cParteGuardada("Contato" + n, semBrancos(d.cContato)));
        parts.push_back(cParteGuardada("Subgrupo" + n, semBrancos(d.cGrupo)));
        // The date part is kept only when the text parses as a date, so an empty date field adds
        // no part.
        if (!CTOD(semBrancos(d.cData)).isEmpty())
            parts.push_back(cParteGuardada("Data do contato" + n, semBrancos(d.cData)));
    }
    return cJuntaPartes(parts);
}

} // namespace

bool DETPV::lPreenchida() const {
    // Any of the four texts with a non-blank character makes the row filled; otherwise only a date
    // that parses does.
    for (const std::string* s : {&cLocal, &cCargo, &cContato, &cGrupo})
        if (!semBrancos(*s).empty()) return true;
    return !CTOD(semBrancos(cData)).isEmpty();
}

bool PONVERDBF::lLeGrupoPV(bool isNew, int area, bool standard, const std::string& commentKey,
                           const std::optional<std::string>& topic, const std::optional<int>& plan,
                           const std::optional<int>& sign, const std::string& note, GRUPOPV& g) {
    // An unknown area gives false before anything is held.
    table::WorkArea* a = table::area(area);
    if (!a) return false;
    CRITDBF* crit = oBase ? oBase->oCrit.get() : nullptr;
    g = GRUPOPV{};
    g.lNovo = isNew;
    // At end of file there is no current row, so the start record is 0.
    g.nRegInicial = a->eof() ? 0 : a->recNo();
    // One identifier per point: "PonVerPV/", the examiner as str(n, 5) and the point code, or 0
    // and three blanks at end of file, as for a new group.
    g.cIdent = "PonVerPV/" + cStrN(a->eof() ? 0 : static_cast<long>(nCampo(*a, "NUMEX")), 5) +
               (a->eof() ? std::string("   ") : cCampo(*a, "CODPV"));
    std::optional<std::string> topico = topic;
    // A missing plan or sign is -1 until the end.
    int plano = plan ? *plan : -1;
    int sinal = sign ? *sign : -1;
    std::string key = commentKey;
    std::string start;
    if (isNew) {
        g.lPadrao = standard;
        const std::string noun = OPARMSIS ? OPARMSIS->cNomeNPV : std::string();
        // A new group's text starts from the note, prefixed by the system's point noun, only when
        // the note has text.
        if (!semBrancos(note).empty()) start = noun + ": " + note;
    } else {
        if (a->eof()) return false;
        g.lPadrao = a->fieldGet("PADRAO").logical();
        // An edit takes the comment key, topic and sign from the row; the plan goes back to -1 so
        // it follows the topic below.
        key = cCampo(*a, "NUMCODRA");
        topico = semBrancosDireita(cCampo(*a, "CODCRIT"));
        sinal = static_cast<int>(nCampo(*a, "PFOM"));
        plano = -1;
        g.cCodGrupo = cCampo(*a, "CODGRUPOPV");
        g.cTexto = cCampoDecripto(*a, "TEXTO");
        const std::string stored = cCampo(*a, "TEXTO");
        // The run of rows of this group and text, in grouping-key order, four at a time: the
        // window that holds the current row.
        const std::string prefix = cChaveGrupoPV(*a).substr(0, 123);
        std::vector<long> run;
        {
            // The run is read through a second area in order 2, so the area `a` is not moved by
            // this search.
            AreaPropria o(*this, 2);
            if (!o.ok()) return false;
            lBusca(*o, prefix, true);
            for (; !o->eof(); o->skip()) {
                // The key holds the text upper-cased and cut, so the run is checked against the
                // exact group and stored text and ends at the first row that differs.
                if (cCampo(*o, "CODGRUPOPV") != g.cCodGrupo || cCampo(*o, "TEXTO") != stored) break;
                run.push_back(o->recNo());
            }
        }
        const auto at = std::find(run.begin(), run.end(), g.nRegInicial);
        // A run of 10 with the current record 7th gives pos 6, first 4, the window run[4..7] and
        // nLinhaSel 2.
        const std::size_t pos = at == run.end() ? 0 : static_cast<std::size_t>(at - run.begin());
        const std::size_t first = pos / kLinhas * kLinhas;
        for (std::size_t i = 0; i < kLinhas && first + i < run.size(); ++i)
            g.aReg[i] = run[first + i];
        // When the current record is not in the run, the window holds that record alone, in row 0.
        if (at == run.end()) {
            g.aReg.assign(kLinhas, 0);
            g.aReg[0] = g.nRegInicial;
        }
        g.nLinhaSel = static_cast<int>(pos - first);
    }
    // A blank key gives no comment; any other is padded to 8 for the seek.
    g.cNumCodRa = semBrancos(key).empty() ? std::string() : cPad(key, 8);
    // A found origin comment overrides the topic and sign, and the plan again follows the topic.
    if (!g.cNumCodRa.empty() && oBase && oBase->oComRa) {
        AreaPropria c(*oBase->oComRa, 1);
        if (c.ok() && lBusca(*c, g.cNumCodRa)) {
            topico = semBrancosDireita(cCampo(*c, "CODCRIT"));
            sinal = static_cast<int>(nCampo(*c, "PFOM"));
            plano = -1;
        }
    }
    g.cCodCrit = topico.value_or(std::string());
    // Plan: the given one when 0 or more, else the topic's plan from the criteria, else 1.
    g.nPlano =
        plano >= 0 ? plano : (crit && !g.cCodCrit.empty() ? crit->nPlanoCrit(g.cCodCrit) : 1);
    // An unknown sign is stored as 0.
    g.nPFOM = sinal >= 0 ? sinal : 0;
    if (isNew) {
        g.cTexto = start;
        // A plan-2 topic opens the text with the translated "Topico" and the topic's text, the
        // note on the line below.
        if (g.nPlano == 2 && crit && !g.cCodCrit.empty())
            g.cTexto = CTRADUZTOKEN("Topico") + ": " + crit->cTextoCrit(g.cCodCrit) +
                       (start.empty() ? std::string() : "\r\n" + start);
    }
    // Every row of the window held, or none.
    std::vector<long> held;
    // Each row starts blank at the column widths; a row with a record is then locked and read. On
    // the first lock refused, every slot locked so far is released, so the dialog holds all of its
    // rows or none.
    for (std::size_t i = 0; i < kLinhas; ++i) {
        DETPV& d = g.aDet[i];
        d = DETPV{std::string(kTamLocalPV, ' '), std::string(kTamCargoPV, ' '),
                  std::string(kTamContatoPV, ' '), " ", DTOC(Date())};
        const long r = g.aReg[i];
        if (r <= 0) continue;
        if (!lTrava(r)) {
            nDestrava(held);
            INFORMACAO("Não é possível alterar o PV selecionado."_w +
                       "\rVerifique se ele está sendo alterado em outra janela."_w);
            return false;
        }
        held.push_back(r);
        AreaPropria o(*this, 0);
        // A record that cannot be reached keeps its blank values but stays held and in aReg.
        if (!o.ok() || !o->goTo(r)) continue;
        d.cLocal = cCampoDecripto(*o, "LOCAL");
        d.cCargo = cCampoDecripto(*o, "CARGO");
        d.cContato = cCampoDecripto(*o, "CONTATO");
        // The subgroup is one character.
        d.cGrupo = cPad(cCampo(*o, "GRUPO"), 1);
        d.cData = DTOC(o->fieldGet("DTCONT").date());
    }
    return true;
}

void PONVERDBF::LiberaGrupoPV(const GRUPOPV& g) {
    // Only positive records are released; free positions hold 0.
    for (const long r : g.aReg)
        if (r > 0) nDestrava(r);
}

bool PONVERDBF::lGravaGrupoPV(int area, GRUPOPV& g) {
    table::WorkArea* a = table::area(area);
    // With no area nothing is written, but the slots are still released.
    if (!a) {
        LiberaGrupoPV(g);
        return false;
    }
    AreaSelecionada caller;
    table::selectArea(area);
    const std::string now = CDHATUAL();
    bool ok = true;
    long firstWritten = 0;
    bool deleted = false;
    // Each `r = write && r` performs its write even after an earlier one failed, so every field is
    // tried and `r` is true only when all succeeded.
    auto campos = [&](table::WorkArea& w, const DETPV& d) {
        const Date date = CTOD(semBrancos(d.cData));
        bool r = w.fieldPut("PADRAO", Value(g.lPadrao)) && w.fieldPut("NUMCODRA", g.cNumCodRa) &&
                 w.fieldPut("CODCRIT", g.cCodCrit) && w.fieldPut("PLANO", g.nPlano) &&
                 w.fieldPut("PFOM", g.nPFOM);
        r = GravaCripto(w, "TEXTO", g.cTexto) && r;
        r = GravaCripto(w, "LOCAL", cPad(semBrancosDireita(d.cLocal), kTamLocalPV)) && r;
        // The role is trimmed and upper-cased before padding to 15; the place is only trimmed on
        // the right, the contact on both sides.
        r = GravaCripto(w, "CARGO", cPad(semBrancos(CMAIUSCULAS(d.cCargo)), kTamCargoPV)) && r;
        r = GravaCripto(w, "CONTATO", cPad(semBrancos(d.cContato), kTamContatoPV)) && r;
        r = w.fieldPut("GRUPO", cPad(CMAIUSCULAS(d.cGrupo), 1)) && r;
        r = w.fieldPut("DTCONT", Value(date)) && r;
        return w.fieldPut("DHATZ", Value(now)) && r;
    };
    for (std::size_t i = 0; i < kLinhas; ++i) {
        const DETPV& d = g.aDet[i];
        const long r = g.aReg[i];
        if (d.lPreenchida()) {
            // An existing row is rewritten in place, its slot released whatever the outcome, and
            // notified with 2 only when written.
            if (r > 0) {
                const bool done = lGravaRegistro(
                    *this, *a, r, [&](table::WorkArea& w) { return campos(w, d); }, true);
                nDestrava(r);
                ok = done && ok;
                if (done) NotificaAtz(area, r, 2);
                continue;
            }
            // A new row: its code, and for the first one of a new group the group's code,
            // given under the append lock, so that two copies never give one twice.
            if (!a->lockAppend()) {
                ok = false;
                continue;
            }
            if (g.cCodGrupo.empty() || semBrancos(g.cCodGrupo).empty()) {
                // The group code is given once, for the first new row; ULTGRUPOPV gets its last 3
                // digits ("00012007" gives "007").
                g.cCodGrupo = cProxCodGrupo(nUsuario);
                if (!g.cCodGrupo.empty() && oBase && oBase->oCtrl)
                    oBase->oCtrl->NovoValor("ULTGRUPOPV", Value(g.cCodGrupo.substr(5)));
            }
            const std::string code = cProxCodPV(nUsuario);
            // Without a code the row is skipped and the append lock released; the remaining rows
            // are still processed, and the result becomes false.
            if (code.empty() || g.cCodGrupo.empty()) {
                a->unlockAppend();
                INFORMACAO(cMsgSemCodigos(nUsuario));
                ok = false;
                continue;
            }
            const long rec = nNovoRegistro(area);
            if (rec <= 0) {
                a->unlockAppend();
                ok = false;
                continue;
            }
            // The candidate, examiner, code and group are set before the shared and row fields.
            bool born = a->fieldPut("NUMCAND", NCANDSIS) && a->fieldPut("NUMEX", nUsuario) &&
                        a->fieldPut("CODPV", code) && a->fieldPut("CODGRUPOPV", g.cCodGrupo) &&
                        campos(*a, d);
            born = a->commit() && born;
            // ULTCODPV advances only after a committed row, so a failed append does not use up a
            // code.
            if (born && oBase && oBase->oCtrl) oBase->oCtrl->NovoValor("ULTCODPV", Value(code));
            // Both locks and the slot are released before the outcome is checked, so a failed row
            // leaves nothing held.
            a->unlockRecord(rec);
            a->unlockAppend();
            nDestrava(rec);
            if (!born) {
                ok = false;
                continue;
            }
            // The new record takes the row's position, so the positioning below can use it.
            g.aReg[i] = rec;
            if (!firstWritten) firstWritten = rec;
            NotificaAtz(area, rec, 1);
        } else if (r > 0) {
            AreaPropria o(*this, 0);
            const bool standard = o.ok() && o->goTo(r) && o->fieldGet("PADRAO").logical() &&
                                  static_cast<int>(nCampo(*o, "NUMEX")) == -1;
            if (standard) {
                INFORMACAO("Atenção: O PV padrão criado pelo sistema será preservado."_w);
            } else {
                const bool done = lGravaRegistro(
                    *this, *a, r, [](table::WorkArea& w) { return w.deleteRecord(); }, true);
                ok = done && ok;
                deleted = deleted || done;
                if (done) g.aReg[i] = 0;
            }
            nDestrava(r);
            NotificaAtz(area, r, 4);
        }
    }
    // Where the list goes on: the first row of a new group, the group's first row when rows
    // were deleted, else the row the edit began on.
    long target = g.nRegInicial;
    // A target of 0 leaves the area where it is.
    if (g.lNovo && firstWritten) {
        target = firstWritten;
    } else if (deleted) {
        AreaPropria o(*this, 2);
        target = 0;
        // After deletions the group's first row in grouping-key order is sought; when the group
        // has no row left, the first row written, if any, is used.
        if (o.ok() && lBusca(*o, g.cCodGrupo, true) && cCampo(*o, "CODGRUPOPV") == g.cCodGrupo)
            target = o->recNo();
        if (!target) target = firstWritten;
    }
    if (target > 0) a->goTo(target);
    return ok;
}

bool PONVERDBF::lVrfEdtPVs(const std::string& text, const std::vector<DETPV>& rows,
                           const std::vector<long>& records, CONTROLE* textBox,
                           const CONTROLESDETPV& controls) {
    // At least 10 letters, as counted by nLetrasTexto, are required.
    if (nLetrasTexto(text) < 10) {
        ALERTA("O texto do Ponto de Verificação é mandatório, com pelo menos 10 letras."_w);
        if (textBox) textBox->RecebeFoco();
        return false;
    }
    bool any = false;
    bool newRows = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const DETPV& d = rows[i];
        if (!d.lPreenchida()) continue;
        any = true;
        // A filled row without a positive record, or past the end of `records`, is a new row that
        // will need a code.
        if (i >= records.size() || records[i] <= 0) newRows = true;
        // Each filled row needs a place and a role; contact, subgroup and date are not required
        // here.
        if (semBrancos(d.cLocal).empty()) {
            ALERTA("Selecione um dos Locais de visita.");
            foco(controls.aoLocal, i);
            return false;
        }
        if (semBrancos(d.cCargo).empty()) {
            ALERTA(
                "Digite o Cargo do contato ou clique o botão à direita do campo para selecionar um dos Cargos existentes na tabela de Contatos para entrevista."_w);
            foco(controls.aoCargo, i);
            return false;
        }
    }
    if (!any) {
        ALERTA(
            "Informe pelo menos um Ponto de Verificação com Local, Cargo e Contato."_w +
            "\r\rSe desejar excluir vários Pontos de Verificação, utilize o botão de exclusão da janela anterior."_w);
        foco(controls.aoLocal, 0);
        return false;
    }
    // A row that needs a code when none is left would be lost at the write: told here, with
    // the dialog still open.
    if (newRows && cProxCodPV(nUsuario).empty()) {
        INFORMACAO(cMsgSemCodigos(nUsuario));
        return false;
    }
    return true;
}

MOLDURA* PONVERDBF::oGetDetPV(CONTINENTE* parent, std::shared_ptr<std::vector<DETPV>> values,
                              int rows, CONTROLESDETPV& controls) {
    MOLDURA* frame = SWMOLDURA(0, true, parent);
    // Without spacing the grid's own offsets alone place its controls.
    frame->Espacamentos(0, 0, 0, 0);
    // The lists are reset, so index i in each holds only this grid's row i.
    controls = CONTROLESDETPV{};
    for (int i = 0; i < rows; ++i)
        CamposDetPV(frame, values, i, controls);
    // One width a column, so that the rows stay aligned.
    for (std::vector<CONTROLE*>* column :
         {&controls.aoLocal, &controls.aoCargo, &controls.aoContato, &controls.aoGrupo,
          &controls.aoData})
        if (column->size() > 1)
            column->front()->nMesmaLarg({column->begin() + 1, column->end()}, TAM_AUTO);
    static const char* const titles[] = {"Local", "Cargo", "Contato", "SG", "Dt. Cont."};
    const std::vector<CONTROLE*>* columns[] = {&controls.aoLocal, &controls.aoCargo,
                                               &controls.aoContato, &controls.aoGrupo,
                                               &controls.aoData};
    // Headings are centred over each column's first control; a grid of zero rows gets none.
    for (int c = 0; c < 5; ++c) {
        if (columns[c]->empty()) continue;
        ROTULO* label = SWROTULO(titles[c], POS_CENTRO, TAM_AUTO, TAM_AUTO, frame);
        label->InfoPos(POS_CENTRO, columns[c]->front(), 0, POS_TOPO, frame, 0);
    }
    return frame;
}

void PONVERDBF::CamposDetPV(MOLDURA* frame, std::shared_ptr<std::vector<DETPV>> values, int row,
                            CONTROLESDETPV& controls) {
    // The vector grows to take the row, so the bound blocks always index a valid row.
    if (static_cast<int>(values->size()) <= row) values->resize(static_cast<std::size_t>(row) + 1);
    DETPV& d = (*values)[static_cast<std::size_t>(row)];
    LOCAISDBF* locais = oBase ? oBase->oLocais.get() : nullptr;
    CARGOSDBF* cargos = oBase ? oBase->oCargos.get() : nullptr;
    // The places of the register; a place no longer in it stays choosable for its row.
    std::vector<std::string> places =
        locais ? locais->acLocais(true) : std::vector<std::string>{std::string(kTamLocalPV, ' ')};
    // The row's place, padded to 30, is added to the choices when the register lacks it, so
    // opening the grid never changes a row's place.
    const std::string own = cPad(d.cLocal, kTamLocalPV);
    if (std::find(places.begin(), places.end(), own) == places.end()) places.push_back(own);
    Array placeValues;
    std::vector<std::string> placeTexts;
    for (const std::string& p : places) {
        placeValues.emplace_back(p);
        placeTexts.push_back(semBrancosDireita(p));
    }
    // The row stores the padded place, which equals one of the combo's values.
    d.cLocal = own;
    CONTROLE* above = controls.aoLocal.empty() ? nullptr : controls.aoLocal.back();
    // Rows after the first sit 4 below the previous row's place.
    const int dy = above ? 4 : 0;
    COMBOBOX* place =
        SWCOMBOBOX(placeTexts, placeValues, vinculoDet(values, row, &DETPV::cLocal, 0), -13, {},
                   frame, {}, "Selecione um dos Locais da tabela de Locais de visita"_w);
    if (above)
        place->InfoPos(POS_ESQUERDA, frame, 0, POS_ABAIXO, above, dy);
    else
        // The first row below the column headings, however high their font makes them.
        place->InfoPos(
            POS_ESQUERDA, frame, 0, POS_TOPO, frame,
            std::max(20, tamanhoTexto(*frame, EstiloTexto::Texto, "Dt. Cont.").height() + 2));
    CAIXAEDICAO* role =
        SWTEXTO(vinculoDet(values, row, &DETPV::cCargo, kTamCargoPV), 1 | 8, TAM_AUTO, false, false,
                frame, {}, "Informe o Cargo do Contato para entrevista");
    role->InfoPos(POS_DEPOIS, place, 4, POS_CENTRO, place, 0);
    // The chosen role is written into the box and pushed to its bound row member.
    auto* roleChooser =
        (new COLEGACOMBO)
            ->Cria(
                [role](const Array& v) -> Value {
                    if (!v.empty()) {
                        role->cTexto(v[0].text());
                        role->AtzVariavel();
                    }
                    return Value();
                },
                [cargos] { return cargos ? cargos->acCargos(true) : std::vector<std::string>{}; },
                {}, TAM_AUTO, TAM_AUTO, frame, false, false, "Selecionar Cargo",
                "Clique para selecionar um dos Cargos existentes na tabela de Contatos para entrevista"_w);
    roleChooser->InfoPos(POS_DEPOIS, role, 0, POS_CENTRO, role, 0);
    CAIXAEDICAO* contact =
        SWTEXTO(vinculoDet(values, row, &DETPV::cContato, kTamContatoPV), 1, TAM_AUTO, false, false,
                frame, {}, "Informe o nome do Contato para entrevista");
    contact->InfoPos(POS_DEPOIS, roleChooser, 4, POS_CENTRO, role, 0);
    auto* contactChooser =
        (new COLEGACOMBO)
            ->Cria(
                [contact](const Array& v) -> Value {
                    if (!v.empty()) {
                        contact->cTexto(v[0].text());
                        contact->AtzVariavel();
                    }
                    return Value();
                },
                [cargos, role] {
                    return cargos ? cargos->acContatos(role->cTexto(), true)
                                  : std::vector<std::string>{};
                },
                {}, TAM_AUTO, TAM_AUTO, frame, false, false, "Selecionar Contato",
                "Clique para selecionar um dos Contatos da tabela de Contatos para entrevista"_w);
    contactChooser->InfoPos(POS_DEPOIS, contact, 0, POS_CENTRO, contact, 0);
    CAIXAEDICAO* subgroup = SWTEXTO(vinculoDet(values, row, &DETPV::cGrupo, 1), 8, -2, false, false,
                                    frame, {}, "Subgrupo de visita");
    subgroup->InfoPos(POS_DEPOIS, contactChooser, 4, POS_CENTRO, contact, 0);
    CAIXAEDICAO* date = SWTEXTO(vinculoDet(values, row, &DETPV::cData, 0), 128, -6, false, false,
                                frame, {}, "Data do contato");
    date->InfoPos(POS_DEPOIS, subgroup, 4, POS_CENTRO, contact, 0);
    // Controls are pushed in row order, which foco relies on when it takes index i as row i.
    controls.aoLocal.push_back(place);
    controls.aoCargo.push_back(role);
    controls.aoContato.push_back(contact);
    controls.aoGrupo.push_back(subgroup);
    controls.aoData.push_back(date);
}

bool PONVERDBF::lEditaPVs(bool isNew, JANELA* parent, int area, bool standard,
                          const std::string& commentKey, const std::optional<std::string>& topic,
                          const std::optional<int>& plan, const std::optional<int>& sign,
                          const std::string& note) {
    // No code or group left: refused before anything is typed.
    if (isNew && (cProxCodPV(nUsuario).empty() || cProxCodGrupo(nUsuario).empty())) {
        INFORMACAO(cMsgSemCodigos(nUsuario));
        return false;
    }
    AreaSelecionada caller;
    // The dialog's callbacks share these values with this method, so they are held by shared
    // pointers.
    auto g = std::make_shared<GRUPOPV>();
    if (!lLeGrupoPV(isNew, area, standard, commentKey, topic, plan, sign, note, *g)) return false;
    // The dialog edits a copy; the group's rows change only just before a write.
    auto rows = std::make_shared<std::vector<DETPV>>(g->aDet);
    auto text = std::make_shared<Value>(g->cTexto);
    auto confirmed = std::make_shared<bool>(false);
    int state = 1;
    const std::string title =
        isNew ? "Inclusão de Pontos de Verificação"_w : "Modificação de Pontos de Verificação"_w;
    CAIXADIALOGOVORLANE* dlg = SWDIALOGO(
        g->cIdent, title, true, true, parent, [] { return true; }, state);
    ROTULO* label = SWROTULO("Ponto de Verificação"_w, POS_ESQUERDA, TAM_AUTO, TAM_AUTO, dlg);
    label->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    CAIXAEDICAOMEMO* box =
        SWMEMO(vinculoDe(text), POS_ESQUERDA, -10, -3, false, dlg, {}, "Ponto de Verificação"_w);
    box->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, label, 4);
    box->InfoTam(TAM_ATEBORDA, 0, 1, 1);
    auto controls = std::make_shared<CONTROLESDETPV>();
    MOLDURA* grid = oGetDetPV(dlg, rows, kLinhas, *controls);
    grid->InfoPos(POS_CENTRO, dlg, 0, POS_ABAIXO, box, 8);
    grid->InfoTam(1, 1, 0, 0);
    dlg->NovoGrupo();
    BOTAO* ok = nullptr;
    BOTAO* cancel = nullptr;
    // A failed check leaves the dialog open with the focus on the field at fault.
    SWBOTOKCAN(ok, cancel, dlg, [=, this] {
        dlg->AtzVariavel();
        if (!lVrfEdtPVs(text->text(), *rows, g->aReg, box, *controls)) return;
        *confirmed = true;
        dlg->lFim();
    });
    // The end of a session with nobody to answer, while the dialog is open: what was typed is
    // written as "Ok" writes it, without a question (the dialog's loop never returns then);
    // when it cannot be (it does not validate, a write refused), it is kept for the next
    // opening.
    const std::string textoLido = text->text();
    // A snapshot of what was read, so that an untouched dialog writes and keeps nothing.
    const std::vector<DETPV> linhasLidas = *rows;
    auto semUsuario = std::make_shared<bool>(false); // ran: the write is not made again
    dlg->bSalvaSemUsuario = [=, this] {
        if (*confirmed || *semUsuario) return;
        dlg->AtzVariavel();
        if (semBrancos(text->text()) == semBrancos(textoLido) && lMesmasLinhas(*rows, linhasLidas))
            return;
        *semUsuario = true;
        // A dialog that validates is written as Ok would write it; one that does not has its slots
        // released. Both unwritten cases fall through to the saved text.
        if (lVrfEdtPVs(text->text(), *rows, g->aReg, box, *controls)) {
            g->cTexto = text->text();
            g->aDet = *rows;
            if (lGravaGrupoPV(area, *g)) return;
        } else {
            LiberaGrupoPV(*g);
        }
        // The title gains the translated "topico" and the topic code when there is one.
        LGUARDATEXTO(title + (g->cCodCrit.empty()
                                  ? std::string()
                                  : " - " + CTRADUZTOKEN("topico") + " " + g->cCodCrit),
                     cGuardadoPVs(text->text(), *rows));
    };
    const int sel = g->nLinhaSel;
    // The focus starts on the place of the row the edit began on.
    dlg->Abre(true, state,
              [controls, sel] { foco(controls->aoLocal, static_cast<std::size_t>(sel)); });
    // The session-end handler already wrote or kept the typing, and released or wrote the slots.
    if (*semUsuario) return true;
    // A cancelled dialog releases every held row.
    if (!*confirmed) {
        LiberaGrupoPV(*g);
        return false;
    }
    g->cTexto = text->text();
    g->aDet = *rows;
    // A failed write is reported, but the dialog was confirmed, so the result stays true.
    if (!lGravaGrupoPV(area, *g)) ALERTA(cMsgFalhaGravacao());
    return true;
}

} // namespace vorlap
