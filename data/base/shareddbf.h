#pragma once
// SHAREDDBF: the base of every table object. One object stands for one table file set in one
// folder (table, memo file, declared index files, record-lock file ".dbl"), open in as many
// work areas as its users need. It declares the columns (stored and computed "V"), creates the
// table when it is missing, rebuilds it by copy when the stored structure differs from the
// declared one, creates missing index files, builds temporary conditional indexes that every
// area of the object keeps current, keeps logical record locks in the lock file, remembers the
// editors open on records and calls the actions registered for changes.
//
// Every write to a shared table follows one order: lTrava (for a new record nNovoRegistro,
// which reserves the slot and appends under the table's append lock), the platform record lock,
// the fields, commit, the platform unlock, nDestrava, NotificaAtz.
//
// Files of a table N in cDir: N.dbf, N.dbt, the declared <index>.ntx, N.dbl, N.uso, the temporary
// index Temp<area>.ntx of an area (another name when another program copy holds that one), and
// during a rebuild Tmp<n>.dbf/.dbt, then N.dbn/N.dtn, the new pair that takes the old one's
// place (a pair left by an interrupted rebuild is put in place at the next opening).

#include "platform/table/dbf.h"
#include "platform/table/fileio.h"
#include "support/value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorlap {

class JANELA;

// The declaration of one column: the first four values make the stored column; the others
// serve display, sorting and searching. Type "V" is computed and never stored.
struct CAMPODBF {
    std::string cNome{}; // the field name, upper case for a stored column
    std::string cTipo{}; // "C", "N", "D", "L", "M" or "V"
    int nTam = 0;        // stored width (memo 10, computed 0)
    int nDec = 0;        // stored decimals
    Block bVal{};        // the cell's value in the current record
    std::string cTit{};  // column title
    double nLarg = 0;    // column width in heights of the letter "X"
    int nAlinHor = 0;    // POS_ESQUERDA, POS_CENTRO or POS_DIREITA
    int nAlinVer = 0;    // POS_TOPO or POS_CENTRO
    bool lUmaLin = false;
    std::string cExp{}; // sort expression: a text value usable in an index key
    Block bStr{};       // the column's text for text search
};

struct INDICEDBF {
    std::string cArq{};   // index file name (the extension becomes ".ntx")
    std::string cChave{}; // key expression
};

struct ORDEMDBF {
    std::string cDesc{};
    std::vector<std::string> acCampos{}; // column names
};

// A registered change action: area, record, kind (1 appended, 2 updated, 4 deleted, 5 the
// whole area, record 0).
using AcaoNotificacao = std::function<void(int area, long record, int kind)>;

class SHAREDDBF {
public:
    SHAREDDBF() = default;
    // Closes, without a report, whatever Fim did not; Fim is the way to end an object.
    virtual ~SHAREDDBF();
    SHAREDDBF(const SHAREDDBF&) = delete;
    SHAREDDBF& operator=(const SHAREDDBF&) = delete;

    // --- instance variables -------------------------------------------------------------------
    std::string cNome; // table file name with ".dbf"
    std::string cDir;
    int nUsuario = 0;
    std::vector<std::string> acNomeCampo, acTipoCampo;
    std::vector<int> anTamCampo, anDecCampo;
    std::vector<Block> abValCampo;
    std::vector<std::string> acTitCampo;
    std::vector<double> anLargCampo;
    std::vector<int> anAlinHorCampo, anAlinVerCampo;
    std::vector<bool> alUmaLinCampo;
    std::vector<std::string> acExpCampo;
    std::vector<Block> abStrCampo;
    std::vector<std::string> acNomeNtx, acExpNtx;
    std::vector<std::string> acDescOrdem;
    std::vector<std::vector<int>> aaChaveOrdem;
    std::vector<int> anArea;
    std::vector<std::string> acNomeTemp;
    std::vector<AcaoNotificacao> abNotificaAtz;
    bool lInterage = true;
    struct InfoEdicao {
        long nReg = 0;
        Value uChave;
        JANELA* oJanela = nullptr;
    };
    std::vector<InfoEdicao> aaInfoEdicao;

