// CONCRITDBF: the conclusions per criterion and their editor.

#include "data/textos/concritdbf.h"

#include "data/base/blocos.h"
#include "data/base/parmsistema.h"
#include "data/base/registro.h"
#include "data/base/registros.h"
#include "data/base/termos.h"
#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/examdbf.h"
#include "data/examinadores/protecaoiniex.h"
#include "data/textos/congerdbf.h"
#include "support/text1252.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/dlgedttxt.h"
#include "toolkit/mensagens.h"

#include <memory>

namespace vorlap {

using namespace dados;

namespace {

// Holds the per-criterion conclusions of a candidate and opens the dialog that edits one of them.
// Cria registers a block that shows the examiner's initials and builds the columns around that
// block's number. Fim frees the block. lChkRegs keeps one row per criterion code, adding missing
// rows under the append lock and deleting later duplicates. lEdita locks the record and opens a
// text dialog whose check, save, backup and end callbacks go to lVrfEdita, Salva and lFimEdita.
// The opening text it can offer comes from the function given to installConclusionOpening.
TextoInicialConclusao& textoInicialConclusao() {
    static TextoInicialConclusao text = nullptr;
    return text;
}

// The INIEX column is virtual and evaluates the block registered under blocoIni, so the block must
// exist before these columns are used.
std::vector<CAMPODBF> colunas(int blocoIni) {
    auto cand = dados::blocoMostra([](const table::WorkArea& a) -> Value {
        return CZEROSESQ(static_cast<long long>(nCampo(a, "NUMCAND")), 4);
    });
    auto num = dados::blocoMostra([](const table::WorkArea& a) -> Value {
        return CZEROSESQ(static_cast<long long>(nCampo(a, "NUMEX")), 5);
    });
    auto code =
        dados::blocoMostra([](const table::WorkArea& a) -> Value { return cCampo(a, "CODCRIT"); });
    auto texto = dados::blocoMostra([](const table::WorkArea& a) -> Value {
        // TEXTO is stored enciphered; it is deciphered and its line breaks are flattened for one
        // grid line.
        std::string t = cCampoDecripto(a, "TEXTO");
        for (char& c : t)
            if (c == '\r' || c == '\n') c = ' ';
        return t;
    });
    auto dh = dados::blocoMostra([](const table::WorkArea& a) -> Value {
        // DHATZ is trimmed on the right before being shown as a date and time.
        return CDHPARATXT(semBrancosDireita(cCampo(a, "DHATZ")));
    });
    const Block ini = [blocoIni](const Array&) { return UEVALBLOCO(blocoIni); };
    return {
        {"NUMCAND", "N", 4, 0, cand, "Cand.", 3, POS_DIREITA, POS_CENTRO, true, "str(NUMCAND,4)",
         cand},
        {"NUMEX", "N", 5, 0, num, "Nº "_w + cIniEx(), 2.8, POS_CENTRO, POS_CENTRO, true,
         "str(NUMEX,5)", num},
        {"CODCRIT", "C", 7, 0, code, CTRADUZTOKEN("Criterio"), 3, POS_CENTRO, POS_CENTRO, true,
         "CODCRIT", code},
        {"TEXTO", "M", 10, 0, texto, "Conclusão"_w, 24, POS_ESQUERDA, POS_TOPO, false,
         "cNtxMemo(cDecripto(TEXTO))", texto},
        {"BKPTEXTO", "M", 10, 0, nullptr, "", 0, POS_ESQUERDA, POS_TOPO, false, "", nullptr},
        {"DHATZ", "C", 14, 0, dh, "Ult. Atz.", 9, POS_ESQUERDA, POS_CENTRO, true, "DHATZ", dh},
        {"INIEX", "V", 0, 0, ini, "Exam.", 3.5, POS_CENTRO, POS_CENTRO, true, CCHAMABLOCO(blocoIni),
         ini},
    };
}

} // namespace

void installConclusionOpening(TextoInicialConclusao text) {
    textoInicialConclusao() = text;
}

std::string CONCRITDBF::cIniConCrit(const std::string& criterion) {
    // With no function installed the opening text is empty.
    return textoInicialConclusao() ? textoInicialConclusao()(oBase, criterion) : std::string();
}

CONCRITDBF& CONCRITDBF::Cria(BASEVORLANE* registry, std::string_view folder, int examiner) {
    oBase = registry;
    registerDataFunctions();
    registraFuncoesProtecao();
    // Registered before colunas because the INIEX column captures this block's number; Fim frees
    // it.
    nBlocoIni = NREGBLOCO([this](const Array&) -> Value {
        const table::WorkArea* a = linhaAtual();
        if (!a || a->eof()) return std::string();
        const int n = static_cast<int>(nCampo(*a, "NUMEX"));
        // When there is no examiners table the initials are empty and only the number is passed.
        return CINIEXPROTEGIDA(n,
                               oBase && oBase->oExam ? oBase->oExam->cIniciais(n) : std::string());
    });
    SHAREDDBF::Cria("CONCRIT", folder, colunas(nBlocoIni),
                    {{"CONCRIT", "str(NUMCAND, 4) + CODCRIT"}},
                    {{"Ordem de "_w + CTRADUZTOKEN("criterio"), {"CODCRIT"}}}, examiner);
    return *this;
}

void CONCRITDBF::Fim() {
    // Zeroing after freeing makes a second Fim skip the free.
    if (nBlocoIni) ELIMBLOCO(nBlocoIni);
    nBlocoIni = 0;
    SHAREDDBF::Fim();
}

bool CONCRITDBF::lChkRegs(int candidate) {
    // Without a criteria table there is nothing to match, and the check passes.
    if (!oBase || !oBase->oCrit) return true;
    const std::vector<std::string> codes = oBase->oCrit->acCodCrit(0, 1);
    AreaPropria a(*this, 1);
    if (!a.ok()) return false;
    const std::string cand = cStrN(candidate, 4);
    auto ehDoCriterio = [&](const std::string& code) {
        return !a->eof() && static_cast<int>(nCampo(*a, "NUMCAND")) == candidate &&
               semBrancos(cCampo(*a, "CODCRIT")) == code;
    };
    bool refused = false;
    // Starts at the candidate's first row; each code is then matched against the current row in
    // turn.
    lBusca(*a, cand, true);
    for (const std::string& code : codes) {
        if (refused) break;
        if (!ehDoCriterio(code)) {
            const std::string key = cand + cPad(code, 7);
            // Asked again under the append lock: another copy may have made it meanwhile.
            const long added = nNovoRegistroSeFalta(
                *this, *a, [&] { return !lBusca(*a, key); },
                [&](table::WorkArea& w) {
                    return w.fieldPut("NUMCAND", candidate) && w.fieldPut("CODCRIT", code);
                });
            // A refusal stops the whole walk, and the method returns false.
            if (added == 0) {
                refused = true;
                break;
            }
            if (added > 0)
                a->goTo(added);
            else
                lBusca(*a, key);
        }
        // Moves past the kept row, so the loop below sees only duplicates of the same candidate
        // and code.
        a->skip();
        while (ehDoCriterio(code)) {
            const long dup = a->recNo();
            // Each deletion goes through lGravaRegistro; the area then returns to the deleted
            // record and skips on from it.
            if (!lGravaRegistro(*this, *a, dup,
                                [](table::WorkArea& w) { return w.deleteRecord(); }))
                refused = true;
            a->goTo(dup);
            a->skip();
        }
    }
    return !refused;
}

bool CONCRITDBF::lVrfEdita(const std::string& text) {
    if (lTextoConclusaoOk(text)) return true;
    ALERTA("O texto da conclusão é mandatório, com pelo menos 10 letras."_w);
    return false;
}

bool CONCRITDBF::Salva(int area, long record, const std::string& text, const std::string& backup,
                       ROTULO* label) {
    return lSalvaConclusao(*this, area, record, text, backup, label);
}

bool CONCRITDBF::lFimEdita(int area, long record) {
    // Steps run in this order: save, end the edit, then release the lock last.
    Salva(area, record, "", "", nullptr);
    FimEdicao(record);
    nDestrava(record);
    return true;
}

bool CONCRITDBF::lEdita(JANELA* owner, int area, bool edit, bool prefill) {
    table::WorkArea* a = table::area(area);
    // A current, valid record is required; otherwise no dialog opens.
    if (!a || a->eof() || a->recNo() <= 0) return false;
    const long record = a->recNo();
    const Value key(edit);
    // An already open dialog for this record and mode is focused instead of opening a second one.
    if (lFocoEdicao(record, key)) return true;
    // When the record cannot be locked, no dialog opens.
    if (!lTrava(record)) return false;

    const std::string code = semBrancos(cCampo(*a, "CODCRIT"));
    auto state = std::make_shared<TextoEditado>();
    std::string header;
    const std::string backup = cCampoDecripto(*a, "BKPTEXTO");
    // A non-empty backup is text that was left unsaved. It is restored and marked changed, and
    // given the recovered header.
    if (!backup.empty()) {
        header = cCabecalhoRecuperado();
        state->texto = backup;
        state->lAlterado = true;
    } else {
        header = cCabecalhoConclusao(static_cast<int>(nCampo(*a, "NUMEX")), cCampo(*a, "DHATZ"));
        state->texto = cCampoDecripto(*a, "TEXTO");
    }
    // The header label is always there, so that a save can write into it.
    if (header.empty()) header = " ";
    const std::string name = oBase && oBase->oCrit ? oBase->oCrit->cNomeCrit(code) : std::string();
    const std::string about = CTRADUZTOKEN("o criterio") + " " + code;
    // Only a dialog that edits offers the opening text: a viewer could neither keep nor save it.
    prefill = prefill && edit;
    BlocoExtraTexto automatico;
    if (prefill)
        automatico = [this, code](JANELA*, CAIXAEDICAOMEMO* memo) {
            const std::string iniRA = OPARMSIS ? OPARMSIS->cIniRA : std::string("RA");
            if (!LCONFIRMACAO(
                    "Este recurso inicializa o texto da conclusão com os comentários do "_w +
                        iniRA + " " + CTRADUZTOKEN("do criterio") + " " + code +
                        " sinalizados com " + CPFOMPARAC(1) + " e " + CPFOMPARAC(4) +
                        ".\r\rDeseja prosseguir?",
                    4, true))
                return;
            if (memo) memo->SubstituiTexto(cIniConCrit(code));
        };
    const std::string title =
        (edit ? "Produção de Conclusão para "_w : "Visualização de Conclusão para "_w) + about +
        " " + name;
    // The dialog's name depends on the mode and code, so viewing and editing the same criterion
    // keep separate dialogs.
    CAIXADIALOGOVORLANE* dlg = SWDLGEDTTXT(
        (edit ? "EditaConclCrit/" : "VisConclCrit/") + code, title, header, POS_DIREITA, state, -30,
        "Conclusão para "_w + about, prefill ? "Automático"_w : std::string(), automatico, -6,
        owner, edit, false, [this](const std::string& t) { return lVrfEdita(t); },
        [this, area, record](const std::string& t, ROTULO* label) {
            return Salva(area, record, t, "", label);
        },
        [this, area, record](const std::string& t) { Salva(area, record, "", t, nullptr); },
        [this, area, record] { return lFimEdita(area, record); });
    // The criterion context is set only when the dialog was created.
    if (dlg) ATZCONTEXTO(dlg, std::nullopt, "CODCRIT", Value(code));
    NovaEdicao(record, key, dlg);
    return true;
}

} // namespace vorlap
