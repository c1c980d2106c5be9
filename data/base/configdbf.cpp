/*
 * Implements key-value settings tables and the evaluation control table on top of SHAREDDBF. Every
 * read and write goes through noArea. noArea either works in the table's area that is already open
 * (a burst's or a caller's) or opens one, runs the work, commits when something was written, and
 * closes it. Values go in as value text from CSTRCOMPILAVEL and come back through UVALOREXP. grava
 * skips a key whose stored text already matches, so an unchanged value causes no commit.
 */
#include "data/base/configdbf.h"

#include "data/base/recortes.h"
#include "data/base/registros.h"
#include "data/base/termos.h"
#include "platform/table/fileio.h"
#include "platform/table/ntx.h"
#include "platform/table/workarea.h"
#include "support/files.h"
#include "support/shellservices.h"
#include "support/textutil.h"
#include "support/valuetext.h"

#include <algorithm>
#include <ctime>
#include <utility>
#include <vector>

namespace vorlap {

namespace {} // namespace

CONFIGDBF& CONFIGDBF::Cria(std::string_view tableName, std::string_view folder, int keyWidth,
                           int valueWidth) {
    // A non-positive key width falls back to 16. A value width from 1 to 200 gives a text column;
    // anything else, 0 by default, gives a memo of width 10.
    nLargChave = keyWidth > 0 ? keyWidth : 16;
    nLargValor = valueWidth;
    std::vector<CAMPODBF> fields;
    fields.push_back({"PARAMETRO", "C", nLargChave, 0});
    if (nLargValor >= 1 && nLargValor <= 200)
        fields.push_back({"VALOR", "C", nLargValor, 0});
    else
        fields.push_back({"VALOR", "M", 10, 0});
    SHAREDDBF::Cria(tableName, folder, std::move(fields), {{std::string(tableName), "PARAMETRO"}},
                    {}, 0);
    return *this;
}

std::string cChaveConfig(std::string_view key, int keyWidth) {
    // Example with width 16: "NUMEX" gains 11 trailing blanks, and a 20-character key keeps its
    // first 16. A negative width gives an empty key.
    const std::size_t width = static_cast<std::size_t>(std::max(keyWidth, 0));
    std::string k(key.substr(0, width));
    k.resize(width, ' ');
    return k;
}

std::string CONFIGDBF::cChave(std::string_view key) const {
    return cChaveConfig(key, nLargChave);
}

bool CONFIGDBF::noArea(const std::function<bool(table::WorkArea&, bool& wrote)>& work) {
    dados::AreaSelecionada caller;
    int area = nArea();
    // Only an area opened here is committed and closed here; work done in an already open area is
    // left for its opener to commit.
    const bool own = area == 0;
    if (own) area = nAbre(true);
    table::WorkArea* a = table::area(area);
    // Returning before the work runs leaves the callers' defaults in place, so uValor yields its
    // fallback.
    if (!a) return false;
    bool wrote = false;
    bool ok = work(*a, wrote);
    if (own) {
        // Written through to the disk before it counts as saved.
        if (wrote) ok = a->commit() && ok;
        lFecha(area);
    } else if (wrote) {
        // The flag tells a Rajada's fim that its area needs a commit.
        rajadaGravou_ = true;
    }
    return ok;
}

CONFIGDBF::Rajada::Rajada(CONFIGDBF* config) {
    // A null config, as the read-only calls pass, or a table already open leaves area_ at 0, so
    // fim does nothing and the calls use whatever area exists.
    if (!config || config->nArea() != 0) return;
    dados::AreaSelecionada caller;
    config_ = config;
    config_->rajadaGravou_ = false;
    area_ = config_->nAbre(true);
}

bool CONFIGDBF::Rajada::fim() {
    if (area_ == 0) return true;
    dados::AreaSelecionada caller;
    bool ok = true;
    // Commits only when some call in the burst wrote, so a burst of reads closes without a commit.
    if (table::WorkArea* a = table::area(area_); a && config_->rajadaGravou_) ok = a->commit();
    config_->rajadaGravou_ = false;
    // std::exchange zeroes area_ first, so the destructor's second call of fim returns true at
    // once.
    config_->lFecha(std::exchange(area_, 0));
    return ok;
}

CONFIGDBF::Rajada::~Rajada() {
    fim();
}

bool CONFIGDBF::busca(table::WorkArea& area, std::string_view key) const {
    // True only when the seek succeeds and found() confirms the key, leaving the area on that
    // key's record.
    return area.seek(std::string_view(cChave(key))) && area.found();
}

bool CONFIGDBF::grava(table::WorkArea& area, std::string_view key, const Value& value,
                      bool* changed) const {
    return gravaTexto(area, key, CSTRCOMPILAVEL(value), changed);
}

bool CONFIGDBF::gravaTexto(table::WorkArea& area, std::string_view key,
                           const std::string& valueText, bool* changed) const {
    if (busca(area, key)) {
        // The stored text as a write would leave it: cut or padded to a text column's width.
        std::string stored = valueText;
        // Compared as they would end up on disk. With width 10, a new "abcdefghijkl" is cut to
        // "abcdefghij" and the stored text padded to 10, so a match on the cut form is not
        // rewritten. A memo compares exactly.
        if (nLargValor >= 1 && nLargValor <= 200)
            stored.resize(
                std::min<std::size_t>(stored.size(), static_cast<std::size_t>(nLargValor)));
        std::string now = area.fieldGet("VALOR").text();
        if (nLargValor >= 1 && nLargValor <= 200) {
            stored.resize(static_cast<std::size_t>(nLargValor), ' ');
            now.resize(static_cast<std::size_t>(nLargValor), ' ');
        }
        // Nothing written and changed left untouched, so noArea skips the commit.
        if (now == stored) return true;
    } else if (!(area.appendBlank() && area.fieldPut("PARAMETRO", Value(cChave(key))))) {
        return false;
    }
    if (changed) *changed = true;
    return area.fieldPut("VALOR", Value(valueText));
}

namespace {
// The program's version as the control table stores it: with its two decimals ("26.00").
std::string versaoComDecimais() {
    return std::to_string(NVERSAOSIS()) + ".00";
}
} // namespace

Value CONFIGDBF::uValor(std::string_view key, const Value& fallback) {
    Value out = fallback;
    noArea([&](table::WorkArea& a, bool&) {
        // Returning false leaves out at the fallback, so a missing key yields the default.
        if (!busca(a, key)) return false;
        out = UVALOREXP(a.fieldGet("VALOR").text());
        return true;
    });
    return out;
}

bool CONFIGDBF::NovoValor(std::string_view key, const Value& value) {
    // wrote serves as grava's changed flag, so writing the value already stored commits nothing.
    return noArea([&](table::WorkArea& a, bool& wrote) { return grava(a, key, value, &wrote); });
}

bool CONFIGDBF::Default(std::string_view key, const Value& value) {
    return noArea([&](table::WorkArea& a, bool& wrote) {
        // An existing key is kept even when its value differs from this one.
        if (busca(a, key)) return true;
        return grava(a, key, value, &wrote);
    });
}

std::vector<Value> CONFIGDBF::auValores(const std::vector<std::pair<std::string, Value>>& keys) {
    std::vector<Value> out;
    // The defaults fill the output first, so missing keys and a failed opening both give them, in
    // input order.
    for (const auto& k : keys)
        out.push_back(k.second);
    noArea([&](table::WorkArea& a, bool&) {
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (busca(a, keys[i].first)) out[i] = UVALOREXP(a.fieldGet("VALOR").text());
        return true;
    });
    return out;
}

bool CONFIGDBF::NovosValores(const std::vector<ValorNovo>& values) {
    return noArea([&](table::WorkArea& a, bool& wrote) {
        bool ok = true;
        for (const ValorNovo& v : values) {
            if (v.lSeMaior) {
                // Text order decides. With "012" stored, a new "013" is written and a new "011" is
                // skipped.
                Value stored(std::string("000"));
                if (busca(a, v.cChave)) stored = UVALOREXP(a.fieldGet("VALOR").text());
                const std::string last =
                    stored.isTextOrMemo() ? dados::semBrancos(stored.text()) : std::string();
                const std::string next = v.uValor.isTextOrMemo() ? v.uValor.text() : std::string();
                // A new value that is not text gives an empty next, which never sorts after last,
                // so it is skipped.
                if (!(last < next)) continue;
            }
            // The result is folded in after grava, so one failed key does not stop the rest from
            // being written.
            ok = grava(a, v.cChave, v.uValor, &wrote) && ok;
        }
        return ok;
    });
}

// --- the control table -------------------------------------------------------------------------

CTRLDBF& CTRLDBF::Cria(std::string_view folder) {
    // A value width of 200 is the widest text column, so control values are text, never memo.
    CONFIGDBF::Cria("CONTROLE", folder, 16, 200);
    return *this;
}

bool CTRLDBF::Inicializa(const std::string& candidateId, const std::string& candidateName,
                         int evaluationType, const std::string& cycle, int examiner, int role,
                         bool protectInitials) {
    dados::AreaSelecionada caller;
    // Opened directly rather than through noArea, so these writes and LogIn's writes share this
    // area and the single commit below.
    const int area = nAbre();
    table::WorkArea* a = table::area(area);
    if (!a) return false;
    bool ok = true;
    // Each result is folded into ok: one failed key makes the result false while the remaining
    // keys are still written.
    auto put = [&](std::string_view key, const Value& value) { ok = grava(*a, key, value) && ok; };
    ok = gravaTexto(*a, "VersaoInicial", versaoComDecimais()) && ok;
    put("IDCAND", CCRIPTO(candidateId));
    put("NOMECAND", CCRIPTO(candidateName));
    put("TIPOAVAL", evaluationType);
    put("CICLO", CCRIPTO(cycle));
    put("ProtegeIniExSeNec", protectInitials);
    put("NUMEXSR", 0);
    // These keys start at "000", the same floor NovosValores uses for lSeMaior on a missing key.
    for (const char* key : {"ULTCODREX", "ULTCODRA", "ULTGRUPORA", "ULTCODPV", "ULTGRUPOPV"})
        put(key, "000");
    put("INICDADOS", 0);
    put("DHCRIA", CDHATUAL());
    put("DTINTEG", table::today());
    put("EMUSO", false);
    // LogIn finds this area open, so it writes into it and leaves the commit to the lines below.
    ok = LogIn(examiner, role) && ok;
    ok = a->commit() && ok;
    lFecha(area);
    return ok;
}

bool CTRLDBF::LogIn(int examiner, int role) {
    // Kept in memory even when the writes below fail; nExSrAval reads them.
    nExLogado = examiner;
    nCargoLogado = role;
    return noArea([&](table::WorkArea& a, bool& wrote) {
        bool ok = gravaTexto(a, "VERSAO", versaoComDecimais(), &wrote);
        ok = grava(a, "NUMEX", examiner, &wrote) && ok;
        ok = grava(a, "ETAPA", 1, &wrote) && ok;
        ok = grava(a, "CARGO", role, &wrote) && ok;
        return grava(a, "DHACESSO", CDHATUAL(), &wrote) && ok;
    });
}

bool CTRLDBF::AtzAcesso() {
    return NovoValor("DHACESSO", CDHATUAL());
}

bool CTRLDBF::AtzCriacao(const std::string& stamp) {
    // An empty stamp means the current date and time.
    return NovoValor("DHCRIA", stamp.empty() ? CDHATUAL() : stamp);
}

bool CTRLDBF::lEmUso(std::optional<bool> value) {
    // A write opens a burst, so the write and the read-back share one opening and one commit; a
    // plain read passes null and lets uValor open the table once.
    Rajada rajada(value ? this : nullptr);
    if (value) NovoValor("EMUSO", *value);
    return uValor("EMUSO", false).logical();
}

bool CTRLDBF::MarcaUso(bool alone) {
    return noArea([&](table::WorkArea& a, bool& wrote) {
        int copies = 1;
        // When alone, the count restarts at 1 and whatever was counted before is dropped.
        if (!alone && busca(a, "COPIASEMUSO"))
            copies += std::max(0, static_cast<int>(UVALOREXP(a.fieldGet("VALOR").text()).number()));
        const bool ok = grava(a, "COPIASEMUSO", copies, &wrote);
        return grava(a, "EMUSO", true, &wrote) && ok;
    });
}

bool CTRLDBF::DesmarcaUso(bool alone) {
    return noArea([&](table::WorkArea& a, bool& wrote) {
        int copies = 0;
        if (busca(a, "COPIASEMUSO"))
            copies =
                std::max(0, static_cast<int>(UVALOREXP(a.fieldGet("VALOR").text()).number()) - 1);
        bool ok = grava(a, "COPIASEMUSO", copies, &wrote);
        // EMUSO stays set while another copy is still counted or when alone is false.
        if (alone && copies == 0) ok = grava(a, "EMUSO", false, &wrote) && ok;
        return ok;
    });
}

bool CTRLDBF::lNoDisco() {
    // The table file first, then each declared index file in the table's folder.
    std::vector<std::string> files{cArqTabela()};
    for (const auto& name : acNomeNtx)
        files.push_back(CCONCATDIR(cDir, name));
    bool ok = true;
    for (const std::string& file : files) {
        const table::FileHandle fd(table::openAnyCase(file, table::OpenMode::Read));
        // A file that cannot be opened counts as a failure, yet the remaining files are still
        // synced.
        ok = fd.valid() && table::syncFile(fd.fd()) && ok;
    }
    return ok;
}

bool CTRLDBF::lConfereIndice() {
    // A damage the walk meets is not told: the index is built again at once.
    auto reporter = table::setIndexProblemReporter({});
    bool confere = false;
    noArea([&](table::WorkArea& a, bool&) {
        const long count = a.recCount();
        // Indexed by record number from 1, hence count + 1 entries.
        std::vector<bool> alcancado(static_cast<std::size_t>(count) + 1, false);
        long alcancados = 0;
        bool emOrdem = a.setOrder(1);
        std::string anterior;
        bool andou = a.goTop();
        while (andou && emOrdem && !a.eof()) {
            const long r = a.recNo();
            const std::string key = a.fieldGet("PARAMETRO").text();
            // The walk stops on a record number out of range, a record reached twice, or a key
            // smaller than the one before it.
            emOrdem = r >= 1 && r <= count && !alcancado[static_cast<std::size_t>(r)] &&
                      !(key < anterior);
            if (emOrdem) alcancado[static_cast<std::size_t>(r)] = true;
            ++alcancados;
            anterior = key;
            andou = a.skip();
        }
        // Agreement needs the walk to end at eof, not on a failed skip or a broken order.
        confere = emOrdem && a.eof();
        a.setOrder(0);
        long vivos = 0;
        // A second pass in record order: every live record must have been reached by the walk.
        for (long r = 1; r <= count && confere; ++r) {
            confere = a.goTo(r);
            if (confere && !a.deleted()) {
                ++vivos;
                confere = alcancado[static_cast<std::size_t>(r)];
            }
        }
        // Equal counts rule out walked entries beyond the live records: 5 live records reached
        // plus 1 deleted one reached gives 6 against 5.
        confere = confere && vivos == alcancados;
        return true;
    });
    table::setIndexProblemReporter(std::move(reporter));
    // lReindexa runs only when the check did not agree.
    return confere || lReindexa();
}

int CTRLDBF::nInicDados(std::optional<int> value) {
    Rajada rajada(value ? this : nullptr);
    if (value) NovoValor("INICDADOS", *value);
    return static_cast<int>(uValor("INICDADOS", 0).number());
}

int CTRLDBF::nExSrAval() {
    const int senior = static_cast<int>(uValor("NUMEXSR", 0).number());
    // A stored senior examiner wins; otherwise the logged-in examiner counts only when logged in
    // with role 2.
    if (senior != 0) return senior;
    return nCargoLogado == 2 ? nExLogado : 0;
}

// --- start-up --------------------------------------------------------------------------------

void INICCONFIG(CONFIGDBF& config, std::string_view programFolder, Value& windowFont) {
    config.Cria("Config", programFolder, 16, 200);
    // The index is rebuilt at every start, before any key is read.
    config.lReindexa();
    dados::AreaSelecionada caller;
    // One burst in one area.
    const int area = config.nAbre();
    config.Default("MenuOffLine", true);
    config.Default("TitulosBarras", true);
    config.Default("SalvaPosJanelas", true);
    config.Default("SalvaColTabelas", true);
    config.Default("ExibeDica", true);
    config.Default("UsaTabForm", true);
    config.Default("JanPriMax", false);
    config.Default("MinutosPorPV", 5);
    config.Default("MargensImpressos", Array{7, 0, 0, 0});
    config.Default("FonteUsuario", Array{"Arial", 15, false, true});
    // No fallback is given, so a missing key reads as NIL.
    const Value stored = config.uValor("FonteSistema");
    if (stored.isNil())
        config.NovoValor("FonteSistema", windowFont);
    else
        windowFont = stored;
    // When the opening failed there is nothing to commit here; each call above then opened and
    // committed the table on its own.
    if (table::WorkArea* a = table::area(area)) {
        a->commit();
        config.lFecha(area);
    }
}

} // namespace vorlap
