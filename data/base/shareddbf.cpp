// SHAREDDBF: declaration, creation, work areas, indexes, notification, edits and the column
// accessors. Record locks are in travas.cpp, the rebuild by copy in enxuga.cpp.

#include "data/base/shareddbf.h"

#include "data/base/internos.h"
#include "data/base/registros.h"
#include "data/base/termos.h"
#include "platform/expr/expr.h"
#include "platform/table/workarea.h"
#include "support/files.h"
#include "support/text1252.h"
#include "toolkit/mensagens.h"

#include <algorithm>

namespace vorlap {

namespace {

bool vazio(const Value& v) {
    return v.isNil() || (v.isTextOrMemo() && v.text().empty());
}

// Claims the name of a temporary index: the descriptor holds a write lock on the file that no
// other descriptor, of this program copy or another, can take while it lives. A file that a
// copy which has ended left behind carries no lock and is taken over.
table::FileHandle reivindica(const std::string& path) {
    table::FileHandle fd(table::openFile(path, table::OpenMode::ReadWrite));
    if (!fd.valid()) fd.reset(table::openFile(path, table::OpenMode::CreateNew));
    if (!fd.valid()) fd.reset(table::openFile(path, table::OpenMode::ReadWrite));
    if (!fd.valid()) return {};
    if (!table::lockByte(fd.fd(), table::kOpenLockByte, table::LockKind::Write, false)) return {};
    // The name must still stand for the file locked, not for one removed meanwhile.
    if (!table::sameFile(fd.fd(), path)) return {};
    return fd;
}

} // namespace

std::string CALIASAREA() {
    return "AREA_" + std::to_string(table::selectedArea());
}

SHAREDDBF::~SHAREDDBF() {
    fechaGuardadas();
    while (!anArea.empty()) {
        const int area = anArea.back();
        liberaTemp(anArea.size() - 1);
        table::closeArea(area);
        anArea.pop_back();
        acNomeTemp.pop_back();
        posseTemp_.pop_back();
    }
}

std::string SHAREDDBF::cArqTabela() const {
    return table::tableFileName(CCONCATDIR(cDir, cNome));
}

std::string SHAREDDBF::cArqTrava() const {
    return table::resolveCase(cArqLado(".dbl"));
}

std::string SHAREDDBF::cArqLado(std::string_view extension) const {
    return CCONCATDIR(cDir, CREMOVEEXT(cNome) + std::string(extension));
}

namespace {

// The whole file followed by its size, appended to `out` (read straight into it); false when
// it cannot be read.
bool acrescentaArquivo(std::string& out, const std::string& path) {
    const table::FileHandle fd(table::openAnyCase(path, table::OpenMode::Read));
    if (!fd.valid()) return false;
    const off_t size = table::appendWholeFile(fd.fd(), out);
    if (size < 0) return false;
    out += ':' + std::to_string(size) + ';';
    return true;
}

} // namespace

std::string SHAREDDBF::cConteudoArquivos() const {
    if (temEncenado(".dbn") || temEncenado(".dtn")) return {};
    std::vector<std::string> files{cArqLado(".dbf")};
    for (const table::FieldDef& f : estrutura_)
        if (f.type == 'M') {
            files.push_back(cArqLado(".dbt"));
            break;
        }
    for (const std::string& ntx : acNomeNtx)
        files.push_back(CCONCATDIR(cDir, ntx));
    std::string out;
    for (const std::string& f : files)
        if (!acrescentaArquivo(out, f)) return {};
    return out;
}

SHAREDDBF& SHAREDDBF::Cria(std::string_view tableName, std::string_view folder,
                           std::vector<CAMPODBF> fields, std::vector<INDICEDBF> indexes,
                           std::vector<ORDEMDBF> orders, int user) {
    // Index keys and filters of the tables call the domain's functions.
    registerDataFunctions();
    cNome = CREMOVEEXT(tableName) + ".dbf";
    cDir = std::string(folder);
    nUsuario = user;
    lInterage = true;
    travou_ = false;
    marcaUso_.reset();
    aaInfoEdicao.clear();
    abNotificaAtz.clear();
    estrutura_.clear();
    for (auto& f : fields) {
        acNomeCampo.push_back(f.cNome);
        acTipoCampo.push_back(f.cTipo);
        anTamCampo.push_back(f.nTam);
        anDecCampo.push_back(f.nDec);
        abValCampo.push_back(std::move(f.bVal));
        acTitCampo.push_back(f.cTit);
        anLargCampo.push_back(f.nLarg);
        anAlinHorCampo.push_back(f.nAlinHor);
        anAlinVerCampo.push_back(f.nAlinVer);
        alUmaLinCampo.push_back(f.lUmaLin);
        acExpCampo.push_back(f.cExp);
        abStrCampo.push_back(std::move(f.bStr));
        if (f.cTipo != "V")
            estrutura_.push_back({f.cNome, f.cTipo.empty() ? 'C' : f.cTipo[0], f.nTam, f.nDec});
    }
    if (auto normal = table::normaliseStructure(estrutura_)) estrutura_ = std::move(*normal);
    for (const auto& ix : indexes) {
        acNomeNtx.push_back(CREMOVEEXT(ix.cArq) + ".ntx");
        acExpNtx.push_back(ix.cChave);
    }
    for (const auto& o : orders) {
        acDescOrdem.push_back(o.cDesc);
        aaChaveOrdem.push_back(anIndCampo(o.acCampos));
    }

    // A rebuild that an ended program copy left half done is finished first.
    bool semTroca = recuperaTroca();
    const std::string asked = CCONCATDIR(cDir, cNome);
    // The stored structure read from the header alone, without opening an area on it; the
    // folder is asked for the name only when that fails.
    std::uint32_t count = 0;
    const auto stored = table::readStructure(asked, &count);
    nRegsCria_ = stored ? static_cast<long>(count) : 0;
    if (stored || table::existingCase(asked)) {
        if (!stored || *stored != estrutura_) {
            lEnxuga(estrutura_);
            semTroca = false; // a rebuild that stopped short may have left its pair
        }
    } else {
        // A table that cannot be created is found missing by every opening.
        static_cast<void>(table::createTable(asked, estrutura_));
    }
    // The staged pair was looked for just above.
    if (semTroca)
        indexa();
    else
        lIndexa();
    // Locks left by an earlier run of this user are freed; those of a live copy working under
    // the same user number stay with it.
    liberaSlotsDoUsuario();
    return *this;
}

bool SHAREDDBF::lInteracao(std::optional<bool> value) {
    if (value) lInterage = *value;
    return lInterage;
}

bool SHAREDDBF::lAreaPropria(int area) const {
    return area > 0 && std::find(anArea.begin(), anArea.end(), area) != anArea.end();
}

std::size_t SHAREDDBF::posArea(int area) const {
    return static_cast<std::size_t>(std::find(anArea.begin(), anArea.end(), area) - anArea.begin());
}

int SHAREDDBF::nArea() const {
    return anArea.empty() ? 0 : anArea.front();
}

bool SHAREDDBF::faltaIndice() const {
    // The name as declared is there, or one in another letter case.
    for (const auto& name : acNomeNtx) {
        const std::string path = CCONCATDIR(cDir, name);
        if (!table::fileExists(path) && !table::fileExists(table::resolveCase(path))) return true;
    }
    return false;
}

int SHAREDDBF::nAbre(bool exclusive, bool readOnly) {
    if (nUsuario == 0) {
        exclusive = true;
        readOnly = false;
    }
    // Neither half of a rebuild's pair is ever opened; nor a table without its indexes, whose
    // writes would leave them behind: an index found missing by the opening is created (with
    // the area closed again) and the opening tried once more. (A staged memo alone is no
    // table's: it is left to the next rebuild.)
    if (!recuperaTroca(false)) return 0;
    for (bool again = false;; again = true) {
        const int saved = table::selectedArea();
        const int n = table::lowestFreeArea();
        if (n == 0) return 0;
        table::selectArea(n);
        // The name as declared: the opening finds it in another letter case.
        if (!table::useTable(CCONCATDIR(cDir, cNome), "AREA_" + std::to_string(n), exclusive,
                             readOnly)) {
            table::selectArea(saved);
            return 0;
        }
        anArea.push_back(n);
        acNomeTemp.emplace_back();
        posseTemp_.emplace_back();
        if (AbreIndices(n)) {
            table::selectArea(n);
            return n;
        }
        lFecha(n);
        table::selectArea(saved);
        if (again || !faltaIndice()) return 0;
        lIndexa();
        if (faltaIndice()) return 0;
    }
}

bool SHAREDDBF::lFecha(int area) {
    if (!lAreaPropria(area)) return false;
    FimNtxTemp(area);
    table::closeArea(area);
    const std::size_t slot = posArea(area);
    anArea.erase(anArea.begin() + static_cast<std::ptrdiff_t>(slot));
    acNomeTemp.erase(acNomeTemp.begin() + static_cast<std::ptrdiff_t>(slot));
    posseTemp_.erase(posseTemp_.begin() + static_cast<std::ptrdiff_t>(slot));
    // Without an area of its own open (nor a series of pieces of work) the object holds
    // nothing open.
    if (anArea.empty()) {
        if (series_ == 0) fechaGuardadas();
        travaAberta_.reset();
    }
    return true;
}

void SHAREDDBF::fechaGuardadas() {
    for (const int area : guardadas_)
        table::closeArea(area);
    guardadas_.clear();
}

SHAREDDBF::Serie::Serie(SHAREDDBF& table) : t_(table) {
    ++t_.series_;
}

SHAREDDBF::Serie::~Serie() {
    if (--t_.series_ == 0 && t_.anArea.empty()) t_.fechaGuardadas();
}

int SHAREDDBF::nAbreTrabalho(bool exclusive) {
    while (!exclusive && !guardadas_.empty() && guarda()) {
        const int n = guardadas_.back();
        guardadas_.pop_back();
        table::WorkArea* a = table::area(n);
        if (!a) continue;
        anArea.push_back(n);
        acNomeTemp.emplace_back();
        posseTemp_.emplace_back();
        // Where a new opening leaves it.
        a->setOrder(0);
        a->goTop();
        a->setOrder(a->orderCount() > 0 ? 1 : 0);
        table::selectArea(n);
        return n;
    }
    return nAbre(exclusive);
}

void SHAREDDBF::FechaTrabalho(int area) {
    if (!lAreaPropria(area)) return;
    const std::size_t slot = posArea(area);
    const table::WorkArea* a = table::area(area);
    const bool guarda = a && nUsuario != 0 && !a->exclusive() && !a->readOnly() &&
                        acNomeTemp[slot].empty() && a->holdsNothing() && guardadas_.size() < 2 &&
                        (anArea.size() > 1 || series_ > 0);
    if (!guarda) {
        lFecha(area);
        return;
    }
    anArea.erase(anArea.begin() + static_cast<std::ptrdiff_t>(slot));
    acNomeTemp.erase(acNomeTemp.begin() + static_cast<std::ptrdiff_t>(slot));
    posseTemp_.erase(posseTemp_.begin() + static_cast<std::ptrdiff_t>(slot));
    guardadas_.push_back(area);
}

void SHAREDDBF::Fim() {
    fechaGuardadas();
    // With another copy of this user still working, its slots cannot be told from this
    // object's: they stay, and the last copy of the user frees them. An object that never
    // asked for a lock holds none: its lock file is not looked at.
    const int locks = travou_ ? liberaSlotsDoUsuario() : 0;
    travou_ = false;
    marcaUso_.reset();
    const int edits = static_cast<int>(aaInfoEdicao.size());
    const int areas = static_cast<int>(anArea.size());
    while (!anArea.empty())
        lFecha(anArea.back());
    aaInfoEdicao.clear();
    if (locks > 0 || edits > 0 || areas > 0)
        ERRO(cNome + ":Fim()\r" + std::to_string(locks) + " registros travados\r" +
             std::to_string(edits) + " registros em edição"_w + "\r" + std::to_string(areas) +
             " áreas abertas"_w);
}

// --- indexes ------------------------------------------------------------------------------------

bool SHAREDDBF::AbreIndices(int area) {
    if (!lAreaPropria(area)) return false;
    table::WorkArea* a = table::area(area);
    if (!a) return false;
    const int order = a->order();
    const long record = a->recNo();
    const bool atEnd = a->eof();
    a->clearIndexes();
    bool ok = true;
    for (const auto& name : acNomeNtx)
        ok = a->openIndex(CCONCATDIR(cDir, name)) == table::IndexStatus::Ok && ok;
    const std::size_t own = posArea(area);
    constexpr auto temporaria = table::WorkArea::IndexUse::Temporary;
    if (!acNomeTemp[own].empty())
        ok = a->openIndex(acNomeTemp[own], {}, temporaria) == table::IndexStatus::Ok && ok;
    for (std::size_t i = 0; i < anArea.size(); ++i)
        if (i != own && !acNomeTemp[i].empty())
            ok = a->openIndex(acNomeTemp[i], {}, temporaria) == table::IndexStatus::Ok && ok;
    if (order > 0) {
        a->setOrder(std::min(order, a->orderCount()));
        if (atEnd)
            a->goTo(0);
        else
            a->goTo(record);
    }
    return ok;
}

void SHAREDDBF::SelNtxTemp(int area) {
    if (!lAreaPropria(area) || acNomeTemp[posArea(area)].empty()) return;
    if (table::WorkArea* a = table::area(area)) a->setOrder(static_cast<int>(acNomeNtx.size()) + 1);
}

void SHAREDDBF::liberaTemp(std::size_t slot) {
    if (acNomeTemp[slot].empty()) return;
    // A kept area may have the file open.
    fechaGuardadas();
    // Removed while the claim still holds the name, then the claim let go.
    table::removeFile(acNomeTemp[slot]);
    acNomeTemp[slot].clear();
    posseTemp_[slot] = {};
}

bool SHAREDDBF::FimNtxTemp(int area) {
    if (!lAreaPropria(area)) return false;
    const std::size_t slot = posArea(area);
    if (acNomeTemp[slot].empty()) return false;
    const std::string file = acNomeTemp[slot];
    acNomeTemp[slot].clear();
    // No area may keep the file open once it is gone.
    for (const int other : anArea)
        AbreIndices(other);
    acNomeTemp[slot] = file;
    liberaTemp(slot);
    return false;
}

bool SHAREDDBF::AtualizaNtxTemp(int area) {
    if (!lAreaPropria(area)) return false;
    const std::size_t slot = posArea(area);
    table::WorkArea* a = table::area(area);
    if (!a || acNomeTemp[slot].empty()) return false;
    if (a->exclusive() || !a->changedElsewhere(posseTemp_[slot].contagem)) return true;
    const std::string chave = posseTemp_[slot].chave;
    const std::string condicao = posseTemp_[slot].condicao;
    const bool decrescente = posseTemp_[slot].decrescente;
    const int order = a->order();
    const bool ok = NtxTemp(area, chave, condicao, decrescente);
    // The order the area was in (the temporary one keeps its number).
    if (ok && order != a->order() && order <= a->orderCount()) a->setOrder(order);
    return ok;
}

bool SHAREDDBF::NtxTemp(int area, std::string_view key, std::string_view condition, bool descending,
                        int order, const Value& seekValue, std::string_view whileText) {
    if (!lAreaPropria(area)) return false;
    table::WorkArea* a = table::area(area);
    if (!a) return false;
    dados::AreaSelecionada caller;
    JANELA* wait = nullptr;
    if (lInterage && a->recCount() > 300)
        wait = dados::abreAguarde("Selecionando e ordenando registros..."_w, 3);
    const std::string cond = condition.empty() ? std::string(".T.") : std::string(condition);
    table::selectArea(area);
    long keep = 0;
    if (!a->eof()) {
        auto holds = expr::evaluateText(cond, a);
        if (holds && holds->isLogical() && holds->logical()) keep = a->recNo();
    }
    FimNtxTemp(area);
    const std::size_t slot = posArea(area);
    // Temp<area>.ntx, or the next free name when another program copy holds that one.
    std::string file;
    table::FileHandle claim;
    for (int k = 1; k <= 999 && !claim.valid(); ++k) {
        file = CCONCATDIR(cDir, "Temp" + std::to_string(area) +
                                    (k == 1 ? std::string() : "_" + std::to_string(k)) + ".ntx");
        claim = reivindica(file);
    }
    bool built = false;
    if (claim.valid()) {
        // Kept areas would not keep the new index current.
        fechaGuardadas();
        dados::processaMensagens();
        table::IndexOptions options;
        options.condition = cond;
        options.descending = descending;
        options.temporary = true;
        if (order > 0) {
            a->setOrder(order);
            a->seek(seekValue);
            options.whileText = std::string(whileText);
        }
        // The count before the records are read: a change committed while they are read is
        // either in the index or moves the count past this one.
        const std::uint64_t contagem = a->exclusive() ? 0 : a->changeCount();
        built = static_cast<bool>(a->createIndex(file, key, options));
        dados::processaMensagens();
        if (built) {
            acNomeTemp[slot] = file;
            posseTemp_[slot].posse = std::move(claim);
            posseTemp_[slot].chave = std::string(key);
            posseTemp_[slot].condicao = cond;
            posseTemp_[slot].decrescente = descending;
            posseTemp_[slot].contagem = contagem;
        } else {
            table::removeFile(file);
        }
    }
    AbreIndices(area);
    if (built) {
        a->setOrder(static_cast<int>(acNomeNtx.size()) + 1);
        if (keep > 0)
            a->goTo(keep);
        else
            a->goTop();
        for (const int other : anArea) {
            if (other == area) continue;
            table::WorkArea* o = table::area(other);
            if (!o) continue;
            const long record = o->recNo();
            const bool atEnd = o->eof();
            o->openIndex(file, {}, table::WorkArea::IndexUse::Temporary);
            o->goTo(atEnd ? 0 : record);
        }
    }
    dados::fechaAguarde(wait);
    return built;
}

bool SHAREDDBF::criaIndices(int area) {
    table::WorkArea* a = table::area(area);
    if (!a) return false;
    bool ok = true;
    for (std::size_t i = 0; i < acNomeNtx.size(); ++i) {
        const std::string file = table::resolveCase(CCONCATDIR(cDir, acNomeNtx[i]));
        if (table::fileExists(file)) continue;
        // Built under a passing name and put in place only once whole and on the disk, so that
        // an index file that exists is always complete; a passing file left by a program copy
        // that ended while building is removed here, before the index is built again.
        const std::string passing = CREMOVEEXT(file) + ".ntp";
        if (table::fileExists(passing)) table::removeFile(passing);
        dados::processaMensagens();
        bool built = static_cast<bool>(a->createIndex(passing, acExpNtx[i]));
        if (built) {
            table::FileHandle fd(table::openFile(passing, table::OpenMode::ReadWrite));
            built = fd.valid() && table::syncFile(fd.fd());
        }
        built = built && table::renameFile(passing, file) && table::syncFolder(cDir);
        if (!built) {
            if (table::fileExists(passing)) table::removeFile(passing);
            ok = false;
        }
        dados::processaMensagens();
    }
    return ok;
}

// --- notification and edits ----------------------------------------------------------------------

int SHAREDDBF::nAcaoNotificacao(AcaoNotificacao action) {
    for (std::size_t i = 0; i < abNotificaAtz.size(); ++i) {
        if (!abNotificaAtz[i]) {
            abNotificaAtz[i] = std::move(action);
            return static_cast<int>(i) + 1;
        }
    }
    abNotificaAtz.push_back(std::move(action));
    return static_cast<int>(abNotificaAtz.size());
}

void SHAREDDBF::RemoveAcaoNotificacao(int slot) {
    if (slot < 1 || static_cast<std::size_t>(slot) > abNotificaAtz.size()) return;
    abNotificaAtz[static_cast<std::size_t>(slot - 1)] = nullptr;
}

void SHAREDDBF::NotificaAtz(int area, long record, int kind) {
    if (!lAreaPropria(area)) return;
    // By index: an action may register or remove actions while it runs.
    for (std::size_t i = 0; i < abNotificaAtz.size(); ++i) {
        const AcaoNotificacao action = abNotificaAtz[i];
        if (action) action(area, record, kind);
    }
}

void SHAREDDBF::NovaEdicao(long record, const Value& key, JANELA* editor) {
    aaInfoEdicao.push_back({record, key, editor});
}

void SHAREDDBF::FimEdicao(long record) {
    for (auto it = aaInfoEdicao.begin(); it != aaInfoEdicao.end(); ++it) {
        if (it->nReg == record) {
            aaInfoEdicao.erase(it);
            return;
        }
    }
}

bool SHAREDDBF::lFocoEdicao(long record, const Value& key, JANELA** editor) {
    for (const auto& e : aaInfoEdicao) {
        if (e.nReg != record) continue;
        if (!(e.uChave == key || (vazio(e.uChave) && vazio(key)))) return false;
        if (editor) *editor = e.oJanela;
        dados::focaJanela(e.oJanela);
        return true;
    }
    return false;
}

// --- columns, indexes, orders ------------------------------------------------------------------

namespace {
template <class T>
T em(const std::vector<T>& list, int column) {
    if (column < 1 || static_cast<std::size_t>(column) > list.size()) return T();
    return list[static_cast<std::size_t>(column - 1)];
}
} // namespace

std::string SHAREDDBF::cNomeCampo(int column) const {
    return em(acNomeCampo, column);
}
std::string SHAREDDBF::cTitulo(int column) const {
    return em(acTitCampo, column);
}
Block SHAREDDBF::bValor(int column) const {
    return em(abValCampo, column);
}
int SHAREDDBF::nAlinHor(int column) const {
    return em(anAlinHorCampo, column);
}
int SHAREDDBF::nAlinVer(int column) const {
    return em(anAlinVerCampo, column);
}
bool SHAREDDBF::lUmaLinha(int column) const {
    if (column < 1 || static_cast<std::size_t>(column) > alUmaLinCampo.size()) return false;
    return alUmaLinCampo[static_cast<std::size_t>(column - 1)];
}
double SHAREDDBF::nLargura(int column, double factor) const {
    return em(anLargCampo, column) * factor;
}

std::vector<int> SHAREDDBF::anIndCampo() const {
    std::vector<int> out;
    for (int i = 1; i <= nCampos(); ++i)
        out.push_back(i);
    return out;
}

std::vector<int> SHAREDDBF::anIndCampo(const std::vector<std::string>& names) const {
    std::vector<int> out;
    for (const auto& name : names) {
        const auto it = std::find(acNomeCampo.begin(), acNomeCampo.end(), name);
        out.push_back(it == acNomeCampo.end() ? 0 : static_cast<int>(it - acNomeCampo.begin()) + 1);
    }
    return out;
}

std::vector<std::string> SHAREDDBF::acNome(const std::vector<int>& columns) const {
    std::vector<std::string> out;
    for (const int c : columns)
        out.push_back(cNomeCampo(c));
    return out;
}

std::vector<std::string> SHAREDDBF::acTitulo(const std::vector<int>& columns) const {
    std::vector<std::string> out;
    for (const int c : columns)
        out.push_back(cTitulo(c));
    return out;
}

std::vector<int> SHAREDDBF::anAlinHor(const std::vector<int>& columns) const {
    std::vector<int> out;
    for (const int c : columns)
        out.push_back(nAlinHor(c));
    return out;
}

std::vector<std::string> SHAREDDBF::acExpressao(const std::vector<int>& columns) const {
    std::vector<std::string> out;
    for (const int c : columns)
        out.push_back(em(acExpCampo, c));
    return out;
}

Array SHAREDDBF::auValor(const std::vector<int>& columns) const {
    Array out;
    for (const int c : columns) {
        const Block b = bValor(c);
        out.push_back(b ? b({}) : Value());
    }
    return out;
}

std::string SHAREDDBF::cValorMaisLargo(int column) const {
    if (column < 1 || static_cast<std::size_t>(column) > acTipoCampo.size() ||
        acTipoCampo[static_cast<std::size_t>(column) - 1] != "N")
        return {};
    const int places = em(anTamCampo, column), decimals = em(anDecCampo, column);
    if (places <= 0) return {};
    std::string value(static_cast<std::size_t>(places), '9');
    if (decimals > 0 && decimals < places)
        value[static_cast<std::size_t>(places - decimals - 1)] = '.';
    return value;
}

std::vector<double> SHAREDDBF::anLargura(const std::vector<int>& columns, double factor) const {
    std::vector<double> out;
    for (const int c : columns)
        out.push_back(nLargura(c, factor));
    return out;
}

std::string SHAREDDBF::cExpressao(const std::vector<int>& columns) const {
    std::string out;
    for (const int c : columns) {
        if (!out.empty()) out += '+';
        out += em(acExpCampo, c);
    }
    return out;
}

std::string SHAREDDBF::cStringSel(const std::vector<int>& columns) const {
    std::string out = "\xfe";
    for (const int c : columns) {
        const Block b = em(abStrCampo, c);
        const Value v = b ? b({}) : Value();
        out += v.text();
        out += '\xfe';
    }
    return out;
}

std::string SHAREDDBF::cExpNtx(int index) const {
    return em(acExpNtx, index);
}
std::string SHAREDDBF::cDescOrd(int order) const {
    return em(acDescOrdem, order);
}
std::vector<int> SHAREDDBF::anChaveOrd(int order) const {
    return em(aaChaveOrdem, order);
}
std::string SHAREDDBF::cChaveOrdem(const std::string& description) const {
    for (int i = 1; i <= static_cast<int>(acDescOrdem.size()); ++i)
        if (cDescOrd(i) == description) return cExpressao(anChaveOrd(i));
    return {};
}

} // namespace vorlap
