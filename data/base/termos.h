#pragma once
// Words and small texts of the domain, shared by every table class, editor, form and exchange
// routine: the texts of numbers, percentages, codes and marks, the time stamps, list texts and
// the two colour palettes. Nothing here keeps state. The terminology of the open evaluation's
// criteria set (CTRADUZTOKEN), which needs the criteria tree, is in
// data/criterios/terminologia.h.
//
// Mark codes as the tables store them: PF/OM 1 "++", 2 "+", 3 "-", 4 "--", 5 "NA"; visit
// observation 1 "+", 2 "=", 3 "-"; depuration 0 to 7; consensus opinion 1 to 4. Plans: 1
// "Excelência", 2 "Conformidade".

#include "support/date.h"

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlap {

// --- numbers and codes ---------------------------------------------------------------------------
// The last `width` digits of 1,000,000,000 + number; a negative number gives nines.
std::string CZEROSESQ(long long number, int width);
// A percentage: -1 gives `width` hyphens (one more with the sign flag); else the number
// right-aligned in width with the decimals, then "%" with the sign flag.
std::string CSTRPERC(double percentage, int width = 3, int decimals = 0, bool sign = false);
// A percentage and "%": -1 gives width + 1 hyphens, or 3 with the short flag.
std::string CTXTPERC(double percentage, int width = 3, int decimals = 0, bool shortForm = false);
// The number of the leading digits and points of the trimmed text; -1 when there are none.
double NTXTPARAPERC(std::string_view text);
// Sort-key text of a percentage: blanks for -1. Decimals default to 0 below width 5, else 1.
std::string CNTXPERC(double percentage, int width = 5, std::optional<int> decimals = std::nullopt);
// The sub-code without trailing blanks and without a leading separator.
std::string CTRIMSUBCOD(std::string_view subCode);
// Sort key of a memo: its first 100 characters, line breaks as blanks, upper-cased, padded.
std::string CNTXMEMO(std::string_view text);

// --- marks
// -------------------------------------------------------------------------------------------
std::string CPFOMPARAC(int code);
std::string CPFOUOM(int code);
std::string CNTXPFOM(int code);
// The PF/OM choices of a plan.
void OPCOESPFOM(int plan, std::vector<std::string>& texts, std::vector<int>& codes);
std::string CPLANOPARAC(int plan);
// The visit-observation choices (codes 0 to 3).
void OPCSITEXCEL(std::vector<std::string>& texts, std::vector<int>& codes);
std::string CSITPARAC(int code);
std::string CDEPPARAC(int code);
// The depuration choices (codes 0 to 2).
void OPCSITDEP(std::vector<int>& codes, std::vector<std::string>& texts);
// True for the depuration states whose comments stay visible (0 and 1).
bool LSITDEPVISIVEL(int code);
std::string CPARECERPARATXT(int code);

// --- time stamps (year, month, day, hour, minute, second: fourteen digits) ----------------------
std::string CDHATUAL();
// Where CDHATUAL reads the wall clock; tests install one (empty: the system's).
using RelogioParede = std::function<std::time_t()>;
void setWallClock(RelogioParede clock);
// A date and a time "hh:mm:ss" as a stamp.
std::string CDEHPARADH(Date date, std::string_view time);
// "dd/mm/yyyy - hh:mm:ss"; "---" for an empty stamp.
std::string CDHPARATXT(std::string_view stamp);
Date DDHPARAD(std::string_view stamp);

// --- lists and other texts
// ------------------------------------------------------------------------- Examiner numbers as
// five-digit texts: "00001, 00002 e 00003".
std::string CTXTLSTEXS(const std::vector<int>& examiners);
// A selection list for display: "NENHUM"/"TODOS" for an empty list, "TODOS" for a list that
// holds that word, else the list without leading blanks; padded to the width (the text's
// length when not given).
std::string CPICTLISTA(std::string_view list, std::optional<int> width = std::nullopt,
                       bool none = false);
// The text with each line appended as bullet + line, the separator before each line except
// while the text is empty.
std::string CTXTBULLETS(std::string text, const std::vector<std::string>& lines,
                        std::string_view bullet = "* ", std::string_view separator = "\r");
// True when the folder holds "CONTROLE.DBF" and "EXAM.DBF".
bool LEHDDVORLANE(std::string_view folder);

// --- colours (as NRGB gives them; n counts from 1 and wraps)
// ---------------------------------------
long NCORPADRAO(int n);
long NCOREXPADRAO(int n);

// --- evaluator functions
// -------------------------------------------------------------------------- Registers with the
// expression evaluator the functions that index keys and filters of the tables call: cNtxMemo,
// cNtxPFOM, cNtxPerc, lCodCritSelecionado, lSitDepVisivel, cDecripto and cDescendente. Arguments of
// the wrong type give an error result. Safe to call more than once.
void registerDataFunctions();

// The test behind lCodCritSelecionado: whether the open criteria tree selects a code with a
// list (LCODCRITSELECIONADO, data/criterios/terminologia.h). The table registry installs it when
// it is created (data/tabelas/basevorlane.cpp); while none is installed the function answers
// false, as it does with no tree open.
using SelecaoCodCrit = bool (*)(std::string_view code, std::string_view list);
void installCodeSelection(SelecaoCodCrit test);

} // namespace vorlap
