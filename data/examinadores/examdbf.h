#pragma once
// EXAMDBF: the evaluation team, table "EXAM": one record per examiner with the number, the
// initials and personal data (enciphered column by column), whether the examiner's scores
// count in the team's means and medians, the items designated to him for the consensus, a
// colour and his accumulated online and offline working time.
//
// Look-ups take an examiner number and a candidate: candidate 0 (none) seeks by number alone
// (index EXAM1), any other candidate (-1 included) by candidate and number (EXAM2). Every
// look-up opens an area of its own and selects the caller's area again; the plain readers seek
// in the held area instead while a reader holds one (SeguraLeitura).

#include "data/base/shareddbf.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlap {

class BASEVORLANE;
class BITMAP;
class CONTROLE;
class JANELA;

class EXAMDBF : public SHAREDDBF {
public:
    BASEVORLANE* oBase = nullptr; // null for the short-lived objects of folder creation
    double nSegsAnt = 0;          // the time counter at the last online-time update
    double nSegsOn = 0;           // the logged-in examiner's running totals
    double nSegsOff = 0;
    std::shared_ptr<BITMAP> oBmp; // "BrowserGeral.bmp", cells of 17 x 17

    EXAMDBF& Cria(BASEVORLANE* registry, std::string_view folder, int user);
    void Fim() override;

    // The examiner dialog: for the creator of a new folder (modal; true when confirmed and
    // written) or for the area's current record (modeless; true once open).
    bool lEdita(bool isNew, JANELA* owner, int area, int creator = 0, bool showCheck = false);
    // Writes or adds one examiner's record from the values given; a value not given leaves its
    // column as it is. True when written. No notification.
    bool lAtzExam(int number, std::optional<int> candidate = {},
                  const std::optional<std::string>& initials = {},
                  const std::optional<std::string>& name = {},
                  const std::optional<std::string>& phones = {},
                  const std::optional<std::string>& city = {},
                  const std::optional<std::string>& email = {}, std::optional<bool> scoring = {},
                  std::optional<double> secondsOn = {}, std::optional<double> secondsOff = {},
                  const std::optional<std::string>& items = {}, std::optional<long> colour = {});
    // Deletes an examiner (never the folder owner) and everything he produced
    // (data/tabelas/exclusaoexam.cpp, beside the registry: it reaches the tables above).
    bool lExclui(int area, long record);

    // A reader that looks examiners up row after row (a comment list at every row it paints,
    // an editor building its rows) holds one area of the table open meanwhile, so that a
    // look-up of the initials, the name, the items or the colour seeks instead of opening the
    // table, its indexes and its checks again; a shared area reads each record as it stands in
    // the file, whoever wrote it. Holds are counted: the last release closes the area.
    void SeguraLeitura();
    void SoltaLeitura();
    // A hold for a scope.
    struct Leitura {
        EXAMDBF* t;
        explicit Leitura(EXAMDBF* table) : t(table) {
            if (t) t->SeguraLeitura();
        }
        ~Leitura() {
            if (t) t->SoltaLeitura();
        }
        Leitura(const Leitura&) = delete;
        Leitura& operator=(const Leitura&) = delete;
    };

    int nCandEx(int number);
    bool lExisteExam(int number, int candidate = 0);
    std::string cIniciais(int number, int candidate = 0);
    std::string cNomeEx(int number, int candidate = 0);
    std::string cItensDesig(int number, int candidate = 0);
    long nCorEx(int number, int candidate = 0);
    std::vector<int> anNumExCand(int candidate);
    std::vector<int> anNumExPont(int candidate);
    // Every examiner (of the candidate unless it is 0 or -1), in number order: the numbers and
    // "00007 - " + the protected name (names) or initials.
    void Examinadores(std::vector<int>& numbers, std::vector<std::string>& descriptions,
                      int candidate = 0, bool names = false);

    void IniSegsOn();
    // Adds the seconds since the last call to the online total and stores both totals; the
    // second form also replaces the offline total with the value given. Both come back.
    void AtzSegsOnOff(double& secondsOn);
    void AtzSegsOnOff(double& secondsOn, double& secondsOff);
    void Conta(int& count, double& sumOn, double& sumOff);

    // The dialog's Ok check; the failing field gets the focus.
    bool lVrfEdita(const std::string& initials, CONTROLE* initialsControl, int number,
                   CONTROLE* numberControl, bool isNew);
    // Writes the dialog's values (record 0: a new examiner). False, with ALERTA, when the
    // write failed.
    bool lFimEdita(int area, long record, int number, const std::string& initials,
                   const std::string& name, const std::string& phones, const std::string& city,
                   const std::string& email, bool scoring, long colour, bool confirmed);

private:
    template <class Read>
    auto comExaminador(int number, int candidate, Read&& read);

    int nAreaLeitura_ = 0; // the held area (0: none)
    int nLeitores_ = 0;
};

} // namespace vorlap
