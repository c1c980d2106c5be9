#pragma once
// LOCAISDBF: the visit locations of an evaluation, table "LOCAIS": one enciphered location per
// record, upper case, unique as a whole text. The verification points name these locations;
// a rename can be carried into them, and a location that a point names is never deleted.

#include "data/base/shareddbf.h"

#include <string>
#include <string_view>
#include <vector>

namespace vorlap {

class BASEVORLANE;
class CONTROLE;
class JANELA;

class LOCAISDBF : public SHAREDDBF {
public:
    BASEVORLANE* oBase = nullptr;

    LOCAISDBF& Cria(BASEVORLANE* registry, std::string_view folder, int user);
    // The modeless entry dialog "Local" for a new location or the area's current record; false
    // when that record is held elsewhere.
    bool lEdita(bool isNew, JANELA* owner, int area);
    bool lExclui(int area, long record);
    // The deciphered locations in index order, after 30 blanks when asked.
    std::vector<std::string> acLocais(bool blankFirst);
    // Adds the locations of the other folder's table that are missing here.
    void Importa(std::string_view folder);
    // The dialog's Ok check; a rename (or a move of the points onto an existing location) is
    // carried into the verification points when the examiner agrees.
    bool lVrfEdita(const std::string& location, CONTROLE* field, long record, bool isNew);
    // Writes the entry when confirmed (record 0: a new one). False when nothing could be
    // written, or when a new location was stored meanwhile by another program copy.
    bool lFimEdita(int area, long record, const std::string& location, bool confirmed);
};

} // namespace vorlap