    // --- creation, areas, end -----------------------------------------------------------------
    // Declares, puts back a pair left by an interrupted rebuild, rebuilds a table whose stored
    // structure differs, creates missing index files, marks its use of the table under its user
    // number and, when no other copy works under that number, frees the locks this user left
    // in the lock file.
    SHAREDDBF& Cria(std::string_view table, std::string_view folder, std::vector<CAMPODBF> fields,
                    std::vector<INDICEDBF> indexes, std::vector<ORDEMDBF> orders, int user);
    bool lInteracao(std::optional<bool> value = std::nullopt);
    // A new work area (selected) with the declared indexes open, the first one active; 0 when
    // the table cannot be opened (or a declared index is missing and cannot be created).
    // User number 0 always opens exclusively and read-write.
    int nAbre(bool exclusive = false, bool readOnly = false);
    int nArea() const;
    bool lFecha(int area);
    // An area for one short piece of work (AreaPropria), ended by FechaTrabalho: an area that
    // such a piece left open, when the object keeps one, else one opened as nAbre does. The
    // area stands on its first record in physical order with the first order active.
    int nAbreTrabalho(bool exclusive = false);
    // Ends a piece of work's area. A shared area that holds nothing (no lock, no relation, no
    // temporary index) is kept open for the next piece while another area of the object stays
    // open, which holds the table open anyway: keeping it holds nothing more from any other
    // program copy. Kept areas are not in anArea; they close with the object's last area, when
    // a temporary index is built or dropped, and at Fim.
    void FechaTrabalho(int area);
    // While one lives, FechaTrabalho keeps a piece's area open for the next piece even when no
    // other area of the object is open: pieces of work in a row open the table once. For a
    // stretch of work in which nothing of this program wants the table exclusively (an
    // integrity pass, a rebuild) and no question is put to the user; the kept area closes with
    // the last of them (unless another area of the object still stands).
    class Serie {
    public:
        explicit Serie(SHAREDDBF& table);
        ~Serie();
        Serie(const Serie&) = delete;
        Serie& operator=(const Serie&) = delete;

    private:
        SHAREDDBF& t_;
    };
    // While one lives, the looks of this process for the pair a rebuild stages beside a table
    // (N.dbn, N.dtn) read one listing of each folder, taken at the first look there and read
    // again once it is 50 ms old, instead of asking the disk table by table: for a burst of
    // openings (an evaluation's tables one after another). A name the listing holds is looked
    // for on the disk again; a pair that another copy stages after the listing is found as one
    // staged just after the look would be, at a later opening; this process's own rebuilds
    // drop the listings as they stage.
    class VistaPastas {
    public:
        VistaPastas();
        ~VistaPastas();
        VistaPastas(const VistaPastas&) = delete;
        VistaPastas& operator=(const VistaPastas&) = delete;
    };
    // Releases this user's locks when the object asked for any (unless another copy works
    // under the same user number), closes every area and reports what was left open.
    virtual void Fim();
    // The record count that the table's header held when Cria read its structure (0 for a
    // table Cria made or could not read). Records are only ever added while the table is
    // shared, so a table that held records then holds them still, unless rebuilt since.
    long nRegsNaCriacao() const { return nRegsCria_; }

    // --- temporary indexes ----------------------------------------------------------------------
    // Builds the area's temporary index over the records satisfying the condition and makes it
    // the active order; true when it was built.
    bool NtxTemp(int area, std::string_view key, std::string_view condition = {},
                 bool descending = false, int order = 0, const Value& seekValue = Value(),
                 std::string_view whileText = {});
    void SelNtxTemp(int area);
    bool FimNtxTemp(int area);
    // Before the area's temporary order shows the table again (a page reloaded, a list read
    // anew): when another program copy changed the table since the order was built, the order is
    // built again (the area stays on its record when it still belongs), so that every record
    // another copy committed shows; the changes this process made reached the order already.
    // True when the order is current (built again or not).
    bool AtualizaNtxTemp(int area);
    bool AbreIndices(int area);

