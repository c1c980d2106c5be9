/*
 * Writes a team's work into the open evaluation through the program's own table objects, so that
 * tests can find it as the team's windows would leave it. `preencheAvaliacao` registers two
 * colleagues, then writes each examiner's item scores, each item's consensus scores and
 * discussions, and individual comments on up to three items. `grava` finds a record by key, locks
 * it, sets fields and commits. `comenta` saves one comment through the validating writer and then
 * reassigns its examiner. Everything needs `OBASESIS` and its tables loaded; the helpers that read
 * `OSISPON` give "" when it is absent.
 */
#include "programa/tests/equipe.h"

#include "data/base/registros.h"
#include "data/comentarios/comentario.h"
#include "data/comentarios/comradbf.h"
#include "data/comentarios/comrexdbf.h"
#include "data/criterios/critdbf.h"
#include "data/examinadores/examdbf.h"
#include "data/examinadores/ponexdbf.h"
#include "data/examinadores/ponitemdbf.h"
#include "data/examinadores/sispon.h"
#include "data/tabelas/basevorlane.h"
#include "data/visita/ponver.h"
#include "support/text1252.h"
#include "support/textutil.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace vorlap::percurso {
namespace {

// A detail of an item's factors, each at a level, as the scoring object keeps it.
std::string detalhe(const std::string& item, int nivel) {
    // One entry per scoring factor of the item's type; no scoring object or no factors gives "",
    // so the detail fields are then written empty.
    const std::size_t n = OSISPON ? OSISPON->acIdFator(OBASESIS->oCrit->nTipoCrit(item)).size() : 0;
    if (n == 0) return {};
    std::string s = "{";
    // Odd positions get the level and even positions get 20 less, floored at 0; three factors at
    // level 60 give "{40,60,40}", and at level 40 give "{20,40,20}".
    for (std::size_t k = 0; k < n; ++k)
        s += (k ? "," : "") + std::to_string(k % 2 ? nivel : std::max(0, nivel - 20));
    return s + "}";
}

void grava(SHAREDDBF& t, int area, const std::string& key,
           std::initializer_list<std::pair<const char*, Value>> campos) {
    dados::AreaPropria a(t, area);
    ASSERT_TRUE(a.ok());
    // The key must already exist: the record is only updated here, never appended, so
    // `lChkRegsEx`/`lChkRegs` must have created it first.
    ASSERT_TRUE(dados::lBusca(*a, key)) << key;
    ASSERT_TRUE(a->lockRecord());
    // A failed field is reported but the others are still written and committed.
    for (const auto& [f, v] : campos)
        EXPECT_TRUE(a->fieldPut(f, v)) << f;
    ASSERT_TRUE(a->commit());
    a->unlockAll();
}

// An individual comment of the examiner logged in, moved to `examinador` when another.
void comenta(const std::string& item, const std::string& topico, int sinal, const std::string& t,
             int examinador) {
    COMENTARIO c;
    c.cItem = item;
    c.cTopico = topico;
    c.nPFOM = sinal;
    c.nIndReq = 1;
    c.cTexto = t;
    // The comment is tagged with the first factor of its own item and topic, as `primeiroFator`
    // finds it.
    c.cAtrib = primeiroFator(c.cCodigo());
    const int area = OBASESIS->oComRex->nAbre();
    std::string code;
    long record = 0;
    int field = -1;
    bool written = false;
    EXPECT_TRUE(OBASESIS->oComRex->lValidaGrava(code, c, area, record, field, true, true, written))
        << field;
    OBASESIS->oComRex->lFecha(area);
    ASSERT_TRUE(written) << field;
    // The writer saves the comment under the logged-in examiner, so only colleagues' comments need
    // to be moved afterwards.
    if (examinador == NEXSIS) return;
    dados::AreaPropria a(*OBASESIS->oComRex, 1);
    ASSERT_TRUE(a.ok());
    // `record` is the record number the writer reported for the saved comment.
    ASSERT_TRUE(a->goTo(record));
    ASSERT_TRUE(a->lockRecord());
    ASSERT_TRUE(a->fieldPut("NUMEX", Value(double(examinador))));
    ASSERT_TRUE(a->commit());
    a->unlockAll();
}

// The team's work on the evaluation: two colleagues beside the examiner, everybody's scores with
// the factors' levels, comments of each of them on the first items, consensus and post-visit
// scores and discussions.
} // namespace

