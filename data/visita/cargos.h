#pragma once
// CARGOSDBF: the contacts for the site-visit interviews, table "CARGOS": pairs of role (upper
// case) and contact (as typed), both enciphered, unique with the contact compared without
// regard to case. A fresh table receives two rows: "COLABORADOR"/"Qualquer" and
// "COMUNICADOR"/"Quadro de avisos".

#include "data/base/shareddbf.h"

#include <string>
#include <string_view>
#include <vector>

namespace vorlap {

class BASEVORLANE;
class CONTROLE;
class JANELA;

class CARGOSDBF : public SHAREDDBF {
public:
    BASEVORLANE* oBase = nullptr;

    CARGOSDBF& Cria(BASEVORLANE* registry, std::string_view folder, int user);
    bool lEdita(bool isNew, JANELA* owner, int area);
    bool lExclui(int area, long record);
    // The deciphered roles in index order, each once, after 15 blanks when asked.
    std::vector<std::string> acCargos(bool blankFirst);
    // The role's non-empty contacts in index order, after 25 blanks when asked.
    std::vector<std::string> acContatos(const std::string& role, bool blankFirst);
    void Importa(std::string_view folder);
    bool lVrfEdita(const std::string& role, CONTROLE* roleField, const std::string& contact,
                   CONTROLE* contactField, long record, bool isNew);
    bool lFimEdita(int area, long record, const std::string& role, const std::string& contact,
                   bool confirmed);
};

} // namespace vorlap