    // --- record locks
    // -----------------------------------------------------------------------------
    bool lTrava(long record);
    bool lTrava(const std::vector<long>& records);
    int nDestrava();
    int nDestrava(long record);
    int nDestrava(const std::vector<long>& records);
    // The lock file opened for this one operation, shared with nobody, once the operation that
    // holds it has ended; invalid when it cannot be opened. `size`, when given, gets the file's
    // size read under its lock.
    table::FileHandle nAbreTrava(off_t* size = nullptr);
    // The record's slot (growing the file with free slots first); -1 when it cannot be read.
    std::int32_t nGetTrava(const table::FileHandle& handle, long record);
    // While one lives, the object's lock operations share one descriptor of the lock file,
    // opened by the first of them, instead of opening the file each: for a batch that takes and
    // frees the slots of many records. Each operation still holds the file's write lock from its
    // first read to its last write, and holds nothing between operations. The descriptor serves
    // only while an area of the object holds the table open, which keeps out the rebuilds and
    // reindexings, the only ones that take the lock file away: it goes with the last area.
    class TravasAbertas {
    public:
        explicit TravasAbertas(SHAREDDBF& table);
        ~TravasAbertas();
        TravasAbertas(const TravasAbertas&) = delete;
        TravasAbertas& operator=(const TravasAbertas&) = delete;

    private:
        SHAREDDBF& t_;
    };
    // Whether another table object, of this program copy or another, has asked for record
    // locks on the table under the same user number and not ended (see marcaUso).
    bool lOutraCopiaDoUsuario() const;
    // A new blank record in the area, appended in the write order: under the table's append
    // lock the slot of record count + 1 is taken in the lock file and the record appended in
    // that very place. The record (locked by the engine and in the lock file), or 0.
    long nNovoRegistro(int area);
    // The same, the record born holding the given fields (positions from 1), the others
    // blank: its index entries are made once, for the record as it stands.
    long nNovoRegistro(int area, const std::vector<std::pair<int, Value>>& fields);

    // --- change notification, edits in progress
    // ---------------------------------------------------
    int nAcaoNotificacao(AcaoNotificacao action);
    void RemoveAcaoNotificacao(int slot);
    void NotificaAtz(int area, long record, int kind);
    void NovaEdicao(long record, const Value& key, JANELA* editor);
    void FimEdicao(long record);
    bool lFocoEdicao(long record, const Value& key, JANELA** editor = nullptr);

    // --- structure and files
    // ----------------------------------------------------------------------
    bool lIndexa();
    bool lReindexa();
    bool lMataNtx();
    // Rebuilds the table by copy into the new stored structure (the current one when none is
    // given, which packs it). False, with the table as it was, when it cannot be opened
    // exclusively or the copy fails.
    bool lEnxuga(std::optional<std::vector<table::FieldDef>> structure = std::nullopt);
    bool lZap();

    // --- columns, indexes, orders
    // -------------------------------------------------------------------
    int nCampos() const { return static_cast<int>(acNomeCampo.size()); }
    std::string cNomeCampo(int column) const;
    std::string cTitulo(int column) const;
    Block bValor(int column) const;
    int nAlinHor(int column) const;
    int nAlinVer(int column) const;
    bool lUmaLinha(int column) const;
    double nLargura(int column, double factor = 1) const;
    std::vector<int> anIndCampo() const;
    std::vector<int> anIndCampo(const std::vector<std::string>& names) const;
    std::vector<std::string> acNome(const std::vector<int>& columns) const;
    std::vector<std::string> acTitulo(const std::vector<int>& columns) const;
    std::vector<int> anAlinHor(const std::vector<int>& columns) const;
    std::vector<std::string> acExpressao(const std::vector<int>& columns) const;
    Array auValor(const std::vector<int>& columns) const;
    // The widest text a column's values show, where its declaration tells it: a number field
    // its places in digits with its decimal point ("999.9" for five places and one decimal);
    // empty for the others, whose texts have no such bound.
    std::string cValorMaisLargo(int column) const;
    std::vector<double> anLargura(const std::vector<int>& columns, double factor = 1) const;
    std::string cExpressao(const std::vector<int>& columns) const;
    std::string cStringSel(const std::vector<int>& columns) const;
    std::string cExpNtx(int index) const;
    std::string cDescOrd(int order) const;
    std::vector<int> anChaveOrd(int order) const;
    // The key of the order of that description ("" when the table has none by that name).
    std::string cChaveOrdem(const std::string& description) const;