void preencheAvaliacao() {
    ASSERT_TRUE(OBASESIS && OBASESIS->oCrit && OBASESIS->oExam && OBASESIS->oPonEx &&
                OBASESIS->oPonItem && OBASESIS->oComRex);
    // The examiner who is logged in, plus the two colleagues registered just below.
    const std::vector<int> equipe = {NEXSIS, 21, 35};
    ASSERT_TRUE(OBASESIS->oExam->lAtzExam(21, NCANDSIS, "BC", "Beatriz Coelho", "", "", "", true, 0,
                                          0, "", 0));
    ASSERT_TRUE(OBASESIS->oExam->lAtzExam(35, NCANDSIS, "DE", "Davi Esteves", "", "", "", true, 0,
                                          0, "", 0));
    const std::vector<std::string> itens = OBASESIS->oCrit->acCodCrit(0, -1);
    ASSERT_FALSE(itens.empty());
    for (std::size_t k = 0; k < equipe.size(); ++k) {
        const int ex = equipe[k];
        ASSERT_TRUE(OBASESIS->oPonEx->lChkRegsEx(NCANDSIS, ex));
        for (std::size_t i = 0; i < itens.size(); ++i) {
            // Levels cycle through 40, 60 and 80, shifted by examiner so that colleagues differ on
            // each item: item 1 for examiner index 2 gives (1+2)%3 = 0, level 40, stored as 45.
            const int nivel = 40 + 20 * static_cast<int>((i + k) % 3);
            const std::string d = detalhe(itens[i], nivel);
            // Key: candidate number, examiner number and padded item code, joined.
            grava(*OBASESIS->oPonEx, 2,
                  dados::cStrN(NCANDSIS, 4) + dados::cStrN(ex, 5) + dados::cPad(itens[i], 7),
                  {{"PERC1", Value(double(nivel + 5))},
                   {"PERC2", Value(double(nivel + 5))},
                   {"DETPON1", Value(d)},
                   {"DETPON2", Value(d)},
                   {"DHATZ2", Value(std::string(i % 4 == 0 ? "20261210101010" : ""))}});
        }
    }
    ASSERT_TRUE(OBASESIS->oPonItem->lChkRegs(NCANDSIS));
    for (std::size_t i = 0; i < itens.size(); ++i) {
        const std::string d1 = detalhe(itens[i], 60), d2 = detalhe(itens[i], 80);
        grava(*OBASESIS->oPonItem, 1, dados::cStrN(NCANDSIS, 4) + dados::cPad(itens[i], 7),
              {{"PERCC1", Value(65.0)},
               {"PERCC2", Value(80.0)},
               {"PERCC3", Value(80.0)},
               {"DETPONC1", Value(d1)},
               {"DETPONC2", Value(d2)},
               {"DISCU1", Value(CCRIPTO("Discussão de consenso do item, em que a equipe "
                                        "chegou à pontuação depois de rever os comentários."_w))},
               {"DISCU2", Value(CCRIPTO("Discussão pós-visita do item: a visita confirmou "
                                        "a integração das práticas."_w))}});
    }
    const char* textos[] = {
        "Os valores da organização são divulgados a todas as partes interessadas, por meio de "
        "reuniões periódicas e de um programa de comunicação próprio.",
        "Não há evidência de que as práticas de liderança sejam avaliadas; a análise crítica "
        "ocorre sem periodicidade definida.",
        "Os valores são divulgados aos gerentes de cada área."};
    // At most the first three items receive comments.
    for (std::size_t i = 0; i < std::min<std::size_t>(itens.size(), 3); ++i) {
        const std::vector<std::string> topicos = OBASESIS->oCrit->acSubCodCrit(itens[i], 0, -3);
        ASSERT_FALSE(topicos.empty());
        for (std::size_t k = 0; k < equipe.size(); ++k)
            for (int sinal : {1, 2})
                comenta(itens[i], topicos[(k + i) % topicos.size()], sinal,
                        fromUtf8(textos[(k + static_cast<std::size_t>(sinal)) % 3]), equipe[k]);
    }
}

std::string primeiroFator(const std::string& topic) {
    if (!OSISPON || !OBASESIS || !OBASESIS->oCrit) return {};
    std::vector<std::string> shortNames, longNames, ids;
    Array fixed;
    OSISPON->InfoFatores(OBASESIS->oCrit->nPlanoCrit(topic), OBASESIS->oCrit->nTipoCrit(topic),
                         shortNames, longNames, ids, fixed);
    // The factors come back in three parallel lists; the id of the first is used, or "" when the
    // topic has none.
    return ids.empty() ? std::string() : ids[0];
}

std::string comentarioRA(COMRADBF& ra, const std::string& text, std::string& group,
                         const std::string& item, const std::string& topic,
                         const std::string& factors) {
    const int area = ra.nAbre();
    std::string code;
    long rec = 0;
    int field = 0;
    bool written = false;
    COMENTARIO com;
    com.cItem = item;
    com.cTopico = topic;
    // Sign 3 marks an opportunity for improvement.
    com.nPFOM = 3;
    com.cAtrib = factors;
    com.nIndReq = 1;
    com.cTexto = text;
    // The success flag is not checked; the code is whatever the writer left, and the area is
    // closed either way.
    ra.lValidaGrava(code, group, "", "", com, false, area, rec, field, true, true, false, written);
    ra.lFecha(area);
    return code;
}

void grupoPV(PONVERDBF& pv, int area, int examiner, const std::string& code) {
    GRUPOPV g;
    // The group is read by the examiner's five-digit number followed by the comment code; then its
    // text and first two contacts are replaced and it is written back.
    pv.lLeGrupoPV(true, area, false, dados::cStrN(examiner, 5) + code, {}, {}, {}, "", g);
    g.cTexto = "Verificar como e quando os valores são revistos e comunicados."_w;
    g.aDet[0] = DETPV{"SEDE", "GERENTE RH", "Ana Souza", "A", "05/03/24"};
    g.aDet[1] = DETPV{"FABRICA", "COLABORADOR", "Qualquer", "B", ""};
    pv.lGravaGrupoPV(area, g);
}

} // namespace vorlap::percurso
