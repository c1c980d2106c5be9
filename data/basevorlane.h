#pragma once
// BASEVORLANE: the registry of an open evaluation's table objects. The shell creates it first
// when it opens an evaluation, fills its members as it creates the tables, and calls Fim when
// it closes the evaluation; every other part of the program reaches a table as a member.
//
// A member holds its table object or nothing. Members whose table classes are not yet part of
// the program are held as the base class; each becomes its own class's type as that class
// joins.

#include "data/configdbf.h"
#include "data/critdbf.h"
#include "data/examdbf.h"
#include "data/histdiscdbf.h"
#include "data/ponexdbf.h"
#include "data/ponitemdbf.h"
#include "data/shareddbf.h"

#include <memory>

namespace vorlap {

class BASEVORLANE {
public:
    std::unique_ptr<CTRLDBF> oCtrl;
    std::unique_ptr<EXAMDBF> oExam;
    std::unique_ptr<CRITDBF> oCrit;
    std::unique_ptr<SHAREDDBF> oComRex;
    std::unique_ptr<SHAREDDBF> oComDep;
    std::unique_ptr<SHAREDDBF> oComRa;
    std::unique_ptr<SHAREDDBF> oConCrit;
    std::unique_ptr<SHAREDDBF> oConGer;
    std::unique_ptr<SHAREDDBF> oIntros;
    std::unique_ptr<PONEXDBF> oPonEx;
    std::unique_ptr<PONITEMDBF> oPonItem;
    std::unique_ptr<HISTDISCDBF> oHistDisc;
    std::unique_ptr<SHAREDDBF> oLocais;
    std::unique_ptr<SHAREDDBF> oCargos;
    std::unique_ptr<SHAREDDBF> oPonVer;
    std::unique_ptr<SHAREDDBF> oPrat, oReqPrat;
    std::unique_ptr<SHAREDDBF> oCateg, oCand, oExPon, oHistEx, oRecAvals, oRecAEC;
    std::unique_ptr<SHAREDDBF> oAEXperg, oAEXresp;
    std::unique_ptr<SHAREDDBF> oARGperg, oARGresp;
    std::unique_ptr<SHAREDDBF> oASRperg, oASRresp;
    std::unique_ptr<SHAREDDBF> oAPperg, oAPresp;
    std::unique_ptr<CONFIGDBF> oPosJan;
    std::unique_ptr<CONFIGDBF> oPosBrw;

    // An empty registry.
    BASEVORLANE& Cria();
    // Ends every present table object in the fixed closing order: the evaluation's tables,
    // the questionnaires, the window settings, those of another edition, and last the
    // examiners, the criteria and the control table. The members are not cleared.
    void Fim();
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
