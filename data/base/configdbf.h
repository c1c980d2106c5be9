#pragma once
// Settings tables: CONFIGDBF, a table of keys and values (the program settings "Config", and
// per evaluation "PosJan" and "PosBrw"), and CTRLDBF, the control table "CONTROLE" of one
// evaluation.
//
// A value is stored as its value text and read back by the program's own parser, never
// evaluated, so a key may hold a number, a logical, a date, a text or a list of them. Keys are
// padded with blanks to the key width, and a longer key is cut to it, both when written and
// when looked up; they are compared exactly. These tables have user number 0: every area on
// them is exclusive and no record lock is used.

#include "data/base/shareddbf.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorlap {

namespace table {
class WorkArea;
}

class CONFIGDBF : public SHAREDDBF {
public:
    int nLargChave = 16;
    int nLargValor = 0;

    // PARAMETRO text of the key width, VALOR text of the value width (1 to 200) or else a
    // memo; one index on PARAMETRO in an index file named like the table.
    CONFIGDBF& Cria(std::string_view table, std::string_view folder, int keyWidth = 16,
                    int valueWidth = 0);

    // The stored value; the default when the key is missing or the table cannot be opened.
    Value uValor(std::string_view key, const Value& fallback = Value());
    // Stores the value under the key, appending the key when missing. False, with nothing
    // stored, when the table cannot be opened or written.
    bool NovoValor(std::string_view key, const Value& value);
    // Stores the value only when the key is missing; true when the key holds a value after.
    bool Default(std::string_view key, const Value& value);
    // Several keys read in one opening of the table, as uValor each: {key, default} in, the
    // values out in the same order.
    std::vector<Value> auValores(const std::vector<std::pair<std::string, Value>>& keys);
    // Several values stored in one opening of the table, as NovoValor each; one marked
    // `lSeMaior` is stored only when the key's text (blanks removed; "000" when the key is
    // missing, nothing when it holds no text) sorts before the new text: the last number given
    // of a series never goes back.
    struct ValorNovo {
        std::string cChave;
        Value uValor;
        bool lSeMaior = false;
    };
    bool NovosValores(const std::vector<ValorNovo>& values);

    // The key as stored: cut or padded to the key width.
    std::string cChave(std::string_view key) const;

    // A burst of reads and writes in one opening of the table: while the object lives, the
    // calls above work in the one area it opened (when the table had none open), which it
    // commits (when something was written) and closes at its end. Never held across a question
    // to the user: the table is opened exclusively, and other copies wait for it meanwhile.
    // Without an area (the table could not be had) each call opens the table itself as before.
    class Rajada {
    public:
        explicit Rajada(CONFIGDBF* config);
        // Commits and closes now; false when what the burst wrote could not be committed.
        bool fim();
        ~Rajada();
        Rajada(const Rajada&) = delete;
        Rajada& operator=(const Rajada&) = delete;

    private:
        CONFIGDBF* config_ = nullptr;
        int area_ = 0;
    };

protected:
    bool rajadaGravou_ = false; // something was written in a burst's area
    // Runs the work in the object's first area, or in an area opened for it and closed again
    // (committed first when the work wrote); the caller's area is selected again. False when
    // no area could be had.
    bool noArea(const std::function<bool(table::WorkArea&, bool& wrote)>& work);
    // Seeks the key; the area is on its record when found.
    bool busca(table::WorkArea& area, std::string_view key) const;
    // A key that holds the value already is left as it is (nothing written); `changed`, when
    // given, is set when something was written.
    bool grava(table::WorkArea& area, std::string_view key, const Value& value,
               bool* changed = nullptr) const;
    // Stores a value text as given (a number written with its decimals).
    bool gravaTexto(table::WorkArea& area, std::string_view key, const std::string& valueText,
                    bool* changed = nullptr) const;
};

// A key as a settings table of that key width stores it and looks it up: cut or padded with
// blanks to the width. A reader of such a table's file compares its keys through this too.
std::string cChaveConfig(std::string_view key, int keyWidth);

// The control table of an evaluation.
class CTRLDBF : public CONFIGDBF {
public:
    int nExLogado = 0;
    int nCargoLogado = 0;

    CTRLDBF& Cria(std::string_view folder);
    // Writes the keys of a new evaluation and logs in; true only when all of them were
    // written and reached the disk.
    bool Inicializa(const std::string& candidateId, const std::string& candidateName,
                    int evaluationType, const std::string& cycle, int examiner, int role,
                    bool protectInitials);
    bool LogIn(int examiner, int role);
    bool AtzAcesso();
    bool AtzCriacao(const std::string& stamp = {});
    bool lEmUso(std::optional<bool> value = std::nullopt);
    // The mark that the evaluation is in use (EMUSO) goes with the count of the program copies
    // that opened the evaluation and have not closed it (COPIASEMUSO): a copy that ends
    // without closing stays counted, so its mark outlives the closings of the others.
    // At an opening: the count one up (one when no other copy has the evaluation open: those
    // counted before ended without closing, and the mark they left is checked) and the mark
    // set; false when they could not be written.
    bool MarcaUso(bool alone);
    // At a closing: the count one down and, when `alone` (no other copy has the evaluation
    // open) and no copy is counted any more, the mark cleared; false when they could not be
    // written.
    bool DesmarcaUso(bool alone);
    // Flushes the control table's files (the table and its index) to the disk now, also inside
    // a caller's durable action; false when one of them failed.
    bool lNoDisco();
    // Makes sure that the index finds every key of the table: walked in its order, it must
    // reach every live record once, in the order of their keys. Otherwise (an entry lost, a
    // record under another key, a page damaged) it is built again, without a word. False when
    // it neither agreed nor could be built again.
    bool lConfereIndice();
    int nInicDados(std::optional<int> value = std::nullopt);
    int nExSrAval();
};

// The program settings, opened by start-up ("Config" in the program folder); null before.
inline CONFIGDBF* OCONFIG = nullptr;

// Start-up's part of the program settings: opens "Config" in the program folder, rebuilds its
// index, and writes the defaults in their fixed order. `windowFont` comes in as the toolkit's
// window font {face, size, bold, italic} and goes out as the font to use: the stored one, or the
// one given, which is then stored.
void INICCONFIG(CONFIGDBF& config, std::string_view programFolder, Value& windowFont);

} // namespace vorlap