    // The stored structure that the declaration gives.
    const std::vector<table::FieldDef>& estrutura() const { return estrutura_; }
    // Full paths of the table's files.
    std::string cArqTabela() const;
    std::string cArqTrava() const;
    // The file beside the table with this extension (".dbl", ".uso", ".dbn"), under the name
    // as declared: the openings find it in another letter case.
    std::string cArqLado(std::string_view extension) const;
    // The bytes of the table's files (table, memo, declared indexes): a reading of the table
    // kept from an earlier object holds while they stay the same. Empty when a file is missing
    // or a rebuild left its staged pair behind, which the next opening puts in place.
    std::string cConteudoArquivos() const;

protected:
    bool lAreaPropria(int area) const;
    std::size_t posArea(int area) const;

private:
    struct Exclusiva;
    // Puts in place the pair a rebuild committed and an ended program copy left staged; with
    // `memoSo`, also removes a staged memo that a rebuild left without its table (never
    // opened: an opening leaves it to the object's creation and the next rebuild).
    bool recuperaTroca(bool memoSo = true);
    // Whether the staged file with this extension (".dbn", ".dtn") stands beside the table.
    bool temEncenado(std::string_view extension) const;
    bool poeNoLugar(const std::string& tablePath, const std::string& staged,
                    const std::string& stagedMemo, bool newHasMemo);
    bool abreIndicesDeclarados(int area);
    bool mataNtxRetido();
    bool criaIndices(int area);
    bool faltaIndice() const;
    // lIndexa once the staged pair of a rebuild is known to be dealt with.
    bool indexa();
    void liberaTemp(std::size_t slot);
    // Takes this object's mark of use under nUsuario, held until Fim: at its first lock.
    void marcaUso();
    // One lock operation's hold of the lock file: its own descriptor, or the one that
    // TravasAbertas keeps, locked for the operation alone.
    class UsoTrava;
    UsoTrava usaTrava();
    std::int32_t slot(int fd, long record, off_t size);
    // Whether the lock file holds a whole slot (or cannot be told): else nothing to free.
    bool temSlots() const;
    // Every slot of the user freed (nDestrava's work once temSlots answered); with
    // `soSemOutraCopia`, none while another object of the user holds its mark (asked under the
    // lock file's lock).
    int destravaTudo(bool soSemOutraCopia);
    // At Cria, and at Fim when the object took locks: the user's slots freed, unless another
    // object works on the table under the same user number; the number of them.
    int liberaSlotsDoUsuario();
    // Whether the object asked for a record's lock since Cria (and took its mark): else it
    // holds no slot, and Fim leaves the lock file alone (an earlier run's slots are freed by
    // the user's next Cria).
    bool travou_ = false;

    std::vector<table::FieldDef> estrutura_;
    // Per area, parallel to anArea: the descriptor that claims the temporary index's name, what
    // the index was built from, and the table's change count it holds every change up to.
    struct Temporaria {
        table::FileHandle posse;
        std::string chave;
        std::string condicao;
        bool decrescente = false;
        std::uint64_t contagem = 0;
    };
    std::vector<Temporaria> posseTemp_;
    table::FileHandle marcaUso_;
    // Areas kept open by FechaTrabalho for the next piece of work.
    std::vector<int> guardadas_;
    int series_ = 0; // how many Serie objects live
    long nRegsCria_ = 0;
    // Whether the areas of pieces of work may be kept now.
    bool guarda() const { return !anArea.empty() || series_ > 0; }
    // The lock file's descriptor that TravasAbertas keeps, and how many of them live.
    table::FileHandle travaAberta_;
    int travasAbertas_ = 0;
    void fechaGuardadas();
};

// "AREA_" + the number of the selected work area.
std::string CALIASAREA();

// Whether a file name is one of the passing names of a rebuild by copy: "Tmp" + a number +
// ".dbf", ".dbt" or ".dbj" (its table's journal), in any letter case. No backup or data file
// carries such a file.
bool lNomeCopiaEnxuga(const std::string& fileName);
// Removes from the folder what rebuilds by copy that never ended left behind: every pair
// Tmp<k>.dbf/.dbt whose table can be held exclusively (a live rebuild holds its table from its
// creation to its end) and every Tmp<k>.dbt whose table is gone. The opening of an evaluation
// calls it while no other program copy has the folder open. The number of files removed.
int limpaSobrasEnxuga(const std::string& folder);

} // namespace vorlap
