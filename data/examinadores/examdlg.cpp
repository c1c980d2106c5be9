// The examiner dialog and the examiners' picture sheet: the window side of the examiners'
// table.

#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/base/termos.h"
#include "data/base/textosguardados.h"
#include "data/examinadores/examdbf.h"
#include "data/examinadores/protecaoiniex.h"
#include "support/archive/recursos.h"
#include "support/files.h"
#include "support/numtext.h"
#include "support/text1252.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/radio.h"
#include "toolkit/recursos.h"

namespace vorlap {

namespace dados {

std::shared_ptr<BITMAP> carregaFolha(const std::string& file, int cellWidth, int cellHeight,
                                     bool autoDestroi) {
    // From the resource archive when the resource folder does not have it yet; once read, the
    // tables of every evaluation opened after share its picture.
    auto sheet = BITMAP::CriaRecurso(
        CCONCATDIR(CDIRRECURSOS(), file), [&file] { return CRECURSO(file); }, autoDestroi);
    if (sheet) sheet->Mapeia(cellWidth, cellHeight);
    return sheet;
}

void liberaFolha(std::shared_ptr<BITMAP>& sheet) {
    if (sheet) sheet->Fim();
    sheet.reset();
}

Block vinculoDe(std::shared_ptr<Value> variable) {
    return [variable](const Array& args) -> Value {
        if (!args.empty()) *variable = args[0];
        return *variable;
    };
}

} // namespace dados

using namespace dados;

bool EXAMDBF::lEdita(bool isNew, JANELA* owner, int area, int creator, bool showCheck) {
    const std::string ex = dados::cNomeEx();
    long record = 0;
    auto ini = std::make_shared<Value>(std::string(4, ' '));
    auto num = std::make_shared<Value>(std::string(5, ' '));
    auto name = std::make_shared<Value>(std::string(40, ' '));
    auto phones = std::make_shared<Value>(std::string(20, ' '));
    auto city = std::make_shared<Value>(std::string(25, ' '));
    auto email = std::make_shared<Value>(std::string(40, ' '));
    auto scoring = std::make_shared<Value>(true);
    long colour = 0;
    std::string title;
    table::WorkArea* a = table::area(area);
    if (isNew) {
        if (creator != 0) *num = CZEROSESQ(creator, 5);
        int count = 0;
        double on = 0, off = 0;
        Conta(count, on, off);
        colour = NCOREXPADRAO(count + 1);
        title = "Cadastramento do " + ex + " criador da avaliação"_w;
    } else {
        if (!a || a->eof()) return false;
        record = a->recNo();
        if (lFocoEdicao(record, Value())) return true;
        const int n = static_cast<int>(nCampo(*a, "NUMEX"));
        if (LPROTEGEEX(n)) {
            INFORMACAO("Os dados pessoais desse " + ex + " não podem ser visualizados agora."_w);
            return false;
        }
        if (!lTrava(record)) return false;
        a->goTo(record);
        *ini = cPad(cCampoDecripto(*a, "INIEX"), 4);
        *num = CZEROSESQ(n, 5);
        *name = cPad(cCampoDecripto(*a, "NOMEX"), 40);
        *phones = cPad(cCampoDecripto(*a, "TEL"), 20);
        *city = cPad(cCampoDecripto(*a, "CIDADE"), 25);
        *email = cPad(cCampoDecripto(*a, "EMAIL"), 40);
        *scoring = a->fieldGet("USAPONT").logical();
        colour = static_cast<long>(nCampo(*a, "COR"));
        title = "Modificação de "_w + ex;
    }
    const std::string id = isNew ? std::string("ExaminadorCriador") : "Examinador/" + num->text();
    auto confirmed = std::make_shared<bool>(false);
    int state = 1;
    CAIXADIALOGOVORLANE* dlg = SWDIALOGO(
        id, title, true, false, owner,
        [this, record] {
            if (record != 0) {
                FimEdicao(record);
                nDestrava(record);
            }
            return true;
        },
        state);
    CAIXAGRUPO* group = SWGRUPO("Dados pessoais", true, dlg);
    const std::string coord = OPARMSIS ? OPARMSIS->cNomeCoord : std::string();
    struct Linha {
        std::string label;
        std::shared_ptr<Value> var;
        int format;
        std::string status, tooltip;
    };
    const Linha rows[] = {
        {"Iniciais", ini, 1 | 8, {}, "Utilizadas para identificar seus registros"},
        {"Número"_w, num, 2 | 16, "Número de "_w + ex + " fornecido pel" + coord, {}},
        {"Nome completo", name, 1, {}, {}},
        {"Telefones para contato", phones, 1, {}, {}},
        {"Cidade onde reside", city, 1, {}, {}},
        {"Endereço para e-mail"_w, email, 1, {}, "Endereço para correio eletrônico"_w},
    };
    std::vector<CONTROLE*> labels;
    std::vector<CAIXAEDICAO*> edits;
    CONTROLE* previous = nullptr;
    // The fields are stacked and each label centred on its field: the fields are taller than
    // the labels, so a field centred on a label at the top of the group would rise above it.
    for (const Linha& r : rows) {
        ROTULO* label = SWROTULO(r.label, POS_ESQUERDA, TAM_AUTO, TAM_AUTO, group);
        CAIXAEDICAO* edit =
            SWTEXTO(vinculoDe(r.var), r.format, TAM_AUTO, false, false, group, r.status, r.tooltip);
        if (previous)
            edit->InfoPos(POS_DEPOIS, label, 4, POS_ABAIXO, previous, 2);
        else
            edit->InfoPos(POS_DEPOIS, label, 4, POS_TOPO, group, 0);
        label->InfoPos(POS_ESQUERDA, group, 0, POS_CENTRO, edit, 0);
        labels.push_back(label);
        edits.push_back(edit);
        previous = edit;
    }
    labels.front()->nMesmaLarg({labels.begin() + 1, labels.end()}, TAM_AUTO);
    if (!isNew || creator != 0) edits[1]->Desabilita();
    if (!isNew && showCheck) {
        CHECKBOX* check = SWCHECKBOX(
            "Considerar a pontuação individual deste "_w + ex, vinculoDe(scoring), {}, TAM_AUTO,
            group, {},
            "Desmarque para desconsiderar sua pontuação em cálculos de média e mediana"_w);
        check->InfoPos(POS_ESQUERDA, group, 0, POS_ABAIXO, previous, 8);
    }
    dlg->NovoGrupo();
    BOTAO* ok = nullptr;
    BOTAO* cancel = nullptr;
    CAIXAEDICAO* iniEdit = edits[0];
    CAIXAEDICAO* numEdit = edits[1];
    // The check and the write of "Ok": true when written. Written here, so that a failed write
    // keeps the dialog open with what was typed.
    auto grava = [=, this] {
        const std::string initials = semBrancos(ini->text());
        const int number = static_cast<int>(VAL(num->text()));
        if (!lVrfEdita(initials, iniEdit, number, numEdit, isNew)) return false;
        int writeArea = area;
        int own = 0;
        if (!table::area(writeArea)) writeArea = own = nAbre();
        const bool written =
            writeArea > 0 &&
            lFimEdita(writeArea, record, number, initials, semBrancos(name->text()),
                      semBrancos(phones->text()), semBrancos(city->text()),
                      semBrancos(email->text()), scoring->logical(), colour, true);
        if (own > 0) lFecha(own);
        return written;
    };
    SWBOTOKCAN(ok, cancel, dlg, [=] {
        dlg->AtzVariavel();
        if (!grava()) return;
        *confirmed = true;
        dlg->lFim();
    });
    // The end of a session with nobody to answer: what was typed is written as "Ok" writes it,
    // without a question; when it cannot be (it does not validate, a write refused), the texts
    // are kept for the next opening.
    std::vector<std::string> lidos;
    for (const Linha& r : rows)
        lidos.push_back(semBrancos(r.var->text()));
    const bool pontuacaoLida = scoring->logical();
    auto semUsuario = std::make_shared<bool>(false); // ran: the write is not made again
    dlg->bSalvaSemUsuario = [=] {
        if (*confirmed || *semUsuario) return;
        dlg->AtzVariavel();
        bool changed = scoring->logical() != pontuacaoLida;
        for (std::size_t i = 0; i < std::size(rows); ++i)
            changed = changed || semBrancos(rows[i].var->text()) != lidos[i];
        if (!changed) return;
        *semUsuario = true;
        if (grava()) {
            *confirmed = true;
            return;
        }
        std::vector<std::string> parts;
        for (const Linha& r : rows)
            parts.push_back(cParteGuardada(r.label, semBrancos(r.var->text())));
        LGUARDATEXTO(title, cJuntaPartes(parts));
    };
    if (!isNew) NovaEdicao(record, Value(), dlg);
    if (isNew) {
        dlg->Abre(true, state);
        return *confirmed;
    }
    dlg->Abre(false, state);
    return true;
}

} // namespace vorlap
