#pragma once
// BASEVORLANE: the registry of an open evaluation's table objects. The shell creates it first
// when it opens an evaluation, fills its members as it creates the tables, and calls Fim when
// it closes the evaluation; every other part of the program reaches a table as a member.
//
// A member holds its table object or nothing. Members whose table classes are not yet part of
// the program are held as the base class; each becomes its own class's type as that class
// joins.
//
// Here the members' classes are only declared, so that a table class reaches the registry
// without the tables of the floors above it: a file that uses a member includes that member's
// class, and "data/tabelas/basevorlane.h" brings every table class at once. The registry's
// construction, destruction and Fim are in data/tabelas/basevorlane.cpp, where every class is
// complete.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorlap {

class SHAREDDBF;
class CONFIGDBF;
class CTRLDBF;
class EXAMDBF;
class CRITDBF;
class COMREXDBF;
class COMDEPDBF;
class COMRADBF;
class CONCRITDBF;
class CONGERDBF;
class INTROSDBF;
class PONEXDBF;
class PONITEMDBF;
class HISTDISCDBF;
class LOCAISDBF;
class CARGOSDBF;
class PONVERBASE;
class AVCICPERGDBF;
class AVCICRESPDBF;

// The integrity pass (data/tabelas/integridade.h).
class PROGRESSOINTEG;
struct RESULTADOINTEG;
// The extra steps of an integrity pass: names and actions in parallel; an action answers
// whether it succeeded.
using AcaoInteg = std::function<bool()>;

class BASEVORLANE {
public:
    std::unique_ptr<CTRLDBF> oCtrl;
    std::unique_ptr<EXAMDBF> oExam;
    std::unique_ptr<CRITDBF> oCrit;
    std::unique_ptr<COMREXDBF> oComRex;
    std::unique_ptr<COMDEPDBF> oComDep;
    std::unique_ptr<COMRADBF> oComRa;
    std::unique_ptr<CONCRITDBF> oConCrit;
    std::unique_ptr<CONGERDBF> oConGer;
    std::unique_ptr<INTROSDBF> oIntros;
    std::unique_ptr<PONEXDBF> oPonEx;
    std::unique_ptr<PONITEMDBF> oPonItem;
    std::unique_ptr<HISTDISCDBF> oHistDisc;
    std::unique_ptr<LOCAISDBF> oLocais;
    std::unique_ptr<CARGOSDBF> oCargos;
    std::unique_ptr<PONVERBASE> oPonVer; // the verification points (a PONVERDBF)
    std::unique_ptr<SHAREDDBF> oPrat, oReqPrat;
    std::unique_ptr<SHAREDDBF> oCateg, oCand, oExPon, oHistEx, oRecAvals, oRecAEC;
    std::unique_ptr<AVCICPERGDBF> oAEXperg, oARGperg, oASRperg, oAPperg;
    std::unique_ptr<AVCICRESPDBF> oAEXresp, oARGresp, oASRresp, oAPresp;
    std::unique_ptr<CONFIGDBF> oPosJan;
    std::unique_ptr<CONFIGDBF> oPosBrw;

    BASEVORLANE();
    ~BASEVORLANE();
    BASEVORLANE(BASEVORLANE&&) noexcept;
    BASEVORLANE& operator=(BASEVORLANE&&) noexcept;

    // An empty registry.
    BASEVORLANE& Cria();
    // Ends every present table object in the fixed closing order: the evaluation's tables,
    // the questionnaires, the window settings, those of another edition, and last the
    // examiners, the criteria and the control table. The members are not cleared.
    void Fim();

    // The integrity pass (data/tabelas/integridade.cpp). Integridade refuses while work windows
    // of the main window stay open, asks for confirmation when `ask`, and runs IntegCont under
    // the progress dialog; the extra steps' names and actions are in parallel. IntegCont is the
    // pass itself, reporting through `progress`; a second request while a pass runs does
    // nothing (lRodou false).
    RESULTADOINTEG Integridade(bool ask, const std::vector<std::string>& names,
                               const std::vector<AcaoInteg>& actions);
    RESULTADOINTEG IntegCont(PROGRESSOINTEG& progress, const std::vector<std::string>& names,
                             const std::vector<AcaoInteg>& actions);
};

// The registry of the open evaluation, or null.
inline BASEVORLANE* OBASESIS = nullptr;

// The logged-in examiner's number (0 while nobody is logged in) and his role in the open
// evaluation; the candidate number of every record the program creates is always -1. Where a
// call takes an examiner or a candidate, 0 means none.
inline int NEXSIS = 0;
inline int NCARGOSIS = 0;
inline constexpr int NCANDSIS = -1;

// The folder of the open evaluation; empty while none is open (an evaluation is open exactly
// while it is set).
inline std::string CDIRDADOS;

} // namespace vorlap
