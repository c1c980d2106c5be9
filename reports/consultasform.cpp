/*
 * Keeps the answers of criteria and examiner look-ups in one program-wide slot while the outermost
 * ConsultasForm lives. The first ConsultasForm fills the slot, opens one reading each on the
 * criteria tree and the examiners' table when the base has them, and clears the slot on
 * destruction; inner ones only borrow it. Each look-up function checks the slot: empty, it asks
 * the table every time; filled, it asks once per key and reuses the answer.
 */
#include "reports/consultasform.h"

#include "data/criterios/critdbf.h"
#include "data/examinadores/examdbf.h"
#include "data/examinadores/protecaoiniex.h"
#include "data/tabelas/basevorlane.h"

#include <map>
#include <memory>
#include <tuple>
#include <utility>

namespace vorlap::formularios {

namespace {

// Keys carry the table's address, so answers from two CRITDBF or EXAMDBF objects never mix.
struct Respostas {
    // (table, what, code) -> text
    std::map<std::tuple<const void*, int, std::string>, std::string, std::less<>> textos;
    std::map<std::pair<const void*, std::string>,
             std::pair<std::vector<int>, std::vector<std::string>>, std::less<>>
        requisitos;
    // Initials depend on both examiner and candidate, so both are in the key.
    std::map<std::tuple<const void*, int, int>, std::string> iniciais;
    std::map<int, std::string> protegidas;
    // The criteria tree and the examiners' table read through one area each while the form is
    // drawn (the points of each item, the examiners of each column), not an area opened and
    // closed for every look-up.
    std::unique_ptr<CRITDBF::Leitura> criterios;
    std::unique_ptr<EXAMDBF::Leitura> examinadores;
};

// The answers of the form being drawn; none outside one.
std::unique_ptr<Respostas>& ativas() {
    // One slot for the whole program, shared by every caller.
    static std::unique_ptr<Respostas> r;
    return r;
}

enum { kNome = 1, kDesc = 2 };

// The first call for a key stores whatever `consulta` answers, an empty text included; later calls
// return it even if the table has changed meanwhile.
template <typename Consulta>
std::string texto(const void* table, int what, std::string_view code, Consulta consulta) {
    Respostas* r = ativas().get();
    if (!r) return consulta();
    const auto key = std::make_tuple(table, what, std::string(code));
    const auto it = r->textos.find(key);
    if (it != r->textos.end()) return it->second;
    return r->textos.emplace(key, consulta()).first->second;
}

} // namespace

ConsultasForm::ConsultasForm() {
    // An inner ConsultasForm leaves dono_ false, so its destructor cannot clear the outer one's
    // answers.
    if (ativas()) return;
    ativas() = std::make_unique<Respostas>();
    dono_ = true;
    if (OBASESIS && OBASESIS->oCrit)
        ativas()->criterios = std::make_unique<CRITDBF::Leitura>(OBASESIS->oCrit.get());
    if (OBASESIS && OBASESIS->oExam)
        ativas()->examinadores = std::make_unique<EXAMDBF::Leitura>(OBASESIS->oExam.get());
}

ConsultasForm::~ConsultasForm() {
    // Only the owner clears the slot; later look-ups then go to the tables again.
    if (dono_) ativas().reset();
}

std::string cNomeCritForm(CRITDBF& crit, std::string_view code) {
    return texto(&crit, kNome, code, [&] { return crit.cNomeCrit(code); });
}

std::string cDescCritForm(CRITDBF& crit, std::string_view code) {
    return texto(&crit, kDesc, code, [&] { return crit.cDescCrit(code); });
}

void InfoReqsCritForm(CRITDBF& crit, std::string_view code, std::vector<int>& classes,
                      std::vector<std::string>& texts) {
    Respostas* r = ativas().get();
    if (!r) {
        crit.InfoReqsCrit(code, classes, texts);
        return;
    }
    const auto key = std::make_pair(static_cast<const void*>(&crit), std::string(code));
    auto it = r->requisitos.find(key);
    if (it == r->requisitos.end()) {
        std::vector<int> k;
        std::vector<std::string> t;
        crit.InfoReqsCrit(code, k, t);
        // A miss stores the vectors even when empty, so a criterion without requirements is also
        // read only once.
        it = r->requisitos.emplace(key, std::make_pair(std::move(k), std::move(t))).first;
    }
    // Both vectors are replaced by copies, so the caller cannot alter the kept answer.
    classes = it->second.first;
    texts = it->second.second;
}

std::string cIniciaisForm(EXAMDBF& exam, int examiner, int candidate) {
    Respostas* r = ativas().get();
    if (!r) return exam.cIniciais(examiner, candidate);
    const auto key = std::make_tuple(static_cast<const void*>(&exam), examiner, candidate);
    const auto it = r->iniciais.find(key);
    if (it != r->iniciais.end()) return it->second;
    return r->iniciais.emplace(key, exam.cIniciais(examiner, candidate)).first->second;
}

// Keyed by examiner alone, with no table address.
std::string cIniProtegidaForm(int examiner) {
    Respostas* r = ativas().get();
    if (!r) return CINIEXPROTEGIDA(examiner);
    const auto it = r->protegidas.find(examiner);
    if (it != r->protegidas.end()) return it->second;
    return r->protegidas.emplace(examiner, CINIEXPROTEGIDA(examiner)).first->second;
}

} // namespace vorlap::formularios
