#include "scoring/leituras.h"

#include "data/tabelas/basevorlane.h"
#include "platform/table/workarea.h"
#include "scoring/percentuais.h"
#include "support/numtext.h"

#include <chrono>
#include <thread>

namespace vorlap {

namespace {

// A work area of its own on a table object in one index order, closed at the end with the
// caller's area selected again. Each record is read whole when the area reaches it, so every
// field below comes from one state of the record.
class AreaPropria {
public:
    AreaPropria(SHAREDDBF* table, int order) : tabela_(table), anterior_(table::selectedArea()) {
        if (!tabela_) return;
        numero_ = tabela_->nAbre(false, true);
        if (numero_ > 0) {
            area_ = table::area(numero_);
            if (area_ && !area_->setOrder(order)) area_ = nullptr;
        }
    }
    ~AreaPropria() {
        if (numero_ > 0) tabela_->lFecha(numero_);
        table::selectArea(anterior_);
    }
    AreaPropria(const AreaPropria&) = delete;
    AreaPropria& operator=(const AreaPropria&) = delete;

    table::WorkArea* operator->() const { return area_; }
    explicit operator bool() const { return area_ != nullptr; }
    int campo(const char* name) const { return area_ ? area_->fieldPos(name) : 0; }

private:
    SHAREDDBF* tabela_;
    int anterior_;
    int numero_ = 0;
    table::WorkArea* area_ = nullptr;
};

long numero(const std::string& raw) {
    return static_cast<long>(VAL(raw));
}

std::string semBrancosDir(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

std::string itemPara7(const std::string& item) {
    std::string s = item.substr(0, 7);
    s.resize(7, ' ');
    return s;
}

// One scan of the comments from a key of `owner` (STR of `width`) followed by the item code,
// while the owner field equals the owner and the code begins with the item code. False when it
// met a record that another copy was writing: the area's next step from such a record could
// go by its changing key, so the scan is not to be trusted.
bool varre(table::WorkArea* a, int fDono, int fCod, int fReq, int fPfom, int fAtrib, int fIgn,
           int width, long owner, const std::string& item, std::vector<ComentarioProposta>& out) {
    out.clear();
    a->seek(std::string_view(STR(static_cast<double>(owner), width) + item), true);
    for (; !a->eof(); a->skip(1)) {
        if (!a->recordWhole()) return false;
        if (numero(a->rawField(fDono)) != owner) break;
        std::string code = semBrancosDir(a->rawField(fCod));
        if (code.size() < item.size() || code.compare(0, item.size(), item) != 0) break;
        ComentarioProposta c;
        c.cCodCrit = std::move(code);
        c.nIndReq = static_cast<int>(numero(a->rawField(fReq)));
        c.nPFOM = static_cast<int>(numero(a->rawField(fPfom)));
        c.cAtrib = a->rawField(fAtrib);
        if (fIgn) {
            const std::string v = a->rawField(fIgn);
            c.lIgnorado = !v.empty() && (v[0] == 'T' || v[0] == 't' || v[0] == 'Y' || v[0] == 'y');
        }
        out.push_back(std::move(c));
    }
    return true;
}

// The comments of an owner and item. A scan that met a comment being written by another copy
// is made again, so that such a comment is counted whole or not at all. A write takes moments,
// but the system may hold the writing copy back halfway for much longer on a busy machine, so
// the scan is made again for a while rather than a number of times; after two seconds the
// comments read before the comment being written are the answer.
std::vector<ComentarioProposta> comentarios(SHAREDDBF* table, int order, const char* ownerField,
                                            int width, long owner, const std::string& item,
                                            bool withVoid) {
    std::vector<ComentarioProposta> out;
    AreaPropria a(table, order);
    if (!a) return out;
    const int fDono = a.campo(ownerField), fCod = a.campo("CODCRIT"), fReq = a.campo("INDREQ"),
              fPfom = a.campo("PFOM"), fAtrib = a.campo("ATRIB"),
              fIgn = withVoid ? a.campo("IGNRA") : 0;
    if (!fDono || !fCod || !fReq || !fPfom || !fAtrib) return out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (
        !varre(a.operator->(), fDono, fCod, fReq, fPfom, fAtrib, fIgn, width, owner, item, out) &&
        std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return out;
}

} // namespace

LEITURASTABELAS::LEITURASTABELAS(std::function<BASEVORLANE*()> registry)
    : registro_(std::move(registry)) {}

BASEVORLANE* LEITURASTABELAS::registro() const {
    return registro_ ? registro_() : OBASESIS;
}

std::vector<ComentarioProposta> LEITURASTABELAS::comentariosExaminador(int examiner,
                                                                       const std::string& item) {
    BASEVORLANE* base = registro();
    if (!base || item.empty()) return {};
    // COMREX2: str(NUMEX, 5) + CODCRIT + str(INDREQ, 2)
    return comentarios(base->oComRex.get(), 2, "NUMEX", 5, examiner, item, false);
}

std::vector<ComentarioProposta> LEITURASTABELAS::comentariosEquipe(int candidate,
                                                                   const std::string& item) {
    BASEVORLANE* base = registro();
    if (!base || item.empty()) return {};
    // COMRA5: str(NUMCAND, 4) + CODCRIT + str(INDREQ, 2)
    return comentarios(base->oComRa.get(), 5, "NUMCAND", 4, candidate, item, true);
}

std::vector<std::vector<int>> LEITURASTABELAS::percRevistos(const std::vector<int>& examiners,
                                                            const std::vector<std::string>& items) {
    std::vector<std::vector<int>> out(examiners.size(), std::vector<int>(items.size(), kPercVazio));
    BASEVORLANE* base = registro();
    if (!base) return out;
    // PONEX1: str(NUMEX, 5) + CODCRIT
    AreaPropria a(base->oPonEx.get(), 1);
    const int fPerc = a.campo("PERC2");
    if (!a || !fPerc) return out;
    for (std::size_t e = 0; e < examiners.size(); ++e)
        for (std::size_t i = 0; i < items.size(); ++i)
            if (a->seek(std::string_view(STR(examiners[e], 5) + itemPara7(items[i]))))
                out[e][i] = decimosDoCampo(a->rawField(fPerc));
    return out;
}

std::vector<int> LEITURASTABELAS::anNumExPont(int candidate) {
    std::vector<int> out;
    BASEVORLANE* base = registro();
    if (!base) return out;
    // EXAM2: str(NUMCAND, 4) + str(NUMEX, 5)
    AreaPropria a(base->oExam.get(), 2);
    const int fCand = a.campo("NUMCAND"), fEx = a.campo("NUMEX"), fUsa = a.campo("USAPONT");
    if (!a || !fCand || !fEx || !fUsa) return out;
    a->seek(std::string_view(STR(candidate, 4)), true);
    for (; !a->eof(); a->skip(1)) {
        if (numero(a->rawField(fCand)) != candidate) break;
        const std::string usa = a->rawField(fUsa);
        if (!usa.empty() && (usa[0] == 'T' || usa[0] == 't' || usa[0] == 'Y' || usa[0] == 'y'))
            out.push_back(static_cast<int>(numero(a->rawField(fEx))));
    }
    return out;
}

} // namespace vorlap
